// PermissionPrompt: the system's question when the application first asks
// to use the camera or the microphone: an alert naming the application and
// what it asks for, with the application's own reason (the bundle
// settings' usage texts) and the buttons "Don't Allow" and "Allow", whose
// tap is the user's answer (CameraAccess::answer,
// AudioSession::answerRecordPermission). An answer given in code (the
// host's option, a test) takes the prompt away. Whoever plays the system's
// screens installs it (the host does); without it a question waits for an
// answer in code. Main thread.
#pragma once

#include <memory>

namespace plat::ui {

class AlertView;

class PermissionPrompt {
 public:
  static constexpr const char* kDontAllow = "Don't Allow";  // index 0
  static constexpr const char* kAllow = "Allow";            // index 1

  // Shows a prompt for every question put from now on (and for one open
  // now); uninstall() stops that and takes an open prompt away.
  static void install();
  static void uninstall();

  // The prompt on screen for each question, or null.
  static std::shared_ptr<AlertView> cameraPrompt();
  static std::shared_ptr<AlertView> microphonePrompt();
};

}  // namespace plat::ui
