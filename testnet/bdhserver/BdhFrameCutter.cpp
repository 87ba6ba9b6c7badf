#include "testnet/bdhserver/BdhFrameCutter.h"

namespace testnet {

namespace {

namespace bdhserver_cutter {

uint32_t bigEndian32(const char* p) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(p[0])) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(p[1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(p[2])) << 8) |
         static_cast<uint32_t>(static_cast<uint8_t>(p[3]));
}

void appendBigEndian32(std::string* out, uint32_t v) {
  out->push_back(static_cast<char>(v >> 24));
  out->push_back(static_cast<char>(v >> 16));
  out->push_back(static_cast<char>(v >> 8));
  out->push_back(static_cast<char>(v));
}

constexpr size_t kLengthsEnd = 9;  // "(" and the two lengths

}  // namespace bdhserver_cutter

}  // namespace

namespace bc = bdhserver_cutter;

bool BdhFrameCutter::append(std::string_view bytes, std::vector<Frame>* frames) {
  if (error_ != Error::None) return false;
  // Frames are cut straight from the bytes given unless a partial frame
  // waits: only then are the bytes joined to it first.
  const bool joined = !pending_.empty();
  if (joined) pending_.append(bytes.data(), bytes.size());
  const std::string_view stream = joined ? std::string_view(pending_) : bytes;
  size_t at = 0;
  while (at < stream.size()) {
    const char* p = stream.data() + at;
    const size_t left = stream.size() - at;
    if (p[0] != kStart) {
      error_ = Error::FirstByte;
      break;
    }
    if (left < bc::kLengthsEnd) break;
    // 64-bit sum: two lengths near 2^32 cannot wrap around.
    const uint64_t headLength = bc::bigEndian32(p + 1);
    const uint64_t bodyLength = bc::bigEndian32(p + 5);
    const uint64_t total = headLength + bodyLength + kMinFrame;
    if (total > kMaxPending) {
      error_ = Error::TooLong;
      break;
    }
    if (left < total) break;
    if (p[total - 1] != kEnd) {
      error_ = Error::LastByte;
      break;
    }
    frames->push_back({std::string(p + bc::kLengthsEnd, headLength),
                       std::string(p + bc::kLengthsEnd + headLength, bodyLength)});
    at += total;
  }
  if (error_ != Error::None) {
    pending_.clear();
    pending_.shrink_to_fit();
    return false;
  }
  if (joined) {
    pending_.erase(0, at);
  } else {
    pending_.assign(stream.substr(at));
  }
  return true;
}

std::string BdhFrameCutter::frame(std::string_view head, std::string_view body) {
  std::string out;
  out.reserve(head.size() + body.size() + kMinFrame);
  out.push_back(kStart);
  bc::appendBigEndian32(&out, static_cast<uint32_t>(head.size()));
  bc::appendBigEndian32(&out, static_cast<uint32_t>(body.size()));
  out.append(head);
  out.append(body);
  out.push_back(kEnd);
  return out;
}

const char* BdhFrameCutter::describe(Error error) {
  switch (error) {
    case Error::None:
      return "no error";
    case Error::FirstByte:
      return "first byte is not \"(\"";
    case Error::LastByte:
      return "last byte is not \")\"";
    case Error::TooLong:
      return "frame longer than 1048576 bytes";
  }
  return "unknown error";
}

}  // namespace testnet
