// HostOptions: the command line of the headless host `tavolen`.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace host {

struct HostOptions {
  std::string dataDir;                 // the application's data folder
  std::optional<double> runForSeconds; // stop after this much clock time
  std::string snapshotDir;             // pictures of the key window (empty: a new folder
                                       // under the data folder's "pictures")
  std::string serverSet;               // which server set the application uses
  std::optional<int> portBase;         // the local set's ports counted from here (0: free ports)
  std::string microphoneFile;          // a 16-bit PCM WAV file the microphone hears
  std::string speakerFile;             // a WAV file that keeps what the speaker played
  int cameraRate = 0;                  // pictures the camera takes a second (0: none)
  bool avAccessGranted = false;        // the camera and recording allowed before anyone asks
  bool verbose = false;                // the kits' log lines and the console's on standard error
  std::string liveView;                // the live view's port, "auto" (from the port base) or empty: none
  bool help = false;
};

// The default data folder: $XDG_DATA_HOME/tavolen, else ~/.local/share/tavolen.
std::string defaultDataDir();

// Parses argv; on a bad argument returns nullopt and sets `error`.
std::optional<HostOptions> parseHostOptions(const std::vector<std::string>& args,
                                            std::string* error);

std::string hostUsage();

// The live view's port for `--live-view auto`: one below the application
// server's port of the local set's ports (18079 at the build's ports,
// moved by --port-base with the others), a free one for --port-base 0.
uint16_t liveViewPortFor(const HostOptions& options);

}  // namespace host
