// SetNoticeViewController: the three message-notice switches (offline
// push, sound, vibration), each written to the account settings on the
// server when toggled, sound and vibration also to the chat manager; on
// load they follow the server's account settings. AboutAppViewController:
// the application's logo, the version, the slogan, the maker and the
// service telephone number (a
// build setting), whose button offers the call. Pushed by the settings
// page; main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/core/BaseViewController.h"
#include "platform/ui/TableView.h"

class TableSwtichCell;
namespace plat::ui {
class Button;
class ImageView;
class Label;
class ScrollView;
}  // namespace plat::ui

class SetNoticeViewController : public BaseViewController,
                                public plat::ui::TableViewDataSource,
                                public plat::ui::TableViewDelegate {
 public:
  void viewDidLoad() override;
  int tableViewNumberOfRowsInSection(plat::ui::TableView&, int) override { return static_cast<int>(dataList_.size()); }
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView&,
                                                                         const plat::ui::IndexPath& path) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override {
    return 50;
  }
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& table, const plat::ui::IndexPath& path) override {
    table.deselectRowAtIndexPath(path, true);
  }

  std::shared_ptr<plat::ui::TableView> tableView() const { return tableView_; }
  std::shared_ptr<TableSwtichCell> offNoticeCell() const { return offNoticeCell_; }
  std::shared_ptr<TableSwtichCell> soundCell() const { return soundCell_; }
  std::shared_ptr<TableSwtichCell> shakeCell() const { return shakeCell_; }

 private:
  std::shared_ptr<plat::ui::TableView> tableView_;
  std::vector<std::shared_ptr<TableSwtichCell>> dataList_;
  std::shared_ptr<TableSwtichCell> offNoticeCell_, soundCell_, shakeCell_;
};

class AboutAppViewController : public BaseViewController {
 public:
  // The build setting holding the service telephone number.
  static constexpr const char* kServiceTelSetting = "about.serviceTel";

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void telBtn();
  static std::string serviceTel();

  std::shared_ptr<plat::ui::ImageView> logoView() const { return logoView_; }
  std::shared_ptr<plat::ui::Label> labVersion() const { return labVersion_; }
  std::shared_ptr<plat::ui::Label> detailLab() const { return detailLab_; }
  std::shared_ptr<plat::ui::Label> telLab() const { return telLab_; }
  std::shared_ptr<plat::ui::Label> l1() const { return l1_; }
  std::shared_ptr<plat::ui::Button> telButton() const { return telBtn_; }
  std::shared_ptr<plat::ui::ScrollView> scrollView() const { return scrollView_; }
  // The URL the last call offer loaded.
  const std::string& lastCallURL() const { return lastCallURL_; }

 private:
  std::shared_ptr<plat::ui::Label> labVersion_, detailLab_, telLab_, l1_;
  std::shared_ptr<plat::ui::Button> telBtn_;
  std::shared_ptr<plat::ui::ScrollView> scrollView_;
  std::shared_ptr<plat::ui::ImageView> logoView_;
  std::shared_ptr<plat::ui::View> contentView_, bottomView_;
  std::string lastCallURL_;
};
