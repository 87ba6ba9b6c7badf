/*
 * Turns the bytes of a configuration reply into a plain record. Parse checks the envelope step by
 * step (bytes, head, result, body type), stores the cookie for the next request and hands the
 * message to unpackToConfigSysSt. That resets the record, copies the parts the body carries
 * through the small take helpers, marks it unpacked and logs it. The bPresent flags tell a part
 * that was sent from one left at its defaults, and printConfig relies on them.
 */
#include "avkit/platform_client/Mobile/Common/ConfigSystem/src/S2CConfigInfoPBProtocol.h"

#include <climits>
#include <cstdio>

#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/Common/ConfigSystem/src/ConfigInfoCookie.h"
#include "src/hd_video_putinfo.pb.h"

namespace s2c_config_detail {

namespace pb = corvane::im::cs::longconn::putinfo;

constexpr const char* kModule = "unnamed";
constexpr const char* kSource = "platform_client/Mobile/Common/ConfigSystem/src/S2CConfigInfoPBProtocol";
constexpr int kLevel = 4;
constexpr int kSwitchBits = tagConfigSwitchInfo::kCount;

// A macro and not a function, so that __LINE__ gives the line of the logging call. The first
// variable argument is the printf format.
#define S2C_CONFIG_LOG(function, ...)                                                            \
  LogWriter::Print(LogWriter::Instance(), s2c_config_detail::kLevel, s2c_config_detail::kModule, \
                   s2c_config_detail::kSource, __LINE__, function, __VA_ARGS__)

// A field the server left out reads as its protobuf default, so bPresent speaks for the whole
// group and not for each value.
void takeCamera(const pb::AndroidCameraInfo& in, tagConfigCameraInfo* out) {
  const uint32_t values[tagConfigCameraInfo::kCount] = {in.u32_1(), in.u32_2(), in.u32_3(), in.u32_4(),
                                                        in.u32_5(), in.u32_6(), in.u32_7(), in.u32_8(),
                                                        in.u32_9(), in.u32_10()};
  out->bPresent = true;
  for (int i = 0; i < tagConfigCameraInfo::kCount; ++i) out->values[i] = values[i];
}

void takeSharpKavo(const pb::SharpKavoInfo& in, tagConfigSharpKavoInfo* out) {
  const uint32_t values[tagConfigSharpKavoInfo::kCount] = {in.u32_1(), in.u32_2(), in.u32_3(), in.u32_4(),
                                                           in.u32_5(), in.u32_6(), in.u32_7(), in.u32_8()};
  out->bPresent = true;
  for (int i = 0; i < tagConfigSharpKavoInfo::kCount; ++i) out->values[i] = values[i];
}

// Bit n sets switch n, and bits from 7 up are ignored. For example 0x1D (binary 0011101) gives on,
// off, on, on, on, off, off, the same as the record's defaults. A word of 0 turns all seven off,
// unlike a missing word, which keeps the defaults.
void takeSwitches(uint64_t flags, tagConfigSwitchInfo* out) {
  out->bPresent = true;
  for (int bit = 0; bit < kSwitchBits; ++bit) out->switches[bit] = ((flags >> bit) & 1) != 0;
}

// The members carry the numbers of the reply's fields, so the gaps at 5 and 11 are fields this
// record does not take.
tagConfigAudioPoint audioPointOf(const pb::AudioSwitchPointInfo& in) {
  tagConfigAudioPoint point;
  point.u32_1 = in.u32_1();
  point.u32_2 = in.u32_2();
  point.u32_3 = in.u32_3();
  point.u32_4 = in.u32_4();
  point.bytes_6 = in.bytes_6();
  point.u32_7 = in.u32_7();
  point.u32_8 = in.u32_8();
  point.u32_9 = in.u32_9();
  point.u32_10 = in.u32_10();
  point.bytes_12 = in.bytes_12();
  return point;
}

}  // namespace s2c_config_detail

int S2CConfigInfoPBProtocol::Parse(const unsigned char* bytes, uint32_t length, tagConfigSysSt* config) const {
  namespace pb = s2c_config_detail::pb;
  // ParseFromArray takes the length as an int, so anything above INT_MAX is refused before the
  // cast could turn it negative.
  if (!bytes || length == 0 || length > INT_MAX || !config) return -1;
  pb::RspBody reply;
  if (!reply.ParseFromArray(bytes, static_cast<int>(length))) return -1;
  // Presence is tested apart from the value, because an unset result would read as its default and
  // could pass for success.
  if (!reply.has_head() || !reply.head().has_result()) return -1;
  const pb::PutinfoHead& head = reply.head();
  if (head.result() != 0) {
    // The server's text goes in as an argument, never as the format, so percent signs in it are
    // printed as they are.
    if (head.has_err_msg()) std::printf("err packet : %s!\n", head.err_msg().c_str());
    return -1;
  }
  if (!head.has_enum_body_type() || head.enum_body_type() != pb::PutinfoHead::TO_CLIENT_CONFIG_INFO) return -1;
  // A reply without a cookie leaves the stored one in place for the next request.
  if (head.has_cookie()) configsys::ConfigInfoCookie() = head.cookie();
  return unpackToConfigSysSt(reply, config);
}

