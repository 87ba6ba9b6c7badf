// HostStopSignals: SIGTERM and SIGINT (a harness's kill, Ctrl-C) end the
// host as its "quit" command does: the main loop stops, and what follows it
// runs (the application's termination, the settings still to be written,
// the exit picture, the local servers' stop). The handler does no work: it
// writes the signal's number into a pipe, and a thread of its own reads it
// and tells `stop`. Once a signal is taken, a second one of either kind
// ends the process at once, as by default (a stop that hangs). Owned by the
// host, one at a time.
#pragma once

#include <functional>
#include <string>
#include <thread>

#include <signal.h>

namespace host {

class HostStopSignals {
 public:
  HostStopSignals() = default;
  // Puts the handlers that were there before back and ends the thread.
  ~HostStopSignals();
  HostStopSignals(const HostStopSignals&) = delete;
  HostStopSignals& operator=(const HostStopSignals&) = delete;

  // From now on, each of the two signals calls `stop` with its number, on
  // the thread of this object, the first time only; false with `error` set
  // when the pipe or a handler cannot be had (nothing is left installed).
  bool install(std::function<void(int signal)> stop, std::string* error);

 private:
  void watch();
  void restoreHandlers();
  // Tells the thread to end, waits for it and closes the pipe.
  void endWatching();

  std::function<void(int)> stop_;
  int readFd_ = -1;
  int writeFd_ = -1;
  bool installed_ = false;
  struct sigaction previousTerm_ {};
  struct sigaction previousInt_ {};
  std::thread watcher_;
};

}  // namespace host
