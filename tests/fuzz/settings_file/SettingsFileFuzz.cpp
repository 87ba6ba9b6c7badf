// Fuzz target: the settings file as the settings store reads it at a start
// (a damaged one is set aside beside itself). Whatever the bytes, the store
// answers without throwing; it never writes over the file it reads: the
// bytes stay where they were, or in the one copy set aside.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/FileManager.h"
#include "platform/StorageTrouble.h"
#include "platform/UserDefaults.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    plat::StorageTrouble::setReportSink([](const std::string&) {});
    return plat::FileManager::createUniqueFolder("", "tavolen-fuzz-settings-");
  }();
  FUZZ_CHECK(!folder.empty());
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string path = folder + "/settings.json";
  FUZZ_CHECK(plat::FileManager::writeAtomically(path, bytes));
  {
    plat::UserDefaults store(path);
    (void)store.objectForKey("BQSTART");
    (void)store.stringForKey("userLanguage");
    (void)store.dateForKey("seen");
  }
  const auto names = plat::FileManager::contentsOfDirectory(folder);
  FUZZ_CHECK(names && names->size() == 1);
  const std::string kept = folder + "/" + names->front();
  FUZZ_CHECK(kept == path || kept.rfind(path + ".damaged-", 0) == 0);
  FUZZ_CHECK(plat::FileManager::contentsOfFile(kept) == bytes);
  plat::FileManager::removeItem(kept);
  return 0;
}
