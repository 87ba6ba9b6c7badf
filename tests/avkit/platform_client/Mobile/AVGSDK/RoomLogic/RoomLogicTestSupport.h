// Test support for the room commands: byte vectors written as hex, the SDK
// environment and room context the frames are built with, a capture of the
// AV log writer's lines, and a small command family (request 0x25 with one
// u32 each way) for the template tests.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/platform_client/AVGSDK/Common/AVGEnvParam.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdData.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomInfo.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/BICmdCodecBase.h"
#include "platform/Clock.h"
#include "tests/avkit/XPlatform/xputil/XPLogCapture.h"

namespace roomtest {

using Bytes = std::vector<uint8_t>;

// "02 00 28 ..." to bytes (blanks ignored).
inline Bytes hex(const std::string& text) {
  Bytes out;
  int high = -1;
  for (char c : text) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    if (v < 0) continue;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<uint8_t>(high * 16 + v));
      high = -1;
    }
  }
  return out;
}

inline Bytes bytesOf(const CBIBuffer& buffer) {
  return Bytes(buffer.GetNativeBuf(), buffer.GetNativeBuf() + buffer.GetSize());
}
inline Bytes bytesOf(const tag_bi_buf& buffer) {
  return Bytes(buffer.GetBuf(), buffer.GetBuf() + buffer.GetSize());
}
inline std::u16string text16(const tag_bi_stru16& text) {
  return std::u16string(text.GetStr(), text.GetLength());
}

// The protobuf wire, by hand: a varint, and the numbers of the top-level
// fields of `bytes` in the order they stand (empty when the bytes do not
// read as fields).
inline void putVarint(std::string& out, uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<char>((value & 0x7F) | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
}
inline bool readVarint(const std::string& bytes, size_t& at, uint64_t& value) {
  value = 0;
  for (int shift = 0; shift < 64 && at < bytes.size(); shift += 7) {
    const uint8_t b = static_cast<uint8_t>(bytes[at++]);
    value |= uint64_t{b & 0x7Fu} << shift;
    if (!(b & 0x80)) return true;
  }
  return false;
}
inline std::vector<uint32_t> wireFields(const std::string& bytes) {
  std::vector<uint32_t> numbers;
  size_t at = 0;
  while (at < bytes.size()) {
    uint64_t key = 0, value = 0;
    if (!readVarint(bytes, at, key)) return {};
    const uint32_t type = static_cast<uint32_t>(key & 7);
    if (type == 0) {
      if (!readVarint(bytes, at, value)) return {};
    } else if (type == 2) {
      if (!readVarint(bytes, at, value) || value > bytes.size() - at) return {};
      at += static_cast<size_t>(value);
    } else if (type == 1 || type == 5) {
      const size_t width = type == 1 ? 8 : 4;
      if (bytes.size() - at < width) return {};
      at += width;
    } else {
      return {};
    }
    numbers.push_back(static_cast<uint32_t>(key >> 3));
  }
  return numbers;
}
inline std::string raw(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
inline std::string rawHex(const std::string& text) { return raw(hex(text)); }

inline constexpr uint64_t kUin = 0x0102030405060708ull;
inline constexpr uint32_t kRoomID = 0x11223344;
inline constexpr uint32_t kRoomWord = 0x55667788;
inline constexpr uint32_t kClientType = 14;
inline constexpr uint32_t kClientVersion = 0x010203;

// The environment (user kUin) and a room context (kRoomID, kRoomWord,
// ticket AA BB CC).
inline void setRoomEnv() {
  AVGAPI_SetSDKEnv(kUin, kClientType, kClientVersion, tag_bi_stru16(u"/data"));
}
inline tagRoomInfo* newRoomInfo() {
  tagRoomInfo* info = new tagRoomInfo();
  info->dwRoomID = kRoomID;
  info->dwRoomWord = kRoomWord;
  const Bytes key = hex("AA BB CC");
  info->bufKey.SetData(key.data(), static_cast<uint32_t>(key.size()));
  return info;
}

// The lines the AV log writer hands out while the capture lives.
class WriterLines {
 public:
  WriterLines() {
    LogWriter::resetForTesting();
    {
      std::lock_guard<std::mutex> lock(mutex());
      lines().clear();
    }
    LogWriter::GetInstance()->SetLogParam(false, false, "", &WriterLines::keep);
  }
  ~WriterLines() {
    LogWriter::GetInstance()->SetLogParam(false, false, "", nullptr);
    LogWriter::resetForTesting();
  }
  WriterLines(const WriterLines&) = delete;
  WriterLines& operator=(const WriterLines&) = delete;

  // Lines whose text ends with `message`.
  int count(const std::string& message) const {
    std::lock_guard<std::mutex> lock(mutex());
    int n = 0;
    for (const std::string& line : lines())
      if (line.size() >= message.size() &&
          line.compare(line.size() - message.size(), message.size(), message) == 0)
        ++n;
    return n;
  }
  std::vector<std::string> all() const {
    std::lock_guard<std::mutex> lock(mutex());
    return lines();
  }

 private:
  static int keep(const char* line, int) {
    std::lock_guard<std::mutex> lock(mutex());
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    lines().push_back(text);
    return 0;
  }
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static std::vector<std::string>& lines() {
    static std::vector<std::string> l;
    return l;
  }
};

inline int brokenCodecLines(const xptest::LogCapture& capture) {
  return static_cast<int>(capture.withMessage("===== -> BrokenCodec Fail! <- =====").size());
}

// The small family of the template tests: request 0x25 carries one u32,
// its reply 0x26 carries one u32 back.
struct TestSend : public tagCsCmdDataSend {
  TestSend() : tagCsCmdDataSend(0x25, 0x26) {}
  uint32_t dwValue = 0;
};
struct TestReply : public tagCsCmdDataReply {
  TestReply() : tagCsCmdDataReply(0x26) {}
  uint32_t dwValue = 0;
};
class TestCodec : public CBICmdCodecBase<TestSend, TestReply> {
 protected:
  bool EncodeBody() override { return m_pEncPack->AddDWord(m_pSend->dwValue, true); }
  void DecodeBody(tag_st_obj*) override { Read(m_pReply->dwValue); }
};

// A monotonic clock at `ms` milliseconds for one scope.
class ClockAt {
 public:
  explicit ClockAt(int64_t ms) : m_clock(std::make_shared<plat::ManualClock>()), m_scope(m_clock) {
    m_clock->setMonotonic(plat::millis(ms));
  }

 private:
  std::shared_ptr<plat::ManualClock> m_clock;
  plat::ScopedClock m_scope;
};

}  // namespace roomtest
