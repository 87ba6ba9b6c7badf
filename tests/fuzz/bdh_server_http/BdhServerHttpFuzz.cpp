// Fuzz target: the big-data server's reading of HTTP request heads, one
// after another off what a download connection sent, as long as each is a
// request to serve. A head that is read comes off the front of the input,
// exactly up to and with its blank line; a head still arriving takes
// nothing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "testnet/bdhserver/BdhHttpHead.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the head limit, so that the limit's edges are met
  // by short inputs too.
  const size_t maxHead = 16 + data[0] * 4u;
  std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  for (;;) {
    const std::string before = input;
    const testnet::BdhHttpHead head = testnet::readBdhHttpHead(&input, maxHead);
    using Outcome = testnet::BdhHttpHead::Outcome;
    if (head.outcome == Outcome::Incomplete || head.outcome == Outcome::TooLong) {
      FUZZ_CHECK(input == before);
      FUZZ_CHECK((head.outcome == Outcome::TooLong) == (before.size() > maxHead));
      break;
    }
    const size_t end = before.find("\r\n\r\n");
    FUZZ_CHECK(end != std::string::npos && end <= maxHead);
    FUZZ_CHECK(input == before.substr(end + 4));
    if (head.outcome != Outcome::Request) break;
    FUZZ_CHECK(!head.method.empty() && head.method.find(' ') == std::string::npos);
    FUZZ_CHECK(!head.target.empty() && head.target.find(' ') == std::string::npos);
    FUZZ_CHECK(before.compare(0, head.method.size() + 1 + head.target.size(),
                              head.method + " " + head.target) == 0);
  }
  return 0;
}
