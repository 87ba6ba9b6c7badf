#include "platform/ProcessExit.h"

#include <cstdlib>
#include <utility>

namespace plat {

namespace {
std::function<void(int)>& handler() {
  static std::function<void(int)>* h = new std::function<void(int)>();
  return *h;
}
}  // namespace

void exitProcess(int code) {
  if (handler()) {
    handler()(code);
    return;
  }
  std::exit(code);
}

void setProcessExitHandlerForTesting(std::function<void(int code)> h) { handler() = std::move(h); }

}  // namespace plat
