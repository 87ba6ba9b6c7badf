// BQGedCoinsView: a short full-screen celebration of coins just credited:
// a dark veil with a picture, a "+" with a spinning coin beside it, then
// the amount. The caller adds it to the key window right after making it;
// 2.5 s later the coin stops and the amount shows, 3.5 s after it was made
// the overlay removes itself. Its timed steps hold it until then. Main
// thread.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace plat::ui {
class ImageView;
class Label;
}  // namespace plat::ui

class BQGedCoinsView : public plat::ui::View {
 public:
  static constexpr double kDefaultCount = 10;
  static constexpr float kAmountSeconds = 2.5f;
  static constexpr float kRemoveSeconds = 3.5f;
  static constexpr double kFrameSeconds = 0.1;
  static constexpr const char* kPicture = "yeah";

  // Built and scheduled; shows 10 unless the count is set before 2.5 s.
  static std::shared_ptr<BQGedCoinsView> init();
  static std::shared_ptr<BQGedCoinsView> initWithCount(double count);

  // The frames' names in playing order: "0-1", "0-2", ... "9-4".
  static std::vector<std::string> coinFrameNames();
  // The amount as shown: rounded to a whole number ("%0.f").
  static std::string amountText(double count);

  double count() const { return count_; }
  void setCount(double count) { count_ = count; }
  void removeFrom();

  plat::ui::Label& text() const { return *text_; }
  plat::ui::Label& text1() const { return *text1_; }
  plat::ui::View& bgView() const { return *bgView_; }
  plat::ui::ImageView& coinView() const { return *coinView_; }
  plat::ui::ImageView& pictureView() const { return *pictureView_; }

  BQGedCoinsView();

 private:
  void build();
  void schedule();
  void showAmount();

  double count_ = kDefaultCount;
  std::shared_ptr<plat::ui::ImageView> pictureView_;
  std::shared_ptr<plat::ui::Label> text_;
  std::shared_ptr<plat::ui::Label> text1_;
  std::shared_ptr<plat::ui::View> bgView_;
  std::shared_ptr<plat::ui::ImageView> coinView_;
};
