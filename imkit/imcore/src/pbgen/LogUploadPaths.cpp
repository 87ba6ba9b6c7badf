#include "imkit/imcore/src/pbgen/LogUploadPaths.h"

#include <algorithm>

namespace imcore {

namespace {

bool isTagChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The value as it may appear in a log line: printable ASCII kept, anything
// else shown as '?', and cut after 64 characters.
std::string printable(std::string_view value) {
  std::string out;
  for (char c : value.substr(0, 64)) {
    out.push_back(c >= 0x20 && c < 0x7F ? c : '?');
  }
  if (value.size() > 64) {
    out += "...";
  }
  return out;
}

void refuse(const LogLineFn& log, std::string_view reason, std::string_view tag,
            std::string_view date) {
  if (log) {
    log("log upload refused: " + std::string(reason) + "|tag: " + printable(tag) +
        "|date: " + printable(date));
  }
}

// "<folder><tag>_<name>.log"; a folder that does not end with a separator
// is refused, since the path would name a file beside it.
std::optional<std::string> joinInFolder(std::string_view logFolder, std::string_view tag,
                                        std::string_view name, const LogLineFn& log) {
  if (logFolder.empty() || logFolder.back() != '/') {
    refuse(log, "log folder does not end with a separator", tag, name);
    return std::nullopt;
  }
  std::string path;
  path.reserve(logFolder.size() + tag.size() + name.size() + 5);
  path.append(logFolder).append(tag).append("_").append(name).append(".log");
  return path;
}

}  // namespace

bool isLogUploadTag(std::string_view tag) { return std::all_of(tag.begin(), tag.end(), isTagChar); }

bool isLogUploadDate(std::string_view date) {
  return date.size() == 8 && std::all_of(date.begin(), date.end(), isDigit);
}

std::optional<std::string> logUploadPartPath(std::string_view logFolder, std::string_view prefix,
                                             std::string_view part, const LogLineFn& log) {
  if (!isLogUploadTag(prefix)) {
    refuse(log, "bad tag", prefix, part);
    return std::nullopt;
  }
  if (!isLogUploadTag(part)) {
    refuse(log, "bad name part", prefix, part);
    return std::nullopt;
  }
  return joinInFolder(logFolder, prefix, part, log);
}

std::optional<std::string> logUploadPath(std::string_view logFolder, std::string_view tag,
                                         std::string_view date, const LogLineFn& log) {
  if (!isLogUploadTag(tag)) {
    refuse(log, "bad tag", tag, date);
    return std::nullopt;
  }
  if (!isLogUploadDate(date)) {
    refuse(log, "bad date", tag, date);
    return std::nullopt;
  }
  std::optional<std::string> path = joinInFolder(logFolder, tag, date, log);
  if (path && path->size() > kMaxLogUploadPathLength) {
    refuse(log, "path too long", tag, date);
    return std::nullopt;
  }
  return path;
}

}  // namespace imcore
