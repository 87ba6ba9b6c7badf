/*
 * Turns the command line into a HostOptions value and works out what the options leave open. The
 * parser starts from the default data folder, goes through the arguments once from left to right,
 * and gives back either a complete set of options or nothing but an error text. The live view's
 * port is settled in a second step, after parsing, because "auto" depends on the port base, which
 * may stand later on the command line. The usage text takes its defaults from the same functions
 * as the code, so the two agree.
 */
#include "tools/host/HostOptions.h"

#include <cstdlib>

#include "tools/host/LocalServerSet.h"

namespace host {

namespace {
// Ports below this need privileges.
constexpr long kLowestPortBase = 1024;
// More pictures a second than a camera takes are refused.
constexpr long kHighestCameraRate = 60;
}  // namespace

std::string defaultDataDir() {
  // A variable that is set but empty counts as unset: with XDG_DATA_HOME="" and HOME=/home/u the
  // result is /home/u/.local/share/tavolen.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    return std::string(xdg) + "/tavolen";
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::string(home) + "/.local/share/tavolen";
  }
  // With neither variable usable the folder is relative, so it depends on the directory the
  // process was started in.
  return "./tavolen-data";
}

std::string hostUsage() {
  return "usage: tavolen [--data DIR] [--run-for SECONDS] [--snapshot DIR] [--server-set NAME]\n"
         "               [--port-base N] [--microphone FILE] [--speaker FILE] [--camera-rate N]\n"
         "               [--av-access granted] [--verbose] [--live-view PORT|auto] [--no-live-view]\n"
         "  --data DIR         the application's data folder (default " +
         defaultDataDir() +
         ")\n"
         "  --run-for SECONDS  stop after this many seconds\n"
         "  --snapshot DIR     write the key window as PNG pictures into DIR (default: a new\n"
         "                     folder under DIR/pictures of the data folder)\n"
         "  --server-set NAME  the server set to use (default: the build's; \"local\" starts\n"
         "                     the local test network in this process)\n"
         "  --port-base N      the local test network's ports counted from N (default " +
         std::to_string(LocalServerSet::buildPorts().imTcp) +
         ");\n"
         "                     0 lets the system choose free ports\n"
         "  --microphone FILE  what the microphone hears: a 16-bit PCM WAV file\n"
         "  --speaker FILE     keep what the speaker played in this WAV file\n"
         "  --camera-rate N    the camera takes N pictures a second (default 0: none)\n"
         "  --av-access granted  the camera and recording are allowed (default: the\n"
         "                     system asks at the first use, a tap answers)\n"
         "  --verbose          the kits' log lines and the system console's on standard\n"
         "                     error (default: only in the kits' log files)\n"
         "  --live-view PORT   show the screen live in a browser at http://127.0.0.1:PORT/\n"
         "                     (0: a free port; auto: one below the local application\n"
         "                     server's port, " +
         std::to_string(LocalServerSet::buildPorts().app - 1) +
         " at the build's ports, moved by --port-base);\n"
         "                     the address with its token is printed\n"
         "  --no-live-view     no live view (the default; scripts/run asks for one)\n";
}

