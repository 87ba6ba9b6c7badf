// BQSendImageController: the full-screen preview of a photo chosen from the
// library, pushed on the picker's stack, with cancel and send buttons on a
// dark bar along the bottom. Send runs `sendBlock`, then both cancel:
// the navigation bar comes back and the picker with the preview goes.
// Main thread.
#pragma once

#include <functional>
#include <memory>

#include "app/core/BaseViewController.h"
#include "platform/ui/Image.h"

class BQImageBrowserView;
namespace plat::ui {
class Button;
}

inline constexpr double kSendImageBarHeight = 50;

class BQSendImageController : public BaseViewController {
 public:
  const plat::ui::Image::Ptr& image() const { return image_; }
  void setImage(plat::ui::Image::Ptr image) { image_ = std::move(image); }
  void setSendBlock(std::function<void()> block) { sendBlock_ = std::move(block); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void cancel();
  void send();

  const std::shared_ptr<BQImageBrowserView>& browser() const { return browser_; }
  const std::shared_ptr<plat::ui::Button>& cancelBtn() const { return cancelBtn_; }
  const std::shared_ptr<plat::ui::Button>& sendBtn() const { return sendBtn_; }

 private:
  plat::ui::Image::Ptr image_;
  std::function<void()> sendBlock_;
  std::shared_ptr<BQImageBrowserView> browser_;
  std::shared_ptr<plat::ui::Button> cancelBtn_;
  std::shared_ptr<plat::ui::Button> sendBtn_;
};
