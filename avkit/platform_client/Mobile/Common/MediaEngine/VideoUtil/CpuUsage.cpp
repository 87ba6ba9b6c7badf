#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoUtil/CpuUsage.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace cpuusage_detail {
constexpr const char* kStatPath = "/proc/stat";
}  // namespace cpuusage_detail

bool CCpuUsage::ParseTicks(const std::string& statText, Ticks* out) {
  if (!out) return false;
  std::istringstream lines(statText);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("cpu ", 0) != 0) continue;
    std::istringstream fields(line.substr(4));
    std::vector<uint64_t> values;
    uint64_t value = 0;
    while (fields >> value) values.push_back(value);
    if (values.size() < 4) return false;
    // user nice system idle [iowait irq softirq steal ...]
    Ticks ticks;
    for (size_t i = 0; i < values.size() && i < 8; ++i) ticks.total += values[i];
    uint64_t idle = values[3] + (values.size() > 4 ? values[4] : 0);
    ticks.busy = ticks.total - idle;
    ticks.system = values[2] + (values.size() > 5 ? values[5] : 0) +
                   (values.size() > 6 ? values[6] : 0);
    *out = ticks;
    return true;
  }
  return false;
}

int CCpuUsage::Share(uint64_t part, uint64_t lastPart, uint64_t total, uint64_t lastTotal) {
  if (total <= lastTotal || part < lastPart) return 0;
  return static_cast<int>((part - lastPart) * 100 / (total - lastTotal));
}

bool CCpuUsage::readTicks(Ticks* out) {
  std::ifstream file(cpuusage_detail::kStatPath);
  if (!file) return false;
  std::stringstream text;
  text << file.rdbuf();
  return ParseTicks(text.str(), out);
}

int CCpuUsage::GetCpuUsage() {
  Ticks now;
  if (!readTicks(&now)) return -1;
  int share = Share(now.busy, lastBusy_.busy, now.total, lastBusy_.total);
  lastBusy_ = now;
  return share;
}

int CCpuUsage::GetSysCpuUsage() {
  Ticks now;
  if (!readTicks(&now)) return -1;
  int share = Share(now.system, lastSystem_.system, now.total, lastSystem_.total);
  lastSystem_ = now;
  return share;
}
