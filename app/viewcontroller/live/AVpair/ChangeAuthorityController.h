// ChangeAuthorityController: a small modal page on which the user picks
// one of five AV uplink authority settings and applies it. The page talks
// to nobody itself: "应用修改权限" closes it and hands its delegate the
// 40-byte authority buffer of the chosen setting (null when none is
// chosen); "返回" closes it and tells nobody. The buffers are values the AV
// service issues for this application, so they are build settings
// ("av.authority.*"), never part of the code. Held by std::shared_ptr;
// main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace plat::ui {
class Button;
}

class ChangeAuthorityDelegate {
 public:
  virtual ~ChangeAuthorityDelegate() = default;
  // The chosen buffer, or nothing when no setting was chosen.
  virtual void changeAuthority(const std::optional<std::vector<uint8_t>>& buffer) = 0;
};

class ChangeAuthorityController : public plat::ui::ViewController,
                                  public plat::ui::TableViewDataSource,
                                  public plat::ui::TableViewDelegate {
 public:
  static constexpr size_t kBufferLength = 40;
  static constexpr int kSettingCount = 5;
  static constexpr const char* kReuseIdentifier = "reuseIdentifier";
  // The build settings of the five buffers, in row order, each 80
  // hexadecimal digits.
  static const char* const kBufferSettings[kSettingCount];

  void viewDidLoad() override;
  void loadTheConfig();
  void exit();
  void change();

  // The buffer of a row, from the build's settings; nothing for -1, a row
  // out of range or a setting that is not 40 bytes.
  static std::optional<std::vector<uint8_t>> bufferForRow(int32_t row);

  const std::vector<std::string>& leftViewArray() const { return leftViewArray_; }
  const std::vector<std::string>& rightViewArray() const { return rightViewArray_; }
  int32_t currentLeftIndex() const { return currentLeftIndex_; }
  int32_t currentRightIndex() const { return currentRightIndex_; }
  std::shared_ptr<plat::ui::TableView> leftTableView() const { return leftTableView_; }
  std::shared_ptr<plat::ui::TableView> rightTableView() const { return rightTableView_; }
  std::shared_ptr<plat::ui::Button> changeButton() const { return changeButton_; }
  std::shared_ptr<ChangeAuthorityDelegate> changeDelegate() const { return changeDelegate_; }
  void setChangeDelegate(std::shared_ptr<ChangeAuthorityDelegate> d) { changeDelegate_ = std::move(d); }

  // ---- Tables ----
  int tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView& tableView,
                                                                         const plat::ui::IndexPath& path) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& path) override;
  bool tableViewCanEditRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override { return false; }

 private:
  const std::vector<std::string>& listOf(const plat::ui::TableView& tableView) const;

  std::vector<std::string> leftViewArray_;
  std::vector<std::string> rightViewArray_;
  int32_t currentLeftIndex_ = -1;
  int32_t currentRightIndex_ = -1;
  std::shared_ptr<plat::ui::TableView> leftTableView_;
  std::shared_ptr<plat::ui::TableView> rightTableView_;
  std::shared_ptr<plat::ui::Button> changeButton_;
  // Retained, as the page's owner hands it over.
  std::shared_ptr<ChangeAuthorityDelegate> changeDelegate_;
};