// When an option is repeated, the last one wins. `args` must not hold the program's name: it would
// be refused as an unknown argument, like any stray word.
std::optional<HostOptions> parseHostOptions(const std::vector<std::string>& args,
                                            std::string* error) {
  HostOptions options;
  options.dataDir = defaultDataDir();
  // `error` may be null; the caller then learns of the failure from the empty result alone.
  auto fail = [&](const std::string& text) -> std::optional<HostOptions> {
    if (error) *error = text;
    return std::nullopt;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the option's value and moves `i` onto it, so that the loop's own step passes over it:
    // for {"--data", "d", "--verbose"} `i` goes from 0 to 1 here, then to 2. A missing or empty
    // value leaves `i` and `out` as they were. `arg` stays bound to the option itself.
    auto next = [&](std::string* out) {
      if (i + 1 >= args.size() || args[i + 1].empty()) return false;
      *out = args[++i];
      return true;
    };
    std::string value;
    if (arg == "-h" || arg == "--help") {
      // Parsing goes on after this, so a bad argument further along still makes the whole call
      // fail.
      options.help = true;
    } else if (arg == "--data") {
      if (!next(&value)) return fail("--data needs a folder");
      options.dataDir = value;
    } else if (arg == "--run-for") {
      if (!next(&value)) return fail("--run-for needs a number of seconds");
      char* end = nullptr;
      const double seconds = std::strtod(value.c_str(), &end);
      // The whole text must be a number: "10s" stops at the 's' and is refused. Written as
      // !(seconds >= 0) because strtod also reads "nan", which a plain seconds < 0 would let
      // through.
      if (end == value.c_str() || *end != '\0' || !(seconds >= 0)) {
        return fail("--run-for needs a number of seconds, not '" + value + "'");
      }
      options.runForSeconds = seconds;
    } else if (arg == "--snapshot") {
      if (!next(&value)) return fail("--snapshot needs a folder");
      options.snapshotDir = value;
    } else if (arg == "--port-base") {
      if (!next(&value)) return fail("--port-base needs a port number");
      char* end = nullptr;
      const long base = std::strtol(value.c_str(), &end, 10);
      // Leaves room for the whole span of ports above the base: a span of 10 would make 65525 the
      // highest base.
      const long highest = 65535 - static_cast<long>(LocalServerSet::portSpan());
      // 0 is let through apart from the range, as it asks for free ports. A number too large for a
      // long comes back from strtol as LONG_MAX and fails the range check.
      if (end == value.c_str() || *end != '\0' || (base != 0 && (base < kLowestPortBase || base > highest))) {
        return fail("--port-base needs 0 or a port from " + std::to_string(kLowestPortBase) + " to " +
                    std::to_string(highest) + ", not '" + value + "'");
      }
      options.portBase = static_cast<int>(base);
    } else if (arg == "--microphone") {
      if (!next(&value)) return fail("--microphone needs a WAV file");
      options.microphoneFile = value;
    } else if (arg == "--speaker") {
      if (!next(&value)) return fail("--speaker needs a file");
      options.speakerFile = value;
    } else if (arg == "--camera-rate") {
      if (!next(&value)) return fail("--camera-rate needs a number of pictures a second");
      char* end = nullptr;
      const long rate = std::strtol(value.c_str(), &end, 10);
      if (end == value.c_str() || *end != '\0' || rate < 0 || rate > kHighestCameraRate) {
        return fail("--camera-rate needs a whole number from 0 to " + std::to_string(kHighestCameraRate) +
                    ", not '" + value + "'");
      }
      options.cameraRate = static_cast<int>(rate);
    } else if (arg == "--av-access") {
      if (!next(&value) || value != "granted") return fail("--av-access takes only \"granted\"");
      options.avAccessGranted = true;
    } else if (arg == "--verbose") {
      options.verbose = true;
    } else if (arg == "--live-view") {
      if (!next(&value)) return fail("--live-view needs a port or \"auto\"");
      // "auto" is kept as a word here; liveViewPortFor turns it into a number once the port base
      // is known.
      if (value != "auto") {
        char* end = nullptr;
        const long port = std::strtol(value.c_str(), &end, 10);
        if (end == value.c_str() || *end != '\0' || (port != 0 && (port < kLowestPortBase || port > 65535))) {
          return fail("--live-view needs 0, \"auto\" or a port from " + std::to_string(kLowestPortBase) +
                      " to 65535, not '" + value + "'");
        }
      }
      options.liveView = value;
    } else if (arg == "--no-live-view") {
      // Undoes only a --live-view that came before it; one that comes after turns the view on
      // again.
      options.liveView.clear();
    } else if (arg == "--server-set") {
      if (!next(&value)) return fail("--server-set needs a name");
      options.serverSet = value;
    } else {
      return fail("unknown argument '" + arg + "'");
    }
  }
  return options;
}

uint16_t liveViewPortFor(const HostOptions& options) {
  // The text was checked by parseHostOptions, so it is converted without another check and fits 16
  // bits. An empty `liveView` (no live view) also gives 0, the same as a request for a free port,
  // so callers have to tell these apart by the option itself.
  if (options.liveView != "auto") return static_cast<uint16_t>(std::strtol(options.liveView.c_str(), nullptr, 10));
  // With system-chosen ports there is no fixed application port to count down from, so the live
  // view gets a free one too.
  if (options.portBase && *options.portBase == 0) return 0;
  const LocalServerSet::Ports ports = options.portBase
                                          ? LocalServerSet::portsFrom(static_cast<uint16_t>(*options.portBase))
                                          : LocalServerSet::buildPorts();
  return static_cast<uint16_t>(ports.app - 1);
}

}  // namespace host
