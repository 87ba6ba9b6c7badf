// BQCustomAlertView: the application's own modal card over a dimmed layer:
// an optional round icon on the card's top edge, a message and up to two
// wide buttons (done is index 0, cancel index 1, whichever exist). It pops
// in and shrinks away as one picture of the card, and tells its delegate,
// then its block, which button was pressed. The key window holds it while
// it shows. Main thread.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/View.h"

namespace plat::ui {
class Button;
class ImageView;
}  // namespace plat::ui

class BQCustomAlertView;

class BQCustomAlertViewDelegate {
 public:
  virtual ~BQCustomAlertViewDelegate() = default;
  virtual void clickedButtonAtIndex(int64_t buttonIndex) { (void)buttonIndex; }
  virtual void clickedButtonAtIndexView(BQCustomAlertView& alert, int64_t buttonIndex) {
    (void)alert;
    (void)buttonIndex;
  }
};

// Button indexes, by role.
inline constexpr int64_t kCustomAlertDoneIndex = 0;
inline constexpr int64_t kCustomAlertCancelIndex = 1;
// Icon pictures of the bundle.
extern const char* const kCustomAlertSuccessImage;  // "success"
extern const char* const kCustomAlertFailImage;     // "fail"

class BQCustomAlertView : public plat::ui::View {
 public:
  using ButtonBlock = std::function<void(int64_t buttonIndex)>;

  // Type 0: no icon; 1: "success"; any other: "fail". A missing title
  // leaves its button out. The title text is not shown.
  static std::shared_ptr<BQCustomAlertView> create(
      const std::string& title, const std::string& message,
      std::weak_ptr<BQCustomAlertViewDelegate> delegate,
      const std::optional<std::string>& doneButtonTitle,
      const std::optional<std::string>& cancelButtonTitle, int64_t type);

  // Onto the key window, popping in.
  void show();
  void close() { close(true); }
  // Shrinks away in 0.2 s and leaves its superview, or leaves at once.
  void close(bool animated);
  // A button's press: close, the delegate's two operations, the block.
  void clicked(plat::ui::Button& button);

  const std::any& userinfo() const { return userinfo_; }
  void setUserinfo(std::any info) { userinfo_ = std::move(info); }
  std::weak_ptr<BQCustomAlertViewDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<BQCustomAlertViewDelegate> d) { delegate_ = std::move(d); }
  const ButtonBlock& btnClick() const { return btnClick_; }
  void setBtnClick(ButtonBlock block) { btnClick_ = std::move(block); }
  bool isNoneCancel() const { return isNoneCancel_; }
  void setIsNoneCancel(bool on) { isNoneCancel_ = on; }

  // The card with its icon, and the picture of it that the animations move.
  plat::ui::View& bgView() const { return *bgView_; }
  plat::ui::ImageView& imageView() const { return *imageView_; }

  void touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                    const plat::ui::Event& event) override;

  BQCustomAlertView();

 private:
  void build(const std::string& message, const std::optional<std::string>& done,
             const std::optional<std::string>& cancel, int64_t type);
  std::shared_ptr<plat::ui::Button> makeButton(const std::string& title, int64_t tag, double y,
                                               double width);

  std::shared_ptr<plat::ui::View> bgView_;
  std::shared_ptr<plat::ui::ImageView> imageView_;
  bool isNoneCancel_ = false;
  std::any userinfo_;
  std::weak_ptr<BQCustomAlertViewDelegate> delegate_;
  ButtonBlock btnClick_;
};
