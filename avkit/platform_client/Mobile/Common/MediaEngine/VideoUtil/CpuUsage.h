// CPU usage of the device and of this process, for the room's keep-alive.
//
// CCpuUsage reads the host's CPU tick counters (Linux's /proc/stat: user,
// system, idle and nice, with interrupt time counted as system and I/O
// wait as idle) and answers the busy share (user + system over all four)
// or the system share, in percent, against the ticks of the previous call
// of the same share. The previous ticks are process-wide (zero before the
// first call, so the first call measures from boot); with no tick elapsed
// since then a share answers its previous result (0 before any). -1 when
// the counters cannot be read. Thread-safe.
//
// get_cpu_usage answers this process's share in percent of one processor
// from its threads' times (/proc/self/task/<id>/stat) over the time elapsed
// (/proc/uptime) since the monitor's previous reading (since the process
// started, for the first); it stores the number of processors in the
// monitor. -1 when the process's information cannot be read.
#pragma once

#include <cstdint>
#include <string>

class CCpuUsage {
 public:
  struct Ticks {
    uint64_t user = 0;
    uint64_t system = 0;
    uint64_t idle = 0;
    uint64_t nice = 0;
  };

  float GetCpuUsage();
  float GetSysCpuUsage();

  // The aggregate "cpu" line of a /proc/stat text; false when there is
  // none or it has fewer than four counters.
  static bool ParseTicks(const std::string& statText, Ticks* out);
  // part x 100 / total, or `previous` when total is 0.
  static float Share(uint64_t part, uint64_t total, float previous);

  // Tests: forgets the process-wide previous readings and reads the
  // counters from `statPath`.
  static void resetForTesting(const std::string& statPath = "/proc/stat");
};

struct tagProcessMonitor {
  int32_t processors = 1;
  // Where the process information is read ("/proc"; tests point it at a
  // tree of their own).
  std::string procRoot = "/proc";
  bool measured = false;
  uint64_t lastThreadTicks = 0;
  uint64_t lastUptimeTicks = 0;
  float lastResult = 0.0f;
};

// The state letter, user and system ticks and start time of one
// /proc/<pid>/stat or task stat text; false when it does not read.
struct tagThreadTimes {
  char state = 0;
  uint64_t userTicks = 0;
  uint64_t systemTicks = 0;
  uint64_t startTicks = 0;
};
bool ParseThreadStat(const std::string& statText, tagThreadTimes* out);

float get_cpu_usage(tagProcessMonitor* monitor);
