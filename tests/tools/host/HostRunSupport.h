// Runs the host in the test's process as `scripts/run --data DIR --run-for
// SECONDS --snapshot DIR --port-base 0` runs it: the build's own settings,
// the local server set on ports the system chooses (so that it runs beside
// any other host). The application is process-wide, so each test
// executable runs it once.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/core/AppMain.h"
#include "testnet/appserver/AppServer.h"
#include "tools/host/Host.h"
#include "tools/host/HostOptions.h"

namespace hostrun {

struct HostRun {
  bool started = false;
  int exitCode = -1;
  std::string error;
  std::string log;  // what went to standard error
  std::vector<testnet::RecordedRequest> requests;  // of the local application server
  std::filesystem::path pictures;
};

// `beforeLaunch` runs once the data folder is in place, before the
// application launches (none: a fresh data folder as it is).
inline HostRun runHost(const std::filesystem::path& folder, double seconds,
                       const std::function<void()>& beforeLaunch = {}) {
  HostRun run;
  run.pictures = folder / "snapshots";
  const auto options = host::parseHostOptions({"--data", (folder / "data").string(), "--run-for",
                                               std::to_string(seconds), "--snapshot", run.pictures.string(),
                                               "--port-base", "0"},
                                              &run.error);
  if (!options) return run;
  host::Host app(*options);
  ::testing::internal::CaptureStderr();
  run.started = app.start(&run.error);
  if (run.started) {
    if (beforeLaunch) beforeLaunch();
    run.exitCode = AppMain([&app] { return app.run(); });
  }
  run.log = ::testing::internal::GetCapturedStderr();
  if (app.localServers()) run.requests = app.localServers()->appServer().recordedRequests();
  return run;
}

// The files of a folder with an extension, in name order.
inline std::vector<std::filesystem::path> filesWith(const std::filesystem::path& folder,
                                                    const std::string& extension) {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.path().extension() == extension) out.push_back(entry.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace hostrun
