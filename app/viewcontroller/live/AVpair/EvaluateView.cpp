/*
 * Shows a popup card with the duration and price of one lesson record. The card is built in code
 * and registered as an interface file; loading it connects the labels by name, and the figures are
 * filled in when the course request answers. The caller gets the popup from initWithTitle before
 * that and puts it on the key window with show. Closing by tap, touch or button goes through one
 * method that removes the view.
 */
#include "app/viewcontroller/live/AVpair/EvaluateView.h"

#include "app/core/ToolObject.h"
#include "app/course/CourseMgr.h"
#include "app/money/MoneyUtil.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace {
namespace evaluatepopup {
using plat::ui::Rect;
// A unit appended to the number, not a pattern: a duration of "25" reads "25分钟".
constexpr const char* kMinutesFormat = "分钟";
constexpr double kCardWidth = 240;
constexpr double kCardHeight = 140;

// Builds the view tree that load returns. The card starts at the origin, since initWithTitle
// centres it once the popup has its final frame.
std::vector<std::shared_ptr<plat::ui::View>> build(plat::ui::InterfaceFileLoad& load) {
  namespace ui = plat::ui;
  auto popup = std::make_shared<EvaluateView>(ui::Screen::mainScreen().bounds());
  popup->setBackgroundColor(ui::Color::rgba(0, 0, 0, 0.4));
  auto card = std::make_shared<ui::View>(Rect{{0, 0}, {kCardWidth, kCardHeight}});
  card->setBackgroundColor(ui::Color::whiteColor());
  popup->addSubview(card);
  load.outlet("contentView", card);
  // Adds one centred text line, 220 wide inside the 240 card, and registers it under the name that
  // bindOutlet expects.
  auto line = [&](const char* name, double top) {
    auto l = std::make_shared<ui::Label>(Rect{{10, top}, {kCardWidth - 20, 30}});
    l->setTextAlignment(ui::TextAlignment::Center);
    l->setFont(ui::Font::systemFontOfSize(16));
    l->setTextColor(ui::Color::fromBytes(51, 51, 51));
    card->addSubview(l);
    load.outlet(name, l);
  };
  line("timeLab", 25);
  line("moneyLab", 60);
  auto ok = std::make_shared<ui::Button>(Rect{{0, kCardHeight - 40}, {kCardWidth, 40}});
  ok->setTag(1);
  ok->setTitle(std::string("OK"), ui::kControlStateNormal);
  ok->setTitleColor(ui::Color::fromBytes(246, 171, 43), ui::kControlStateNormal);
  card->addSubview(ok);
  // The popup owns the button and the button owns this handler, so a strong pointer here would
  // keep the popup alive for good.
  std::weak_ptr<EvaluateView> weak = popup;
  ok->addTarget(
      popup.get(),
      [weak](ui::Control& sender) {
        auto self = weak.lock();
        auto* button = dynamic_cast<ui::Button*>(&sender);
        if (self && button) self->clicked(*button);
      },
      ui::kControlEventTouchUpInside);
  return {popup};
}

}  // namespace evaluatepopup
}  // namespace

EvaluateView::EvaluateView(const plat::ui::Rect& frame) : View(frame) {}

void EvaluateView::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, evaluatepopup::build);
}

// The names must match those used in build. An unknown name is ignored, and a view that is not a
// label leaves the pointer null, which fillWithRecord skips.
void EvaluateView::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  if (name == "contentView") contentView_ = view;
  else if (name == "timeLab") timeLab_ = std::dynamic_pointer_cast<plat::ui::Label>(view);
  else if (name == "moneyLab") moneyLab_ = std::dynamic_pointer_cast<plat::ui::Label>(view);
}

// Despite its name the argument is the id of the lesson record to fetch. Returns null if the popup
// cannot be loaded; otherwise it returns without waiting for the record, so the labels can still
// be empty and stay so if the request fails.
std::shared_ptr<EvaluateView> EvaluateView::initWithTitle(const std::string& recordId) {
  namespace ui = plat::ui;
  registerInterfaceFile();
  auto popup = ui::InterfaceFiles::shared().load<EvaluateView>(kInterfaceFile);
  if (!popup) return nullptr;
  popup->setFrame(ui::Screen::mainScreen().bounds());
  if (auto* card = popup->contentView()) {
    card->layer().setCornerRadius(kCorner);
    card->setClipsToBounds(true);
    card->setCenter({popup->bounds().width() / 2, popup->bounds().height() / 2});
  }
  std::weak_ptr<EvaluateView> weak = popup;
  popup->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto self = weak.lock()) self->close();
  }));
  CourseMgr::sharedInstance().getOneToOneByCourseID(
      recordId,
      [weak](const Json::Value& record) {
        if (auto self = weak.lock()) self->fillWithRecord(record);
      },
      [](const Json::Value&) {});
  return popup;
}

void EvaluateView::fillWithRecord(const Json::Value& record) {
  if (timeLab_) timeLab_->setText(ToolObject::getStringValueInDic(record, "duration") + evaluatepopup::kMinutesFormat);
  if (moneyLab_) moneyLab_->setText(MoneyUtil::getUnit(ToolObject::getDoubleValueInDic(record, "total_price")));
}

// Without a key window nothing is shown.
void EvaluateView::show() {
  if (auto* window = plat::ui::Application::sharedApplication().keyWindow()) window->addSubview(shared());
}

void EvaluateView::close() {
  // The completion block holds the popup strongly, so it survives until it has been removed even
  // if the caller lets go of it.
  auto self = shared();
  // An animation that changes nothing: the popup goes when it ends.
  plat::ui::View::animateWithDuration(
      kCloseSeconds, [] {}, [self](bool) { self->removeFromSuperview(); });
}

// The callback gets the button's tag, 1 for OK, and runs while the popup is still on screen,
// because close removes it only after its delay.
void EvaluateView::clicked(plat::ui::Button& button) {
  close();
  if (btnClick_) btnClick_(button.tag());
}

void EvaluateView::touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                                const plat::ui::Event& event) {
  // With this flag set the popup closes as soon as a touch begins, and the touch is not passed on
  // to the base class.
  if (isNoneCancel_) {
    close();
    return;
  }
  View::touchesBegan(touches, event);
}
