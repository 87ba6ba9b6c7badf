// Fuzz target: the application server's readers of what a request carries.
// The input's first line is the request's Content-Type value and the rest
// its body (or query): the multipart reader under the boundary the type
// names, the form and query readers and percent decoding. Nothing read can
// be longer than what it was read from.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "testnet/appserver/FormParser.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  const std::string contentType = newline == std::string::npos ? "" : input.substr(0, newline);
  const std::string body = newline == std::string::npos ? input : input.substr(newline + 1);

  if (const std::optional<std::string> boundary = testnet::multipartBoundary(contentType)) {
    if (const auto parts = testnet::parseMultipart(body, *boundary)) {
      for (const auto& [name, value] : parts->fields) {
        FUZZ_CHECK(name.size() + value.size() <= body.size());
      }
      for (const testnet::FilePart& file : parts->files) {
        FUZZ_CHECK(body.find(file.data) != std::string::npos);
      }
    }
  }
  for (const auto& [name, value] : testnet::parseUrlEncodedForm(body)) {
    FUZZ_CHECK(name.size() + value.size() <= body.size());
  }
  for (const auto& [name, value] : testnet::parseQuery(body)) {
    FUZZ_CHECK(name.size() + value.size() <= body.size());
  }
  FUZZ_CHECK(testnet::percentDecode(body, true).size() <= body.size());
  FUZZ_CHECK(testnet::percentDecode(body, false).size() <= body.size());
  return 0;
}
