/*
 * Keeps no state, so GetLevel answers the same before and after Read.
 */
#include "avkit/client/Config/AVLogConfig.h"

namespace corvane::av {

bool AVLogConfig::Read() { return false; }

bool AVLogConfig::Write() { return false; }

int AVLogConfig::GetLevel() const { return kAVLogLevelDebug; }

}  // namespace corvane::av
