// Test support for the configuration system: hex vectors, the AV log
// writer's lines with their levels, the client information of the tests,
// readers of what a built request holds, and a fixture that gives every
// test a fresh data folder, a fresh log writer and a configuration system
// as a new process has it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/Common/ConfigSystem/ConfigPBProtocol.h"
#include "platform/AppPaths.h"
#include "tests/imkit/imcore/src/pbgen/WireBytes.h"

namespace configsys_test {

// Hex vectors: "0A 01 67" to bytes and back.
inline std::string Bytes(std::string_view hex) { return improto_test::bytesFromHex(hex); }
inline std::string Hex(std::string_view bytes) { return improto_test::hexOf(bytes); }

// A protobuf varint as hex ("91 4E" for 10001).
inline std::string VarintHex(uint64_t value) { return Hex(improto_test::varint(value)); }

// A length-delimited field with key byte `key` around a text.
inline std::string FieldHex(const std::string& key, std::string_view text) {
  return key + " " + VarintHex(text.size()) + " " + Hex(text);
}

// A length-delimited field around other fields given as hex.
inline std::string MessageHex(const std::string& key, const std::string& fieldsHex) {
  return FieldHex(key, Bytes(fieldsHex));
}

// uint32 fields 1 to `count`, field n holding first + n - 1.
inline std::string U32FieldsHex(uint32_t count, uint32_t first) {
  std::string out;
  for (uint32_t n = 1; n <= count; ++n) out += improto_test::varintField(static_cast<int>(n), first + n - 1);
  return Hex(out);
}

struct LoggedLine {
  int level;
  std::string text;
};

// The lines the AV log writer hands out while the capture lives.
class ConfigLogLines {
 public:
  ConfigLogLines() {
    {
      std::lock_guard<std::mutex> lock(mutex());
      lines().clear();
    }
    LogWriter::GetInstance()->SetLogParam(false, false, "", &ConfigLogLines::keep);
  }
  ~ConfigLogLines() { LogWriter::GetInstance()->SetLogParam(false, false, "", nullptr); }
  ConfigLogLines(const ConfigLogLines&) = delete;
  ConfigLogLines& operator=(const ConfigLogLines&) = delete;

  // The levels of the lines whose text ends with `message`.
  std::vector<int> levelsOf(const std::string& message) const {
    std::lock_guard<std::mutex> lock(mutex());
    std::vector<int> levels;
    for (const LoggedLine& line : lines()) {
      const std::string& t = line.text;
      if (t.size() >= message.size() && t.compare(t.size() - message.size(), message.size(), message) == 0)
        levels.push_back(line.level);
    }
    return levels;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex());
    lines().clear();
  }

 private:
  static int keep(const char* line, int level) {
    std::lock_guard<std::mutex> lock(mutex());
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    lines().push_back({level, text});
    return 0;
  }
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static std::vector<LoggedLine>& lines() {
    static std::vector<LoggedLine> l;
    return l;
  }
};

inline tagConfigClientInfo SampleClientInfo(uint32_t deviceCode = 8) {
  tagConfigClientInfo info;
  info.strAccount = "1400";
  info.strAppVersion = "2.1";
  info.strSysVersion = "9.3.2";
  info.uDeviceCode = deviceCode;
  info.uHardware1 = 4;
  info.uHardware2 = 1;
  info.strDeviceName = "Host Box";
  return info;
}

// Every field of a configuration as one text, for comparing two.
inline std::string ConfigText(const tagConfigSysSt& c) {
  std::ostringstream out;
  out << "log " << c.m_bIsWriteLocalLog << " unpacked " << c.bUnpacked << " camera " << c.m_cameraInfo.bPresent;
  for (uint32_t v : c.m_cameraInfo.values) out << ' ' << v;
  out << " kavo " << c.m_sharpKavoInfo.bPresent;
  for (uint32_t v : c.m_sharpKavoInfo.values) out << ' ' << v;
  out << " switches " << c.m_SwitchInfo.bPresent;
  for (bool v : c.m_SwitchInfo.switches) out << ' ' << v;
  for (const tagConfigAudioPoint& p : c.m_audioPointInfo) {
    out << " point " << p.u32_1 << ' ' << p.u32_2 << ' ' << p.u32_3 << ' ' << p.u32_4 << " [" << p.bytes_6 << "] "
        << p.u32_7 << ' ' << p.u32_8 << ' ' << p.u32_9 << ' ' << p.u32_10 << " [" << p.bytes_12 << ']';
  }
  for (const tagConfigTransBuffer& b : c.transBufferList) out << " buffer " << b.type << " [" << b.content << ']';
  return out.str();
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out.flush());
}

// The fresh state of every configuration test; the cache file lands in
// the scoped folder's documents, the log writer's default directory.
class ConfigSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plat::AppPaths::ensureFolders());
    // The writer takes the scoped folder's documents as its directory.
    LogWriter::resetForTesting();
    log_ = std::make_unique<ConfigLogLines>();
    config()->resetForTesting();
  }
  void TearDown() override {
    config()->resetForTesting();
    log_.reset();
    LogWriter::resetForTesting();
  }
  static ConfigPBProtocol* config() { return ConfigPBProtocol::Instance(); }
  static std::string CacheFile() { return plat::AppPaths::documents() + "/OpenSDKConfig"; }

  // The request as built into a 256-byte buffer ("" when refused).
  static std::string Build() {
    unsigned char buffer[256] = {};
    uint32_t size = sizeof buffer;
    if (config()->BuildRequest(buffer, &size) != 0) return "";
    return std::string(reinterpret_cast<const char*>(buffer), size);
  }
  static int Take(const std::string& reply) {
    return config()->OnResponse(reinterpret_cast<const unsigned char*>(reply.data()),
                                static_cast<uint32_t>(reply.size()));
  }

  plat::ScopedTestHome home_;
  std::unique_ptr<ConfigLogLines> log_;
};

}  // namespace configsys_test
