/*
 * Runs the report sheet from load to close: awakeFromNib() puts the sheet and its backdrop into a
 * window, show() asks LiveMgr for the reasons, takeReasons() turns the answer into table rows, and
 * a tapped row sends the report. Backdrop touches and request answers that end the sheet go
 * through cancle(), which fades it and takes the window down. Sheet and window hold each other
 * while open, so the callbacks keep weak references and cancle() breaks the cycle by dropping the
 * window.
 */
#include "app/live/LiveWatchReportList.h"

#include "app/core/LangUtil.h"
#include "app/live/LiveMgr.h"
#include "app/live/LiveModel.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

void LiveWatchReportList::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, [](plat::ui::InterfaceFileLoad&) {
    namespace ui = plat::ui;
    const ui::Rect screen = ui::Screen::mainScreen().bounds();
    // Only the size counts here; awakeFromNib() moves the sheet to the bottom edge through
    // dressSheet().
    auto sheet = std::make_shared<LiveWatchReportList>(ui::Rect(0, 0, screen.width(), kSheetHeight));
    // The table fills the sheet.
    auto table = std::make_shared<ui::TableView>(sheet->bounds());
    table->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
    sheet->addSubview(table);
    // mTableView_ is weak: the sheet's subview list is what keeps the table alive once this
    // builder returns.
    sheet->setMTableView(table);
    return std::vector<std::shared_ptr<ui::View>>{sheet};
  });
}

LiveWatchReportList::~LiveWatchReportList() = default;

void LiveWatchReportList::awakeFromNib() {
  namespace ui = plat::ui;
  // Fills mOriginalWindow_ and mBackgroundView_, so it has to run before the lines below use them.
  LiveWatchRoomRightMenu::dressSheet(*this, kSheetHeight, &mOriginalWindow_, &mBackgroundView_);
  auto self = std::static_pointer_cast<LiveWatchReportList>(shared());
  std::weak_ptr<LiveWatchReportList> weak = self;
  mBackgroundView_->addTarget(
      this, [weak](ui::Control&) { if (auto s = weak.lock()) s->cancle(); }, ui::kControlEventTouchUpInside);
  // Backdrop first, sheet second: the sheet lies on top, so a touch on it does not reach the
  // backdrop and close it.
  mOriginalWindow_->addSubview(mBackgroundView_);
  mOriginalWindow_->addSubview(self);
  mOriginalWindow_->makeKeyAndVisible();
  if (auto table = mTableView()) {
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  }
}

void LiveWatchReportList::show(const std::shared_ptr<LiveModel>& model) {
  // Kept for the later tap, which needs the course id and the teacher's uid.
  livemodel_ = model;
  setAlpha(0);
  plat::ui::View::animateWithDuration(kFadeSeconds, [this] { setAlpha(1); });
  std::weak_ptr<LiveWatchReportList> weak = std::static_pointer_cast<LiveWatchReportList>(shared());
  LiveMgr::sharedInstance().reportLoadTagSucc(
      [weak](const Json::Value& content) {
        if (auto self = weak.lock()) self->takeReasons(content);
      },
      [weak](const std::string& message) {
        // The message is shown even if the sheet is already gone; only the closing needs the
        // sheet.
        plat::ui::Toast::tip(message);
        if (auto self = weak.lock()) self->cancle();
      });
}

void LiveWatchReportList::takeReasons(const Json::Value& content) {
  // Cleared before the type check, so an answer replaces the earlier rows and one that is not an
  // array leaves the table empty.
  datalist_.clear();
  if (content.isArray()) {
    for (const Json::Value& reason : content) {
      datalist_.push_back(reason.isString() ? reason.asString() : plat::json::textForm(reason));
    }
  }
  if (auto table = mTableView()) table->reloadData();
}

int LiveWatchReportList::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) {
  return static_cast<int>(datalist_.size());
}

std::shared_ptr<plat::ui::TableViewCell> LiveWatchReportList::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  namespace ui = plat::ui;
  // A reused cell still carries its former row's text, so the text is set below whether the cell
  // is new or not.
  auto cell = tableView.dequeueReusableCellWithIdentifier(kCellId);
  if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellId);
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  cell->textLabel()->setTextAlignment(ui::TextAlignment::Center);
  // The unsigned cast lets one comparison cover both ends: a negative row becomes a huge number.
  // With three reasons, rows 0 to 2 have text and row 3 gives an empty cell.
  const size_t row = static_cast<size_t>(indexPath.row);
  cell->textLabel()->setText(row < datalist_.size() ? datalist_[row] : std::string());
  return cell;
}

std::optional<double> LiveWatchReportList::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                            const plat::ui::IndexPath&) {
  return kRowHeight;
}

void LiveWatchReportList::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                                           const plat::ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  const size_t row = static_cast<size_t>(indexPath.row);
  if (row >= datalist_.size()) return;
  // Without a course the report goes out with an empty course id and the target "0"; a teacher_uid
  // of 12345 is sent as "12345".
  const std::string courseId = livemodel_ ? livemodel_->course_id : std::string();
  const std::string target = plat::text::format("%ld", static_cast<long>(livemodel_ ? livemodel_->teacher_uid : 0));
  std::weak_ptr<LiveWatchReportList> weak = std::static_pointer_cast<LiveWatchReportList>(shared());
  LiveMgr::sharedInstance().reportOprateCourse_id(
      courseId, target, datalist_[row],
      [weak](const Json::Value&) {
        if (auto self = weak.lock()) self->cancle();
        plat::ui::Toast::tip(LangUtil::langForKey(kThanksKey));
      },
      [weak](const std::string&) {
        // A failed report closes the sheet without a toast.
        if (auto self = weak.lock()) self->cancle();
      });
}

void LiveWatchReportList::cancle() {
  // A second touch during the fade would start another fade and run the teardown twice.
  if (closing_) return;
  closing_ = true;
  // Holds the sheet until the completion has run, since leaving the superview and dropping the
  // window may release the other references.
  auto keep = std::static_pointer_cast<LiveWatchReportList>(shared());
  plat::ui::View::animateWithDuration(
      kFadeSeconds, [this] { setAlpha(0); },
      [keep](bool) {
        keep->removeFromSuperview();
        if (keep->mBackgroundView_) keep->mBackgroundView_->removeFromSuperview();
        // The window is still held here because giveBackKeyWindow() compares against it; it is
        // hidden and released only after the key window has moved on.
        LiveWatchRoomRightMenu::giveBackKeyWindow(keep->mOriginalWindow_.get());
        if (keep->mOriginalWindow_) keep->mOriginalWindow_->setHidden(true);
        keep->mOriginalWindow_.reset();
        keep->closing_ = false;
      });
}
