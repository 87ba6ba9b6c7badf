// EvaluatedViewController: the details of one evaluated lesson: the stars,
// the labels as chips laid out in rows, the lesson's length and its money
// (the amount paid, an original price struck through in red when it was
// higher, the unpaid rest in brackets). The opener sets `courseId` (the
// lesson record id) before the screen shows; without one, or when the
// record request fails, the screen keeps its tips with empty values.
// Held by std::shared_ptr; main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseViewController.h"

namespace plat::ui {
class Button;
class Label;
class View;
}  // namespace plat::ui

class EvaluatedViewController : public BaseViewController {
 public:
  static constexpr double kChipFontSize = 12;
  static constexpr double kChipPadding = 16;
  static constexpr double kChipGap = 5;
  static constexpr double kChipRowGap = 20;

  ~EvaluatedViewController() override;

  void viewDidLoad() override;

  const std::string& courseId() const { return courseId_; }
  void setCourseId(const std::string& id) { courseId_ = id; }
  // A number or a numeric text.
  void setStar(const Json::Value& star);
  // A text of comma-separated labels, or null.
  void setupTag(const Json::Value& tag);
  // Fills the screen from a lesson record's details.
  void showRecord(const Json::Value& record);

  std::shared_ptr<plat::ui::Label> tipsLab() const { return tipsLab_; }
  std::shared_ptr<plat::ui::Label> timeTipsLab() const { return timeTipsLab_; }
  std::shared_ptr<plat::ui::Label> costTipsLab() const { return costTipsLab_; }
  std::shared_ptr<plat::ui::Label> timeLb() const { return timeLb_; }
  std::shared_ptr<plat::ui::Label> moneyLab() const { return moneyLab_; }
  std::shared_ptr<plat::ui::Label> unPayMoneyLab() const { return unPayMoneyLab_; }
  std::shared_ptr<plat::ui::Label> originMoneyLab() const { return originMoneyLab_; }
  // The red line over the money text when the original price is struck.
  std::shared_ptr<plat::ui::View> moneyStrike() const { return moneyStrike_; }
  std::shared_ptr<plat::ui::View> tagview() const { return tagview_; }
  std::shared_ptr<plat::ui::View> starview() const { return starview_; }
  std::shared_ptr<plat::ui::View> secondView() const { return secondView_; }
  const std::vector<std::shared_ptr<plat::ui::Button>>& starList() const { return starList_; }
  // The money area's height (the layout's constraint).
  double secondViewHeight() const { return secondViewHeight_; }

 private:
  void build();
  void layoutMoney();

  std::string courseId_;
  std::shared_ptr<plat::ui::Label> tipsLab_;
  std::shared_ptr<plat::ui::Label> timeTipsLab_;
  std::shared_ptr<plat::ui::Label> costTipsLab_;
  std::shared_ptr<plat::ui::Label> timeLb_;
  std::shared_ptr<plat::ui::Label> moneyLab_;
  std::shared_ptr<plat::ui::Label> unPayMoneyLab_;
  std::shared_ptr<plat::ui::Label> originMoneyLab_;
  std::shared_ptr<plat::ui::View> moneyStrike_;
  std::shared_ptr<plat::ui::View> tagview_;
  std::shared_ptr<plat::ui::View> starview_;
  std::shared_ptr<plat::ui::View> secondView_;
  std::vector<std::shared_ptr<plat::ui::Button>> starList_;
  double secondViewHeight_ = 60;
};
