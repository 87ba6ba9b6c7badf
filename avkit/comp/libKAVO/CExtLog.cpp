/*
 * Routes finished log lines to one process-wide callback or to the console log, and builds paths
 * for dump files. Print and SetLogCallback share the callback pointer under one reader-writer
 * lock. The path helper keeps no state of its own but may create a folder.
 */
#include "avkit/comp/libKAVO/CExtLog.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "avkit/comp/libOSCpp/CSysRWLock.h"
#include "platform/AppPaths.h"
#include "platform/ConsoleLog.h"

namespace kavo_ext_log {

// Made once and never destroyed: audio threads may still log while the
// process exits.
CSysRWLock& CallbackLock() {
  static CSysRWLock* lock = new CSysRWLock();
  return *lock;
}

KavoLogCallback g_callback = nullptr;

}  // namespace kavo_ext_log

void CExtLog::Print(const char* line) {
  if (line == nullptr) return;
  kavo_ext_log::CallbackLock().ReadLock();
  KavoLogCallback callback = kavo_ext_log::g_callback;
  // The callback runs under the read lock, so replacing it waits until running calls have
  // returned; a callback must not call SetLogCallback itself.
  if (callback != nullptr) {
    callback(line);
    kavo_ext_log::CallbackLock().Unlock();
    return;
  }
  kavo_ext_log::CallbackLock().Unlock();
  // The console log ends each line itself.
  std::string_view message(line);
  if (!message.empty() && message.back() == '\n') message.remove_suffix(1);
  plat::ConsoleLog::log(message);
}

int SetLogCallback(KavoLogCallback callback) {
  kavo_ext_log::CallbackLock().WriteLock();
  kavo_ext_log::g_callback = callback;
  kavo_ext_log::CallbackLock().Unlock();
  return 0;
}

void BuildDumpFilePath(const char* fileName, char* outPath) {
  if (outPath == nullptr) return;
  // Emptied first, so the early returns below leave an empty string.
  outPath[0] = '\0';
  if (fileName == nullptr) return;
  namespace fs = std::filesystem;
  const std::string documents = plat::AppPaths::documents();
  std::string folder = (fs::path(documents) / "KAVO_DBG_DUMP").string();
  std::error_code error;
  if (!fs::is_directory(folder, error)) {
    error.clear();
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder, error)) folder = documents;
  }
  const size_t nameLength = std::strlen(fileName);
  // Folder, one separator and the name must leave room for the NUL.
  if (folder.size() + 1 + nameLength > static_cast<size_t>(kKavoDumpPathBytes - 1)) return;
  std::memcpy(outPath, folder.data(), folder.size());
  outPath[folder.size()] = '/';
  std::memcpy(outPath + folder.size() + 1, fileName, nameLength);
  // A 1000-byte folder and a 22-byte name put the NUL at index 1023, the last byte.
  outPath[folder.size() + 1 + nameLength] = '\0';
}
