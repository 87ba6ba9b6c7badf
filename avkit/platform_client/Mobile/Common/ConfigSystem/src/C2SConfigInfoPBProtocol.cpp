/*
 * Builds the client-info request as a protobuf message from the stored account, the client record
 * and the process-wide cookie. Pack drives the work: it has the head and the body filled in a
 * fresh message, measures it, and only then writes to the caller's buffer. The device code steers
 * two body fields, the device name and the platform text, so both depend on the same Apple range
 * test.
 */
#include "avkit/platform_client/Mobile/Common/ConfigSystem/src/C2SConfigInfoPBProtocol.h"

#include <cstdlib>
#include <string>

#include "avkit/platform_client/Mobile/Common/ConfigSystem/ConfigDeviceNames.h"
#include "avkit/platform_client/Mobile/Common/ConfigSystem/src/ConfigInfoCookie.h"
#include "src/hd_video_putinfo.pb.h"

namespace c2s_config_detail {

namespace pb = corvane::im::cs::longconn::putinfo;

constexpr const char* kOsPrefix = "ios_";
constexpr uint32_t kLastAppleCode = 199;
constexpr uint32_t kAndroidCode = 201;
constexpr uint32_t kWp8Code = 301;
constexpr uint32_t kSimulatorCode = 500;

// Code 0 and codes from 200 up fall outside the range, so 0 (unknown) gets no Apple name or
// platform text.
bool isAppleCode(uint32_t code) { return code >= 1 && code <= kLastAppleCode; }

}  // namespace c2s_config_detail

const char* C2SConfigInfoPBProtocol::PlatformDesc(uint32_t deviceCode) {
  namespace d = c2s_config_detail;
  if (d::isAppleCode(deviceCode)) return "IOS-UnKnow";
  switch (deviceCode) {
    case d::kAndroidCode:
      return "Android-UnKnow";
    case d::kSimulatorCode:
      return "Simulator-UnKnow";
    case d::kWp8Code:
      return "WP8-UnKnow";
    default:
      return "UnKnow";
  }
}

void C2SConfigInfoPBProtocol::set_enum_body_type(c2s_config_detail::pb::PutinfoHead* head) const {
  namespace pb = c2s_config_detail::pb;
  head->set_enum_body_type(pb::PutinfoHead::REPORT_CLIENT_INFO);
  head->set_uin(account_);
  head->set_app_id_at3rd(info_.strAccount);
  // Drawn anew for each head, so two requests packed from the same data still differ.
  head->set_rand_seq(static_cast<uint64_t>(random()));
  head->set_cookie(configsys::ConfigInfoCookie());
}

void C2SConfigInfoPBProtocol::FillBody(c2s_config_detail::pb::CmdReportClientInfoReqBody* body) const {
  namespace d = c2s_config_detail;
  body->set_device_type(info_.uDeviceCode);
  body->set_u32_2(kU32_2);
  body->set_u32_3(kU32_3);
  body->set_os_version(std::string(d::kOsPrefix) + info_.strSysVersion);
  // An Apple code uses the table name even when that is empty; strDeviceName is not a fallback for
  // it. Code 201, for example, sends strDeviceName.
  body->set_device_name(d::isAppleCode(info_.uDeviceCode) ? GetAppleDeviceName(info_.uDeviceCode)
                                                          : info_.strDeviceName);
  d::pb::MobileHardWareValue* hardware = body->mutable_hardware_value();
  hardware->set_u32_1(kHardwareValues[0]);
  hardware->set_u32_2(kHardwareValues[1]);
  hardware->set_u32_3(kHardwareValues[2]);
  hardware->set_u32_4(kHardwareValues[3]);
  d::pb::VideoHardWareInfo* video = body->mutable_video_hardware_info();
  video->set_u32_1(0);
  video->set_u32_2(0);
  video->set_u32_3(0);
  video->set_u32_4(0);
  body->set_platform_desc(PlatformDesc(info_.uDeviceCode));
  body->set_u32_9(kU32_9);
  body->set_u32_10(kU32_10);
  body->set_app_version(info_.strAppVersion);
}

// *size is the buffer's capacity on entry and the message length on success, so a caller that
// reuses the variable must set it to the capacity again before the next call.
int C2SConfigInfoPBProtocol::Pack(unsigned char* buffer, uint32_t* size) const {
  if (!buffer || !size) return -1;
  c2s_config_detail::pb::ReqBody request;
  set_enum_body_type(request.mutable_head());
  FillBody(request.mutable_report_client_info());
  const size_t length = request.ByteSizeLong();
  // The length is compared first, so a message that is too long never reaches the serialiser and
  // *size stays as it was.
  if (length > *size || !request.SerializeToArray(buffer, static_cast<int>(length))) return -1;
  *size = static_cast<uint32_t>(length);
  return 0;
}
