/*
 * Shows a panel of choice rows that slides up from the bottom of a dimmed, screen-sized view.
 * create stacks the rows and sizes the panel, showInView puts the sheet in the key window, and a
 * tapped row closes the sheet and reports its tag to the delegate. Tags are given once, at
 * creation, and identify a row for clicked, for removal and for recognising the cancel row.
 */
#include "app/ui/BQActionSheet.h"

#include "app/ui/UIImageUtils.h"
#include "app/ui/UIViewMorlin.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

using plat::ui::Color;
using plat::ui::Rect;

namespace {
constexpr double kAnimationSeconds = 0.2;
constexpr double kDimAlpha = 0.5;
constexpr double kRowHeight = 50;
constexpr double kRowGap = 0.5;
// Added on top of the kRowGap already left by the row above, so the cancel row stands 6 points
// clear.
constexpr double kCancelGap = 5.5;
constexpr double kRowFontSize = 18;

Color panelGrey() { return Color::fromBytes(230, 230, 233); }
Color rowPressed() { return Color::fromBytes(230, 230, 230); }
Color rowTitle() { return Color::fromBytes(242, 173, 46); }
Color cancelTitle() { return Color::fromBytes(159, 159, 159); }
}  // namespace

BQActionSheet::BQActionSheet() : View(plat::ui::Screen::mainScreen().bounds()) {}

// Title and destructive title are accepted but not shown. Two choices and a cancel row get tops 0,
// 50.5 and 101 + 5.5 = 106.5, which makes the panel 156.5 high. The cancel row is created last and
// so has the highest tag.
std::shared_ptr<BQActionSheet> BQActionSheet::create(
    const std::optional<std::string>& title, std::weak_ptr<BQActionSheetDelegate> delegate,
    const std::optional<std::string>& cancelButtonTitle,
    const std::optional<std::string>& destructiveButtonTitle,
    const std::vector<std::string>& otherButtonTitles) {
  (void)title;
  (void)destructiveButtonTitle;
  auto sheet = plat::ui::make<BQActionSheet>();
  sheet->setBackgroundColor(Color::blackColor().withAlpha(kDimAlpha));
  sheet->main_ = plat::ui::make<plat::ui::View>(Rect());
  // The width must be set before any row is made, because createBtnWithTitle copies it from the
  // panel.
  UIViewMorlin::setWidth(*sheet->main_, sheet->bounds().size.width);
  sheet->addSubview(sheet->main_);
  sheet->main_->setBackgroundColor(panelGrey());
  sheet->otherTitles_ = otherButtonTitles;

  double y = 0;
  for (const std::string& choice : otherButtonTitles) {
    auto row = sheet->createBtnWithTitle(choice);
    UIViewMorlin::setTop(*row, y);
    y = UIViewMorlin::bottom(*row) + kRowGap;
  }
  if (cancelButtonTitle) {
    auto row = sheet->createBtnWithTitle(*cancelButtonTitle);
    row->setTitleColor(cancelTitle(), plat::ui::kControlStateNormal);
    // With no choices above it, the cancel row sits at the very top without a gap.
    UIViewMorlin::setTop(*row, y > 0 ? y + kCancelGap : 0);
    y = UIViewMorlin::bottom(*row);
    sheet->cancelButtonIndex_ = row->tag();
  }
  UIViewMorlin::setHeight(*sheet->main_, y);
  sheet->delegate_ = std::move(delegate);
  return sheet;
}

