// The file of the data folder a fuzz target's reader reads: each input is
// written to one path of a folder of the process's own, and what the
// reader left there is checked: the input's bytes where they were or in
// the one copy the reader set aside (readers of the data folder never
// write over a file they read). The report's lines are dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/FileManager.h"
#include "platform/StorageTrouble.h"
#include "tests/fuzz/FuzzCheck.h"

// Writes the input to `name` in the target's folder; answers its path.
inline std::string FuzzDataFileWrite(const char* prefix, const char* name, const uint8_t* data, size_t size) {
  static const std::string folder = [prefix] {
    plat::StorageTrouble::setReportSink([](const std::string&) {});
    return plat::FileManager::createUniqueFolder("", prefix);
  }();
  FUZZ_CHECK(!folder.empty());
  const std::string path = folder + "/" + name;
  FUZZ_CHECK(plat::FileManager::writeAtomically(path, std::string(reinterpret_cast<const char*>(data), size)));
  return path;
}

// Checks what the reader left of the input written to `path` and removes
// it; answers whether the reader set it aside.
inline bool FuzzDataFileKept(const std::string& path, const uint8_t* data, size_t size) {
  const std::string folder = path.substr(0, path.find_last_of('/'));
  const auto names = plat::FileManager::contentsOfDirectory(folder);
  FUZZ_CHECK(names && names->size() == 1);
  const std::string kept = folder + "/" + names->front();
  FUZZ_CHECK(kept == path || kept.rfind(path + ".damaged-", 0) == 0);
  FUZZ_CHECK(plat::FileManager::contentsOfFile(kept) == std::string(reinterpret_cast<const char*>(data), size));
  plat::FileManager::removeItem(kept);
  return kept != path;
}
