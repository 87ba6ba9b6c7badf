#include "imkit/NalvoSDKForIOS/Nalvo64_TranEnvelope.h"

#include <vector>

#include "imkit/NalvoSDKForIOS/Nalvo64_Functions.h"
#include "imkit/NalvoSDKForIOS/SGNOidb.h"

namespace {

void put(std::string& out, uint64_t v, int width) {
  for (int i = width - 1; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

bool putBytes(std::string& out, const std::string& bytes, int lengthWidth) {
  const uint64_t limit = (uint64_t{1} << (8 * lengthWidth)) - 1;
  if (bytes.size() > limit) return false;
  put(out, bytes.size(), lengthWidth);
  out += bytes;
  return true;
}

bool putRecords(std::string& out, const std::vector<Nalvo64_TranRecord>& records) {
  if (records.size() > 0xff) return false;
  put(out, records.size(), 1);
  for (const auto& r : records) {
    put(out, r.tag, 2);
    if (!putBytes(out, r.value, 2)) return false;
  }
  return true;
}

// Reads big-endian fields off the front of the bytes; any read past the end
// fails the reader for good.
class Reader {
 public:
  explicit Reader(const std::string& bytes) : bytes_(bytes) {}
  uint64_t number(int width) {
    if (!ok_ || bytes_.size() - pos_ < static_cast<size_t>(width)) {
      ok_ = false;
      return 0;
    }
    uint64_t v = 0;
    for (int i = 0; i < width; ++i) v = (v << 8) | static_cast<uint8_t>(bytes_[pos_++]);
    return v;
  }
  std::string bytes(int lengthWidth) {
    const size_t n = number(lengthWidth);
    if (!ok_ || bytes_.size() - pos_ < n) {
      ok_ = false;
      return {};
    }
    std::string out = bytes_.substr(pos_, n);
    pos_ += n;
    return out;
  }
  std::vector<Nalvo64_TranRecord> records() {
    std::vector<Nalvo64_TranRecord> out;
    const size_t count = number(1);
    for (size_t i = 0; ok_ && i < count; ++i) {
      Nalvo64_TranRecord r;
      r.tag = static_cast<uint16_t>(number(2));
      r.value = bytes(2);
      out.push_back(std::move(r));
    }
    return out;
  }
  // Every byte read and nothing past the end.
  bool done() const { return ok_ && pos_ == bytes_.size(); }

 private:
  const std::string& bytes_;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace

std::optional<std::string> Nalvo64_TranRequestEnvelope::encode() const {
  std::string out;
  put(out, kVersion, 1);
  put(out, clientVersion, 4);
  put(out, pubNo, 4);
  put(out, clientType, 4);
  put(out, appid, 4);
  put(out, role, 2);
  put(out, form, 1);
  if (!putBytes(out, key, 1) || !putBytes(out, cipheredBody, 2) || !putRecords(out, records)) {
    return std::nullopt;
  }
  return out;
}

std::optional<Nalvo64_TranRequestEnvelope> Nalvo64_TranRequestEnvelope::decode(
    const std::string& bytes) {
  Reader in(bytes);
  if (in.number(1) != kVersion) return std::nullopt;
  Nalvo64_TranRequestEnvelope e;
  e.clientVersion = static_cast<uint32_t>(in.number(4));
  e.pubNo = static_cast<uint32_t>(in.number(4));
  e.clientType = static_cast<uint32_t>(in.number(4));
  e.appid = static_cast<uint32_t>(in.number(4));
  e.role = static_cast<uint16_t>(in.number(2));
  e.form = static_cast<uint8_t>(in.number(1));
  e.key = in.bytes(1);
  e.cipheredBody = in.bytes(2);
  e.records = in.records();
  if (!in.done()) return std::nullopt;
  return e;
}

std::optional<std::string> Nalvo64_TranReplyEnvelope::encode() const {
  std::string out;
  put(out, kVersion, 1);
  put(out, code, 4);
  if (!putBytes(out, cipheredBody, 2) || !putRecords(out, records)) return std::nullopt;
  return out;
}

std::optional<Nalvo64_TranReplyEnvelope> Nalvo64_TranReplyEnvelope::decode(
    const std::string& bytes) {
  Reader in(bytes);
  if (in.number(1) != kVersion) return std::nullopt;
  Nalvo64_TranReplyEnvelope e;
  e.code = static_cast<uint32_t>(in.number(4));
  e.cipheredBody = in.bytes(2);
  e.records = in.records();
  if (!in.done()) return std::nullopt;
  return e;
}

std::optional<std::string> Nalvo64_TranReplyEnvelope::record(uint16_t tag) const {
  for (const auto& r : records) {
    if (r.tag == tag) return r.value;
  }
  return std::nullopt;
}

std::optional<std::string> Nalvo64_TranSeal(const std::string& body, const std::string& key) {
  return Nalvo64_TeaEncryptBytes(body, key);
}

std::optional<std::string> Nalvo64_TranOpen(const std::string& ciphered, const std::string& key) {
  return Nalvo64_TeaDecryptBytes(ciphered, key);
}

namespace {

// Registration frame: 2, whole length (2), version (2), command (2),
// reserved length and bytes, body, 3; at least 13 bytes.
constexpr uint8_t kRegStart = 2;
constexpr uint8_t kRegEnd = 3;
constexpr size_t kRegMinimum = 13;

uint64_t be(const std::string& s, size_t at, int width) {
  uint64_t v = 0;
  for (int i = 0; i < width; ++i) v = (v << 8) | static_cast<uint8_t>(s[at + i]);
  return v;
}

}  // namespace

std::optional<uint32_t> Nalvo64_OidbFrameCommand(const std::string& data) {
  const std::optional<SGNOidbParts> parts = SGNSplitOidb(data);
  if (!parts) return std::nullopt;
  corvane::im::oidb::OIDBHead parsed;
  if (!parsed.ParseFromArray(parts->head.data(), static_cast<int>(parts->head.size())))
    return std::nullopt;
  return parsed.uint32_command();
}

std::optional<uint16_t> Nalvo64_RegisterFrameCommand(const std::string& data) {
  if (data.size() < kRegMinimum || static_cast<uint8_t>(data.front()) != kRegStart ||
      static_cast<uint8_t>(data.back()) != kRegEnd || be(data, 1, 2) != data.size()) {
    return std::nullopt;
  }
  return static_cast<uint16_t>(be(data, 5, 2));
}
