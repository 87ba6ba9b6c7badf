// BQDateTimePicker: chooses when a class starts, either "现在" (now) or a
// day of the coming week at a whole ten minutes. A full-screen view whose
// white 216-point panel slides up from the bottom in 0.3 s with a cancel
// and a confirm button over a picker of a day wheel and, once a day is
// chosen, hour and minute wheels that begin at the next free ten minutes on
// the first day. The lists reflect the moment the picker was made. On
// confirm the result block gets the display text, the start time as
// decimal milliseconds and YES when "now" was kept. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/View.h"

namespace plat::ui {
class Button;
}  // namespace plat::ui

class BQDateTimePicker : public plat::ui::View,
                         public plat::ui::PickerViewDataSource,
                         public plat::ui::PickerViewDelegate {
 public:
  using DoneBlock = std::function<void(const std::string& text, const std::string& timestamp, bool isNow)>;

  static constexpr double kMainViewHeight = 216;
  static constexpr int kCancelTag = 1;
  static constexpr int kConfirmTag = 2;

  BQDateTimePicker();
  // Builds the view hidden, its panel below the bottom edge, and fills the
  // lists from the current local time.
  static std::shared_ptr<BQDateTimePicker> init();

  void show();
  void hide();
  void setDone(DoneBlock block) { done_ = std::move(block); }
  const DoneBlock& done() const { return done_; }

  static std::string getTimestrWithDate(plat::WallTime date, const std::string& format);
  std::shared_ptr<plat::ui::Button> createBtnWithTitle(const std::string& title);

  std::shared_ptr<plat::ui::PickerView> pickerView() const { return pickerView_; }
  void setPickerView(std::shared_ptr<plat::ui::PickerView> v) { pickerView_ = std::move(v); }
  std::shared_ptr<plat::ui::View> mainView() const { return mainView_; }
  void setMainView(std::shared_ptr<plat::ui::View> v) { mainView_ = std::move(v); }

  // The lists (tests, dumps).
  const std::vector<std::string>& dayTitles() const { return date_; }
  const std::vector<std::string>& dateNowH() const { return dateNowH_; }
  const std::vector<std::string>& dateNowM() const { return dateNowM_; }

  // ---- Picker data source and delegate ----
  int numberOfComponentsInPickerView(plat::ui::PickerView&) override;
  int pickerViewNumberOfRowsInComponent(plat::ui::PickerView&, int component) override;
  std::string pickerViewTitleForRow(plat::ui::PickerView&, int row, int component) override;
  double pickerViewWidthForComponent(plat::ui::PickerView&, int component) override;
  void pickerViewDidSelectRow(plat::ui::PickerView&, int row, int component) override;

  void touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                    const plat::ui::Event& event) override;

 private:
  void build();
  void fillLists();
  void btnChick(plat::ui::Button& button);
  void deliver();
  const std::vector<std::string>* listOf(int component) const;

  std::vector<std::string> date_;
  std::vector<std::string> dateY_;
  std::vector<std::string> dateH_;
  std::vector<std::string> dateM_;
  std::vector<std::string> dateNowH_;
  std::vector<std::string> dateNowM_;
  std::vector<std::string> dateAllH_;
  std::vector<std::string> dateAllM_;
  // "MM-dd" of today and tomorrow at the moment the lists were made.
  std::string todayMonthDay_;
  std::string tomorrowMonthDay_;
  bool isNow_ = false;
  std::shared_ptr<plat::ui::View> mainView_;
  std::shared_ptr<plat::ui::PickerView> pickerView_;
  DoneBlock done_;
};
