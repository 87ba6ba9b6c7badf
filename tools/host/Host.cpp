#include "tools/host/Host.h"

#include <filesystem>
#include <iostream>
#include <system_error>

#include "platform/BuildSettings.h"
#include "platform/Clock.h"
#include "platform/MainLoop.h"

namespace host {

void hostLog(const std::string& line) { std::cerr << "tavolen: " << line << std::endl; }

Host::Host(HostOptions options) : options_(std::move(options)) {}

bool Host::start(std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(options_.dataDir, ec);
  if (ec) {
    if (error) *error = "cannot create data folder " + options_.dataDir + ": " + ec.message();
    return false;
  }
  plat::MainLoop::main().bindToCurrentThread();
  hostLog("platform started: data folder " + options_.dataDir + ", " +
          plat::BuildSettings::shared().string("bundle.CFBundleDisplayName") + " " +
          plat::BuildSettings::shared().string("bundle.CFBundleShortVersionString"));
  return true;
}

int Host::run() {
  plat::MainLoop& loop = plat::MainLoop::main();
  if (options_.runForSeconds) {
    loop.runFor(plat::seconds(*options_.runForSeconds));
  } else {
    loop.run();
  }
  hostLog("main loop stopped");
  return 0;
}

}  // namespace host
