/*
 * Parses registration requests into typed blocks and assembles the bytes of the replies, with the
 * multi-byte numbers big-endian. ReadRegisterFrame strips the envelope and yields a command and a
 * body; the body, or its deciphered part, then goes to the block reader for that step. The readers
 * all move a RegReader cursor that refuses to pass the end, and the block readers also refuse
 * bytes left over. On the way out the Put functions append to one string in call order, and
 * RegisterReplyFrame wraps the finished body.
 */
#include "testnet/imserver/RegisterFrames.h"

namespace testnet {

namespace {

constexpr uint8_t kRegFrameStart = 2;
constexpr uint8_t kRegFrameEnd = 3;
constexpr size_t kRegHeadSize = 8;  // length, version, command, reserved length
constexpr size_t kRegKeySize = 16;

// Reads big-endian values off the front of a text; false once short.
class RegReader {
 public:
  explicit RegReader(const std::string& bytes) : bytes_(bytes) {}
  bool u8(uint8_t* v) {
    if (left() < 1) return false;
    *v = uint8_t(bytes_[at_++]);
    return true;
  }
  bool u16(uint16_t* v) {
    uint8_t a = 0, b = 0;
    // The length is tested for both bytes before either is taken, so a short read leaves the
    // cursor where it was. The bytes 01 02 give 0x0102.
    if (left() < 2 || !u8(&a) || !u8(&b)) return false;
    *v = uint16_t((a << 8) | b);
    return true;
  }
  bool u32(uint32_t* v) {
    uint16_t a = 0, b = 0;
    if (left() < 4 || !u16(&a) || !u16(&b)) return false;
    *v = (uint32_t(a) << 16) | b;
    return true;
  }
  // A null out skips the bytes, which is how the reserved part of a frame is passed over.
  bool bytes(size_t n, std::string* out) {
    if (left() < n) return false;
    if (out) *out = bytes_.substr(at_, n);
    at_ += n;
    return true;
  }
  bool shortText(std::string* out) {
    uint8_t n = 0;
    return u8(&n) && bytes(n, out);
  }
  // A count, then that many (tag, short text) records.
  bool records(std::vector<std::pair<uint8_t, std::string>>* out) {
    uint8_t count = 0;
    if (!u8(&count)) return false;
    // The count is one byte, so there are at most 255 records. When one is cut short, out keeps
    // the records read before it; the block readers drop the whole block then.
    for (uint8_t i = 0; i < count; ++i) {
      uint8_t tag = 0;
      std::string value;
      if (!u8(&tag) || !shortText(&value)) return false;
      out->emplace_back(tag, std::move(value));
    }
    return true;
  }
  // Cannot wrap below zero, because at_ advances only after a check that enough bytes remain.
  size_t left() const { return bytes_.size() - at_; }

