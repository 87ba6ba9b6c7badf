// TextAreaViewController: the full-screen editor of a multi-line text under
// a length limit (UTF-16 units, 400 unless set): a hint of the limit while
// the text is empty, a red count of the units over it, and "done", which
// refuses an empty or too long text and otherwise hands the text to the
// delegate and pops the screen. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/core/BaseViewController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"

namespace plat::ui {
class Label;
}  // namespace plat::ui

class TextAreaViewControllerDelegate {
 public:
  virtual ~TextAreaViewControllerDelegate() = default;
  virtual void editTextAreaDidFinish(const std::string& text) = 0;
};

class TextAreaViewController : public BaseViewController,
                               public plat::ui::TableViewDataSource,
                               public plat::ui::TableViewDelegate,
                               public plat::ui::TextViewDelegate {
 public:
  static constexpr int64_t kDefaultMaxCount = 400;
  static constexpr double kTableTop = 74;
  static constexpr double kRowHeight = 164;
  static const char* const kCellIdentifier;  // "CellIdentifier"

  const std::string& content() const { return content_; }
  void setContent(const std::string& c) { content_ = c; }
  void setDelegate(std::weak_ptr<TextAreaViewControllerDelegate> d) { delegate_ = std::move(d); }
  const std::optional<std::string>& rightMenuText() const { return rightMenuText_; }
  void setRightMenuText(const std::optional<std::string>& t) { rightMenuText_ = t; }
  int64_t maxCount() const { return maxCount_; }
  void setMaxCount(int64_t n) { maxCount_ = n; }
  const std::optional<std::string>& notNullTip() const { return notNullTip_; }
  void setNotNullTip(const std::optional<std::string>& t) { notNullTip_ = t; }
  const std::optional<std::string>& maxLengthTip() const { return maxLengthTip_; }
  void setMaxLengthTip(const std::optional<std::string>& t) { maxLengthTip_ = t; }

  std::shared_ptr<plat::ui::TableView> tableView() const { return tableView_; }
  std::shared_ptr<plat::ui::TextView> textView() const { return textView_; }
  // The limit hint and the overflow counter.
  std::shared_ptr<plat::ui::Label> tipLabel() const { return tipLabel_; }
  std::shared_ptr<plat::ui::Label> tipNumLabel() const { return tipNumLabel_; }

  void viewDidLoad() override;
  void done();

  void textViewDidChange(plat::ui::TextView& textView) override;
  int tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView& tableView,
                                                                         const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override;
  void scrollViewWillBeginDragging(plat::ui::ScrollView&) override;

 private:
  std::string content_;
  std::weak_ptr<TextAreaViewControllerDelegate> delegate_;
  std::optional<std::string> rightMenuText_;
  int64_t maxCount_ = 0;
  std::optional<std::string> notNullTip_;
  std::optional<std::string> maxLengthTip_;
  std::shared_ptr<plat::ui::TableView> tableView_;
  std::shared_ptr<plat::ui::TextView> textView_;
  std::shared_ptr<plat::ui::Label> tipLabel_;
  std::shared_ptr<plat::ui::Label> tipNumLabel_;
};
