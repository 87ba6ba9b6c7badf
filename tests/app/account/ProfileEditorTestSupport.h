// Fixture of the profile editor's tests: a signed-in account with the
// network up, and the editor pushed in edit and self mode over a record
// the test makes.
#pragma once

#include <memory>
#include <string>

#include "app/account/EditProfileViewController.h"
#include "app/account/UserModel.h"
#include "app/core/NetMgr.h"
#include "app/course/TagsMgr.h"
#include "platform/net/Reachability.h"
#include "tests/app/account/AccountScreenTestSupport.h"

namespace accounttest {

// Each test starts signed in with the network up. record() makes a record, open() pushes an editor
// over it, and tapCell() plays the table's tap.
class ProfileEditorTest : public AccountScreenTest {
 protected:
  void SetUp() override {
    // The base is set up first and, in TearDown(), taken down last, so the steps of this class run
    // while the base's surroundings exist.
    AccountScreenTest::SetUp();
    TagsMgr::sharedInstance().resetForTesting();
    setNetwork(true);
    signInAs(kUid, kToken);
  }
  void TearDown() override {
    TagsMgr::sharedInstance().resetForTesting();
    AccountScreenTest::TearDown();
  }
  void setNetwork(bool up) {
    plat::net::Reachability::sharedInstance().setStatusForTesting(
        up ? plat::net::NetworkStatus::ReachableViaWiFi : plat::net::NetworkStatus::NotReachable);
    // The change is worked off before the resets, so that a toast it sets off is cleared and does
    // not count as a result of the test.
    pass();
    NetMgr::sharedInstance().resetForTesting();
    plat::ui::Toast::resetForTesting();
  }
  std::shared_ptr<UserModel> record(const std::string& nickname = "Ann") {
    auto model = std::make_shared<UserModel>();
    model->uid = kUid;
    model->nickname = nickname;
    return model;
  }
  std::shared_ptr<EditProfileViewController> open(std::shared_ptr<UserModel> model, bool teacher = false) {
    auto screen = std::make_shared<EditProfileViewController>();
    // The record and the three flags are set before the screen is pushed. A second open() replaces
    // nav_, so a test then looks at the newest stack.
    screen->setUserModel(std::move(model));
    screen->setIsEdit(true);
    screen->setIsSelf(true);
    screen->setIsTeacher(teacher);
    nav_ = pushed(screen);
    return screen;
  }
  // Runs the row's tap as the table does.
  void tapCell(EditProfileViewController& screen, const plat::ui::TableViewCell& cell) {
    for (size_t s = 0; s < screen.dataList().size(); ++s) {
      const auto& items = screen.dataList()[s].items;
      for (size_t r = 0; r < items.size(); ++r) {
        // Compared by address: the caller passes the screen's own cell, not a copy. Its place in
        // dataList() gives the index path.
        if (items[r].get() != &cell) continue;
        screen.tableViewDidSelectRowAtIndexPath(*screen.tableView(),
                                                plat::ui::IndexPath::forRow(static_cast<int>(r), static_cast<int>(s)));
        pass();
        return;
      }
    }
    ADD_FAILURE() << "the cell is not a row of the table";
  }
  std::string noNetworkText() const { return LangUtil::langForKey("live_playback_playerr", "demvo"); }
  std::string text(const std::string& key, const std::string& table = "quilm") const {
    return LangUtil::langForKey(key, table);
  }
  size_t modifyCount() const { return countOf("account/info/modify"); }

  std::shared_ptr<plat::ui::NavigationController> nav_;
};

}  // namespace accounttest
