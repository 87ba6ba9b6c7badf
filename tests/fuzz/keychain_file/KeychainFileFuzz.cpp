// Fuzz target: the keychain's file as the keychain reads it (a damaged one
// is set aside and the keychain goes on empty). Whatever the bytes, a find
// answers (found or not, never an error or an exception); the keychain
// never writes over the file it reads: the bytes stay where they were, or
// in the one copy set aside, which the keychain then says it lost.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/FileManager.h"
#include "platform/Keychain.h"
#include "platform/StorageTrouble.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    plat::StorageTrouble::setReportSink([](const std::string&) {});
    return plat::FileManager::createUniqueFolder("", "tavolen-fuzz-keychain-");
  }();
  FUZZ_CHECK(!folder.empty());
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string path = folder + "/keychain.json";
  FUZZ_CHECK(plat::FileManager::writeAtomically(path, bytes));
  plat::Keychain keychain(path);
  plat::KeychainQuery any;
  plat::KeychainItem item;
  const plat::KeychainStatus status = keychain.find(any, &item);
  FUZZ_CHECK(status == plat::KeychainStatus::success || status == plat::KeychainStatus::itemNotFound);
  const auto names = plat::FileManager::contentsOfDirectory(folder);
  FUZZ_CHECK(names && names->size() == 1);
  const std::string kept = folder + "/" + names->front();
  FUZZ_CHECK(kept == path || kept.rfind(path + ".damaged-", 0) == 0);
  FUZZ_CHECK((kept != path) == keychain.damagedFileSetAside());
  FUZZ_CHECK(plat::FileManager::contentsOfFile(kept) == bytes);
  plat::FileManager::removeItem(kept);
  return 0;
}
