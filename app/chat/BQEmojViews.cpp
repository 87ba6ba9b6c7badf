// The emoji keyboard and its pages.
#include <cmath>

#include "app/chat/BQAudioMgr.h"
#include "app/chat/BQEmojBoardView.h"
#include "app/chat/BQEmojListView.h"
#include "app/chat/ChatNotifications.h"
#include "app/chat/EmojHelper.h"
#include "app/core/LangUtil.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"

namespace emojviews {
constexpr const char* kEmojFont = "AppleColorEmoji";
constexpr double kEmojFontSize = 28;
constexpr const char* kDeleteImage = "face_delete";
constexpr const char* kDeletePressedImage = "face_delete_pressed";
constexpr const char* kSendKey = "send";
constexpr double kSendFontSize = 12;
}  // namespace emojviews

// ---- A page ----

std::shared_ptr<BQEmojBoardView> BQEmojBoardView::initWithFrame(const plat::ui::Rect& frame, int page,
                                                                bool isHaveSendBtn) {
  return std::make_shared<BQEmojBoardView>(frame, page, isHaveSendBtn);
}

BQEmojBoardView::BQEmojBoardView(const plat::ui::Rect& frame, int page, bool isHaveSendBtn)
    : plat::ui::View(frame), isHaveSendBtn_(isHaveSendBtn), page_(page) {
  initView();
}

// The observer added in initView captures a raw this, so it has to be gone before the view is. The
// removal runs for boards without a send button too, although these never registered.
BQEmojBoardView::~BQEmojBoardView() { plat::NotificationCenter::defaultCenter().removeObserver(this); }

// Builds the board in one pass: n emoji cells, then delete, then the optional send button, all
// pushed into emojBtns_ in that order. The order matters, because the loop at the end derives each
// button's place from its position in the vector.
void BQEmojBoardView::initView() {
  namespace ui = plat::ui;
  const int n = cellsPerPage(isHaveSendBtn_);
  const size_t count = EmojHelper::emojCount();
  for (int i = 0; i < n; ++i) {
    // Position in the whole emoji list. If a page held 20 cells, cell 3 of page 2 would show emoji
    // 2 * 20 + 3 = 43. pageCount divides by the same cellsPerPage value, so pages neither skip nor
    // repeat emoji.
    const size_t p = static_cast<size_t>(page_) * static_cast<size_t>(n) + static_cast<size_t>(i);
    auto button = std::make_shared<ui::Button>();
    if (p < count) {
      auto emoj = EmojHelper::emojAtIndex(p);
      button->setTitle(emoj->emjStr, ui::kControlStateNormal);
      button->titleLabel()->setFont(ui::Font::fontWithName(emojviews::kEmojFont, emojviews::kEmojFontSize));
      // The tag is the only link from a button back to its emoji: emojBtnAction passes it to
      // emojAtIndex. The record's index must therefore equal its position in the helper's list.
      button->setTag(static_cast<int>(emoj->index));
      button->addTarget(this, [this](ui::Control& sender) { emojBtnAction(static_cast<ui::Button&>(sender)); },
                        ui::kControlEventTouchUpInside);
    } else {
      // A cell past the last emoji is hidden but still pushed, so on a half-filled last page the
      // delete and send buttons keep the same grid places as on full pages.
      button->setHidden(true);
    }
    emojBtns_.push_back(button);
  }
  delBtn_ = std::make_shared<ui::Button>();
  delBtn_->setImage(ui::Image::imageNamed(emojviews::kDeleteImage), ui::kControlStateNormal);
  delBtn_->setImage(ui::Image::imageNamed(emojviews::kDeletePressedImage), ui::kControlStateHighlighted);
  delBtn_->addTarget(this, [this](ui::Control&) { delBtnAction(); }, ui::kControlEventTouchUpInside);
  emojBtns_.push_back(delBtn_);
  if (isHaveSendBtn_) {
    sendBtn_ = std::make_shared<ui::Button>();
    sendBtn_->setTitle(LangUtil::langForKey(emojviews::kSendKey, kChatMediaTable), ui::kControlStateNormal);
    sendBtn_->titleLabel()->setFont(ui::Font::systemFontOfSize(emojviews::kSendFontSize));
    sendBtn_->setTitleColor(ui::Color::fromBytes(1, 123, 255), ui::kControlStateNormal);
    sendBtn_->setTitleColor(ui::Color::grayColor(), ui::kControlStateDisabled);
    // Starts disabled and changes only when a text notification arrives.
    sendBtn_->setEnabled(false);
    sendBtn_->addTarget(this, [this](ui::Control&) { sendBtnAction(); }, ui::kControlEventTouchUpInside);
    emojBtns_.push_back(sendBtn_);
    plat::NotificationCenter::defaultCenter().addObserver(
        this, kNotificationChatToolText, [this](const plat::Notification& n) {
          // An object that holds no string counts like an empty text: both disable the button.
          auto text = n.object.as<std::string>();
          sendBtn_->setEnabled(text && !text->empty());
        });
  }
  const double cellWidth = (bounds().width() - 2 * kEmojInset) / kEmojColumns;
  const double cellHeight = (bounds().height() - 2 * kEmojInset) / kEmojRows;
  for (size_t j = 0; j < emojBtns_.size(); ++j) {
    // Fills the grid row by row. With 7 columns, button 9 would land in column 9 % 7 = 2 of row 9
    // / 7 = 1; the division must stay in integers, so the cast comes after it.
    const auto column = static_cast<double>(j % kEmojColumns);
    const auto row = static_cast<double>(j / kEmojColumns);
    emojBtns_[j]->setFrame(
        ui::Rect(kEmojInset + column * cellWidth, kEmojInset + row * cellHeight, cellWidth, cellHeight));
    addSubview(emojBtns_[j]);
  }
}

