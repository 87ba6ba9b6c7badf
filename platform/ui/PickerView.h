// PickerView: wheels of rows side by side. A data source answers the
// number of wheels (components) and rows; a delegate the titles, widths
// and row height, and hears which row a user spun a wheel to (a tap on a
// shown neighbouring row spins the wheel there). The
// selected row of each wheel stays within its rows across reloads. Main
// thread.
#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace plat::ui {

class Label;
class PickerView;

class PickerViewDataSource {
 public:
  virtual ~PickerViewDataSource() = default;
  virtual int numberOfComponentsInPickerView(PickerView&) = 0;
  virtual int pickerViewNumberOfRowsInComponent(PickerView&, int component) = 0;
};

class PickerViewDelegate {
 public:
  virtual ~PickerViewDelegate() = default;
  virtual std::string pickerViewTitleForRow(PickerView&, int row, int component) {
    (void)row;
    (void)component;
    return "";
  }
  // 0: the width left over shared evenly.
  virtual double pickerViewWidthForComponent(PickerView&, int component) {
    (void)component;
    return 0;
  }
  virtual double pickerViewRowHeightForComponent(PickerView&, int component) {
    (void)component;
    return 32;
  }
  virtual void pickerViewDidSelectRow(PickerView&, int row, int component) {
    (void)row;
    (void)component;
  }
};

class PickerView : public View {
 public:
  explicit PickerView(const Rect& frame = Rect());

  void setDataSource(std::weak_ptr<PickerViewDataSource> d) { dataSource_ = std::move(d); reloadAllComponents(); }
  void setDelegate(std::weak_ptr<PickerViewDelegate> d) { delegate_ = std::move(d); reloadAllComponents(); }
  bool showsSelectionIndicator() const { return indicator_; }
  void setShowsSelectionIndicator(bool on) { indicator_ = on; setNeedsDisplay(); }

  int numberOfComponents() const { return static_cast<int>(rows_.size()); }
  int numberOfRowsInComponent(int component) const;
  void reloadAllComponents();
  void reloadComponent(int component);
  // -1 for a wheel without rows.
  int selectedRowInComponent(int component) const;
  // In code: the delegate is not told.
  void selectRow(int row, int component, bool animated);
  // A user spins the wheel to the row: selected, then the delegate hears
  // it. Rows outside the wheel stop at its ends.
  void spinToRow(int row, int component);
  // The row shown at a point of the bounds, as (row, component); a tap on
  // a shown row other than the selected one spins its wheel there.
  std::optional<std::pair<int, int>> rowAtPoint(Point point) const;
  // The titles shown on a wheel (tests, dumps).
  std::vector<std::string> titlesInComponent(int component) const;
  double widthForComponent(int component) const;

  Size sizeThatFits(Size size) const override;
  void layoutSubviews() override;
  std::string dumpDetails() const override;

  // The wheels keep their touches (they do not reach the views behind).
  void touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) override;
  void touchesMoved(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) override;
  void touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) override;
  void touchesCancelled(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) override;

 private:
  void rebuildLabels();
  std::weak_ptr<PickerViewDataSource> dataSource_;
  std::weak_ptr<PickerViewDelegate> delegate_;
  std::vector<int> rows_;
  std::vector<int> selected_;
  std::vector<std::shared_ptr<Label>> labels_;
  bool indicator_ = false;
};

}  // namespace plat::ui
