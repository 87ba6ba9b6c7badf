/*
 * Turns touches on a column of labels into title positions. setTitles builds one label per title,
 * and titlesTop is the shared origin for both placing labels and finding the title under a finger,
 * so the two stay in step. Touches go through report, which uses last_ to call the handler once
 * while a finger stays on a title.
 */
#include "platform/ui/TableIndexView.h"

#include <cmath>

#include "platform/ui/Label.h"
#include "platform/ui/Touch.h"

namespace plat::ui {

namespace {
constexpr double kIndexFontSize = 11;
}

TableIndexView::TableIndexView(const Rect& frame) : View(frame), titleColor_(Color::fromBytes(0, 122, 255)) {
  setBackgroundColor(Color::clearColor());
}

void TableIndexView::setTitles(const std::vector<std::string>& titles) {
  titles_ = titles;
  for (auto& label : labels_) label->removeFromSuperview();
  labels_.clear();
  for (const auto& title : titles_) {
    auto label = std::make_shared<Label>();
    label->setText(title);
    label->setFont(Font::boldSystemFontOfSize(kIndexFontSize));
    label->setTextColor(titleColor_);
    label->setTextAlignment(TextAlignment::Center);
    addSubview(label);
    labels_.push_back(label);
  }
  setNeedsLayout();
  layoutIfNeeded();
}

void TableIndexView::setTitleColor(const Color& colour) {
  titleColor_ = colour;
  for (auto& label : labels_) label->setTextColor(colour);
}

double TableIndexView::titlesTop() const {
  const double column = kTitleHeight * static_cast<double>(titles_.size());
  // With 10 titles in a height of 400 the column is 140 and starts at 130; a column taller than
  // the view starts at 0 and runs past the bottom.
  return std::max(0.0, (bounds().height() - column) / 2);
}

void TableIndexView::layoutSubviews() {
  View::layoutSubviews();
  const double top = titlesTop();
  for (size_t i = 0; i < labels_.size(); ++i) {
    labels_[i]->setFrame({{0, top + kTitleHeight * static_cast<double>(i)}, {bounds().width(), kTitleHeight}});
  }
}

int TableIndexView::indexAtPoint(Point point) const {
  if (titles_.empty() || point.x < 0 || point.x > bounds().width()) return -1;
  // floor keeps a point just above the column out: a cast alone would turn -0.4 into slot 0.
  const double slot = std::floor((point.y - titlesTop()) / kTitleHeight);
  if (slot < 0 || slot >= static_cast<double>(titles_.size())) return -1;
  return static_cast<int>(slot);
}

void TableIndexView::report(const std::vector<std::shared_ptr<Touch>>& touches) {
  if (touches.empty()) return;
  const int index = indexAtPoint(touches.front()->locationInView(this));
  if (index < 0 || index == last_) return;
  last_ = index;
  if (handler_) handler_(index);
}

void TableIndexView::touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches, const Event&) {
  // Forgetting the last title lets a new touch on the same one report again.
  last_ = -1;
  report(touches);
}

void TableIndexView::touchesMoved(const std::vector<std::shared_ptr<Touch>>& touches, const Event&) { report(touches); }

void TableIndexView::touchesEnded(const std::vector<std::shared_ptr<Touch>>&, const Event&) { last_ = -1; }

}  // namespace plat::ui
