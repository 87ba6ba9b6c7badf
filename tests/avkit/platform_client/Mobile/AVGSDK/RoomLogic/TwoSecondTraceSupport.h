// Test support: the two-second report log pointed at a fresh folder, and
// the lines it wrote read back (type and payload bytes).
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/TwoSecondReport/TwoSecondReport.h"

namespace roomtest {

// One line of the log, with the payload already decoded from base64.
struct TraceLine {
  uint64_t uin = 0;
  uint32_t type = 0;
  std::string payload;
};

// Collects six bits per character and emits a byte once eight are there. For "TQ==", T is 19 and Q
// is 16, so bits is 19 * 64 + 16 = 1232, and 1232 >> 4 = 77, the letter M; the four bits left over
// are dropped.
inline std::string base64Decode(const std::string& text) {
  static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    if (c == '=') break;
    const size_t v = kAlphabet.find(c);
    // A character outside the alphabet discards what was decoded so far, so the caller sees an
    // empty payload.
    if (v == std::string::npos) return {};
    bits = (bits << 6) | static_cast<uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  return out;
}

// Works on the one shared TwoSecondReport instance, so two captures must not be alive at once:
// each would destroy the other's instance, and they share a folder named after the process id.
class TraceCapture {
 public:
  explicit TraceCapture(uint64_t uin = 1001)
      : m_dir(std::filesystem::temp_directory_path() / ("tavolen-trace-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
    // Dropping the old instance first keeps earlier settings and unsaved data out of this capture.
    TwoSecondReport::DestroyInstance();
    TwoSecondReport* report = TwoSecondReport::GetInstance();
    report->SetLogDir(m_dir.c_str());
    report->SetUin(uin);
    report->DoReport();
  }
  ~TraceCapture() {
    TwoSecondReport::DestroyInstance();
    std::filesystem::remove_all(m_dir);
  }
  // A copy's destructor would destroy the instance and delete the folder while the original still
  // needs them.
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;

  // Saves, reads every daily line, and gives the log its buffers back.
  std::vector<TraceLine> lines() {
    TwoSecondReport* report = TwoSecondReport::GetInstance();
    const std::string path = report->GetLogFilePath();
    report->SaveData();
    report->SetUin(report->GetUin());
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::vector<TraceLine> out;
    std::string text = all.str();
    size_t at = 0;
    while (at < text.size()) {
      const size_t end = text.find("\r\n", at);
      // An unfinished last line, without its line end, is ignored.
      if (end == std::string::npos) break;
      const std::string line = text.substr(at, end - at);
      at = end + 2;
      std::vector<std::string> parts;
      size_t from = 0;
      // Only the first four commas split the line; what follows the fourth is the base64 text.
      for (int i = 0; i < 4; ++i) {
        const size_t comma = line.find(',', from);
        if (comma == std::string::npos) break;
        parts.push_back(line.substr(from, comma - from));
        from = comma + 1;
      }
      if (parts.size() != 4) continue;
      const std::string text64 = line.substr(from);
      // The fourth part must equal the length of the base64 text, not of the decoded bytes. A line
      // that fails is skipped silently and shows up in a test as a missing line.
      if (std::to_string(text64.size()) != parts[3]) continue;
      out.push_back({std::stoull(parts[0]), static_cast<uint32_t>(std::stoul(parts[1])), base64Decode(text64)});
    }
    return out;
  }

 private:
  std::filesystem::path m_dir;
};

}  // namespace roomtest
