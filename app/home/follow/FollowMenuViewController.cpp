/*
 * Builds the menu page in code and registers that builder under an interface file name, from which
 * loadView gets the view. While it runs, the builder hands the text field to the owner as the
 * "uidTF" outlet and wires the three buttons to the owner's click methods. viewDidLoad then puts
 * the starting id into the field. A click either passes the typed id to FollowMgr or pushes one of
 * the two list pages.
 */
#include "app/home/follow/FollowMenuViewController.h"

#include "app/core/LangUtil.h"
#include "app/home/follow/FollowCell.h"
#include "app/home/follow/FollowMgr.h"
#include "app/home/follow/FollowPageViewController.h"
#include "app/ui/NibUtil.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"

namespace followmenu {
namespace ui = plat::ui;

constexpr double kInset = 20;
constexpr double kTop = 84;
constexpr double kRowHeight = 40;
constexpr double kGap = 16;

std::string text(const char* key) { return LangUtil::langForKey(key, kFollowTextsTable); }

std::shared_ptr<ui::Button> menuButton(const std::string& title, double y, double width) {
  auto button = ui::Button::buttonWithType(ui::ButtonType::System);
  button->setFrame(ui::Rect(kInset, y, width - 2 * kInset, kRowHeight));
  button->setTitle(title, ui::kControlStateNormal);
  button->setTitleColor(ui::Color::whiteColor(), ui::kControlStateNormal);
  button->setBackgroundColor(ui::Color::fromBytes(242, 173, 46));
  button->layer().setCornerRadius(3);
  return button;
}

std::vector<std::shared_ptr<ui::View>> buildScreen(ui::InterfaceFileLoad& load) {
  const ui::Rect screen = ui::Screen::mainScreen().bounds();
  const double width = screen.width();
  auto root = std::make_shared<ui::View>(screen);
  root->setBackgroundColor(ui::Color::fromBytes(242, 242, 242));
  auto field = std::make_shared<ui::TextField>(ui::Rect(kInset, kTop, width - 2 * kInset, kRowHeight));
  field->setBackgroundColor(ui::Color::whiteColor());
  field->setKeyboardType(ui::KeyboardType::NumberPad);
  root->addSubview(field);
  // The buttons stack below the field, each row 40 high with a gap of 16: the first starts at 84 +
  // 40 + 16 = 140, the next at 196 and 252.
  double y = kTop + kRowHeight + kGap;
  auto follow = menuButton(text("Follow"), y, width);
  y += kRowHeight + kGap;
  auto following = menuButton(text("following"), y, width);
  y += kRowHeight + kGap;
  auto fans = menuButton(text("fans"), y, width);
  root->addSubview(follow);
  root->addSubview(following);
  root->addSubview(fans);
  load.outlet("uidTF", field);
  // An owner of another type still gets the views, with no button wired.
  if (auto* owner = dynamic_cast<FollowMenuViewController*>(load.owner())) {
    std::weak_ptr<FollowMenuViewController> weak =
        std::static_pointer_cast<FollowMenuViewController>(owner->shared_from_this());
    using Action = void (FollowMenuViewController::*)(ui::Control&);
    // The raw owner serves only as the target given to addTarget. The action reaches the page
    // through the weak pointer, so a button inside the page's own view does not keep the page
    // alive, and a tap after the page is gone does nothing.
    auto wire = [weak, owner](ui::Button& button, Action action) {
      button.addTarget(owner, [weak, action](ui::Control& sender) {
        if (auto menu = weak.lock()) ((*menu).*action)(sender);
      }, ui::kControlEventTouchUpInside);
    };
    wire(*follow, &FollowMenuViewController::addFollowBtnClick);
    wire(*following, &FollowMenuViewController::myFollowListBtnClick);
    wire(*fans, &FollowMenuViewController::followMeListBtnClick);
  }
  return {root};
}
}  // namespace followmenu

void FollowMenuViewController::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, followmenu::buildScreen);
}

void FollowMenuViewController::loadView() {
  // Has to come before the load, which finds the builder by this name.
  registerInterfaceFile();
  setView(NibUtil::loadScreenView(kInterfaceFile, this));
}

void FollowMenuViewController::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  // Kept weakly, as the view tree owns the field; uidTF() gives null once the field is gone or if
  // the view was of another type.
  if (name == "uidTF") uidTF_ = std::dynamic_pointer_cast<plat::ui::TextField>(view);
}

void FollowMenuViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  if (auto field = uidTF()) field->setText(kDefaultUid);
}

void FollowMenuViewController::addFollowBtnClick(plat::ui::Control&) {
  // A missing field gives an empty id, for which addFollowById sends nothing.
  auto field = uidTF();
  FollowMgr::sharedInstance().addFollowById(field ? field->text() : std::string(), nullptr, nullptr);
}

void FollowMenuViewController::myFollowListBtnClick(plat::ui::Control&) {
  if (auto nav = navigationController()) nav->pushViewController(std::make_shared<MyFollowViewController>(), true);
}

void FollowMenuViewController::followMeListBtnClick(plat::ui::Control&) {
  if (auto nav = navigationController()) nav->pushViewController(std::make_shared<FollowMeViewController>(), true);
}
