#include "imkit/imcore/src/IEnv.h"

#include "imkit/imcore/src/CoreErrors.h"

namespace imcore {

GuardEnv& GuardEnv::Instance() {
  // Never destroyed: the IM core's queues may still ask for the environment
  // while the process exits.
  static GuardEnv* instance = new GuardEnv();
  return *instance;
}

bool GuardEnv::HttpRequest(const std::string&, int, const std::string&, const std::string&,
                           EnvRequestClosure* closure) {
  if (closure != nullptr) {
    closure->OnError(kErrNotInitialised, kTextEnvNotSet);
    closure->Release();
  }
  return false;
}

int GuardEnv::SSORequest(const std::string&, const std::string&, const std::string&,
                         EnvRequestClosure* closure, uint32_t) {
  if (closure != nullptr) {
    closure->OnError(kErrNotInitialised, kTextEnvNotSet);
    closure->Release();
  }
  return 0;
}

// Work handed to an environment that has none to run it is released
// unrun, so that the closure and what it holds are not lost.
bool GuardEnv::StartThread(Closure<ThreadEntry>* entry) {
  if (entry != nullptr) entry->Release();
  return false;
}

bool GuardEnv::RunOnMainThread(Closure<RunClosure>* closure) {
  if (closure != nullptr) closure->Release();
  return false;
}

bool GuardEnv::UploadLogFile(const std::string&, const std::string&, const std::string&) {
  return false;
}

void GuardEnv::SetLoginStatus(const std::string&, int) {}

}  // namespace imcore
