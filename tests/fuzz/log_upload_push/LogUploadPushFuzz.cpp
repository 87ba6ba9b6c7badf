// Fuzz target: the access layer's reading of a pushed log-upload request
// ("yorsdk.logUpload"): its parameters after the 4-byte length, the
// network policy, the address's host and the hours it names. The hours are
// whole, rising, within the range and never more than the bound; a host is
// given only for http and https addresses and holds no "/".
#include <cstddef>
#include <cstdint>
#include <string>

#include "imkit/YORSDK/YorLogDelegate.h"
#include "logparams.pb.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  Corvane::YOR::LogParams::LogParams params;
  if (!YorLogDelegate::decodeParams(body, &params)) return 0;
  FUZZ_CHECK(size >= 4);
  for (int32_t netType : {0, 1, 2, 108, 113}) {
    const auto refused = YorLogDelegate::refusal(params.apn(), netType);
    if (netType == 1) FUZZ_CHECK(!refused);
  }
  const auto host = YorLogDelegate::hostOf(params.url());
  if (host) {
    FUZZ_CHECK(!host->empty() && host->find('/') == std::string::npos);
    FUZZ_CHECK(params.url().rfind("http://", 0) == 0 || params.url().rfind("https://", 0) == 0);
  }
  const auto hours = YorLogDelegate::hoursOf(params.begtime(), params.endtime());
  FUZZ_CHECK(hours.size() <= size_t(YorLogDelegate::kMaxUploadHours));
  for (size_t i = 0; i < hours.size(); ++i) {
    FUZZ_CHECK(hours[i] % 3600 == 0);
    FUZZ_CHECK(hours[i] <= int64_t(params.endtime()));
    FUZZ_CHECK(hours[i] + 3600 > int64_t(params.begtime()));
    if (i > 0) FUZZ_CHECK(hours[i] == hours[i - 1] + 3600);
  }
  return 0;
}
