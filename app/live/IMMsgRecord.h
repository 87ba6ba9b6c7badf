// IMMsgRecord: the bytes of one chat record of a live recording: the chat
// type as a 32-bit integer (little-endian), then the sender and the text,
// each as NUL-terminated UTF-8. The recording itself comes with the live
// recorder. Plain functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class IMMsgRecord {
 public:
  // The record's bytes into `out` (replaced); the length is the result. A
  // missing sender or text counts as empty.
  static size_t strToBytes(std::vector<uint8_t>& out, int32_t ct, const std::optional<std::string>& sd,
                           const std::optional<std::string>& txt);
};
