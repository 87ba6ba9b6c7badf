// CDRXBufStream: the byte stream that the transport's serialisable records
// write themselves into and read themselves from: a byte string it does not
// own and a position (the next byte to read, or the count of bytes
// written). 32-bit values are four little-endian bytes; a byte string is a
// 32-bit length followed by its bytes. A failed read leaves the position
// where it was.
#pragma once

#include <cstdint>
#include <string>

class CDRXBufStream {
 public:
  explicit CDRXBufStream(std::string* buffer, int32_t position = 0) : pos(position), buf(buffer) {}
  ~CDRXBufStream() {
    pos = 0;
    buf = nullptr;
  }
  CDRXBufStream(const CDRXBufStream&) = delete;
  CDRXBufStream& operator=(const CDRXBufStream&) = delete;

  void WriteUint8(uint8_t value);
  void WriteUint32(uint32_t value);
  void WriteBytes(const void* bytes, int32_t length);
  // The length, then the bytes.
  void WriteString(const std::string& bytes);

  bool ReadBytes(void* out, int32_t length);
  bool ReadUint8(uint8_t* value);
  bool ReadUint32(uint32_t* value);
  // Fewer than four bytes left: the string is empty. Fails on a negative
  // length or one longer than what remains.
  bool ReadString(std::string* bytes);

  // Bytes not read yet.
  int32_t Remaining() const;

  int32_t pos;
  std::string* buf;
};
