// NicknameViewController: the screen on which a new account chooses its
// nickname: the field keeps at most 15 UTF-16 units while typing (whole
// characters), the next step checks the nickname without its blanks
// (forbidden names, length, empty) and saves it ("account/info/modify") or,
// with the outside account's `dic`, registers that account with it; then
// the signed-in application starts and the screen's navigation controller
// is dismissed when "10001" announces it. Its layout is the interface file
// "NicknameViewController" (registered here). Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <json/value.h>

#include "app/account/NicknameCell.h"
#include "app/core/BaseViewController.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

class SimpleModel;
namespace plat::ui {
class ImageView;
}

// The longest nickname, in UTF-16 units.
inline constexpr size_t kNicknameMaxLength = 15;

class NicknameViewController : public BaseViewController,
                               public plat::ui::InterfaceFileOwner,
                               public plat::ui::TableViewDataSource,
                               public plat::ui::TableViewDelegate,
                               public plat::ui::TextFieldDelegate,
                               public NicknameCellDelegate {
 public:
  static constexpr const char* kInterfaceFile = "NicknameViewController";
  static constexpr double kSpacerHeight = 86;
  static constexpr double kNicknameRowHeight = 300;

  NicknameViewController();
  ~NicknameViewController() override;
  static void registerInterfaceFile();

  const std::string& nickname() const { return nickname_; }
  void setNickname(const std::string& v) { nickname_ = v; }
  int64_t threeParty() const { return threeParty_; }
  void setThreeParty(int64_t v) { threeParty_ = v; }
  // The outside account's data; null when the screen only saves the name.
  const Json::Value& dic() const { return dic_; }
  void setDic(const Json::Value& v) { dic_ = v; }
  const Json::Value& dataList() const { return dataList_; }
  void setDataList(const Json::Value& v) { dataList_ = v; }
  std::shared_ptr<plat::ui::TableView> tableView() const { return tableView_.lock(); }
  // Null until row 1 was first shown.
  std::shared_ptr<NicknameCell> nicknameCell() const { return cell_; }
  // The hidden view the outside account's picture loads into (null before).
  std::shared_ptr<plat::ui::ImageView> avatarView() const { return avatarView_; }

  // The typing rule: a text over 15 units is cut back once no composition
  // is pending (to 15, or to the whole characters the first 15 units touch).
  static std::string cutToMaxLength(const std::string& text);

  // ---- Actions ----
  void clickNextStepBtn() override;
  void doneClick(const SimpleModel& model);

  // ---- The screen ----
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  bool needTitleBar() override { return true; }
  bool needTitleBarOpacity() override { return false; }
  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;

  int tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView& tableView,
                                                                         const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override;
  void scrollViewDidEndDecelerating(plat::ui::ScrollView& scrollView) override;
  void scrollViewDidEndDragging(plat::ui::ScrollView& scrollView, bool willDecelerate) override;

  void textFieldDidBeginEditing(plat::ui::TextField& field) override;
  void textFieldDidEndEditing(plat::ui::TextField& field) override;
  bool textFieldShouldReturn(plat::ui::TextField& field) override;

 private:
  void textDidChange();
  void closeKeyboard();
  void registerOutsideAccount();
  void saveNickname(const SimpleModel& model);

  std::string nickname_;
  int64_t threeParty_ = 0;
  Json::Value dic_;
  Json::Value dataList_;
  std::weak_ptr<plat::ui::TableView> tableView_;
  std::shared_ptr<NicknameCell> cell_;
  std::shared_ptr<plat::ui::ImageView> avatarView_;
};
