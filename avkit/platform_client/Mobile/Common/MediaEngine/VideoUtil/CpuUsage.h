// CCpuUsage: samples the host's CPU tick counters (/proc/stat) and answers
// the busy share and the system share in percent since the previous
// reading of the same share (since boot for the first); -1 when the
// counters cannot be read. One sampler per caller; not thread-safe.
#pragma once

#include <cstdint>
#include <string>

class CCpuUsage {
 public:
  struct Ticks {
    uint64_t total = 0;
    uint64_t busy = 0;
    uint64_t system = 0;
  };

  int GetCpuUsage();
  int GetSysCpuUsage();

  // The aggregate "cpu" line of a /proc/stat text; false when there is
  // none or it has fewer than four counters.
  static bool ParseTicks(const std::string& statText, Ticks* out);
  // The share of `part` between two readings, in whole percent; 0 when
  // the total did not move.
  static int Share(uint64_t part, uint64_t lastPart, uint64_t total, uint64_t lastTotal);

 private:
  static bool readTicks(Ticks* out);

  Ticks lastBusy_;
  Ticks lastSystem_;
};
