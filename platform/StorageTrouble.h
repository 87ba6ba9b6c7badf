// StorageTrouble: what the data folder's storage refused or held damaged,
// told to the person at the keyboard (one line each, through the report
// sink: the host's standard error) and to the application (a notice on the
// main loop, which it shows to the person in its own words).
//
// A full disk is one episode: the first write it refuses (ENOSPC, EDQUOT,
// a store's SQLITE_FULL) reports one line naming the path and the error and
// posts kStorageFullNotification once; the writes it refuses after that
// say nothing more, until a write to the same file system succeeds while
// it has room again, which ends the episode (so a later full disk is told
// again). A write refused for another reason (an I/O error, a read-only
// file system) reports a line once per path. Damaged files that a reader
// set aside (FileManager::setAsideDamaged) report a line each.
//
// Thread-safe; process-wide; owned by the platform layer.
#pragma once

#include <functional>
#include <string>

namespace plat {

// Posted on the main loop when a full disk's episode begins; its user
// information holds "path" and "error".
inline constexpr const char* kStorageFullNotification = "PlatStorageFullNotification";

class StorageTrouble {
 public:
  // A write of `path` that the system refused with `errorNumber` (errno).
  static void writeRefused(const std::string& path, int errorNumber);
  // The same for a store whose engine says why in its own words; `full`
  // when it ran out of room.
  static void writeRefused(const std::string& path, bool full, const std::string& reason);
  // A write that reached the file system: ends a full disk's episode once
  // the file system has room again (one look at its free space for each
  // write while an episode lasts, none otherwise).
  static void writeDone(const std::string& path);
  // Whether a full disk's episode lasts.
  static bool full();

  // One line of the report (a damaged file set aside, a store refused).
  static void report(const std::string& line);
  // Where the report's lines go; empty: standard error.
  using Sink = std::function<void(const std::string& line)>;
  static void setReportSink(Sink sink);

  // Forgets the episode and the paths reported (tests).
  static void resetForTesting();
};

}  // namespace plat
