#include "imkit/NalvoSDKForIOS/SGNOidb.h"

namespace {

constexpr char kOpen = '(';
constexpr char kClose = ')';
constexpr size_t kFrameOverhead = 10;  // "(", two lengths, ")"

void PutBigEndian32(std::string* out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(char((value >> shift) & 0xff));
}

uint32_t BigEndian32(const std::string& data, size_t offset) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = (value << 8) | uint8_t(data[offset + i]);
  return value;
}

}  // namespace

std::optional<std::string> SGNPackOidb(const corvane::im::oidb::OIDBHead& head,
                                       const google::protobuf::MessageLite& body) {
  if (!head.IsInitialized() || !body.IsInitialized()) return std::nullopt;
  const std::string headBytes = head.SerializeAsString();
  const std::string bodyBytes = body.SerializeAsString();
  std::string frame;
  frame.reserve(headBytes.size() + bodyBytes.size() + kFrameOverhead);
  frame.push_back(kOpen);
  PutBigEndian32(&frame, uint32_t(headBytes.size()));
  PutBigEndian32(&frame, uint32_t(bodyBytes.size()));
  frame += headBytes;
  frame += bodyBytes;
  frame.push_back(kClose);
  return frame;
}

std::optional<SGNOidbParts> SGNSplitOidb(const std::string& frame) {
  if (frame.size() < kFrameOverhead || frame.front() != kOpen || frame.back() != kClose)
    return std::nullopt;
  // 64-bit sum: two 32-bit lengths cannot wrap it.
  const uint64_t headLength = BigEndian32(frame, 1);
  const uint64_t bodyLength = BigEndian32(frame, 5);
  if (headLength + bodyLength + kFrameOverhead != frame.size()) return std::nullopt;
  const std::string_view whole(frame);
  return SGNOidbParts{whole.substr(9, headLength), whole.substr(9 + headLength, bodyLength)};
}

bool SGNUnpackOidb(const std::string& frame, corvane::im::oidb::OIDBHead* head,
                   google::protobuf::MessageLite* body) {
  if (!head || !body) return false;
  const std::optional<SGNOidbParts> parts = SGNSplitOidb(frame);
  if (!parts) return false;
  if (!head->ParseFromArray(parts->head.data(), int(parts->head.size()))) return false;
  return body->ParseFromArray(parts->body.data(), int(parts->body.size()));
}

std::string SGNStringToBytes(const std::string& text) { return text; }

std::string SGNBytesToString(const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (char c : bytes) text.push_back(uint8_t(c) < 0x80 ? c : '?');
  return text;
}

std::string SGNBytesToData(const std::string& bytes) { return bytes; }
