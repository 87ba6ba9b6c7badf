// Fuzz target: a store's files as the stores check them before they open
// them (plat::sqlite_files::damageOf). The input is the store file's size
// (8 bytes, little-endian) and its first bytes (2-byte length, then the
// bytes), then the write-ahead log's length (4 bytes) and bytes, and the
// rest its index. Whatever the bytes, the check answers within them, the
// same each time; a store it calls damaged names a reason.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/SqliteFiles.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

// The next `n` bytes of the input as a little-endian number; 0 past its end.
uint64_t take(const uint8_t*& at, const uint8_t* end, size_t n) {
  uint64_t value = 0;
  for (size_t i = 0; i < n && at < end; ++i, ++at) value |= uint64_t{*at} << (8 * i);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* at = data;
  const uint8_t* end = data + size;
  const uint64_t storeSize = take(at, end, 8);
  const size_t headLength = static_cast<size_t>(take(at, end, 2));
  // Each part in a heap block of exactly its length, so that a read past
  // one is seen.
  const std::string head(reinterpret_cast<const char*>(at), std::min<size_t>(headLength, end - at));
  at += head.size();
  const size_t walLength = static_cast<size_t>(take(at, end, 4));
  const std::string wal(reinterpret_cast<const char*>(at), std::min<size_t>(walLength, end - at));
  at += wal.size();
  const std::string shm(reinterpret_cast<const char*>(at), end - at);
  const auto first = plat::sqlite_files::damageOf(storeSize, head, wal, shm);
  const auto second = plat::sqlite_files::damageOf(storeSize, head, wal, shm);
  FUZZ_CHECK(first.has_value() == second.has_value());
  if (first) {
    FUZZ_CHECK(!first->why.empty());
    FUZZ_CHECK(first->why == second->why && first->store == second->store);
  }
  return 0;
}
