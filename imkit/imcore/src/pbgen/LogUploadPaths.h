// LogUploadPaths: the files that a log-upload request names.
//
// The request comes from a server push and names its files by a tag (the
// prefix of the file names) and dates; each file is "<log folder><tag>_
// <date>.log". Because the names come from outside, only a tag of letters,
// digits, "_" and "-" (or an empty tag) and a date of exactly eight digits
// are accepted, and a path that would not lie directly in the log folder,
// or that is longer than the 1023 characters a path may have here, is
// refused. Each refusal is logged through the caller's logger. Used by the
// IM core and by the public layer alike.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace imcore {

// Receives one log line.
using LogLineFn = std::function<void(const std::string&)>;

// Longest path the upload takes.
inline constexpr std::size_t kMaxLogUploadPathLength = 1023;

// A tag that may name log files: letters, digits, "_" and "-" only (the
// empty tag included).
bool isLogUploadTag(std::string_view tag);

// A date that may name a log file: exactly eight digits.
bool isLogUploadDate(std::string_view date);

// The path of one file, or nothing (and one log line) when it is refused.
// `logFolder` is the log directory, ending with a separator.
std::optional<std::string> logUploadPath(std::string_view logFolder, std::string_view tag,
                                         std::string_view date, const LogLineFn& log);

// The path "<log folder><prefix>_<part>.log" of a file that a server notice
// names by a prefix and a name part, or nothing (and one log line) when it
// is refused: both may hold only letters, digits, "_" and "-", so the file
// lies directly in the log folder. No length limit applies.
std::optional<std::string> logUploadPartPath(std::string_view logFolder, std::string_view prefix,
                                             std::string_view part, const LogLineFn& log);

// The paths of the request's dates in their order; refused dates are left
// out. `Dates` is any range of texts (a repeated string field, a vector).
template <class Dates>
std::vector<std::string> logUploadPaths(std::string_view logFolder, std::string_view tag,
                                        const Dates& dates, const LogLineFn& log) {
  std::vector<std::string> paths;
  for (const auto& date : dates) {
    if (auto path = logUploadPath(logFolder, tag, date, log)) {
      paths.push_back(std::move(*path));
    }
  }
  return paths;
}

}  // namespace imcore
