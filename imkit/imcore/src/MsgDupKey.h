// MsgDupKey: the key of one message in the duplicate filter: the message's
// conversation, status, sequence, time and random number. The store lists
// the keys of recent messages so that the filter can be seeded at start-up.
#pragma once

#include <cstdint>
#include <string>

namespace imcore {

struct MsgDupKey {
  uint32_t type = 0;    // session type; 0 when the message has no conversation
  std::string sid;      // empty when the message has no conversation
  uint32_t status = 0;
  uint64_t seq = 0;
  uint64_t time = 0;    // server time when non-zero, else client time
  uint64_t rand = 0;
  bool is_self = false;

  // "%d-%s-%c-%llu": type, sid, S (status set) or R, seq; for log lines.
  std::string ToString() const;
};

}  // namespace imcore
