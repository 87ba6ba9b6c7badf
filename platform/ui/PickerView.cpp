#include "platform/ui/PickerView.h"

#include <algorithm>

#include "platform/ui/Label.h"
#include "platform/ui/Touch.h"

namespace plat::ui {

namespace {
constexpr double kPickerHeight = 216;
}

PickerView::PickerView(const Rect& frame) : View(frame) { setBackgroundColor(Color::whiteColor()); }

int PickerView::numberOfRowsInComponent(int component) const {
  if (component < 0 || component >= numberOfComponents()) return 0;
  return rows_[static_cast<size_t>(component)];
}

void PickerView::reloadAllComponents() {
  auto source = dataSource_.lock();
  const int count = source ? std::max(0, source->numberOfComponentsInPickerView(*this)) : 0;
  rows_.assign(static_cast<size_t>(count), 0);
  selected_.resize(static_cast<size_t>(count), 0);
  for (int c = 0; c < count; ++c) reloadComponent(c);
  rebuildLabels();
}

void PickerView::reloadComponent(int component) {
  auto source = dataSource_.lock();
  if (!source || component < 0 || component >= numberOfComponents()) return;
  const int rows = std::max(0, source->pickerViewNumberOfRowsInComponent(*this, component));
  rows_[static_cast<size_t>(component)] = rows;
  int& sel = selected_[static_cast<size_t>(component)];
  sel = rows == 0 ? 0 : std::clamp(sel, 0, rows - 1);
  rebuildLabels();
}

int PickerView::selectedRowInComponent(int component) const {
  if (numberOfRowsInComponent(component) == 0) return -1;
  return selected_[static_cast<size_t>(component)];
}

void PickerView::selectRow(int row, int component, bool) {
  const int rows = numberOfRowsInComponent(component);
  if (rows == 0) return;
  selected_[static_cast<size_t>(component)] = std::clamp(row, 0, rows - 1);
  rebuildLabels();
}

void PickerView::spinToRow(int row, int component) {
  if (numberOfRowsInComponent(component) == 0) return;
  selectRow(row, component, true);
  auto keep = shared();
  if (auto d = delegate_.lock()) d->pickerViewDidSelectRow(*this, selectedRowInComponent(component), component);
}

std::vector<std::string> PickerView::titlesInComponent(int component) const {
  std::vector<std::string> titles;
  auto d = delegate_.lock();
  for (int r = 0; r < numberOfRowsInComponent(component); ++r) {
    titles.push_back(d ? d->pickerViewTitleForRow(const_cast<PickerView&>(*this), r, component) : "");
  }
  return titles;
}

double PickerView::widthForComponent(int component) const {
  if (component < 0 || component >= numberOfComponents()) return 0;
  auto d = delegate_.lock();
  const double asked = d ? d->pickerViewWidthForComponent(const_cast<PickerView&>(*this), component) : 0;
  if (asked > 0) return asked;
  double fixed = 0;
  int open = 0;
  for (int c = 0; c < numberOfComponents(); ++c) {
    const double w = d ? d->pickerViewWidthForComponent(const_cast<PickerView&>(*this), c) : 0;
    if (w > 0) fixed += w;
    else ++open;
  }
  return open ? std::max(0.0, bounds().width() - fixed) / open : 0;
}

void PickerView::rebuildLabels() {
  // Each wheel shows its selected row in the middle and its neighbours.
  for (auto& l : labels_) l->removeFromSuperview();
  labels_.clear();
  auto d = delegate_.lock();
  for (int c = 0; c < numberOfComponents(); ++c) {
    const int sel = selectedRowInComponent(c);
    for (int r = std::max(0, sel - 2); sel >= 0 && r <= std::min(numberOfRowsInComponent(c) - 1, sel + 2); ++r) {
      auto label = std::make_shared<Label>();
      label->setText(d ? d->pickerViewTitleForRow(*this, r, c) : "");
      label->setTextAlignment(TextAlignment::Center);
      label->setFont(Font::systemFontOfSize(r == sel ? 21 : 17));
      label->setTextColor(r == sel ? Color::blackColor() : Color::grayColor());
      label->setTag(c * 10000 + r);
      addSubview(label);
      labels_.push_back(label);
    }
  }
  setNeedsLayout();
}

Size PickerView::sizeThatFits(Size size) const { return {size.width, kPickerHeight}; }

void PickerView::layoutSubviews() {
  const Rect b = bounds();
  auto d = delegate_.lock();
  std::vector<double> lefts;
  double x = 0;
  for (int c = 0; c < numberOfComponents(); ++c) {
    lefts.push_back(x);
    x += widthForComponent(c);
  }
  for (auto& label : labels_) {
    const int c = static_cast<int>(label->tag() / 10000), r = static_cast<int>(label->tag() % 10000);
    const double h = d ? d->pickerViewRowHeightForComponent(*this, c) : 32;
    const double y = b.height() / 2 - h / 2 + (r - selectedRowInComponent(c)) * h;
    label->setFrame({{lefts[static_cast<size_t>(c)], y}, {widthForComponent(c), h}});
  }
}

std::optional<std::pair<int, int>> PickerView::rowAtPoint(Point point) const {
  for (const auto& label : labels_) {
    if (!label->frame().contains(point)) continue;
    return std::make_pair(static_cast<int>(label->tag() % 10000), static_cast<int>(label->tag() / 10000));
  }
  return std::nullopt;
}

void PickerView::touchesBegan(const std::vector<std::shared_ptr<Touch>>&, const Event&) {}
void PickerView::touchesMoved(const std::vector<std::shared_ptr<Touch>>&, const Event&) {}
void PickerView::touchesCancelled(const std::vector<std::shared_ptr<Touch>>&, const Event&) {}

void PickerView::touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches, const Event&) {
  if (touches.empty() || !touches.front()) return;
  layoutIfNeeded();
  const auto hit = rowAtPoint(touches.front()->locationInView(this));
  if (!hit || hit->first == selectedRowInComponent(hit->second)) return;
  spinToRow(hit->first, hit->second);
}

std::string PickerView::dumpDetails() const {
  std::string s = "selected=[";
  for (int c = 0; c < numberOfComponents(); ++c) s += (c ? "," : "") + std::to_string(selectedRowInComponent(c));
  return s + "]";
}

}  // namespace plat::ui
