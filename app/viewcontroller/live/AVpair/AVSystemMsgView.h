// AVSystemMsgView: the lesson's list of system notices (the balance running
// out and the like), each row a rounded dark bubble of white text
// (`AVSystemMsgCell`); the newest notice is scrolled to the bottom, and a
// touched notice goes back to the owner, who acts on it by its key. The
// list keeps every notice for its lifetime. Main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace plat::ui {
class TextView;
}

inline constexpr const char* kAVSystemMsgCellId = "avSystemMsgViewCellId";

// One notice: what the phone keeps as a mutable dictionary of "content",
// "key" and "row_height" (the measured height in whole points as decimal
// text, stored by the list on the row's first layout).
struct AVSystemMsg {
  plat::ui::AttributedString content;
  std::string key;
  std::string row_height;
};

class AVSystemMsgViewDelegate {
 public:
  virtual ~AVSystemMsgViewDelegate() = default;
  // Optional: a touched notice.
  virtual void itemClick(const std::shared_ptr<AVSystemMsg>& msg) { (void)msg; }
};

class AVSystemMsgCell : public plat::ui::TableViewCell {
 public:
  AVSystemMsgCell(plat::ui::TableViewCellStyle style, std::string reuseIdentifier, const plat::ui::Rect& frame);

  // A text view as the bubbles show their text: white 14-point text, not
  // scrolling, not editable, clear.
  static std::shared_ptr<plat::ui::TextView> getTvContentView();
  // The height of the notice's content laid out at `width`.
  static double heightForContent(const AVSystemMsg& msg, double width);
  // Shows the notice, sized to its content.
  void setContent(const AVSystemMsg& msg);

  std::shared_ptr<plat::ui::View> bgView;
  std::shared_ptr<plat::ui::TextView> tvContent;
};

class AVSystemMsgView : public plat::ui::View,
                        public plat::ui::TableViewDataSource,
                        public plat::ui::TableViewDelegate {
 public:
  // Builds the table; called on a shared view (the table holds it weakly).
  void initWithFrame(const plat::ui::Rect& frame);
  // Appends the notice, reloads and, from the second notice on, scrolls
  // the newest to the bottom.
  void addMsg(const std::shared_ptr<AVSystemMsg>& msg);
  const std::vector<std::shared_ptr<AVSystemMsg>>& getMsgArr() const { return msgs_; }
  std::shared_ptr<plat::ui::TableView> tableView() const { return table_; }

  int tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  // One point higher than the notice's "row_height", measured once.
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView& tableView,
                                                         const plat::ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;

  std::weak_ptr<AVSystemMsgViewDelegate> delegate;

 private:
  std::vector<std::shared_ptr<AVSystemMsg>> msgs_;
  std::shared_ptr<plat::ui::TableView> table_;
};
