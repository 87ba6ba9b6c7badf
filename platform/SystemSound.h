// SystemSound: the phone's short system sounds: a sound file registered
// under a number, played plainly or as an alert (which may vibrate), and
// disposed of; the system's own numbers (the vibration, the new-message
// sound) are always there and are never handed out for a file. This machine has no speaker to serve: sounds are checked
// and registered, and what was played is recorded for the host and tests.
// Process-wide; main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

using SystemSoundID = uint32_t;

// The system's own sounds: the vibration and the short new-message sound.
inline constexpr SystemSoundID kSystemSoundVibrate = 4095;
inline constexpr SystemSoundID kSystemSoundNewMessage = 1109;

class SystemSound {
 public:
  struct Played {
    SystemSoundID sound;
    std::string path;
    bool alert;
  };

  // Registers the sound file (WAVE, AIFF or CAF) at `path`; 0 when it is
  // missing or not such a file.
  static SystemSoundID create(const std::string& path);
  // Nothing happens for a number that is neither registered nor one of
  // the system's own.
  static void play(SystemSoundID sound);
  static void playAlert(SystemSoundID sound);
  static void dispose(SystemSoundID sound);
  static bool isRegistered(SystemSoundID sound);

  // The sounds played, oldest first; a system sound has an empty path.
  static std::vector<Played> playedSounds();
  static void resetForTesting();
};

}  // namespace plat
