/*
 * Shows short notices as a table of rounded dark bubbles whose row heights follow their text.
 * `addMsg` appends to `msgs_` and reloads; the table then asks this view, as its data source and
 * delegate, for the row count, heights and cells. A height is measured in a text view styled like
 * the bubble's own and kept as text in the notice itself. `initWithFrame` needs a view already
 * owned by a shared_ptr; notices added before it wait in `msgs_`.
 */
#include "app/viewcontroller/live/AVpair/AVSystemMsgView.h"

#include "platform/Json.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextInputTraits.h"
#include "platform/ui/TextView.h"

namespace avsystemmsg {

constexpr double kCellHeight = 30;
constexpr double kFontSize = 14;

}  // namespace avsystemmsg

// ---- Cell ----

AVSystemMsgCell::AVSystemMsgCell(plat::ui::TableViewCellStyle style, std::string reuseIdentifier,
                                 const plat::ui::Rect& frame)
    : plat::ui::TableViewCell(style, std::move(reuseIdentifier)) {
  setFrame(frame);
  setBackgroundColor(plat::ui::Color::clearColor());
  contentView()->setBackgroundColor(plat::ui::Color::clearColor());
  // One point less than the cell's height leaves the gap between neighbouring bubbles; the row
  // height method adds the same point.
  bgView = plat::ui::make<plat::ui::View>(plat::ui::Rect(0, 0, frame.width(), frame.height() - 1));
  bgView->setBackgroundColor(plat::ui::Color::rgba(0, 0, 0, 0.5));
  bgView->layer().setCornerRadius(5);
  bgView->setClipsToBounds(true);
  contentView()->addSubview(bgView);
  tvContent = getTvContentView();
  // The text sits two points above the bubble's top edge, and the bubble clips what sticks out.
  tvContent->setFrame(plat::ui::Rect(0, -2, frame.width(), frame.height() - 1));
  // Touches must pass through the text to the row, or the table would not report the selection.
  tvContent->setUserInteractionEnabled(false);
  bgView->addSubview(tvContent);
}

std::shared_ptr<plat::ui::TextView> AVSystemMsgCell::getTvContentView() {
  auto view = plat::ui::make<plat::ui::TextView>();
  view->setFont(plat::ui::Font::systemFontOfSize(avsystemmsg::kFontSize));
  view->setTextColor(plat::ui::Color::whiteColor());
  view->setScrollEnabled(false);
  view->setEditable(false);
  view->setBackgroundColor(plat::ui::Color::clearColor());
  view->setReturnKeyType(plat::ui::ReturnKeyType::Send);
  view->setClipsToBounds(true);
  return view;
}

// Builds a throwaway text view on each call, so a height can be had before the row has a cell.
double AVSystemMsgCell::heightForContent(const AVSystemMsg& msg, double width) {
  // Measured in the look the bubble shows, so that runs without a font of
  // their own measure as they are drawn.
  auto view = getTvContentView();
  view->setFrame(plat::ui::Rect(0, 0, width, avsystemmsg::kCellHeight));
  view->setAttributedText(msg.content);
  return view->contentHeightForText();
}

void AVSystemMsgCell::setContent(const AVSystemMsg& msg) {
  double height = plat::json::doubleValue(Json::Value(msg.row_height));
  if (height > 0) height = heightForContent(msg, frame().width());
  // Only the heights change here: the text keeps its upward shift, and both views keep the width
  // they got in the constructor.
  plat::ui::Rect text = tvContent->frame();
  text.size.height = height;
  tvContent->setFrame(text);
  plat::ui::Rect back = bgView->frame();
  back.size.height = height;
  bgView->setFrame(back);
  tvContent->setAttributedText(msg.content);
}

// ---- List ----

void AVSystemMsgView::initWithFrame(const plat::ui::Rect& frame) {
  setFrame(frame);
  table_ = plat::ui::make<plat::ui::TableView>(plat::ui::Rect(0, 0, frame.width(), frame.height()));
  table_->setSeparatorStyle(plat::ui::TableViewCellSeparatorStyle::None);
  table_->setBackgroundColor(plat::ui::Color::clearColor());
  auto self = std::static_pointer_cast<AVSystemMsgView>(shared());
  // The view owns the table, so the table refers back weakly; a strong reference would keep both
  // alive for good.
  table_->setDataSource(std::weak_ptr<plat::ui::TableViewDataSource>(self));
  table_->setDelegate(std::weak_ptr<plat::ui::TableViewDelegate>(self));
  addSubview(table_);
}

void AVSystemMsgView::addMsg(const std::shared_ptr<AVSystemMsg>& msg) {
  if (!msg) return;
  msgs_.push_back(msg);
  if (!table_) return;
  // The reload comes before `contentSize` is read, so that the size counts the new row.
  table_->reloadData();
  if (msgs_.size() > 1) {
    // Puts the end of the content at the table's lower edge: 310 points of content in a table 200
    // high give an offset of 110.
    const double offset = table_->contentSize().height - table_->frame().height();
    table_->setContentOffset(plat::ui::Point{0, offset}, true);
  }
}

int AVSystemMsgView::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) {
  return static_cast<int>(msgs_.size());
}

std::shared_ptr<plat::ui::TableViewCell> AVSystemMsgView::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  // The cast gives null when no cell waits for reuse, and then a new one is built at the list's
  // current width.
  auto cell = std::dynamic_pointer_cast<AVSystemMsgCell>(tableView.dequeueReusableCellWithIdentifier(kAVSystemMsgCellId));
  if (!cell) {
    cell = plat::ui::make<AVSystemMsgCell>(plat::ui::TableViewCellStyle::Default, kAVSystemMsgCellId,
                                           plat::ui::Rect(0, 0, frame().width(), avsystemmsg::kCellHeight));
    cell->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
  }
  cell->setSelected(false);
  if (indexPath.row >= 0 && indexPath.row < static_cast<int>(msgs_.size())) {
    cell->setContent(*msgs_[static_cast<size_t>(indexPath.row)]);
  }
  return cell;
}

std::optional<double> AVSystemMsgView::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                       const plat::ui::IndexPath& indexPath) {
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(msgs_.size())) return 0.0;
  AVSystemMsg& msg = *msgs_[static_cast<size_t>(indexPath.row)];
  // A stored height of 1 or more is reused as it is, so whoever changes a notice's content or the
  // list's width must clear `row_height` to have it measured again.
  int64_t height = plat::json::integerValue(Json::Value(msg.row_height));
  if (height < 1) {
    height = static_cast<int64_t>(AVSystemMsgCell::heightForContent(msg, frame().width()));
    msg.row_height = std::to_string(height);
  }
  // The measured height is cut to whole points before it is stored: 33.6 is kept as "33" and gives
  // a row of 34, which still holds the bubble.
  return static_cast<double>(height + 1);
}

void AVSystemMsgView::tableViewDidSelectRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath& indexPath) {
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(msgs_.size())) return;
  // The owner is held weakly, so a touch after it has gone does nothing.
  if (auto owner = delegate.lock()) owner->itemClick(msgs_[static_cast<size_t>(indexPath.row)]);
}
