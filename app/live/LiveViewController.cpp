/*
 * Builds a page of two text fields, a switch and a column of titled buttons, all in viewDidLoad.
 * One running y is shared by the field and button lambdas, so the order of the calls is the order
 * on the page. Button actions reach the screen through a weak pointer; the create page is
 * presented, while the course list is pushed.
 */
#include "app/live/LiveViewController.h"

#include "app/account/LoginMgr.h"
#include "app/live/BQCreateLiveViewController.h"
#include "app/live/LiveListViewController.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"

namespace livedevpage {
constexpr double kMargin = 20;
constexpr double kRowHeight = 36;
constexpr double kGap = 10;
}  // namespace livedevpage

void LiveViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  namespace ui = plat::ui;
  using namespace livedevpage;
  view()->setBackgroundColor(ui::Color::whiteColor());
  const double width = view()->bounds().size.width - 2 * kMargin;
  double y = viewTop() + kMargin;
  // Each call places a row at y and then moves y on by 46 (36 high plus a gap of 10), so the two
  // fields, the switch and the first button start 0, 46, 92 and 138 points below the first row's
  // top.
  auto field = [&] {
    auto f = std::make_shared<ui::TextField>(ui::Rect{{kMargin, y}, {width, kRowHeight}});
    f->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    view()->addSubview(f);
    y += kRowHeight + kGap;
    return f;
  };
  auto uidField = field();
  auto roomField = field();
  auto passer = std::make_shared<ui::Switch>(ui::Rect{{kMargin, y}, {51, 31}});
  view()->addSubview(passer);
  y += kRowHeight + kGap;
  tfUid_ = uidField;
  tfRoomId_ = roomField;
  swPasserby_ = passer;

  std::weak_ptr<LiveViewController> weak = std::static_pointer_cast<LiveViewController>(shared_from_this());
  auto button = [&](const char* title, std::function<void(LiveViewController&)> action) {
    auto b = ui::Button::buttonWithType(ui::ButtonType::System);
    b->setFrame({{kMargin, y}, {width, kRowHeight}});
    b->setTitle(title, ui::kControlStateNormal);
    b->addTarget(
        this,
        [weak, action](ui::Control&) {
          // The closure outlives viewDidLoad, so it locks a weak pointer instead of keeping the
          // screen alive through its own button. The test on action matters because calling an
          // empty std::function throws.
          auto s = weak.lock();
          if (s && action) action(*s);
        },
        ui::kControlEventTouchUpInside);
    view()->addSubview(b);
    y += kRowHeight + kGap;
  };
  button("login", nullptr);
  button("logout", nullptr);
  button("video", nullptr);
  button("look other", nullptr);
  button("enter", nullptr);
  button("create course", [](LiveViewController& s) { s.btnCreateCourse(); });
  button("course list", [](LiveViewController& s) { s.btnCourseList(); });

  uid_ = LoginMgr::sharedInstance().getLoginUserInfo().login_uid;
  uidField->setText(plat::text::format("%s", uid_.c_str()));
  roomField->setText(plat::text::format("%s", LoginMgr::sharedInstance().getLoginId().c_str()));
}

void LiveViewController::btnCreateCourse() {
  presentViewController(
      plat::ui::NavigationController::withRootViewController(std::make_shared<BQCreateLiveViewController>()), true);
}

void LiveViewController::btnCourseList() { pushViewController(std::make_shared<LiveListViewController>(), true); }
