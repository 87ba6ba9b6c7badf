#include "avkit/platform_client/Mobile/Common/TerminalInfo/TerminalInfo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "platform/AppPaths.h"
#include "platform/Device.h"

namespace terminalinfo_detail {
constexpr size_t kDocumentDirMax = 255;
constexpr const char* kCpuInfoPath = "/proc/cpuinfo";
}  // namespace terminalinfo_detail

CTerminalInfo* CTerminalInfo::Instance() {
  static CTerminalInfo* const instance = [] {
    auto* made = new CTerminalInfo();
    LogWriter::Print(LogWriter::Instance(), 4, "unnamed",
                     "platform_client/Mobile/Common/TerminalInfo/TerminalInfo", __LINE__,
                     "Instance", "CTerminalInfo s_statsitics = %x.",
                     static_cast<unsigned>(reinterpret_cast<uintptr_t>(made)));
    return made;
  }();
  return instance;
}

std::string CTerminalInfo::GetMachine() { return plat::Device::current().machineIdentifier(); }

uint64_t CTerminalInfo::CpuMhzFromCpuInfo(const std::string& cpuInfo) {
  std::istringstream lines(cpuInfo);
  std::string line;
  uint64_t best = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("cpu MHz", 0) != 0) continue;
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    double mhz = strtod(line.c_str() + colon + 1, nullptr);
    if (mhz > 0 && static_cast<uint64_t>(mhz) > best) best = static_cast<uint64_t>(mhz);
  }
  return best;
}

std::string CTerminalInfo::GetCpuFrequency() {
  std::ifstream file(terminalinfo_detail::kCpuInfoPath);
  std::stringstream text;
  text << file.rdbuf();
  char out[32];
  snprintf(out, sizeof out, "%llu",
           static_cast<unsigned long long>(CpuMhzFromCpuInfo(text.str())));
  return out;
}

void GetDocumentDir(char* buffer) {
  if (!buffer) return;
  std::string path = plat::AppPaths::documents();
  if (path.size() > terminalinfo_detail::kDocumentDirMax) return;
  memcpy(buffer, path.data(), path.size());
}
