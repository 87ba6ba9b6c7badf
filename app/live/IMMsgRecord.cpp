/*
 * Builds and reads chat records. strToBytes packs type, sender and text into a blob, the
 * constructor stores such a blob as custom data, and serials writes it between the record's head
 * and finish. parseData reverses this and also fills the fields.
 */
#include "app/live/IMMsgRecord.h"

#include <cstring>

IMMsgRecord::IMMsgRecord(int64_t beginMS, const uint8_t* data, int64_t datalen) : BaseRecord(beginMS) {
  type_ = kLiveRecordChat;
  setCustomData(data, datalen);
}

size_t IMMsgRecord::strToBytes(std::vector<uint8_t>& out, int32_t ct, const std::optional<std::string>& sd,
                               const std::optional<std::string>& txt) {
  const std::string sender = sd.value_or(std::string());
  const std::string text = txt.value_or(std::string());
  out.clear();
  out.reserve(4 + sender.size() + 1 + text.size() + 1);
  const uint32_t type = static_cast<uint32_t>(ct);
  // Low byte first: type 258 becomes 2, 1, 0, 0. With sender "a" and text "hi" the blob is 4 + 2 +
  // 3 = 9 bytes.
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(type >> shift));
  out.insert(out.end(), sender.begin(), sender.end());
  out.push_back(0);
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
  return out.size();
}

std::optional<std::vector<uint8_t>> IMMsgRecord::serials() const {
  std::vector<uint8_t> bytes = head();
  // The stored blob is what gets written, so changes made through the field setters don't show up
  // here.
  LiveRecordWriteBlob(bytes, customData_);
  finish(bytes);
  return bytes;
}

bool IMMsgRecord::parseData(const uint8_t* data, int64_t length) {
  const uint8_t* blob = nullptr;
  int32_t n = 0;
  if (!parseBegin(data, length, 8) || !LiveRecordReadBlob(data, length, blob, n)) return false;
  const uint8_t* end = blob + n;
  const uint8_t* at = blob + 4;
  const auto* senderEnd = static_cast<const uint8_t*>(std::memchr(at, 0, static_cast<size_t>(end - at)));
  if (!senderEnd) return false;
  const uint8_t* textAt = senderEnd + 1;
  const auto* textEnd = static_cast<const uint8_t*>(std::memchr(textAt, 0, static_cast<size_t>(end - textAt)));
  if (!textEnd) return false;
  // Both NULs have been found by now; a refusal above leaves the blob, type, sender and text as
  // they were.
  setCustomData(blob, n);
  c_type_ = static_cast<int32_t>(static_cast<uint32_t>(blob[0]) | static_cast<uint32_t>(blob[1]) << 8 |
                                 static_cast<uint32_t>(blob[2]) << 16 | static_cast<uint32_t>(blob[3]) << 24);
  sender_.assign(reinterpret_cast<const char*>(at), senderEnd - at);
  text_.assign(reinterpret_cast<const char*>(textAt), textEnd - textAt);
  return true;
}
