// FileManager: the file operations the application and the kits use on the
// folders of AppPaths: existence tests, folders, removal, listings,
// attributes, moves and copies, whole-file reads, atomic whole-file writes
// and appends, and the "excluded from backup" mark of an item.
//
// Stateless and thread-safe (every operation is one or a few system calls).
// Failures answer false / nothing and, when `error` is given, a text naming
// the operation, the path and the system's reason. Owned by the platform
// layer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clock.h"

namespace plat {

struct FileAttributes {
  bool isDirectory = false;
  uint64_t size = 0;  // bytes; 0 for a folder
  WallTime modificationDate;
};

// Whether an atomic write waits until the bytes are on the disk. Either way
// a reader, and a process started after a crash of this one, sees the old or
// the new content; only a crash of the whole machine can lose a cached write.
// Writes are cached unless the caller asks: only what must survive a power
// loss at that moment (a secret's creation or removal, a store that
// promises durability) waits for the disk.
enum class WriteDurability { flushToDisk, leaveInCache };

class FileManager {
 public:
  static bool fileExists(const std::string& path);
  // Makes a new folder of mode 0700 named `prefix` plus six random
  // characters inside `parent` (the system's temporary folder when empty,
  // $TMPDIR first); answers its path, or "" when none could be made.
  static std::string createUniqueFolder(const std::string& parent, const std::string& prefix);
  // Also tells whether the item is a folder (following a symbolic link).
  static bool fileExists(const std::string& path, bool* isDirectory);
  static bool isDirectory(const std::string& path);

  // Creates the folder; with `withIntermediates` also the missing folders
  // above it, and an existing folder is then a success. On failure
  // `errorCode` receives the system's error number.
  static bool createDirectory(const std::string& path, bool withIntermediates,
                              std::string* error = nullptr, int* errorCode = nullptr);
  // Removes a file, or a folder with everything inside it. A missing item
  // is a failure.
  static bool removeItem(const std::string& path, std::string* error = nullptr);

  // Names of the entries of a folder (hidden ones included), sorted.
  static std::optional<std::vector<std::string>> contentsOfDirectory(
      const std::string& path, std::string* error = nullptr);
  // Paths relative to the folder of everything below it, folders before
  // their contents, sorted by name at each level.
  static std::optional<std::vector<std::string>> subpathsOfDirectory(
      const std::string& path, std::string* error = nullptr);

  static std::optional<FileAttributes> attributesOfItem(const std::string& path,
                                                        std::string* error = nullptr);

  // Moves or copies (recursively) an item; the destination must not exist.
  static bool moveItem(const std::string& from, const std::string& to,
                       std::string* error = nullptr);
  static bool copyItem(const std::string& from, const std::string& to,
                       std::string* error = nullptr);

  // Replaces the file's whole content atomically: the bytes go to a new file
  // in the same folder, which is renamed over the path, so a reader sees
  // either the old or the new content. With flushToDisk the new file and
  // the rename are on the disk before the call returns. The new file has
  // `permissions` from its creation on. A missing folder is a failure.
  static bool writeAtomically(const std::string& path, std::string_view bytes,
                              std::string* error = nullptr, unsigned permissions = 0644,
                              WriteDurability durability = WriteDurability::leaveInCache);
  static bool writeAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                              std::string* error = nullptr, unsigned permissions = 0644,
                              WriteDurability durability = WriteDurability::leaveInCache);
  // Adds the bytes at the end of the file, creating it (0644) when missing;
  // never waits for the disk. A crash during the call may leave part of the
  // bytes at the end. A missing folder is a failure.
  static bool appendToFile(const std::string& path, std::string_view bytes,
                           std::string* error = nullptr);

  // The whole file: as a byte string, or as bytes.
  static std::optional<std::string> contentsOfFile(const std::string& path,
                                                   std::string* error = nullptr);
  static std::optional<std::vector<uint8_t>> dataOfFile(const std::string& path,
                                                        std::string* error = nullptr);
  // The whole of a regular file of at most `largest` bytes, for a path that
  // outside input names: a folder, a device, a pipe or a socket is refused
  // without waiting for a writer, and so is a larger file (also one that
  // grows past the bound while it is read).
  static std::optional<std::string> contentsOfRegularFile(const std::string& path, size_t largest,
                                                          std::string* error = nullptr);

  // The mark that keeps an item out of device backups, kept with the item
  // as an extended attribute. An item that does not exist is refused.
  static bool setExcludedFromBackup(const std::string& path, bool excluded,
                                    std::string* error = nullptr);
  static bool isExcludedFromBackup(const std::string& path);
};

}  // namespace plat
