/*
 * Stores the redundancy parameters and the configuration value, with writes and reads under one
 * lock.
 */
#include "avkit/comp/libSpeechEngine/CFECEncParser.h"

#include <algorithm>

#include "avkit/comp/libStreamFramework/KavoResult.h"

int32_t CFECEncParser::SetParams(int32_t k, int32_t m, int32_t extra) {
  CSysAutoLock hold(lock_);
  k_ = std::min(k, kMaxPackets);
  m_ = std::min(m, kMaxPackets);
  extra_ = extra;
  // Judged on the arguments, not on the capped values: k = 10 with m = 12 is stored as 10 and 10
  // but stays inactive.
  active_ = k > 0 && m > 0 && k >= m;
  return KAVO_OK;
}

int32_t CFECEncParser::SetConfig(int32_t value) {
  CSysAutoLock hold(lock_);
  config_ = value;
  return KAVO_OK;
}

int32_t CFECEncParser::DataPackets() const {
  CSysAutoLock hold(lock_);
  return k_;
}

int32_t CFECEncParser::ParityPackets() const {
  CSysAutoLock hold(lock_);
  return m_;
}

int32_t CFECEncParser::Extra() const {
  CSysAutoLock hold(lock_);
  return extra_;
}

bool CFECEncParser::IsActive() const {
  CSysAutoLock hold(lock_);
  return active_;
}

int32_t CFECEncParser::Config() const {
  CSysAutoLock hold(lock_);
  return config_;
}
