// Reads a zip archive back for the log-upload tests: its entries' names
// and contents, in archive order.
#pragma once

#include <unzip.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/AppPaths.h"

namespace yortest {

using ZipEntries = std::vector<std::pair<std::string, std::string>>;

// Nothing when `path` is not a readable archive.
inline std::optional<ZipEntries> ReadZipFile(const std::string& path) {
  unzFile zip = unzOpen64(path.c_str());
  if (!zip) {
    // The reader refuses an archive without entries: that is its end
    // record alone, 22 bytes, counting no entries and no comment.
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes == std::string("PK\x05\x06", 4) + std::string(18, '\0')) return ZipEntries{};
    return std::nullopt;
  }
  ZipEntries out;
  bool ok = true;
  for (int at = unzGoToFirstFile(zip); at == UNZ_OK; at = unzGoToNextFile(zip)) {
    char name[256] = {0};
    unz_file_info info{};
    if (unzGetCurrentFileInfo(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) !=
            UNZ_OK ||
        unzOpenCurrentFile(zip) != UNZ_OK) {
      ok = false;
      break;
    }
    std::string content(info.uncompressed_size, '\0');
    const int n = content.empty() ? 0 : unzReadCurrentFile(zip, content.data(), unsigned(content.size()));
    unzCloseCurrentFile(zip);
    if (n != int(content.size())) {
      ok = false;
      break;
    }
    out.emplace_back(name, content);
  }
  unzClose(zip);
  if (!ok) return std::nullopt;
  return out;
}

inline std::optional<ZipEntries> ReadZipBytes(const std::string& bytes) {
  const std::string path = plat::AppPaths::temporary() + "/read_back.zip";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  auto entries = ReadZipFile(path);
  std::remove(path.c_str());
  return entries;
}

}  // namespace yortest