// Makes a row, gives it the next tag and adds it to the panel; the caller sets its vertical
// position.
std::shared_ptr<plat::ui::Button> BQActionSheet::createBtnWithTitle(const std::string& title) {
  const double width = UIViewMorlin::width(*main_);
  auto row = plat::ui::make<plat::ui::Button>(Rect(0, 0, width, kRowHeight));
  row->setTitle(title, plat::ui::kControlStateNormal);
  row->titleLabel()->setFont(plat::ui::Font::systemFontOfSize(kRowFontSize));
  row->setTitleColor(rowTitle(), plat::ui::kControlStateNormal);
  // Plain-colour images serve as backgrounds because they can differ by control state, which gives
  // the row its pressed look.
  row->setBackgroundImage(UIImageUtils::createImageWithColor(Color::whiteColor()),
                          plat::ui::kControlStateNormal);
  row->setBackgroundImage(UIImageUtils::createImageWithColor(rowPressed()),
                          plat::ui::kControlStateHighlighted);
  row->setTag(count_++);
  // The panel owns the row and the row owns this handler, so a strong reference here would form a
  // cycle and keep the sheet alive.
  std::weak_ptr<BQActionSheet> self = std::static_pointer_cast<BQActionSheet>(shared());
  row->addTarget(
      this,
      [self](plat::ui::Control& sender) {
        if (auto sheet = self.lock()) sheet->clicked(static_cast<plat::ui::Button&>(sender));
      },
      plat::ui::kControlEventTouchUpInside);
  main_->addSubview(row);
  return row;
}

// The view passed in plays no part; without a key window the call returns and nothing appears.
void BQActionSheet::showInView(plat::ui::View* view) {
  (void)view;
  plat::ui::Window* key = plat::ui::Application::sharedApplication().keyWindow();
  if (!key) return;
  key->addSubview(shared());
  const double height = bounds().size.height;
  // Places the panel just below the visible area, so the animation has somewhere to slide from. On
  // a 667-point screen a 156.5-point panel moves from 667 to 510.5.
  UIViewMorlin::setTop(*main_, height);
  View::animateWithDuration(kAnimationSeconds,
                            [&] { UIViewMorlin::setTop(*main_, height - UIViewMorlin::height(*main_)); });
}

// The cancel row is reported like any other, so the delegate has to compare the tag with the
// cancel index. The call comes while the sheet is still sliding out.
void BQActionSheet::clicked(plat::ui::Button& row) {
  const int64_t tag = row.tag();
  // Keeps the sheet alive for the whole call, since the delegate receives a reference to it.
  auto self = std::static_pointer_cast<BQActionSheet>(shared());
  close();
  if (auto delegate = delegate_.lock()) delegate->actionSheetClickedButtonAtIndex(*this, tag);
}

// Slides the panel out and then removes the sheet; the completion's reference keeps it alive until
// then. The delegate isn't told from here.
void BQActionSheet::close() {
  auto self = shared();
  View::animateWithDuration(
      kAnimationSeconds, [&] { UIViewMorlin::setTop(*main_, bounds().size.height); },
      [self](bool) { self->removeFromSuperview(); });
}

// Removes the rows with this tag and closes the gap, using the same spacing as create. The other
// rows keep their tags, so after removing 0 the next choice still reports 1. An unknown tag only
// repeats the layout.
void BQActionSheet::removeItemWithIndex(int64_t tag) {
  // Rows are collected first, because removing them inside the loop would change the list being
  // walked.
  std::vector<View::Ptr> doomed;
  for (const View::Ptr& child : main_->subviews()) {
    if (dynamic_cast<plat::ui::Button*>(child.get()) && child->tag() == tag) doomed.push_back(child);
  }
  for (const View::Ptr& row : doomed) row->removeFromSuperview();
  double y = 0;
  for (const View::Ptr& child : main_->subviews()) {
    if (!dynamic_cast<plat::ui::Button*>(child.get())) continue;
    if (child->tag() == cancelButtonIndex_) {
      UIViewMorlin::setTop(*child, y > 0 ? y + kCancelGap : y);
      y = UIViewMorlin::bottom(*child);
    } else {
      UIViewMorlin::setTop(*child, y);
      y = UIViewMorlin::bottom(*child) + kRowGap;
    }
  }
  UIViewMorlin::setHeight(*main_, y);
  // Keeps the panel's bottom edge on the sheet's: a 667-point sheet whose panel shrinks to 106
  // gets its top at 561, with no animation.
  UIViewMorlin::setTop(*main_, bounds().size.height - y);
}

// Dismisses the sheet without choosing, so the delegate hears nothing.
void BQActionSheet::touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                                 const plat::ui::Event& event) {
  (void)touches;
  (void)event;
  close();
}
