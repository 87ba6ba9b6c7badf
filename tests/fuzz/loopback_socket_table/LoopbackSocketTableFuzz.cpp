// Fuzz target: the kernel's table of TCP sockets as the local server reads
// it to tell whose a loopback client is, with the ports asked for in the
// input's first four bytes. An owner found is a line's: that line has the
// two ports in hex, and the same table with a line of another owner before
// it for other ports gives the same answer.
#include <cstddef>
#include <cstdint>
#include <cctype>
#include <cstdio>
#include <string>

#include "testnet/appserver/LoopbackPeer.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const auto local = static_cast<uint16_t>(data[0] << 8 | data[1]);
  const auto remote = static_cast<uint16_t>(data[2] << 8 | data[3]);
  const std::string table(reinterpret_cast<const char*>(data) + 4, size - 4);
  const auto owner = testnet::loopbackSocketOwner(table, local, remote);
  if (owner) {
    // (Hex digits of either case.)
    std::string lower = table;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    char port[8];
    std::snprintf(port, sizeof port, ":%04x", local);
    FUZZ_CHECK(lower.find(port) != std::string::npos);
    std::snprintf(port, sizeof port, ":%04x", remote);
    FUZZ_CHECK(lower.find(port) != std::string::npos);
  }
  // A line of other ports, after the heading, changes nothing.
  const size_t end = table.find('\n');
  if (end != std::string::npos) {
    const uint16_t other = static_cast<uint16_t>(local + 1);
    char line[160];
    std::snprintf(line, sizeof line, "   9: 0100007F:%04X 0100007F:%04X 01 00000000:00000000 00:00000000 00000000  4321\n",
                  other, static_cast<uint16_t>(remote + 1));
    std::string more = table;
    more.insert(end + 1, line);
    FUZZ_CHECK(testnet::loopbackSocketOwner(more, local, remote) == owner);
  }
  return 0;
}