void BQEmojBoardView::emojBtnAction(const plat::ui::Button& button) {
  auto emoj = EmojHelper::emojAtIndex(static_cast<size_t>(button.tag()));
  // A tag without an emoji is ignored, and so is a tap while no delegate is set.
  if (!emoj) return;
  if (auto* d = delegate()) d->emojSelect(*emoj);
}

void BQEmojBoardView::delBtnAction() {
  if (auto* d = delegate()) d->emojDelete();
}

void BQEmojBoardView::sendBtnAction() {
  if (auto* d = delegate()) d->emojSend();
}

// ---- The keyboard ----

std::shared_ptr<BQEmojListView> BQEmojListView::initWithFrame(const plat::ui::Rect& frame) {
  return initWithFrame(frame, false);
}

std::shared_ptr<BQEmojListView> BQEmojListView::initWithFrame(const plat::ui::Rect& frame, bool isHaveSendBtn) {
  auto view = std::make_shared<BQEmojListView>(frame, isHaveSendBtn);
  // The scroll view's delegate is set here and not in the constructor, because a shared pointer to
  // the view exists only after make_shared returns. A view constructed directly would not move its
  // page dots when swiped.
  view->emojScrollView_->setDelegate(std::static_pointer_cast<plat::ui::ScrollViewDelegate>(view));
  return view;
}

BQEmojListView::BQEmojListView(const plat::ui::Rect& frame, bool isHaveSendBtn)
    : plat::ui::View(frame), boardWidth_(frame.width()), isHaveSendBtn_(isHaveSendBtn) {
  // build reads boardWidth_ and isHaveSendBtn_, so both must be initialised before it runs.
  build();
}

int BQEmojListView::pageCount() const {
  const auto n = static_cast<size_t>(BQEmojBoardView::cellsPerPage(isHaveSendBtn_));
  // Division rounded up. With 20 cells a page, 45 emoji give (45 + 19) / 20 = 3 pages, 40 give 59
  // / 20 = 2, and none give 19 / 20 = 0.
  return static_cast<int>((EmojHelper::emojCount() + n - 1) / n);
}

void BQEmojListView::build() {
  namespace ui = plat::ui;
  const double width = boardWidth_;
  const double height = bounds().height();
  const int pages = pageCount();
  emojScrollView_ = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, width, height));
  emojScrollView_->setPagingEnabled(true);
  emojScrollView_->setShowsHorizontalScrollIndicator(false);
  emojScrollView_->setShowsVerticalScrollIndicator(false);
  emojScrollView_->setBackgroundColor(ui::Color::whiteColor());
  emojScrollView_->setScrollsToTop(false);
  // One view width per page, so that each paging step stops exactly on a board.
  emojScrollView_->setContentSize(ui::Size{pages * width, height});
  addSubview(emojScrollView_);
  for (int i = 0; i < pages; ++i) {
    // Boards stand side by side, page i at i * width, and are shorter than the scroll view by the
    // height of the dots, which lie over that bottom strip.
    emojScrollView_->addSubview(BQEmojBoardView::initWithFrame(
        ui::Rect(i * width, 0, width, height - kEmojDotsHeight), i, isHaveSendBtn_));
  }
  emojPageControll_ = std::make_shared<ui::PageControl>(ui::Rect(0, height - kEmojDotsHeight, width, kEmojDotsHeight));
  emojPageControll_->setNumberOfPages(pages);
  emojPageControll_->setCurrentPage(0);
  emojPageControll_->setPageIndicatorTintColor(ui::Color::white(170.0 / 255));
  emojPageControll_->setCurrentPageIndicatorTintColor(ui::Color::white(119.0 / 255));
  emojPageControll_->addTarget(this, [this](ui::Control&) { pageChanged(); }, ui::kControlEventValueChanged);
  addSubview(emojPageControll_);
}

// The boards report taps straight to the delegate, not through this view, so each one needs it.
// The cast skips subviews of the scroll view that are not boards.
void BQEmojListView::setDelegate(std::weak_ptr<BQEmojBoardDelegate> delegate) {
  delegate_ = delegate;
  for (const auto& view : emojScrollView_->subviews()) {
    if (auto board = std::dynamic_pointer_cast<BQEmojBoardView>(view)) board->setDelegate(delegate);
  }
}

void BQEmojListView::scrollViewDidScroll(plat::ui::ScrollView& scrollView) {
  const double width = scrollView.bounds().width();
  // Guards the division below before the view has a width.
  if (width <= 0) return;
  // Rounds to the nearest page, so the dot changes halfway through a swipe. At width 320, offset
  // 150 gives 310 / 320, page 0, and offset 170 gives 330 / 320, page 1.
  const int page = static_cast<int>(std::floor((scrollView.contentOffset().x + width / 2) / width));
  if (page != emojPageControll_->currentPage()) emojPageControll_->setCurrentPage(page);
}

// The opposite direction to scrollViewDidScroll: the page control already holds the new page, and
// the scroll view is moved to it. Page 2 of boards 320 wide starts at x = 640.
void BQEmojListView::pageChanged() {
  const plat::ui::Rect target(emojPageControll_->currentPage() * boardWidth_, 0,
                              emojScrollView_->bounds().width(), emojScrollView_->bounds().height());
  emojScrollView_->scrollRectToVisible(target, true);
}