int S2CConfigInfoPBProtocol::unpackToConfigSysSt(const s2c_config_detail::pb::RspBody& reply,
                                                 tagConfigSysSt* config) const {
  namespace d = s2c_config_detail;
  // This test comes before the reset below, so a reply without a configuration body cannot wipe
  // the record in use.
  if (!reply.has_config_info()) {
    S2C_CONFIG_LOG("unpackToConfigSysSt", "unpackToConfigSysSt no config info!");
    return -1;
  }
  const d::pb::CmdToClientConfigInfoRspBody& body = reply.config_info();
  *config = tagConfigSysSt();
  // From here on a part that the body lacks keeps its reset value, not the value of the previous
  // reply. Without this field, for example, local logging goes back to on.
  if (body.has_is_write_local_log()) config->m_bIsWriteLocalLog = body.is_write_local_log() != 0;
  if (body.has_camera_info()) d::takeCamera(body.camera_info(), &config->m_cameraInfo);
  if (body.has_sharp_kavo_info()) d::takeSharpKavo(body.sharp_kavo_info(), &config->m_sharpKavoInfo);
  if (body.has_switch_flags()) d::takeSwitches(body.switch_flags(), &config->m_SwitchInfo);
  // The reply holds at most one switch point, and the list was emptied by the reset, so it ends
  // with zero or one entry.
  if (body.has_audio_switch_point_info())
    config->m_audioPointInfo.push_back(d::audioPointOf(body.audio_switch_point_info()));
  for (const d::pb::TransBuffer& buffer : body.trans_buffer_list())
    config->transBufferList.push_back(tagConfigTransBuffer{buffer.type(), buffer.content()});
  // ConfigPBProtocol::GetConfig tests this flag to choose the live record over the cached one, so
  // it is set only after the parts are in.
  config->bUnpacked = true;
  printConfig(*config);
  return 0;
}

void S2CConfigInfoPBProtocol::printConfig(const tagConfigSysSt& config) {
  constexpr const char* kFunction = "printConfig";
  S2C_CONFIG_LOG(kFunction, "=========ConfigSystem print begin=========");
  S2C_CONFIG_LOG(kFunction, "m_ConfigInfo.m_bIsWriteLocalLog:%d \n", config.m_bIsWriteLocalLog ? 1 : 0);
  if (config.m_cameraInfo.bPresent) {
    const uint32_t* v = config.m_cameraInfo.values;
    S2C_CONFIG_LOG(kFunction, "m_ConfigInfo.m_cameraInfo:[%d][%d][%d][%d][%d][%d][%d][%d][%d][%d]", v[0], v[1],
                   v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
  }
  if (config.m_sharpKavoInfo.bPresent) {
    const uint32_t* v = config.m_sharpKavoInfo.values;
    S2C_CONFIG_LOG(kFunction, "m_ConfigInfo.m_sharpKavoInfo:[%d][%d][%d][%d][%d][%d][%d][%d]", v[0], v[1], v[2],
                   v[3], v[4], v[5], v[6], v[7]);
  }
  if (config.m_SwitchInfo.bPresent) {
    const bool* s = config.m_SwitchInfo.switches;
    S2C_CONFIG_LOG(kFunction, "m_ConfigInfo.m_SwitchInfo:[%d][%d][%d][%d][%d][%d][%d]", s[0], s[1], s[2], s[3],
                   s[4], s[5], s[6]);
  }
  for (const tagConfigAudioPoint& p : config.m_audioPointInfo) {
    // The two byte fields are printed as C strings, so the log shows them only up to their first
    // zero byte. The record keeps them whole.
    S2C_CONFIG_LOG(kFunction, "m_ConfigInfo.m_audioPointInfo:[%d][%d][%d][%d][%s][%d][%d][%d][%d][%s]", p.u32_1,
                   p.u32_2, p.u32_3, p.u32_4, p.bytes_6.c_str(), p.u32_7, p.u32_8, p.u32_9, p.u32_10,
                   p.bytes_12.c_str());
  }
  for (size_t i = 0; i < config.transBufferList.size(); ++i) {
    const tagConfigTransBuffer& b = config.transBufferList[i];
    S2C_CONFIG_LOG(kFunction, "transBufferList[%d]:[type:%d][content:%s]", static_cast<int>(i), b.type,
                   b.content.c_str());
  }
  S2C_CONFIG_LOG(kFunction, "=========ConfigSystem print end=========");
}

#undef S2C_CONFIG_LOG
