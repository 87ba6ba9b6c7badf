// LogUtil: the application's own error log: one text file per signed-in
// user and local hour, "<documents>/mirandel/log/<uid>-yyyy-MM-dd--HH.txt".
// The first entry of a file is the bare text; each later one follows a
// separator, the local time and a line break. A user id that would name a
// file outside the log folder is refused. Main thread.
#pragma once

#include <string>

class LogUtil {
 public:
  // Debug lines are not kept.
  static void d(const std::string& text);
  // Appends the text to this hour's file of the signed-in user.
  static void e(const std::string& text);
  // The file e() writes now; empty when the user id is refused.
  static std::string currentLogFilePath();
};
