// SettingViewController: the own page's settings: message notices, the
// display language, feedback, clearing the caches, the about page and
// signing out. The notice and language choices are kept on the device and
// as account settings on the server. Cache clearing walks the Caches
// folder (keeping the message store) and the temporary folder on the
// global work queue under a progress overlay on the key window. Pushed by
// the user page; main thread except the deletions.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseViewController.h"
#include "app/ui/BQActionSheet.h"
#include "app/ui/SelectViewController.h"
#include "app/ui/TextAreaViewController.h"
#include "platform/ui/TableView.h"

class MyInfoTableViewCell;
class ShowProgressView;
namespace plat::ui {
class Label;
}

class SettingViewController : public BaseViewController,
                              public plat::ui::TableViewDataSource,
                              public plat::ui::TableViewDelegate,
                              public TextAreaViewControllerDelegate,
                              public SelectViewControllerDelegate,
                              public BQActionSheetDelegate {
 public:
  static constexpr double kRowHeight = 50;
  static constexpr int64_t kFeedbackMax = 400;
  static constexpr int64_t kClearSheetTag = 2;
  // The user-defaults entry of the account screens' recent locations.
  static constexpr const char* kLocalModelHistoryKey = "LOCAL_MODEL_HISTORY";

  void viewDidLoad() override;
  void updateViewForLanguage() override;

  int numberOfSectionsInTableView(plat::ui::TableView&) override { return 2; }
  int tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView&,
                                                                         const plat::ui::IndexPath& path) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override {
    return kRowHeight;
  }
  std::optional<double> tableViewHeightForHeaderInSection(plat::ui::TableView&, int section) override;
  std::shared_ptr<plat::ui::View> tableViewViewForHeaderInSection(plat::ui::TableView&, int section) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath& path) override;

  void selectDidFinish(const plat::ui::IndexPath& indexPath, const Json::Value& data) override;
  void editTextAreaDidFinish(const std::string& text) override;
  void actionSheetClickedButtonAtIndex(BQActionSheet& sheet, int64_t buttonIndex) override;

  // The rows' actions.
  void goNotice();
  void goLanguage();
  void goFeedback();
  void askClearCache();
  void goAbout();
  void doLogOut();
  void clearCache();
  // Every entry below Caches whose relative path lacks "msgstore", then
  // every entry below the temporary folder; absolute paths.
  static std::vector<std::string> countOfCache();
  // The language list's entry of the current language, else 0.
  static int64_t currentLanguageIndex(const Json::Value& languages);

  std::shared_ptr<plat::ui::TableView> contentTableView() const { return contentTableView_; }
  const std::vector<std::shared_ptr<MyInfoTableViewCell>>& dataList() const { return dataList_; }
  std::shared_ptr<MyInfoTableViewCell> noticeCell() const { return noticeCell_; }
  std::shared_ptr<MyInfoTableViewCell> languageCell() const { return languageCell_; }
  std::shared_ptr<MyInfoTableViewCell> feedbackCell() const { return feedbackCell_; }
  std::shared_ptr<MyInfoTableViewCell> clearCatheCell() const { return clearCatheCell_; }
  std::shared_ptr<MyInfoTableViewCell> aboutAppCell() const { return aboutAppCell_; }
  std::shared_ptr<plat::ui::TableViewCell> logOutCell() const { return logOutCell_; }
  std::shared_ptr<plat::ui::Label> logOutLab() const { return logOutLab_; }
  std::shared_ptr<ShowProgressView> showProgressView() const { return showProgressView_; }

 private:
  std::shared_ptr<SettingViewController> self();
  std::shared_ptr<MyInfoTableViewCell> makeRow(bool bottomLine, void (SettingViewController::*action)());

  std::shared_ptr<plat::ui::TableView> contentTableView_;
  std::vector<std::shared_ptr<MyInfoTableViewCell>> dataList_;
  std::shared_ptr<MyInfoTableViewCell> noticeCell_, languageCell_, feedbackCell_, clearCatheCell_, aboutAppCell_;
  std::shared_ptr<plat::ui::TableViewCell> logOutCell_;
  std::shared_ptr<plat::ui::Label> logOutLab_;
  std::shared_ptr<ShowProgressView> showProgressView_;
};
