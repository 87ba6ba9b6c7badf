#include "platform/AppPaths.h"

#include "platform/FileManager.h"

#include <stdlib.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <system_error>

namespace plat {
namespace {

struct HomeState {
  std::mutex mutex;
  std::string explicitHome;  // empty until the host sets one
  std::atomic<uint64_t> generation{0};
};

// Never destroyed: the kits' threads keep files below the data folder
// until the process ends, also while its statics are being destroyed.
HomeState& state() {
  static auto* s = new HomeState();
  return *s;
}

const char* const kStandardFolders[] = {"Documents", "Library", "Library/Caches",
                                        "Library/Preferences", "tmp"};

std::string joined(const std::string& folder, const char* name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// The folder as an absolute path, against the working directory of now:
// the paths below the data folder are handed out as addresses ("file://"
// and a path) and kept in stores, which a relative path would not survive.
std::string absoluteFolder(const std::string& folder) {
  if (folder.empty() || folder.front() == '/') return folder;
  std::error_code ec;
  const std::filesystem::path whole = std::filesystem::absolute(folder, ec);
  return ec ? folder : whole.lexically_normal().string();
}

}  // namespace

std::string AppPaths::defaultHome() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return absoluteFolder(joined(xdg, "tavolen"));
  const char* userHome = std::getenv("HOME");
  return absoluteFolder(joined(userHome && *userHome ? userHome : ".", ".local/share/tavolen"));
}

std::string AppPaths::home() {
  std::string chosen = explicitHome();
  return chosen.empty() ? defaultHome() : chosen;
}

std::string AppPaths::explicitHome() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().explicitHome;
}

bool AppPaths::setHome(const std::string& folder, std::string* error) {
  {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().explicitHome = absoluteFolder(folder);
    state().generation.fetch_add(1);
  }
  return ensureFolders(error);
}

void AppPaths::restoreHome(const std::string& explicitHome) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().explicitHome = explicitHome;
  state().generation.fetch_add(1);
}

uint64_t AppPaths::generation() { return state().generation.load(); }

bool AppPaths::ensureFolders(std::string* error) {
  const std::string base = home();
  // Each standard folder is made in turn (0700; a link in the place of one
  // is replaced, so that nothing written below it lands elsewhere).
  for (const char* name : kStandardFolders) {
    const std::string folder = joined(base, name);
    std::string why;
    if (!FileManager::createDirectory(folder, true, &why)) {
      if (error) *error = why;
      return false;
    }
  }
  return true;
}

std::string AppPaths::documents() { return joined(home(), "Documents"); }
std::string AppPaths::library() { return joined(home(), "Library"); }
std::string AppPaths::caches() { return joined(home(), "Library/Caches"); }
std::string AppPaths::preferences() { return joined(home(), "Library/Preferences"); }
std::string AppPaths::temporary() { return joined(home(), "tmp"); }

ScopedTestHome::ScopedTestHome() : previous_(AppPaths::explicitHome()) {
  path_ = FileManager::createUniqueFolder("", "tavolen-test-");
  if (path_.empty()) {
    // Never fall back to the real data folder: a test would write into it.
    throw std::runtime_error("cannot create a temporary data folder");
  }
  AppPaths::setHome(path_);
}

ScopedTestHome::~ScopedTestHome() {
  AppPaths::restoreHome(previous_);
  if (!path_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
}

}  // namespace plat
