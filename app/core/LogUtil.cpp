/*
 * Works out a log path from the documents folder, the signed-in user's id and the current hour,
 * and writes the entry there. No path or handle is kept between calls, so a change of user or hour
 * moves the next entry to another file. Times come from plat::Clock, so a replaced clock moves the
 * file names too.
 */
#include "app/core/LogUtil.h"

#include "app/account/LoginMgr.h"
#include "app/core/FileHelper.h"
#include "app/core/TimeUtil.h"
#include "platform/Clock.h"
#include "platform/ConsoleLog.h"
#include "platform/FileManager.h"
#include "platform/Text.h"

namespace {
constexpr const char* kLogFolder = "/mirandel/log/";
constexpr const char* kHourFormat = "yyyy-MM-dd--HH";
constexpr const char* kEntryTimeFormat = "yyyy-MM-dd HH:mm:ss";

std::string logFolder() { return FileHelper::sharedInstance().getDocumentPath() + kLogFolder; }

// The user id becomes part of a file name: a "/" (or a NUL) in it would put
// the file elsewhere.
bool isSafeFileNamePart(const std::string& part) {
  return part.find('/') == std::string::npos && part.find('\0') == std::string::npos;
}
}  // namespace

void LogUtil::d(const std::string& text) { (void)text; }

std::string LogUtil::currentLogFilePath() {
  const std::string uid = LoginMgr::sharedInstance().getLoginUserInfo().login_uid;
  if (!isSafeFileNamePart(uid)) return {};
  // The folder ends with "/", so the path holds "//", which names the same
  // file.
  return plat::text::format(
      "%s/%s-%s.txt", logFolder().c_str(), uid.c_str(),
      TimeUtil::getTimestrWithDate(plat::Clock::current().wallNow(), kHourFormat).c_str());
}

void LogUtil::e(const std::string& text) {
  auto& files = FileHelper::sharedInstance();
  const std::string path = currentLogFilePath();
  if (path.empty()) {
    // Goes to the console, because e() would meet the same refused id and call itself without end.
    plat::ConsoleLog::log("LogUtil: refused a user id that is not a file name");
    return;
  }
  const std::string folder = logFolder();
  // Made before the write, since the first entry may find no log folder yet.
  if (!files.isExistPath(folder)) files.createDirectory(folder);
  if (files.isExistPath(path)) {
    // There is no append: the old text is read whole and written back with the new entry behind
    // it.
    const auto old = plat::FileManager::contentsOfFile(path);
    const std::string now =
        TimeUtil::getTimestrWithDate(plat::Clock::current().wallNow(), kEntryTimeFormat);
    files.writeObject(plat::text::format("%s \r\n  \r\n \r\n %s \r\n %s", old.value_or("").c_str(), now.c_str(),
                                         text.c_str()),
                      path);
  } else {
    files.writeObject(text, path);
  }
}
