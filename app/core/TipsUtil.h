// TipsUtil: short messages that slide over the screen and leave by
// themselves: a dark banner that drops from above the top edge and goes
// back up half a second later, and a red strip that rises from the bottom
// edge and sinks back a second later. The container and the pending
// delayed call hold a tip until it has left; tips do not queue. Main
// thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/View.h"

namespace plat::ui {
class ImageView;
class Label;
class ScreenController;
}  // namespace plat::ui

// The banner's bundle background picture.
extern const char* const kTipsBackgroundImage;  // "background2"
// The type whose banner is a quarter opaque, without its picture.
inline constexpr int32_t kTipsFaintType = 2;

class TipsUtil : public plat::ui::View {
 public:
  // ---- Showing a tip ----
  // The down banner on the key window / on the screen's view.
  static void showWithText(const std::string& text);
  static void showWithText(const std::string& text, int32_t type);
  static void showInController(const std::shared_ptr<plat::ui::ScreenController>& controller,
                               const std::string& text);
  static void showInController(const std::shared_ptr<plat::ui::ScreenController>& controller,
                               const std::string& text, int32_t type);
  // The up strip on the key window.
  static void showUpWithText(const std::string& text);
  static void showUpWithText(const std::string& text, int32_t type);

  // ---- Making one ----
  // The down form's base: black layer, corner radius 5, the picture
  // "background2" under a white 20-point label of the same frame.
  explicit TipsUtil(const plat::ui::Rect& frame);
  // A plain label form: the background colour under a label of the frame.
  TipsUtil(const plat::ui::Rect& frame, const plat::ui::Color& textColor,
           const plat::ui::Color& background, double fontSize);
  // The banner of the screen's width (of the screen's view width) and the
  // strip at the bottom edge, with their text placed.
  static std::shared_ptr<TipsUtil> createWithText(const std::string& text);
  static std::shared_ptr<TipsUtil> createWithController(
      const std::shared_ptr<plat::ui::ScreenController>& controller, const std::string& text);
  static std::shared_ptr<TipsUtil> createUpWithText(const std::string& text);

  // Type 2 swaps the picture for a clear one and makes the layer a quarter
  // opaque; other types change nothing. The value is not kept.
  void setType(int32_t type);
  int32_t type() const { return 0; }

  // ---- The down banner's life ----
  void showWithAnimation(bool animated);
  void showHandle();
  void dismissWithAnimation(bool animated);
  // ---- The up strip's life ----
  void showUpWithAnimation(bool animated);
  void showUpHandle();
  void dismissUpWithAnimation(bool animated);

  const std::string& text() const { return text_; }
  void setText(const std::string& text) { text_ = text; }
  std::weak_ptr<plat::ui::ScreenController> controller() const { return controller_; }
  void setController(std::weak_ptr<plat::ui::ScreenController> c) { controller_ = std::move(c); }
  std::shared_ptr<plat::ui::ImageView> imageBackground() const { return imageBackground_; }
  void setImageBackground(std::shared_ptr<plat::ui::ImageView> v) { imageBackground_ = std::move(v); }
  std::shared_ptr<plat::ui::Label> textLabel() const { return textLabel_; }
  void setTextLabel(std::shared_ptr<plat::ui::Label> label) { textLabel_ = std::move(label); }
  double duration() const { return duration_; }
  void setDuration(double d) { duration_ = d; }

 private:
  static std::shared_ptr<TipsUtil> createDown(double width, const std::string& text);
  static void present(const std::shared_ptr<TipsUtil>& tip, plat::ui::View* container,
                      int32_t type, bool up);
  void placeText(const std::string& text, plat::ui::Point labelCenter, double width);
  void slideTop(double top, bool animated, std::function<void()> then);
  // The waiting step: `leave` (animated) after `seconds` on the main loop.
  void waitThenLeave(double seconds, void (TipsUtil::*leave)(bool));
  // Slides to `top` and leaves the container, or leaves at once.
  void leaveTo(double top, bool animated);

  double duration_ = 0;
  std::weak_ptr<plat::ui::ScreenController> controller_;
  std::string text_;
  std::shared_ptr<plat::ui::ImageView> imageBackground_;
  std::shared_ptr<plat::ui::Label> textLabel_;
};
