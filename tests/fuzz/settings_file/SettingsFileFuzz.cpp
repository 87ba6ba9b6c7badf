// Fuzz target: the settings file as the settings store reads it at a start
// (a damaged one is set aside beside itself). Whatever the bytes, the store
// answers without throwing; it never writes over the file it reads: the
// bytes stay where they were, or in the one copy set aside.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/UserDefaults.h"
#include "tests/fuzz/FuzzDataFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = FuzzDataFileWrite("tavolen-fuzz-settings-", "settings.json", data, size);
  {
    plat::UserDefaults store(path);
    (void)store.objectForKey("BQSTART");
    (void)store.stringForKey("userLanguage");
    (void)store.dateForKey("seen");
  }
  FuzzDataFileKept(path, data, size);
  return 0;
}
