// QualityReport: the request of "AVQualityReportSvc.C2S" that wraps the AV
// kit's quality data with the user, the time, a random number and a
// description of the device, its system and its network; and the reading
// of its reply.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "imkit/imcore/src/pbgen/CmdResult.h"
#include "im_quality_report.pb.h"

namespace vossa {

inline constexpr const char* kCmdQualityReport = "AVQualityReportSvc.C2S";
inline constexpr const char* kQualityManufacturer = "Apple";

// What the platform tells of the device.
struct QualityDevice {
  // The kit's device category: 2 phone, 4 tablet; others name no type.
  int deviceCategory = 0;
  std::optional<std::string> localizedModel;
  std::optional<std::string> machineArch;  // the system value "hw.machinearch"
  std::optional<std::string> osVersion;    // with its build in brackets, when known
};

inline constexpr int kQualityCategoryPhone = 2;
inline constexpr int kQualityCategoryTablet = 4;

struct QualityReportInput {
  uint32_t sdkAppId = 0;     // 0 with nobody signed in
  uint64_t tinyId = 0;       // 0 with nobody signed in
  uint32_t reportTime = 0;   // whole seconds since 1970
  uint32_t randomDraw = 0;   // a fresh 32-bit random number; the report carries it plus one
  uint32_t reportType = 0;
  std::string reportData;
};

corvane::im::quality::report::ReqBody BuildQualityReport(const QualityReportInput& input,
                                                         const QualityDevice& device);

// Reads the reply (without its length prefix): 6001 "parse response package
// fail" when it does not parse, else the result and its text.
imcore::CmdResult ReadQualityReportReply(std::string_view body);

}  // namespace vossa
