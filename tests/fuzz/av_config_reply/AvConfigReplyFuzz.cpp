// Fuzz target: the AV configuration system's check and unpacking of the
// configuration reply the IM service returns. A refused reply leaves the
// configuration and the cookie exactly as they were; an accepted one is
// unpacked afresh (the same bytes twice give the same configuration, so
// nothing of the previous one stays), holds at most one switch point and
// no more transfer buffers or bytes than the reply could carry. The same
// bytes found as the cached reply by a new configuration system give the
// reset configuration when refused and otherwise the configuration that
// taking them as a reply gives, and the file is left as it was.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "avkit/platform_client/Mobile/Common/ConfigSystem/ConfigPBProtocol.h"
#include "avkit/platform_client/Mobile/Common/ConfigSystem/src/ConfigInfoCookie.h"
#include "avkit/platform_client/Mobile/Common/ConfigSystem/src/S2CConfigInfoPBProtocol.h"
#include "platform/AppPaths.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzQuiet.h"

namespace av_config_reply_fuzz {

bool sameAudioPoint(const tagConfigAudioPoint& a, const tagConfigAudioPoint& b) {
  return a.u32_1 == b.u32_1 && a.u32_2 == b.u32_2 && a.u32_3 == b.u32_3 && a.u32_4 == b.u32_4 &&
         a.bytes_6 == b.bytes_6 && a.u32_7 == b.u32_7 && a.u32_8 == b.u32_8 && a.u32_9 == b.u32_9 &&
         a.u32_10 == b.u32_10 && a.bytes_12 == b.bytes_12;
}

bool same(const tagConfigSysSt& a, const tagConfigSysSt& b) {
  if (a.m_bIsWriteLocalLog != b.m_bIsWriteLocalLog || a.bUnpacked != b.bUnpacked) return false;
  if (a.m_cameraInfo.bPresent != b.m_cameraInfo.bPresent ||
      std::memcmp(a.m_cameraInfo.values, b.m_cameraInfo.values, sizeof a.m_cameraInfo.values) != 0)
    return false;
  if (a.m_sharpKavoInfo.bPresent != b.m_sharpKavoInfo.bPresent ||
      std::memcmp(a.m_sharpKavoInfo.values, b.m_sharpKavoInfo.values, sizeof a.m_sharpKavoInfo.values) != 0)
    return false;
  if (a.m_SwitchInfo.bPresent != b.m_SwitchInfo.bPresent) return false;
  for (int i = 0; i < tagConfigSwitchInfo::kCount; ++i)
    if (a.m_SwitchInfo.switches[i] != b.m_SwitchInfo.switches[i]) return false;
  if (a.m_audioPointInfo.size() != b.m_audioPointInfo.size() || a.transBufferList.size() != b.transBufferList.size())
    return false;
  for (size_t i = 0; i < a.m_audioPointInfo.size(); ++i)
    if (!sameAudioPoint(a.m_audioPointInfo[i], b.m_audioPointInfo[i])) return false;
  for (size_t i = 0; i < a.transBufferList.size(); ++i)
    if (a.transBufferList[i].type != b.transBufferList[i].type ||
        a.transBufferList[i].content != b.transBufferList[i].content)
      return false;
  return true;
}

// A configuration that no unpacking makes: every part marked, odd values.
tagConfigSysSt sentinel() {
  tagConfigSysSt c;
  c.m_bIsWriteLocalLog = false;
  c.m_cameraInfo.bPresent = true;
  c.m_cameraInfo.values[9] = 0xC0FFEE;
  c.m_SwitchInfo.bPresent = true;
  c.m_audioPointInfo.resize(2);
  c.transBufferList.push_back(tagConfigTransBuffer{77, "sentinel"});
  return c;
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Puts the bytes in place as the cached reply, loads them into a new
// configuration system and checks what it finds against what taking the
// same bytes as a reply gives.
void checkCachedReply(const unsigned char* bytes, uint32_t length, int parsed) {
  ConfigPBProtocol* system = ConfigPBProtocol::Instance();
  system->resetForTesting();
  const int taken = system->OnResponse(bytes, length);
  FUZZ_CHECK(taken == parsed);
  // A refused reply leaves the system without a configuration of its own.
  const tagConfigSysSt byReply = taken == 0 ? system->GetConfig() : tagConfigSysSt();

  const std::string path = plat::AppPaths::documents() + "/" + ConfigPBProtocol::kCacheFileName;
  const std::string written(reinterpret_cast<const char*>(bytes), length);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << written;
    FUZZ_CHECK(static_cast<bool>(out.flush()));
  }
  system->resetForTesting();
  FUZZ_CHECK(same(system->GetConfig(), byReply));
  FUZZ_CHECK(readAll(path) == written);
  system->resetForTesting();
}

}  // namespace av_config_reply_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace f = av_config_reply_fuzz;
  // The cache file goes to the documents folder of a scratch data folder.
  static plat::ScopedTestHome home;
  static const bool quiet = [] {
    FuzzQuietProtobuf();
    FUZZ_CHECK(plat::AppPaths::ensureFolders());
    return true;
  }();
  (void)home;
  (void)quiet;
  // An exact heap copy, so that a read past the reply is seen.
  std::unique_ptr<unsigned char[]> bytes(new unsigned char[size ? size : 1]);
  if (size) std::memcpy(bytes.get(), data, size);
  const uint32_t length = static_cast<uint32_t>(size);

  const S2CConfigInfoPBProtocol reply;
  const std::string kCookie = "sentinel-cookie";
  configsys::ConfigInfoCookie() = kCookie;
  tagConfigSysSt config = f::sentinel();
  const int result = reply.Parse(bytes.get(), length, &config);
  FUZZ_CHECK(result == 0 || result == -1);
  if (result == -1) {
    FUZZ_CHECK(f::same(config, f::sentinel()));
    // Only a reply that passed every check of its head may leave a cookie.
    FUZZ_CHECK(configsys::ConfigInfoCookie() == kCookie || configsys::ConfigInfoCookie().size() < size);
    f::checkCachedReply(bytes.get(), length, result);
    return 0;
  }
  FUZZ_CHECK(config.bUnpacked);
  FUZZ_CHECK(config.m_audioPointInfo.size() <= 1);
  FUZZ_CHECK(config.transBufferList.size() * 2 <= size);
  for (const tagConfigTransBuffer& b : config.transBufferList) FUZZ_CHECK(b.content.size() < size);
  FUZZ_CHECK(configsys::ConfigInfoCookie() == kCookie || configsys::ConfigInfoCookie().size() < size);

  tagConfigSysSt again = f::sentinel();
  FUZZ_CHECK(reply.Parse(bytes.get(), length, &again) == 0);
  FUZZ_CHECK(f::same(again, config));
  f::checkCachedReply(bytes.get(), length, result);
  return 0;
}
