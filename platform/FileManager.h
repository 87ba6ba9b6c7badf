// FileManager: the file operations the application and the kits use on the
// folders of AppPaths: existence tests, folders, removal, listings,
// attributes, moves and copies, whole-file reads, atomic whole-file writes
// and appends, streams opened for writing, damaged files set aside, and the
// "excluded from backup" mark of an item.
//
// What it makes is its owner's alone: folders 0700 and files 0600 unless a
// caller asks for another file mode. What it writes never lands outside the
// path it names: a file is never opened through a symbolic link at its last
// step, and a symbolic link where a folder is made is replaced by the
// folder. A write that the system refuses (a full disk, an I/O error) is
// told to StorageTrouble as well as answered.
//
// Stateless and thread-safe (every operation is one or a few system calls).
// Failures answer false / nothing and, when `error` is given, a text naming
// the operation, the path and the system's reason. Owned by the platform
// layer.
#pragma once

#include <cstdint>
#include <cstdio>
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

  // Creates the folder (0700); with `withIntermediates` also the missing
  // folders above it, and an existing folder is then a success. A symbolic
  // link where the folder goes is replaced by the folder. On failure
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
  // either the old or the new content (a symbolic link at the path is
  // replaced, never written through). With flushToDisk the new file and
  // the rename are on the disk before the call returns (a failed flush of
  // either is a failure). The new file has `permissions` from its creation
  // on. A missing folder is a failure.
  static bool writeAtomically(const std::string& path, std::string_view bytes,
                              std::string* error = nullptr, unsigned permissions = 0600,
                              WriteDurability durability = WriteDurability::leaveInCache);
  static bool writeAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                              std::string* error = nullptr, unsigned permissions = 0600,
                              WriteDurability durability = WriteDurability::leaveInCache);
  // Adds the bytes at the end of the file, creating it (0600) when missing;
  // never waits for the disk. A crash during the call may leave part of the
  // bytes at the end. A missing folder, and a symbolic link at the path,
  // are failures.
  static bool appendToFile(const std::string& path, std::string_view bytes,
                           std::string* error = nullptr);
  // The file opened as a C stream with fopen's `mode` ("r", "w", "a", each
  // with "+", "b" and "x" as fopen takes them), never through a symbolic
  // link at its last step; a file it creates is 0600. Null, with errno
  // set, on failure. The caller closes it.
  static std::FILE* openStream(const std::string& path, const char* mode);

  // Moves a file that does not read as it must (bad syntax, wrong shape,
  // too large or too deep) out of the way, beside itself, as
  // "<name>.damaged-<UTC time>", and reports one line saying which, why
  // and where it went (StorageTrouble). Answers the new path, or none when
  // there is no such file or it could not be moved (then it is reported
  // as kept where it is).
  static std::optional<std::string> setAsideDamaged(const std::string& path, const std::string& why);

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

  // The same for a file the system keeps in the data folder, which a reader
  // sets aside when it does not read: on failure `why` says why in a few
  // words ("larger than 4 MiB", "not a regular file", the system's
  // reason), without the path.
  static std::optional<std::string> contentsOfDataFile(const std::string& path, size_t largest, std::string* why);

  // The mark that keeps an item out of device backups, kept with the item
  // as an extended attribute. An item that does not exist is refused.
  static bool setExcludedFromBackup(const std::string& path, bool excluded,
                                    std::string* error = nullptr);
  static bool isExcludedFromBackup(const std::string& path);
  // A short text kept with an item under a name of its own (an extended
  // attribute, as the backup mark is): false when the item is missing or
  // its file system keeps none; none when the item has no such text.
  static bool setTag(const std::string& path, const std::string& name, const std::string& value);
  static std::optional<std::string> tagOf(const std::string& path, const std::string& name);
};

}  // namespace plat
