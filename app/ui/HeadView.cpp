/*
 * Builds a section header from a button, a count label, an arrow and a line, and ties it to a
 * shared friend group. The constructor makes the parts without places; layoutSubviews puts them in
 * place from the current bounds. A tap flips the group's opened flag and then calls the delegate,
 * but the arrow is turned only in didMoveToSuperview.
 */
#include "app/ui/HeadView.h"

#include <cmath>

#include "app/chat/FriendGroup.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace headerview {
constexpr double kCountRightOffset = 80;
constexpr double kCountWidth = 60;
constexpr double kArrowRightOffset = 13;
}  // namespace headerview

HeadView::HeadView(std::string reuseIdentifier, const std::string& headIcon)
    : reuseIdentifier_(std::move(reuseIdentifier)) {
  bgButton_ = std::make_shared<plat::ui::Button>(plat::ui::Rect(), plat::ui::ButtonType::Custom);
  bgButton_->setBackgroundColor(plat::ui::Color::whiteColor());
  if (!headIcon.empty()) bgButton_->setImage(plat::ui::Image::imageNamed(headIcon), plat::ui::kControlStateNormal);
  bgButton_->setTitleColor(plat::ui::Color::fromBytes(242, 173, 46), plat::ui::kControlStateNormal);
  bgButton_->titleLabel()->setFont(plat::ui::Font::systemFontOfSize(12));
  bgButton_->setContentHorizontalAlignment(plat::ui::ContentHorizontalAlignment::Left);
  bgButton_->setContentEdgeInsets({0, 16, 0, 0});
  bgButton_->setTitleEdgeInsets({0, 10, 0, 0});
  // The handler captures a plain pointer; an owning one would form a cycle of header, button and
  // handler.
  bgButton_->addTarget(this, [this](plat::ui::Control&) { headBtnClick(); }, plat::ui::kControlEventTouchUpInside);
  addSubview(bgButton_);

  numLabel_ = std::make_shared<plat::ui::Label>();
  numLabel_->setTextAlignment(plat::ui::TextAlignment::Right);
  numLabel_->setTextColor(plat::ui::Color::fromBytes(159, 159, 159));
  numLabel_->setFont(plat::ui::Font::systemFontOfSize(12));
  addSubview(numLabel_);

  arrowImage_ = std::make_shared<plat::ui::ImageView>();
  auto arrow = plat::ui::Image::imageNamed("skip");
  arrowImage_->setImage(arrow);
  // Layout later moves only the arrow's centre, so its size has to be set here.
  if (arrow) arrowImage_->setBounds({{0, 0}, arrow->size()});
  addSubview(arrowImage_);

  line_ = std::make_shared<plat::ui::View>();
  line_->setBackgroundColor(plat::ui::Color::fromBytes(240, 240, 240));
  addSubview(line_);
}

std::shared_ptr<HeadView> HeadView::headViewWithTableView(plat::ui::TableView& tableView) {
  return headViewWithTableView(tableView, "");
}

std::shared_ptr<HeadView> HeadView::headViewWithTableView(plat::ui::TableView&, const std::string& headIcon) {
  // Tables here keep no header views for reuse: a new header every time.
  return std::make_shared<HeadView>(kReuseIdentifier, headIcon);
}

// Name and count are written once, at this call; a later change to the group's friends shows only
// after another call.
void HeadView::setFriendGroup(std::shared_ptr<FriendGroup> group) {
  friendGroup_ = std::move(group);
  if (!friendGroup_) return;
  bgButton_->setTitle(friendGroup_->name, plat::ui::kControlStateNormal);
  numLabel_->setText(plat::text::format("%d", static_cast<int>(friendGroup_->friends.size())));
}

// The flag flips before the delegate is called, so a delegate that reloads its table reads the new
// state. If the delegate is gone, the flip still happens.
void HeadView::headBtnClick() {
  if (friendGroup_) friendGroup_->setOpened(!friendGroup_->isOpened());
  if (auto d = delegate_.lock()) d->clickHeadView();
}

// The arrow's angle is read from the group at this moment, so the group must be set before the
// header is added to a view.
void HeadView::didMoveToSuperview() {
  const bool opened = friendGroup_ && friendGroup_->isOpened();
  arrowImage_->setTransform(opened ? plat::ui::AffineTransform::makeRotation(M_PI / 2)
                                   : plat::ui::AffineTransform::identity());
}

void HeadView::layoutSubviews() {
  const plat::ui::Rect b = bounds();
  bgButton_->setFrame(b);
  // In a header 320 wide the count runs from 240 to 300, and the arrow's left edge falls at 307
  // whatever its width, as half of that width is added to the centre.
  numLabel_->setFrame({{b.width() - headerview::kCountRightOffset, 0}, {headerview::kCountWidth, b.height()}});
  arrowImage_->setCenter({b.width() - headerview::kArrowRightOffset + arrowImage_->bounds().width() / 2,
                          b.height() / 2});
  // Uses the button's frame set above; the line starts at its lower edge.
  line_->setFrame({{0, bgButton_->frame().maxY()}, {plat::ui::Screen::mainScreen().bounds().width(), 0.5}});
}
