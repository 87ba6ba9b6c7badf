// TableIndexView: the side index of a table: its titles in a column
// beside the rows, one title per fixed-height slot, centred in the
// column's height. A touch on a title, or a finger moving over the
// column, reports that title's position. Made and placed by its
// TableView; main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace plat::ui {

class Label;

class TableIndexView : public View {
 public:
  static constexpr double kWidth = 15;
  static constexpr double kTitleHeight = 14;

  explicit TableIndexView(const Rect& frame = Rect());

  const std::vector<std::string>& titles() const { return titles_; }
  void setTitles(const std::vector<std::string>& titles);
  const std::vector<std::shared_ptr<Label>>& titleLabels() const { return labels_; }
  void setTitleColor(const Color& colour);
  const Color& titleColor() const { return titleColor_; }
  // Told the position of the title under the finger.
  void setTouchHandler(std::function<void(int index)> handler) { handler_ = std::move(handler); }
  // The position of the title at a point of this view; -1 off the titles.
  int indexAtPoint(Point point) const;

  void layoutSubviews() override;
  void touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) override;
  void touchesMoved(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) override;
  void touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) override;

 private:
  double titlesTop() const;
  void report(const std::vector<std::shared_ptr<Touch>>& touches);

  std::vector<std::string> titles_;
  std::vector<std::shared_ptr<Label>> labels_;
  Color titleColor_;
  std::function<void(int)> handler_;
  int last_ = -1;
};

}  // namespace plat::ui
