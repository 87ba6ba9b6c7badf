/*
 * Appends to and reads from one borrowed string through a single position. The integer and string
 * writers end in WriteBytes, and the fixed-size readers in ReadBytes, which checks bounds before
 * it copies. ReadString checks its length itself and steps back over the length bytes on failure.
 */
#include "imkit/DrxSDK/source/base/CDRXBufStream.h"

#include <cstring>

void CDRXBufStream::WriteUint8(uint8_t value) { WriteBytes(&value, 1); }

void CDRXBufStream::WriteUint32(uint32_t value) {
  // Shifts fix the byte order on any host: 0x01020304 is written as 04 03 02 01.
  const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                            uint8_t(value >> 24)};
  WriteBytes(bytes, 4);
}

void CDRXBufStream::WriteBytes(const void* bytes, int32_t length) {
  if (!buf || length <= 0) return;
  // Appends at the string's end whatever pos is, so pos matches the write offset only if it
  // started at the end.
  buf->append(static_cast<const char*>(bytes), size_t(length));
  pos += length;
}

void CDRXBufStream::WriteString(const std::string& bytes) {
  WriteUint32(uint32_t(bytes.size()));
  WriteBytes(bytes.data(), int32_t(bytes.size()));
}

int32_t CDRXBufStream::Remaining() const {
  // A position outside the string counts as nothing left, so the unsigned subtraction below cannot
  // wrap.
  if (!buf || pos < 0 || size_t(pos) > buf->size()) return 0;
  return int32_t(buf->size() - size_t(pos));
}

bool CDRXBufStream::ReadBytes(void* out, int32_t length) {
  if (!buf || length < 0 || length > Remaining()) return false;
  if (length > 0) std::memcpy(out, buf->data() + pos, size_t(length));
  pos += length;
  return true;
}

bool CDRXBufStream::ReadUint8(uint8_t* value) { return ReadBytes(value, 1); }

bool CDRXBufStream::ReadUint32(uint32_t* value) {
  uint8_t b[4];
  if (!ReadBytes(b, 4)) return false;
  *value = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
  return true;
}

bool CDRXBufStream::ReadString(std::string* bytes) {
  if (Remaining() < 4) {
    bytes->clear();
    return true;
  }
  uint32_t raw = 0;
  const int32_t start = pos;
  ReadUint32(&raw);
  const int32_t length = int32_t(raw);
  if (length < 0 || length > Remaining()) {
    pos = start;
    return false;
  }
  bytes->assign(buf->data() + pos, size_t(length));
  pos += length;
  return true;
}
