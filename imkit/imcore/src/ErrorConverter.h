// ErrorConverter: the process-wide table that the group and friendship
// managers apply to each server error pair before reporting it, keyed by
// command name and server code. The table starts empty, so every pair
// passes unchanged.
#pragma once

#include <map>
#include <string>
#include <utility>

namespace imcore {

class ErrorConverter {
 public:
  static ErrorConverter& GetInstance();
  // Replaces (code, text) when the command's table names the code; always
  // true.
  bool Convert(const std::string& command, int& code, std::string& text) const;

 private:
  ErrorConverter() = default;
  std::map<std::string, std::map<int, std::pair<int, std::string>>> table_;
};

}  // namespace imcore
