// Fuzz target: the AV control configuration's reader of what comes from its
// configuration server and from its cache file. The first byte picks the
// source: even, the rest is a download body; odd, the rest is the cache
// file's bytes (unscrambled first). Then, for every role the document names
// (and the empty and an absent one), the role lookups and the three
// encoding-parameter records.
//
// Only a valid document gives a tree (and a refused one leaves the tree
// untouched); a valid tree written as the cache writes it reads back
// valid; a lookup answers a map of the asked role or nothing; the records
// keep their fixed rules whatever the numbers.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "avkit/client/AVContextImpl.h"
#include "avkit/client/Config/AVConfigValue.h"
#include "avkit/client/Config/AVControlConfig.h"
#include "avkit/platform_client/Mobile/AVGSDK/AudioLogic/AVGAudioLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomLogicTypes.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"
#include "tests/fuzz/FuzzCheck.h"

namespace av_control_config_fuzz {

using corvane::av::AVConfigValue;
using corvane::av::AVContextImpl;
using corvane::av::AVControlConfig;

bool IsMapOrNone(const AVConfigValue& value) {
  return value.GetType() == AVConfigValue::kMap || value.GetType() == AVConfigValue::kNone;
}

void Records(const AVConfigValue& tree, const std::string& role) {
  const AVConfigValue entry = corvane::av::GetRoleConfig(tree, role);
  FUZZ_CHECK(IsMapOrNone(entry));
  if (entry.GetType() == AVConfigValue::kMap) FUZZ_CHECK(entry.Get("role").GetString() == role);
  FUZZ_CHECK(corvane::av::GetDefaultConfig(tree).GetType() == AVConfigValue::kNone ||
             corvane::av::GetDefaultConfig(tree).Get("is_default").GetInt() == 1);

  const AVContextImpl::EncSections sections = AVContextImpl::ChooseEncSections(tree, role);
  FUZZ_CHECK(IsMapOrNone(sections.audio) && IsMapOrNone(sections.video) && IsMapOrNone(sections.net));
  AudioSpeciLimit audio;
  FUZZ_CHECK(AVContextImpl::ReadAudParam(sections.audio, &audio) == (sections.audio.GetType() == AVConfigValue::kMap));
  FUZZ_CHECK(audio.Bitrate % 1000 == 0);
  tagCustomVideoCodecParam video;
  if (AVContextImpl::ReadVideoParam(sections.video, &video)) {
    FUZZ_CHECK(video.dwClarityGrade == 0);
    FUZZ_CHECK(video.dwProto != 6);
    FUZZ_CHECK(video.dwBitrate == -1 || (video.dwMaxbitrate == video.dwMinbitrate && video.dwBitrate == video.dwMaxbitrate));
  }
  tagAVGUDTLimits udt;
  if (AVContextImpl::ReadUDTParam(sections.net, &udt)) {
    FUZZ_CHECK(udt.dwSendq == 2000 && udt.dwMinResend == 200 && udt.dwMaxResend == 2000 && udt.dwRtt == 150);
    FUZZ_CHECK(udt.dwReget1 == 500 && udt.dwReget2 == 500 && udt.dwTimeout == 2500);
    FUZZ_CHECK(udt.dwResendCnt == 5 && udt.dwTimerResendCnt == 3 && udt.dwSwitch == 1);
    FUZZ_CHECK(udt.dwFlag <= 1);
    if (udt.dwFlag == 0) FUZZ_CHECK(udt.dwRecvq == 2000 && udt.dwTimeline == 1500);
  } else {
    FUZZ_CHECK(sections.net.GetType() == AVConfigValue::kNone);
  }
}

}  // namespace av_control_config_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fz = av_control_config_fuzz;
  using fz::AVConfigValue;
  using fz::AVControlConfig;
  if (size == 0) return 0;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) AVControlConfig::Scramble(&bytes);

  AVConfigValue tree(7);
  const AVControlConfig::DocumentRead read = AVControlConfig::ReadDocument(bytes, &tree);
  if (read != AVControlConfig::DocumentRead::kValid) {
    FUZZ_CHECK(tree.GetType() == AVConfigValue::kInt && tree.GetInt() == 7);
    fz::Records(AVConfigValue(), "");
    return 0;
  }
  FUZZ_CHECK(AVControlConfig::IsValidTree(tree));

  // What the cache writes reads back as a valid document.
  std::string cache = AVControlConfig::WriteDocument(tree);
  FUZZ_CHECK(!cache.empty());
  AVControlConfig::Scramble(&cache);
  AVControlConfig::Scramble(&cache);
  AVConfigValue again;
  FUZZ_CHECK(AVControlConfig::ReadDocument(cache, &again) == AVControlConfig::DocumentRead::kValid);

  std::set<std::string> roles = {"", "no such role"};
  const AVConfigValue conf = tree.Get("data").Get("conf");
  for (const std::string& key : conf.GetKeys()) {
    const AVConfigValue role = conf.Get(key).Get("role");
    if (role.GetType() == AVConfigValue::kString) roles.insert(role.GetString());
  }
  for (const std::string& role : roles) fz::Records(tree, role);
  return 0;
}
