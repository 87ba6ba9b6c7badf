/*
 * Cuts the method and target names out of a signature when the timer is built, and logs them with
 * the elapsed milliseconds when it is destroyed.
 */
#include "avkit/comp/libKAVO/CMethodTimer.h"

#include <chrono>

#include "avkit/comp/libKAVO/KAVOLogPrint.h"
#include "platform/Clock.h"

namespace method_timer_detail {

int64_t NowMs() {
  // The monotonic clock keeps the difference right when wall time is changed during the operation.
  return std::chrono::duration_cast<std::chrono::milliseconds>(plat::Clock::current().monotonicNow()).count();
}

// "virtual int CEngine::InitEngine()" → "CEngine::InitEngine".
std::string MethodOf(const std::string& signature) {
  std::string method = signature.substr(0, signature.rfind('('));
  const size_t blank = method.rfind(' ');
  if (blank != std::string::npos) method.erase(0, blank + 1);
  return method;
}

std::string TargetOf(const std::string& method, const char* target) {
  if (target != nullptr && target[0] != '\0') return target;
  const size_t colon = method.rfind(':');
  return colon == std::string::npos ? method : method.substr(colon + 1);
}

}  // namespace method_timer_detail

// Member order matters: target_ is derived from method_, and startMs_ comes last, so the string
// work is not timed. file is kept as a pointer, so its text must outlive the timer.
CMethodTimer::CMethodTimer(const char* file, int line, const char* signature, const char* target)
    : file_(file),
      line_(line),
      method_(method_timer_detail::MethodOf(signature != nullptr ? signature : "")),
      target_(method_timer_detail::TargetOf(method_, target)),
      startMs_(method_timer_detail::NowMs()) {}

CMethodTimer::~CMethodTimer() {
  const auto elapsed = static_cast<uint32_t>(method_timer_detail::NowMs() - startMs_);
  KAVOLogPrint(1, file_, line_, "[Method - %s] [Target - %s] -- %u (MS).\n", method_.c_str(), target_.c_str(),
               elapsed);
}
