/*
 * Turns plain input structs into a quality-report message, and reply bytes into a result code with
 * text. Neither function keeps state: the builder only fills the message and leaves serializing
 * and sending to its caller, and the reader takes the body that comes back. Its parse-failure text
 * is the constant shared with the video-group operations.
 */
#include "commands/QualityReport.h"

#include "commands/VideoGroupOperation.h"

namespace vossa {

namespace qr = corvane::im::quality::report;

qr::ReqBody BuildQualityReport(const QualityReportInput& input, const QualityDevice& device) {
  qr::ReqBody req;
  req.set_uint32_sdk_app_id(input.sdkAppId);
  req.set_uint64_tiny_id(input.tinyId);
  req.set_uint32_report_time(input.reportTime);
  req.set_uint32_random(input.randomDraw + 1u);  // wraps at 2^32

  auto* common = req.mutable_msg_common_info();
  auto* dev = common->mutable_msg_device_info();
  // A category other than 2 or 4, such as the default 0, leaves the device type unset, so the
  // request carries no type.
  if (device.deviceCategory == kQualityCategoryPhone) {
    dev->set_enum_device_type(qr::DEVICE_TYPE_PHONE);
  } else if (device.deviceCategory == kQualityCategoryTablet) {
    dev->set_enum_device_type(qr::DEVICE_TYPE_PAD);
  }
  dev->set_str_manufacturer(kQualityManufacturer);
  if (device.localizedModel) dev->set_str_model(*device.localizedModel);
  if (device.machineArch) dev->set_str_machine_arch(*device.machineArch);

  auto* sys = common->mutable_msg_system_info();
  sys->set_enum_os_type(qr::SYSTEM_TYPE_IOS);
  if (device.osVersion) sys->set_str_os_version(*device.osVersion);

  // Calling the mutable accessor is enough to make the empty network submessage present in the
  // request.
  common->mutable_msg_network_info();

  auto* content = req.mutable_msg_report_content();
  content->set_uint32_report_type(input.reportType);
  content->set_bytes_report_data(input.reportData);
  return req;
}

imcore::CmdResult ReadQualityReportReply(std::string_view body) {
  qr::RspBody rsp;
  if (!rsp.ParseFromArray(body.data(), static_cast<int>(body.size()))) {
    return {imcore::kCmdReplyParseFailed, kTextParsePackageFail};
  }
  return {rsp.uint32_result(), rsp.str_err_msg()};
}

}  // namespace vossa
