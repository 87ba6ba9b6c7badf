// Fuzz target: a link that a web page hands the in-app page screen, which
// any page may have written: the check for the application's own scheme,
// the percent decoding and the JSON argument after the first "?". Decoding
// never makes the text longer; an argument is only found after a "?".
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <json/value.h>

#include "app/ui/WebViewController.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string link(reinterpret_cast<const char*>(data), size);
  const bool own = WebViewController::shouldHandleInternalURL(link);
  FUZZ_CHECK(own == (link.rfind(kAppLinkScheme, 0) == 0));
  const std::string decoded = WebViewController::URLDecodedString(link);
  FUZZ_CHECK(decoded.size() <= link.size());
  const std::optional<Json::Value> argument = WebViewController::paramerValue(link);
  if (argument) FUZZ_CHECK(decoded.find('?') != std::string::npos);
  return 0;
}
