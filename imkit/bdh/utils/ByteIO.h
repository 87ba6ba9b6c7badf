// The frame codec's byte writers and reader. Each takes the position by
// reference and advances it on success; with a room counter it first checks
// that enough bytes are left, then decreases the counter. Without room they
// answer -1 and leave position and counter as they were. A null counter
// means the caller has checked the room itself.
#pragma once

#include <cstdint>

namespace openbdh {

int32_t writeByte(uint8_t*& position, uint8_t value, int32_t* room = nullptr);
// Big-endian.
int32_t writeUInt32(uint8_t*& position, uint32_t value, int32_t* room = nullptr);
int32_t readUInt32(const uint8_t*& position, uint32_t& value, int32_t* room = nullptr);

}  // namespace openbdh
