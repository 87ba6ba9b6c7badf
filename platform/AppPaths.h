// AppPaths: the application's data folder and the standard folders inside
// it, as the phone lays out an application's home: Documents, Library,
// Library/Caches, Library/Preferences and tmp.
//
// The host chooses the data folder (setHome) before the application starts;
// everything the application keeps on disk lives below it, never in the
// system-wide temporary folder. Process-wide; owned by the platform layer.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

class AppPaths {
 public:
  // The data folder (the application's home directory). Until the host sets
  // one: $XDG_DATA_HOME/tavolen, else ~/.local/share/tavolen.
  static std::string home();
  // Makes `folder` the data folder (a relative one against the working
  // directory: the data folder and every path below it are absolute) and
  // creates the standard folders inside it. The folder is used even when a standard folder cannot be made; then
  // the answer is false and `error` says why.
  static bool setHome(const std::string& folder, std::string* error = nullptr);
  // Creates the standard folders of the current data folder when missing
  // (0700), replacing a symbolic link in the place of one.
  static bool ensureFolders(std::string* error = nullptr);
  // Grows by one with every setHome(): stores that keep a file below the
  // data folder reopen when it changes.
  static uint64_t generation();

  static std::string defaultHome();
  static std::string documents();    // home/Documents
  static std::string library();      // home/Library
  static std::string caches();       // home/Library/Caches
  static std::string preferences();  // home/Library/Preferences
  static std::string temporary();    // home/tmp (no trailing "/")

 private:
  friend class ScopedTestHome;
  // Puts back a data folder as it was (empty: the default), making nothing.
  static void restoreHome(const std::string& explicitHome);
  static std::string explicitHome();
};

// For tests: a fresh, empty data folder under $TMPDIR (or the system's
// temporary folder) for one scope. The previous data folder comes back and
// the temporary one is removed when the scope ends.
class ScopedTestHome {
 public:
  ScopedTestHome();
  ~ScopedTestHome();
  ScopedTestHome(const ScopedTestHome&) = delete;
  ScopedTestHome& operator=(const ScopedTestHome&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

}  // namespace plat
