// tavolen: runs the application headless on this machine.
#include <iostream>
#include <string>
#include <vector>

#include "app/core/AppMain.h"
#include "tools/host/Host.h"
#include "tools/host/HostOptions.h"
#include "tools/host/HostOutput.h"

// Parses the options, separates the output, starts the host and lets AppMain run it; exits with 2
// for bad options, 1 when setup fails.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = host::parseHostOptions(args, &error);
  if (!options) {
    std::cerr << "tavolen: " << error << "\n" << host::hostUsage();
    return 2;
  }
  if (options->help) {
    std::cout << host::hostUsage();
    return 0;
  }
  if (!host::separateOutput(options->verbose, &error)) {
    host::hostLog(error);
    return 1;
  }
  host::Host app(*options);
  if (!app.start(&error)) {
    host::hostLog(error);
    return 1;
  }
  // The lambda holds `app` by reference, so it must not be called once main has returned.
  return AppMain([&app] { return app.run(); });
}
