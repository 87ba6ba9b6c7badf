/*
 * Builds a form of six text fields in code, registers that builder under the interface file's
 * name, and submits what was typed. loadView() registers the builder and loads the screen through
 * NibUtil; bindOutlet() sorts the named fields into the controller's weak pointers. A tap on the
 * button reaches btnSubmitClick(), which gathers the texts into a JSON object, hands it to LiveMgr
 * and shows a toast for either outcome.
 */
#include "app/live/CreateLiveViewController.h"

#include "app/live/LiveMgr.h"
#include "app/ui/NibUtil.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toast.h"

namespace plaincreatelive {
namespace ui = plat::ui;
constexpr const char* kHttpError = "http err";

// Six captioned fields in a column and the submit button under them.
std::vector<std::shared_ptr<ui::View>> buildScreen(ui::InterfaceFileLoad& load) {
  const ui::Size screen = ui::Screen::mainScreen().bounds().size;
  auto root = std::make_shared<ui::View>(ui::Rect{{0, 0}, screen});
  root->setBackgroundColor(ui::Color::whiteColor());
  // The outlet names must match those compared in bindOutlet(), or the field is never bound and
  // its text is sent empty. The second value is only the placeholder; btnSubmitClick() sets the
  // JSON keys itself.
  const std::vector<std::pair<const char*, const char*>> rows{
      {"tfCourseTime", "course_time"},         {"tfCourseTitle", "course_title"},
      {"tfCourseTheme", "course_theme"},       {"tfCoursePicture", "course_picture"},
      {"tfCourseDuration", "course_duration"}, {"tfCourseCharge", "course_charge"}};
  // Rows are 46 apart, a 36 high field and a gap of 10: the fields sit at 80, 126, 172, 218, 264
  // and 310, and the button at 356.
  double y = 80;
  for (const auto& [outlet, placeholder] : rows) {
    auto field = std::make_shared<ui::TextField>(ui::Rect{{20, y}, {screen.width - 40, 36}});
    field->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    field->setPlaceholder(placeholder);
    root->addSubview(field);
    load.outlet(outlet, field);
    y += 46;
  }
  auto submit = ui::Button::buttonWithType(ui::ButtonType::System);
  submit->setFrame({{20, y}, {screen.width - 40, 40}});
  submit->setTitle("submit", ui::kControlStateNormal);
  root->addSubview(submit);
  // The button gets its action only when the owner is this controller; the screen is built for any
  // other owner too. The action holds the controller weakly, so the button does not keep its own
  // controller alive.
  if (auto* owner = dynamic_cast<CreateLiveViewController*>(load.owner())) {
    std::weak_ptr<CreateLiveViewController> weak =
        std::static_pointer_cast<CreateLiveViewController>(owner->shared_from_this());
    submit->addTarget(
        owner, [weak](ui::Control&) { if (auto s = weak.lock()) s->btnSubmitClick(); }, ui::kControlEventTouchUpInside);
  }
  return {root};
}
}  // namespace plaincreatelive

void CreateLiveViewController::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, plaincreatelive::buildScreen);
}

void CreateLiveViewController::loadView() {
  // The builder has to be registered before the load looks it up by name; registering once makes
  // repeated calls harmless.
  registerInterfaceFile();
  setView(NibUtil::loadScreenView(kInterfaceFile, this));
}

void CreateLiveViewController::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  // A view that is not a text field becomes null here and leaves its outlet empty. The members are
  // weak, so the fields live only as long as something else, such as the view tree, holds them.
  auto field = std::dynamic_pointer_cast<plat::ui::TextField>(view);
  if (name == "tfCourseTime") tfCourseTime_ = field;
  if (name == "tfCourseTitle") tfCourseTitle_ = field;
  if (name == "tfCourseTheme") tfCourseTheme_ = field;
  if (name == "tfCoursePicture") tfCoursePicture_ = field;
  if (name == "tfCourseDuration") tfCourseDuration_ = field;
  if (name == "tfCourseCharge") tfCourseCharge_ = field;
}

void CreateLiveViewController::btnSubmitClick() {
  // A field that was not bound or is already gone counts as empty text, so all keys are sent every
  // time.
  auto text = [](const std::shared_ptr<plat::ui::TextField>& f) { return f ? f->text() : std::string(); };
  Json::Value fields(Json::objectValue);
  fields["course_time"] = text(tfCourseTime());
  fields["course_title"] = text(tfCourseTitle());
  fields["course_theme"] = text(tfCourseTheme());
  fields["course_duration"] = text(tfCourseDuration());
  fields["course_picture"] = text(tfCoursePicture());
  fields["course_charge"] = text(tfCourseCharge());
  // The form has no field for the category, so a fixed value is sent, as a string like the others.
  fields["course_category"] = "0";
  // Neither callback captures the controller, so a late answer can still show its toast after the
  // form is closed. The error text is ignored in favour of one fixed message.
  LiveMgr::sharedInstance().submitCourse(
      fields, [](const Json::Value&) { plat::ui::Toast::tip(std::string(kSubmitted)); },
      [](const std::string&) { plat::ui::Toast::tip(std::string(plaincreatelive::kHttpError)); });
}
