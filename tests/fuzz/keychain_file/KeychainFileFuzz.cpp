// Fuzz target: the keychain's file as the keychain reads it (a damaged one
// is set aside and the keychain goes on empty). Whatever the bytes, a find
// answers (found or not, never an error or an exception); the keychain
// never writes over the file it reads: the bytes stay where they were, or
// in the one copy set aside, which the keychain then says it lost.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Keychain.h"
#include "tests/fuzz/FuzzDataFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = FuzzDataFileWrite("tavolen-fuzz-keychain-", "keychain.json", data, size);
  plat::Keychain keychain(path);
  plat::KeychainQuery any;
  plat::KeychainItem item;
  const plat::KeychainStatus status = keychain.find(any, &item);
  FUZZ_CHECK(status == plat::KeychainStatus::success || status == plat::KeychainStatus::itemNotFound);
  FUZZ_CHECK(FuzzDataFileKept(path, data, size) == keychain.damagedFileSetAside());
  return 0;
}
