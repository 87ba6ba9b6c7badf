#include "platform/ui/PermissionPrompt.h"

#include <string>

#include "platform/AudioSession.h"
#include "platform/BuildSettings.h"
#include "platform/CameraAccess.h"
#include "platform/ui/AlertView.h"

namespace plat::ui {

namespace permissionprompt {

// What is asked for: its words in the title, the bundle setting of the
// application's reason, how the answer is given and whether the question
// is still open.
struct Question {
  const char* thing;
  const char* reasonKey;
  void (*answer)(bool granted);
  bool (*open)();
  std::weak_ptr<AlertView> shown;
};

Question& camera() {
  static Question q{"camera", "bundle.NSCameraUsageDescription",
                    [](bool granted) { CameraAccess::shared().answer(granted); },
                    [] { return CameraAccess::shared().isAsking(); }, {}};
  return q;
}

Question& microphone() {
  static Question q{"microphone", "bundle.NSMicrophoneUsageDescription",
                    [](bool granted) { AudioSession::sharedInstance().answerRecordPermission(granted); },
                    [] { return AudioSession::sharedInstance().askedForRecordPermission(); }, {}};
  return q;
}

void takeAway(Question& q) {
  if (auto alert = q.shown.lock()) {
    if (alert->isVisible()) alert->dismissWithClickedButtonIndex(0, false);
  }
  q.shown.reset();
}

void show(Question& q) {
  if (!q.open() || q.shown.lock()) return;
  const BuildSettings& settings = BuildSettings::shared();
  const std::string app = settings.string("bundle.CFBundleDisplayName");
  auto alert = AlertView::create("\u201c" + app + "\u201d would like to use your " + q.thing,
                                 settings.string(q.reasonKey), {}, std::string(PermissionPrompt::kDontAllow),
                                 {PermissionPrompt::kAllow});
  Question* question = &q;
  alert->setClickHandler([question](int index) {
    question->shown.reset();
    question->answer(index == 1);
  });
  q.shown = alert;
  alert->show();
}

void follow(Question& q, bool asking) {
  if (asking) {
    show(q);
  } else {
    takeAway(q);
  }
}

}  // namespace permissionprompt

void PermissionPrompt::install() {
  namespace pp = permissionprompt;
  CameraAccess::shared().setQuestionObserver([](bool asking) { pp::follow(pp::camera(), asking); });
  AudioSession::sharedInstance().setRecordPermissionQuestionObserver(
      [](bool asking) { pp::follow(pp::microphone(), asking); });
  pp::show(pp::camera());
  pp::show(pp::microphone());
}

void PermissionPrompt::uninstall() {
  namespace pp = permissionprompt;
  CameraAccess::shared().setQuestionObserver(nullptr);
  AudioSession::sharedInstance().setRecordPermissionQuestionObserver(nullptr);
  pp::takeAway(pp::camera());
  pp::takeAway(pp::microphone());
}

std::shared_ptr<AlertView> PermissionPrompt::cameraPrompt() { return permissionprompt::camera().shown.lock(); }

std::shared_ptr<AlertView> PermissionPrompt::microphonePrompt() {
  return permissionprompt::microphone().shown.lock();
}

}  // namespace plat::ui
