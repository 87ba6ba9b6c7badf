// Test help: the message part of engine log lines captured from the console
// log. A line that lacks the engine's "[KAVO] [level] [file:line] $ " prefix
// is returned whole behind "NO PREFIX: ", so a check against it fails.
#pragma once

#include <regex>
#include <string>
#include <vector>

#include "platform/ConsoleLog.h"

namespace kavo_log_test {

inline std::string KavoMessageOf(const std::string& line) {
  static const std::regex prefix(R"(^\[KAVO\] \[(DEBUG|INFO|WARNING|ERROR)\] \[[^:\]]+:[0-9]+\] \$ )");
  std::smatch match;
  if (!std::regex_search(line, match, prefix)) return "NO PREFIX: " + line;
  return match.suffix().str();
}

inline std::vector<std::string> KavoMessages(const plat::ConsoleLog::Capture& capture) {
  std::vector<std::string> out;
  for (const auto& m : capture.messages()) out.push_back(KavoMessageOf(m));
  return out;
}

}  // namespace kavo_log_test
