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

// Whether an engine line with exactly this message (after its prefix) was
// logged.
inline bool KavoLogged(const plat::ConsoleLog::Capture& capture, const std::string& message) {
  for (const auto& m : KavoMessages(capture)) {
    if (m == message) return true;
  }
  return false;
}

// How many engine lines hold `part` in their message.
inline int KavoLoggedCount(const plat::ConsoleLog::Capture& capture, const std::string& part) {
  int n = 0;
  for (const auto& m : KavoMessages(capture)) {
    if (m.find(part) != std::string::npos) ++n;
  }
  return n;
}

}  // namespace kavo_log_test
