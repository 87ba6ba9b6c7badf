// Fuzz target: the AV log configuration file "av_log_config.xml". The
// input is the file's bytes, placed in the Documents folder of a data folder
// of this run's own; the configuration reads it, answers its level and
// writes it back.
//
// The level is one of the table's (0 to 5); the write-back always succeeds
// and what it wrote reads as a valid configuration; a file that did not
// read is replaced by the default.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "avkit/client/Config/AVLogConfig.h"
#include "platform/AppPaths.h"
#include "platform/FileManager.h"
#include "tests/fuzz/FuzzCheck.h"

namespace av_log_config_fuzz {

std::string& Folder() {
  static std::string folder;
  return folder;
}

void RemoveFolder() {
  if (!Folder().empty()) plat::FileManager::removeItem(Folder());
}

// A data folder of this run's own, removed at exit.
void EnsureHome() {
  if (!Folder().empty()) return;
  Folder() = plat::FileManager::createUniqueFolder("", "av_log_config_fuzz_");
  FUZZ_CHECK(!Folder().empty());
  FUZZ_CHECK(plat::AppPaths::setHome(Folder()));
  std::atexit(&RemoveFolder);
}

}  // namespace av_log_config_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  av_log_config_fuzz::EnsureHome();
  const std::string path = corvane::av::AVLogConfig::FilePath();
  FUZZ_CHECK(plat::FileManager::writeAtomically(path, std::string(reinterpret_cast<const char*>(data), size)));

  corvane::av::AVLogConfig config;
  const bool read = config.Read();
  const int level = config.GetLevel();
  FUZZ_CHECK(level >= 0 && level <= 5);
  FUZZ_CHECK(config.Write());
  if (!read) {
    FUZZ_CHECK(level == 5);
    FUZZ_CHECK(plat::FileManager::contentsOfFile(path).value_or("") ==
               "<config><log><Level>debug</Level></log></config>");
  }
  corvane::av::AVLogConfig again;
  FUZZ_CHECK(again.Read());
  return 0;
}
