// Text helpers of the IM core: printf-style formatting into a string, the
// decimal text of a 64-bit number and the lower-case hex text of bytes
// (used to dump SSO payloads in debug lines).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace imcore {

// The text that stands for a message that could not be formatted.
extern const char* const kStringFormatError;

std::string string_format(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Uint64ToString(uint64_t value);

// A 64-bit number as the argument of "%llu".
inline unsigned long long Ull(uint64_t v) { return static_cast<unsigned long long>(v); }
inline unsigned long long Ull(int64_t v) { return static_cast<unsigned long long>(v); }

std::string BytesToHexString(const void* data, size_t length);
inline std::string BytesToHexString(const std::string& bytes) {
  return BytesToHexString(bytes.data(), bytes.size());
}

}  // namespace imcore
