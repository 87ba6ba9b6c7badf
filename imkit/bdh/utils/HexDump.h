// hexDump: a printable dump of bytes for error logs. Lines of 16 bytes:
// "0x%04x: ", the bytes as upper-case hex pairs with a space after every
// second byte, then from the 49th character on each byte as itself when it
// is printable and not a space, else ".", and a newline. At most the first
// 16128 bytes (1008 lines) are dumped; no bytes give an empty text.
//
// The text is returned by value: two managers run two worker threads, so a
// buffer shared between calls would be overwritten under a reader.
#pragma once

#include <cstddef>
#include <string>

namespace openbdh {

inline constexpr size_t kHexDumpMaxBytes = 16128;

std::string hexDump(const void* bytes, size_t length);
inline std::string hexDump(const std::string& bytes) { return hexDump(bytes.data(), bytes.size()); }

}  // namespace openbdh