 private:
  // A reference, not a copy: the text must outlive the reader.
  const std::string& bytes_;
  size_t at_ = 0;
};

}  // namespace

std::optional<RegisterFrame> ReadRegisterFrame(const std::string& bytes) {
  // The size test has to come first, since front() and back() are undefined on an empty string.
  if (bytes.size() < kRegHeadSize + 2 || uint8_t(bytes.front()) != kRegFrameStart ||
      uint8_t(bytes.back()) != kRegFrameEnd)
    return std::nullopt;
  RegReader reader(bytes);
  uint8_t start = 0;
  uint16_t length = 0, version = 0;
  RegisterFrame frame;
  uint8_t reserved = 0;
  // The length field counts the whole frame, start and end bytes included. At least one byte must
  // remain after the reserved ones, so a reserved length that would swallow the end byte is
  // refused and the subtraction below cannot wrap.
  if (!reader.u8(&start) || !reader.u16(&length) || length != bytes.size() ||
      !reader.u16(&version) || !reader.u16(&frame.command) || !reader.u8(&reserved) ||
      !reader.bytes(reserved, nullptr) || reader.left() < 1)
    return std::nullopt;
  // Everything but the end byte is the body. With 12 bytes and no reserved ones, 8 are consumed, 4
  // are left and 3 become the body.
  reader.bytes(reader.left() - 1, &frame.body);
  return frame;
}

std::optional<RegisterDeviceBlock> ReadRegisterDeviceBlock(const std::string& body) {
  RegReader reader(body);
  RegisterDeviceBlock block;
  // The operands run from left to right, so their order is the field order on the wire. Moving one
  // changes the format that is read.
  if (!reader.u32(&block.accountType) || !reader.shortText(&block.name) ||
      !reader.u8(&block.deviceType) || !reader.shortText(&block.osVersion) ||
      !reader.shortText(&block.appName) || !reader.shortText(&block.appVersion) ||
      !reader.u32(&block.country) || !reader.u32(&block.language) || !reader.u32(&block.appid) ||
      !reader.shortText(&block.guid) || !reader.records(&block.records) || reader.left() != 0)
    return std::nullopt;
  return block;
}

std::optional<RegisterGuestBlock> ReadRegisterGuestBlock(const std::string& body) {
  RegReader reader(body);
  RegisterGuestBlock block;
  if (!reader.u32(&block.accountType) || !reader.u8(&block.deviceType) ||
      !reader.shortText(&block.osVersion) || !reader.shortText(&block.appName) ||
      !reader.shortText(&block.appVersion) || !reader.u32(&block.country) ||
      !reader.u32(&block.language) || !reader.u32(&block.appid) ||
      !reader.shortText(&block.guid) || !reader.shortText(&block.passwordMd5) ||
      block.passwordMd5.size() != kRegKeySize || !reader.records(&block.records) ||
      reader.left() != 0)
    return std::nullopt;
  return block;
}

std::optional<RegisterStep> ReadRegisterStep(const std::string& body, bool sealed) {
  RegReader reader(body);
  RegisterStep step;
  if (!reader.shortText(&step.token)) return std::nullopt;
  // Without the flag a body that still carries bytes after its token fails the left() test below.
  if (sealed) {
    uint16_t n = 0;
    if (!reader.u16(&n) || !reader.bytes(n, &step.sealed)) return std::nullopt;
  }
  if (reader.left() != 0) return std::nullopt;
  return step;
}

std::optional<std::string> ReadRegisterVerifyBlock(const std::string& plain) {
  RegReader reader(plain);
  std::string token;
  if (!reader.shortText(&token) || reader.left() != 0) return std::nullopt;
  return token;
}

std::optional<std::pair<std::string, std::string>> ReadRegisterCommitBlock(
    const std::string& plain) {
  RegReader reader(plain);
  std::string token;
  std::string key;
  // Starts at a value that fails the test, so only a zero byte taken from the text can pass.
  uint8_t end = 1;
  if (!reader.shortText(&token) || !reader.shortText(&key) || key.size() != kRegKeySize ||
      !reader.u8(&end) || end != 0 || reader.left() != 0)
    return std::nullopt;
  return std::make_pair(token, key);
}

void PutRegisterByte(std::string* out, uint8_t v) { out->push_back(char(v)); }

void PutRegisterWord(std::string* out, uint16_t v) {
  out->push_back(char(v >> 8));
  out->push_back(char(v & 0xff));
}

void PutRegisterDDWord(std::string* out, uint64_t v) {
  // The highest byte goes first: 0x0102 becomes six zero bytes, then 01 and 02.
  for (int shift = 56; shift >= 0; shift -= 8) out->push_back(char((v >> shift) & 0xff));
}

void PutRegisterToken(std::string* out, const std::string& token) {
  // Cut to what the one-byte length can state, so length and bytes agree: of 300 bytes, 255 are
  // sent with length 255.
  const std::string fitting = token.substr(0, 255);
  PutRegisterByte(out, uint8_t(fitting.size()));
  out->append(fitting);
}

void PutRegisterNotice(std::string* out, const std::string& notice) {
  const std::string fitting = notice.substr(0, 65535);
  PutRegisterWord(out, uint16_t(fitting.size()));
  out->append(fitting);
}

std::string RegisterReplyFrame(uint16_t command, const std::string& body) {
  std::string out;
  PutRegisterByte(&out, kRegFrameStart);
  // 13 is the envelope: start 1, length 2, version 2, command 2, reserved length 1, reserved 4 and
  // end 1. An empty body therefore gives a frame of 13 bytes that states length 13.
  PutRegisterWord(&out, uint16_t(body.size() + 13));
  PutRegisterWord(&out, 1);
  PutRegisterWord(&out, command);
  PutRegisterByte(&out, 4);
  out.append(4, '\0');
  out += body;
  PutRegisterByte(&out, kRegFrameEnd);
  return out;
}

}  // namespace testnet
