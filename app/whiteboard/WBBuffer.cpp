/*
 * Converts between raw bytes and typed values through two templates, readLittle and writeLittle,
 * which the integer functions wrap for one width each. Strings and blobs build on the same bounds
 * test. The caller's offset moves once an item has been handled whole, so calls can be chained on
 * one offset and stopped at the first failure.
 */
#include "app/whiteboard/WBBuffer.h"

#include <cstring>

namespace wbbuffer {

// Subtracts instead of adding, so a huge count cannot wrap round; testing the offset first keeps
// the subtraction from going below zero. With size 10 and offset 8, a count of 2 fits and 3 does
// not.
bool fits(size_t size, size_t offset, size_t count) { return offset <= size && count <= size - offset; }

template <class T>
bool readLittle(const uint8_t* buf, size_t size, size_t& offset, T& value) {
  if (!fits(size, offset, sizeof(T))) return false;
  uint64_t bits = 0;
  // Each byte is widened to 64 bits before the shift, which reaches 56 for an int64. The bytes 2C
  // 01 00 00 give 0x2C + 0x100 = 300.
  for (size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<uint64_t>(buf[offset + i]) << (8 * i);
  value = static_cast<T>(bits);
  offset += sizeof(T);
  return true;
}

template <class T>
bool writeLittle(uint8_t* buf, size_t size, size_t& offset, T value) {
  if (!fits(size, offset, sizeof(T))) return false;
  // A negative value keeps its two's complement low bytes: -2 as an int16 is written FE FF.
  const uint64_t bits = static_cast<uint64_t>(value);
  for (size_t i = 0; i < sizeof(T); ++i) buf[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
  offset += sizeof(T);
  return true;
}

}  // namespace wbbuffer

bool BufReadInt32(const uint8_t* buf, size_t size, size_t& offset, int32_t& value) {
  return wbbuffer::readLittle(buf, size, offset, value);
}

bool BufReadInt16(const uint8_t* buf, size_t size, size_t& offset, int16_t& value) {
  return wbbuffer::readLittle(buf, size, offset, value);
}

bool BufReadInt64(const uint8_t* buf, size_t size, size_t& offset, int64_t& value) {
  return wbbuffer::readLittle(buf, size, offset, value);
}

bool BufReadString(const uint8_t* buf, size_t size, size_t& offset, std::string& value) {
  if (offset >= size) return false;
  const void* nul = std::memchr(buf + offset, 0, size - offset);
  if (nul == nullptr) return false;
  const size_t length = static_cast<const uint8_t*>(nul) - (buf + offset);
  value.assign(reinterpret_cast<const char*>(buf + offset), length);
  offset += length + 1;
  return true;
}

int32_t BufReadBlob(const uint8_t* buf, size_t size, size_t& offset, std::vector<uint8_t>& blob) {
  // Works on a copy of the offset, so a length that is read and then refused leaves the caller's
  // offset alone.
  size_t at = offset;
  int32_t length = 0;
  if (!BufReadInt32(buf, size, at, length)) return 0;
  if (length < 0 || length > kWBBlobMaxLength) return 0;
  if (!wbbuffer::fits(size, at, static_cast<size_t>(length))) return 0;
  blob.assign(buf + at, buf + at + length);
  offset = at + static_cast<size_t>(length);
  return length;
}

bool BufWriteInt32(uint8_t* buf, size_t size, size_t& offset, int32_t value) {
  return wbbuffer::writeLittle(buf, size, offset, value);
}

bool BufWriteInt16(uint8_t* buf, size_t size, size_t& offset, int16_t value) {
  return wbbuffer::writeLittle(buf, size, offset, value);
}

bool BufWriteInt64(uint8_t* buf, size_t size, size_t& offset, int64_t value) {
  return wbbuffer::writeLittle(buf, size, offset, value);
}

bool BufWriteString(uint8_t* buf, size_t size, size_t& offset, const std::string& value) {
  if (!wbbuffer::fits(size, offset, value.size() + 1)) return false;
  std::memcpy(buf + offset, value.data(), value.size());
  buf[offset + value.size()] = 0;
  offset += value.size() + 1;
  return true;
}

bool BufWriteBlob(uint8_t* buf, size_t size, size_t& offset, const uint8_t* data, int32_t length) {
  // Prefix and bytes are checked together, so a length is not written without room for its data.
  if (length < 0 || !wbbuffer::fits(size, offset, 4 + static_cast<size_t>(length))) return false;
  BufWriteInt32(buf, size, offset, length);
  return BufWriteBytes(buf, size, offset, data, static_cast<size_t>(length));
}

bool BufWriteBytes(uint8_t* buf, size_t size, size_t& offset, const uint8_t* data, size_t length) {
  if (!wbbuffer::fits(size, offset, length)) return false;
  // Skipped for 0 bytes, since memcpy may not be given a null pointer even then.
  if (length > 0) std::memcpy(buf + offset, data, length);
  offset += length;
  return true;
}
