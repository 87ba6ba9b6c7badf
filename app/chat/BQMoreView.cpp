/*
 * Lays out a row of captioned icon buttons and passes their taps to a weakly held delegate. Each
 * button is made on first request, kept, and appended to btnView_, whose subview order is the
 * left-to-right order on screen. Making a button does not place it, so sizeAtuo has to run after
 * one is added, as initWithFrame and showLive do.
 */
#include "app/chat/BQMoreView.h"

#include "app/chat/BQAudioMgr.h"
#include "app/core/LangUtil.h"
#include "app/ui/UIViewMorlin.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace moreview {
constexpr double kButtonsTop = 20;
constexpr double kLabelBelow = 11;
constexpr double kLabelFont = 14;
constexpr int kLabelGrey = 102;
}  // namespace moreview

// The buttons are made here and not in the constructor because makeButton needs a shared pointer
// to the view, which exists only once make_shared has returned.
std::shared_ptr<BQMoreView> BQMoreView::initWithFrame(const plat::ui::Rect& frame) {
  auto view = std::make_shared<BQMoreView>(frame);
  view->cameraBtn();
  view->photoBtn();
  view->sizeAtuo();
  return view;
}

BQMoreView::BQMoreView(const plat::ui::Rect& frame) : plat::ui::View(frame) {
  setBackgroundColor(plat::ui::Color::clearColor());
  btnView_ = std::make_shared<plat::ui::View>(plat::ui::Rect(0, 0, frame.width(), frame.height()));
  addSubview(btnView_);
}

// The button is exactly as large as its picture; a missing picture gives a zero-sized one. The
// caption hangs below the button's bounds, so the layout counts only the picture.
std::shared_ptr<plat::ui::Button> BQMoreView::makeButton(int tag, const char* image, const char* key) {
  namespace ui = plat::ui;
  auto picture = ui::Image::imageNamed(image);
  const ui::Size size = picture ? picture->size() : ui::Size{};
  auto button = std::make_shared<ui::Button>(ui::Rect(0, 0, size.width, size.height));
  button->setTag(tag);
  button->setImage(picture, ui::kControlStateNormal);
  auto label = std::make_shared<ui::Label>();
  label->setText(LangUtil::langForKey(key, kChatMediaTable));
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setFont(ui::Font::systemFontOfSize(moreview::kLabelFont));
  label->setTextColor(ui::Color::fromBytes(moreview::kLabelGrey, moreview::kLabelGrey, moreview::kLabelGrey));
  label->sizeToFit();
  UIViewMorlin::setCenterX(*label, size.width / 2);
  UIViewMorlin::setTop(*label, size.height + moreview::kLabelBelow);
  button->addSubview(label);
  // The view owns the button through btnView_, so a strong capture here would keep both alive for
  // ever.
  std::weak_ptr<BQMoreView> weakSelf = std::static_pointer_cast<BQMoreView>(shared());
  button->addTarget(
      this, [weakSelf, tag](ui::Control&) {
        if (auto self = weakSelf.lock()) self->btnAction(tag);
      },
      ui::kControlEventTouchUpInside);
  btnView_->addSubview(button);
  return button;
}

std::shared_ptr<plat::ui::Button> BQMoreView::cameraBtn() {
  if (!cameraBtn_) cameraBtn_ = makeButton(kMoreCameraTag, "photograph", "camera");
  return cameraBtn_;
}

std::shared_ptr<plat::ui::Button> BQMoreView::photoBtn() {
  if (!photoBtn_) photoBtn_ = makeButton(kMorePhotoTag, "photo2", "photo");
  return photoBtn_;
}

std::shared_ptr<plat::ui::Button> BQMoreView::fileBtn() {
  if (!fileBtn_) fileBtn_ = makeButton(kMoreLiveTag, "live_im", "publish_living");
  return fileBtn_;
}

void BQMoreView::showLive() {
  fileBtn();
  sizeAtuo();
}

// Shares the width left over equally, taking the first button's width for all. With a view 320
// wide and three buttons of 60, the gap is (320 - 180) / 4 = 35 and the left edges are 35, 130 and
// 225.
void BQMoreView::sizeAtuo() {
  const auto& buttons = btnView_->subviews();
  if (buttons.empty()) return;
  const double n = static_cast<double>(buttons.size());
  const double width = UIViewMorlin::width(*buttons.front());
  const double gap = (UIViewMorlin::width(*this) - n * width) / (n + 1);
  for (size_t i = 0; i < buttons.size(); ++i) {
    UIViewMorlin::setTop(*buttons[i], moreview::kButtonsTop);
    UIViewMorlin::setLeft(*buttons[i], gap + static_cast<double>(i) * (gap + width));
  }
}

void BQMoreView::btnAction(int tag) {
  auto delegate = delegate_.lock();
  if (!delegate) return;
  switch (tag) {
    case kMorePhotoTag:
      delegate->moreViewPhotoAction();
      break;
    case kMoreCameraTag:
      delegate->moreViewCameraAction();
      break;
    // The live button reports through the delegate's file action.
    case kMoreLiveTag:
      delegate->moreViewFileAction();
      break;
    default:
      break;
  }
}
