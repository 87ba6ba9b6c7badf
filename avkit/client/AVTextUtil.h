// Two text helpers of the AV context layer: the formatter of log texts (at
// most 1023 characters, longer texts cut) and the hex dump used for
// diagnostics ("%02X " per byte). Stateless; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr size_t kAVFormatTextMax = 1023;

// printf-style formatting, cut to its first kAVFormatTextMax characters.
std::string AVFormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Each byte as two upper-case hexadecimal digits and a space, in order;
// "" for no bytes.
std::string AVHexDump(const uint8_t* bytes, size_t length);
