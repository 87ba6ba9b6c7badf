// HostStopSignals: SIGTERM, SIGINT and SIGHUP (a harness's kill, Ctrl-C, the
// terminal or the program that started the host going away) end the host
// as its "quit" command does: the main loop stops, and what follows it
// runs (the application's termination, the settings still to be written,
// the exit picture, the local servers' stop). The handler does no work: it
// writes the signal's number into a pipe, and a thread of its own reads it
// and tells `stop`, once (the pipe is the process's, made once and never
// closed, so a handler never writes into a descriptor closed under it and
// given to another file): a signal that comes while the run ends (two sent
// together, a hang-up passed on by the shell after the terminal's own) is
// the same stop, and the end it asked for is not cut short. A stop that
// hangs is ended by SIGKILL. A SIGHUP that the host's starter ignores
// (nohup) stays ignored. Owned by the host, one at a time.
#pragma once

#include <array>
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

  // From now on, the first of the signals calls `stop` with its number, on
  // the thread of this object; false with `error` set when the pipe or a
  // handler cannot be had (nothing is left installed).
  bool install(std::function<void(int signal)> stop, std::string* error);

  // The signals that stop the host, and a signal's name ("SIGTERM").
  static constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};
  static std::string nameOf(int signal);
  // The descriptor the handler writes into; -1 before the first install.
  static int handlerDescriptor();

 private:
  void watch();
  // Puts back the handlers of the first `count` signals.
  void restoreHandlers(size_t count);
  // Tells the thread to end, waits for it and closes the pipe.
  void endWatching();

  std::function<void(int)> stop_;
  int readFd_ = -1;
  int writeFd_ = -1;
  bool installed_ = false;
  std::array<struct sigaction, kSignals.size()> previous_{};
  std::array<bool, kSignals.size()> handled_{};
  std::thread watcher_;
};

}  // namespace host
