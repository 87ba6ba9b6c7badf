// Fuzz target: the WiFi detector's reading of the page a probe fetched.
// The input's first byte is the marker's length, the marker follows, then
// the page. The page is the test page exactly when it begins with the
// whole marker.
#include <cstddef>
#include <cstdint>
#include <string>

#include "imkit/DrxSDK/source/net/DRXWifiWebAuthDetector.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t markerLength = std::min<size_t>(data[0], rest.size());
  const std::string marker = rest.substr(0, markerLength);
  const std::string page = rest.substr(markerLength);
  const int32_t result = DRXWifiWebAuthDetectorInternal::classify(page, marker);
  const bool begins = page.size() >= marker.size() && page.compare(0, marker.size(), marker) == 0;
  FUZZ_CHECK(result == (begins ? DRXWifiWebAuthDetectorInternal::kResultPage
                               : DRXWifiWebAuthDetectorInternal::kResultLoginPage));
  if (!page.empty()) {
    // One character before the marker, other than its first, always makes a
    // login page (a marker of one repeated character would begin again).
    const char before = !marker.empty() && marker[0] == '<' ? '>' : '<';
    FUZZ_CHECK(marker.empty() || DRXWifiWebAuthDetectorInternal::classify(before + marker, marker) ==
                                     DRXWifiWebAuthDetectorInternal::kResultLoginPage);
  }
  return 0;
}
