// Fuzz target: the access point's reading of a speed-test request body
// (the plan request's and the report's). A body read as well formed holds
// exactly the items it announces.
#include <cstddef>
#include <cstdint>
#include <string>

#include "testnet/imserver/ImServer.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  const auto plan = testnet::readSpeedTestBody(testnet::kSpeedTestPlanSubCommand, body);
  FUZZ_CHECK(!plan.wellFormed || (size >= 19 && plan.items.empty()));
  const auto report = testnet::readSpeedTestBody(testnet::kSpeedTestReportSubCommand, body);
  FUZZ_CHECK(report.items.size() <= report.reportNum);
  FUZZ_CHECK(!report.wellFormed || report.items.size() == report.reportNum);
  FUZZ_CHECK(!report.wellFormed || size >= 23 + 30 * report.items.size());
  return 0;
}
