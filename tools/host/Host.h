// Host: sets up the platform layer for the application and runs its main
// loop until told to stop. Owned by the `tavolen` program.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/DataFolder.h"
#include "platform/MainLoop.h"
#include "tools/host/HostCommands.h"
#include "tools/host/HostOptions.h"
#include "tools/host/HostSnapshots.h"
#include "tools/host/HostStopSignals.h"
#include "tools/host/liveview/LiveView.h"
#include "tools/host/LocalServerSet.h"

namespace host {

class Host {
 public:
  explicit Host(HostOptions options);

  // Takes the data folder for this process (none: another process holds
  // it, or it cannot be written; `error` says so in one line, and no file
  // is touched), then prepares it, the pictures' folder (--snapshot, else a
  // new one under the data folder's "pictures", named in the log) and the
  // platform and, for the server set "local" (the default), starts the
  // local test network on its ports (counted from --port-base, or free
  // ones for 0; a set whose ports are taken is reported and left to
  // whoever holds them), its SMS codes shown on standard output; false
  // with `error` set when a folder cannot be made.
  bool start(std::string* error);
  // Launches the application object, runs the main loop until --run-for
  // elapses or the loop is told to quit (the "quit" command, SIGTERM or
  // SIGINT; taking the pictures on the way, and running the commands of
  // the standard input), then lets the application terminate. Returns the
  // process exit code.
  int run();

  const HostOptions& options() const { return options_; }
  // The server set in use: the one asked for, else the build's "imServerSet".
  std::string serverSet() const;
  // The local test network, while the server set is "local".
  LocalServerSet* localServers() { return localServers_.get(); }

 private:
  void useLocalApplicationServer();

  HostOptions options_;
  // Held for the host's whole life: one process per data folder.
  std::unique_ptr<plat::DataFolder> dataFolder_;
  std::unique_ptr<HostSnapshots> snapshots_;
  std::unique_ptr<HostCommands> commands_;
  std::unique_ptr<LocalServerSet> localServers_;
  // The screen in a browser tab (--live-view).
  std::unique_ptr<LiveView> liveView_;
  // Takes the camera's pictures at the asked rate.
  std::unique_ptr<plat::Timer> cameraTimer_;
  // SIGTERM and SIGINT quit the main loop.
  HostStopSignals stopSignals_;
};

// One line of the host's own report on standard error.
void hostLog(const std::string& line);

}  // namespace host
