/*
 * Moves single bytes and 32-bit numbers between values and a caller's buffer. Each function asks
 * byteIoTakeRoom before it touches memory or the position.
 */
#include "imkit/bdh/utils/ByteIO.h"

namespace openbdh {

namespace {
// True (and the counter decreased) when `need` bytes are left.
bool byteIoTakeRoom(int32_t* room, int32_t need) {
  if (room == nullptr) return true;
  if (*room < need) return false;
  *room -= need;
  return true;
}
}  // namespace

int32_t writeByte(uint8_t*& position, uint8_t value, int32_t* room) {
  if (!byteIoTakeRoom(room, 1)) return -1;
  *position++ = value;
  return 0;
}

int32_t writeUInt32(uint8_t*& position, uint32_t value, int32_t* room) {
  // All four bytes are claimed at once, so no number is half written: with 3 left the counter
  // stays 3.
  if (!byteIoTakeRoom(room, 4)) return -1;
  position[0] = static_cast<uint8_t>(value >> 24);
  position[1] = static_cast<uint8_t>(value >> 16);
  position[2] = static_cast<uint8_t>(value >> 8);
  position[3] = static_cast<uint8_t>(value);
  position += 4;
  return 0;
}

int32_t readUInt32(const uint8_t*& position, uint32_t& value, int32_t* room) {
  if (!byteIoTakeRoom(room, 4)) return -1;
  // The casts precede the shifts because a uint8_t promotes to signed int, where 0x80 << 24 does
  // not fit.
  value = static_cast<uint32_t>(position[0]) << 24 | static_cast<uint32_t>(position[1]) << 16 |
          static_cast<uint32_t>(position[2]) << 8 | static_cast<uint32_t>(position[3]);
  position += 4;
  return 0;
}

}  // namespace openbdh
