// DRXFrameReader: cuts a TCP byte stream into length-framed records: each
// record starts with a 4-byte big-endian length that counts itself, from 4
// to 2048000. Bytes arrive in any pieces; whole records come out once each,
// in order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class DRXFrameReader {
 public:
  // Appends the bytes and moves every complete record to `frames`; false
  // (and the reader unusable) when a record's length is out of range.
  bool Append(std::string_view bytes, std::vector<std::string>* frames);
  // The length that broke the stream, when Append answered false.
  uint32_t badLength() const { return badLength_; }
  size_t buffered() const { return buffer_.size(); }
  void Reset() { buffer_.clear(); }

 private:
  std::string buffer_;
  uint32_t badLength_ = 0;
};
