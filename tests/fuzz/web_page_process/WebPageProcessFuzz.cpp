// Fuzz target: what the application reads of a page process, whose bytes
// the process chooses: its /proc/PID/stat (its name may hold anything) and
// /proc/PID/status texts, and its error output, cut into the lines the
// application logs. The first byte chooses the reader; for the error
// output, the second where the input is cut in two. A CPU time read is
// finite and not negative; every logged line is printable ASCII within
// its bound, and all of them within the bound of a process's output.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/ui/web/WebProcessUse.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace wp = plat::ui::webprocess;
  if (size < 2) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
  switch (data[0] % 3) {
    case 0: {
      if (const auto seconds = wp::cpuSecondsOfStat(text, 100)) FUZZ_CHECK(std::isfinite(*seconds) && *seconds >= 0);
      break;
    }
    case 1: {
      // Each of the three figures is at most the status's own length in
      // kB's digits can say; their sum saturates rather than wraps.
      if (const auto bytes = wp::residentBytesOfStatus(text)) FUZZ_CHECK(*bytes % 1024 == 0 || *bytes == SIZE_MAX);
      break;
    }
    default: {
      wp::ErrorLines lines;
      const size_t cut = std::min<size_t>(data[1], text.size());
      size_t logged = 0;
      const auto check = [&](const std::string& line) {
        FUZZ_CHECK(line.size() <= wp::ErrorLines::kLongestLine + 8);
        for (const char c : line) FUZZ_CHECK(c >= 0x20 && c < 0x7F);
        logged += line.size();
      };
      for (const std::string& line : lines.take(text.substr(0, cut))) check(line);
      for (const std::string& line : lines.take(text.substr(cut))) check(line);
      if (const auto rest = lines.rest()) check(*rest);
      FUZZ_CHECK(logged <= wp::ErrorLines::kMostBytes + 2 * wp::ErrorLines::kLongestLine);
      break;
    }
  }
  return 0;
}
