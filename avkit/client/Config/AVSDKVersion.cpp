/*
 * Derives the packed number, the text and the build number from one constant record, so the three
 * agree. Each is computed in a function-local static, which C++ initialises once even when threads
 * race.
 */
#include "avkit/client/Config/AVSDKVersion.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace corvane::av {

namespace {

struct SDKVersionRecord {
  uint8_t major = 1;
  uint8_t minor = 8;
  uint8_t fix = 1;
  uint16_t build = 219;
};

const SDKVersionRecord& VersionRecord() {
  static const SDKVersionRecord record;
  return record;
}

}  // namespace

uint16_t AVSDKBuildNumberFromDate(uint16_t build, const char* date) {
  if (build != 0) return build;
  if (!date) return 0;
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  unsigned month = 0;
  for (unsigned i = 0; i < 12; ++i) {
    if (std::strstr(date, kMonths[i])) {
      month = i + 1;
      break;
    }
  }
  unsigned day = 0;
  // The length test keeps date[4] and date[5] in bounds. A single-digit day is padded with a space
  // that strtoul skips: "Mar  7 2024" gives 3 * 100 + 7 = 307.
  if (std::strlen(date) > 4) {
    char digits[3] = {date[4], date[5], 0};
    day = static_cast<unsigned>(std::strtoul(digits, nullptr, 10));
  }
  return static_cast<uint16_t>(month * 100 + day);
}

uint32_t GetSDKVersionCode() {
  static const uint32_t code = [] {
    const SDKVersionRecord& r = VersionRecord();
    // Minor and fix have four bits each, so neither may exceed 15: a minor of 16 would land on the
    // lowest bit of major.
    return static_cast<uint32_t>(r.major) << 24 | static_cast<uint32_t>(r.minor) << 20 |
           static_cast<uint32_t>(r.fix) << 16 | r.build;
  }();
  return code;
}

std::string GetSDKVersionString() {
  static const std::string text = [] {
    const SDKVersionRecord& r = VersionRecord();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d.%d.%d.%d", r.major, r.minor, r.fix, r.build);
    return std::string(buf);
  }();
  return text;
}

uint16_t GetSDKBuildNumber() {
  static const uint16_t build = AVSDKBuildNumberFromDate(VersionRecord().build, __DATE__);
  return build;
}

}  // namespace corvane::av
