// SyncBusyFlag: the one process-wide mark that an offline sync is running,
// so that only one runs at a time (a push during the sign-in sync, or two
// users). It records which user's sync holds it and a number per hold: the
// holder releases it however its sync ends, and a sign-out releases the
// hold of that user's sync, whose reply will never come.
#pragma once

#include <cstdint>
#include <string>

namespace imcore {

class SyncBusyFlag {
 public:
  // A non-zero number of the new hold, or 0 while another sync holds it.
  static uint64_t TryAcquire(const std::string& identifier);
  // Releases the hold numbered `hold`; a later hold is left alone.
  static void Release(uint64_t hold);
  // Releases the hold of the identifier's sync, if it has it.
  static void ReleaseFor(const std::string& identifier);
  static bool IsBusy();
};

}  // namespace imcore
