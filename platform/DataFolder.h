// DataFolder: a data folder held by this process, as a browser holds its
// profile: one process at a time, only its owner may read it.
//
// open() takes the folder before anything else touches it: it makes the
// folder when missing, holds an exclusive lock on its lock file (".lock",
// an open-file-description lock that the system frees when the process
// ends, also by a kill, and that a second holder in the same process is
// refused too) and writes the holder's process id into it, so that a
// second start on the folder is refused with a line naming the folder and
// that process. A folder that cannot be written (a read-only file system,
// no right to write) is refused before any other file is made. From then
// on the process makes its files and folders for the owner alone (the
// process's file-creation mask becomes 077, which SQLite's journals and
// the kits' own files follow too), and a folder an earlier build made
// readable by others is narrowed at once: every folder in it 0700, every
// file 0600 (symbolic links are neither followed nor changed).
//
// Owned by whoever runs the application on the folder (the host); the lock
// lasts as long as the object.
#pragma once

#include <memory>
#include <string>

namespace plat {

class DataFolder {
 public:
  // The folder held by this process; none, with `error` saying why in one
  // line (the folder in use by another process, or not writable).
  static std::unique_ptr<DataFolder> open(const std::string& folder, std::string* error);
  ~DataFolder();
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;

  const std::string& path() const { return path_; }

  // The lock file's name inside the folder.
  static constexpr const char* kLockFileName = ".lock";

  // Every folder below `folder` made 0700 and every file 0600, the folder
  // itself included; links are left as they are. False when an item could
  // not be narrowed.
  static bool narrowModes(const std::string& folder);

 private:
  DataFolder(std::string path, int lockFd) : path_(std::move(path)), lockFd_(lockFd) {}
  std::string path_;
  int lockFd_ = -1;
};

}  // namespace plat
