// Fuzz target: the access point's reading of a connection-report body
// ("CliLogSvc.YorUpload"): a self-counting big-endian length, then the
// monitor report. What it keeps parses again and is the body after its
// length.
#include <cstddef>
#include <cstdint>
#include <string>

#include "monitor.pb.h"
#include "testnet/imserver/ImServer.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  const auto report = testnet::readConnReport(body);
  if (!report) return 0;
  FUZZ_CHECK(size >= 4);
  FUZZ_CHECK(*report == body.substr(4));
  Corvane::Yor::Monitor::Request parsed;
  FUZZ_CHECK(parsed.ParseFromString(*report));
  FUZZ_CHECK(parsed.has_seq());
  return 0;
}
