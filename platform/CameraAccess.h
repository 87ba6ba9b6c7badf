// CameraAccess: the user's permission for the application to use the
// camera, as the system keeps it: not yet asked, restricted (by the
// device's owner), denied or authorised. Asking, while not yet asked, puts
// the question to the user (the system's prompt, when one is installed);
// the answer comes later on the main loop. The
// host or a test plays the user (answer) or sets the status outright.
// Process-wide; main thread.
#pragma once

#include <functional>
#include <vector>

namespace plat {

// The system's numbers of the status.
enum class CameraAuthorization { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

class CameraAccess {
 public:
  static CameraAccess& shared();

  CameraAuthorization authorizationStatus() const { return status_; }
  // Answers at once (on the main loop) when the status is decided;
  // otherwise the user is asked.
  void requestAccess(std::function<void(bool granted)> handler);
  bool isAsking() const { return !waiting_.empty(); }
  // How many times the question was put to the user.
  int questionsAsked() const { return asked_; }
  // Told on the main loop when the question is put to the user (true) and
  // when it is answered (false): the system's prompt comes and goes with
  // it (plat::ui::PermissionPrompt). One observer; an empty one removes it.
  void setQuestionObserver(std::function<void(bool asking)> observer) { observer_ = std::move(observer); }

  // ---- The user and the device's owner, played by the host and tests ----
  void answer(bool granted);
  void setAuthorizationStatus(CameraAuthorization status) { status_ = status; }

  void resetForTesting();

 private:
  CameraAccess() = default;
  CameraAuthorization status_ = CameraAuthorization::NotDetermined;
  std::vector<std::function<void(bool)>> waiting_;
  std::function<void(bool)> observer_;
  int asked_ = 0;
};

}  // namespace plat
