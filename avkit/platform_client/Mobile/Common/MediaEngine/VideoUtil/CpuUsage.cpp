#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoUtil/CpuUsage.h"

#include <dirent.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

namespace cpuusage_detail {

struct HostState {
  std::mutex mutex;
  std::string statPath = "/proc/stat";
  CCpuUsage::Ticks lastBusy;
  CCpuUsage::Ticks lastSystem;
  float busyResult = 0.0f;
  float systemResult = 0.0f;
};

// Made once and never destroyed: keep-alive threads may sample while the
// process's statics go away.
HostState& hostState() {
  static HostState* state = new HostState;
  return *state;
}

bool readFile(const std::string& path, std::string* out) {
  std::ifstream file(path);
  if (!file) return false;
  std::stringstream text;
  text << file.rdbuf();
  *out = text.str();
  return true;
}

uint64_t delta(uint64_t now, uint64_t before) { return now >= before ? now - before : 0; }

// The Linux scheduler's idle-thread state.
constexpr char kIdleState = 'I';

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
    while (values.size() < 7 && fields >> value) values.push_back(value);
    if (values.size() < 4) return false;
    values.resize(7, 0);
    // user nice system idle iowait irq softirq
    Ticks ticks;
    ticks.user = values[0];
    ticks.nice = values[1];
    ticks.system = values[2] + values[5] + values[6];
    ticks.idle = values[3] + values[4];
    *out = ticks;
    return true;
  }
  return false;
}

float CCpuUsage::Share(uint64_t part, uint64_t total, float previous) {
  if (total == 0) return previous;
  return static_cast<float>(static_cast<double>(part) / static_cast<double>(total) * 100.0);
}

namespace cpuusage_detail {

// One share against its own previous ticks: user + system, or system
// alone, over all four.
float sample(CCpuUsage::Ticks HostState::*last, float HostState::*result, bool systemOnly) {
  HostState& state = hostState();
  std::lock_guard<std::mutex> lock(state.mutex);
  std::string text;
  CCpuUsage::Ticks now;
  if (!readFile(state.statPath, &text) || !CCpuUsage::ParseTicks(text, &now)) return -1.0f;
  const CCpuUsage::Ticks& was = state.*last;
  const uint64_t user = delta(now.user, was.user);
  const uint64_t system = delta(now.system, was.system);
  const uint64_t idle = delta(now.idle, was.idle);
  const uint64_t nice = delta(now.nice, was.nice);
  state.*result =
      CCpuUsage::Share(systemOnly ? system : user + system, user + system + idle + nice, state.*result);
  state.*last = now;
  return state.*result;
}

}  // namespace cpuusage_detail

float CCpuUsage::GetCpuUsage() {
  return cpuusage_detail::sample(&cpuusage_detail::HostState::lastBusy,
                                 &cpuusage_detail::HostState::busyResult, false);
}

float CCpuUsage::GetSysCpuUsage() {
  return cpuusage_detail::sample(&cpuusage_detail::HostState::lastSystem,
                                 &cpuusage_detail::HostState::systemResult, true);
}

void CCpuUsage::resetForTesting(const std::string& statPath) {
  cpuusage_detail::HostState& state = cpuusage_detail::hostState();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.statPath = statPath;
  state.lastBusy = Ticks();
  state.lastSystem = Ticks();
  state.busyResult = 0.0f;
  state.systemResult = 0.0f;
}

bool ParseThreadStat(const std::string& statText, tagThreadTimes* out) {
  if (!out) return false;
  // The command name is in parentheses and may itself hold spaces and
  // parentheses: the fields start after the last ')'.
  const size_t close = statText.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream fields(statText.substr(close + 1));
  std::vector<std::string> tokens;
  std::string token;
  while (tokens.size() < 20 && fields >> token) tokens.push_back(token);
  // tokens[0] is field 3 (state); utime 14, stime 15, starttime 22.
  if (tokens.size() < 20 || tokens[0].size() != 1) return false;
  tagThreadTimes times;
  times.state = tokens[0][0];
  try {
    times.userTicks = std::stoull(tokens[11]);
    times.systemTicks = std::stoull(tokens[12]);
    times.startTicks = std::stoull(tokens[19]);
  } catch (...) {
    return false;
  }
  *out = times;
  return true;
}

float get_cpu_usage(tagProcessMonitor* monitor) {
  if (!monitor) return -1.0f;
  const long processors = sysconf(_SC_NPROCESSORS_ONLN);
  monitor->processors = processors > 0 ? static_cast<int32_t>(processors) : 1;
  const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  if (ticksPerSecond <= 0) return -1.0f;

  std::string text;
  tagThreadTimes process;
  if (!cpuusage_detail::readFile(monitor->procRoot + "/self/stat", &text) ||
      !ParseThreadStat(text, &process)) {
    return -1.0f;
  }
  if (!cpuusage_detail::readFile(monitor->procRoot + "/uptime", &text)) return -1.0f;
  double uptimeSeconds = 0;
  if (!(std::istringstream(text) >> uptimeSeconds) || uptimeSeconds < 0) return -1.0f;
  const uint64_t uptimeTicks =
      static_cast<uint64_t>(std::llround(uptimeSeconds * static_cast<double>(ticksPerSecond)));

  const std::string taskDir = monitor->procRoot + "/self/task";
  DIR* dir = opendir(taskDir.c_str());
  if (!dir) return -1.0f;
  uint64_t threadTicks = 0;
  bool failed = false;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    tagThreadTimes thread;
    if (!cpuusage_detail::readFile(taskDir + "/" + entry->d_name + "/stat", &text) ||
        !ParseThreadStat(text, &thread)) {
      failed = true;
      break;
    }
    if (thread.state == cpuusage_detail::kIdleState) continue;
    threadTicks += thread.userTicks + thread.systemTicks;
  }
  closedir(dir);
  if (failed) return -1.0f;

  const uint64_t lastThreads = monitor->measured ? monitor->lastThreadTicks : 0;
  const uint64_t lastUptime = monitor->measured ? monitor->lastUptimeTicks : process.startTicks;
  // Threads that ended since the previous reading take their time with
  // them: a shrinking sum counts as no time used.
  monitor->lastResult = CCpuUsage::Share(cpuusage_detail::delta(threadTicks, lastThreads),
                                         cpuusage_detail::delta(uptimeTicks, lastUptime),
                                         monitor->lastResult);
  monitor->measured = true;
  monitor->lastThreadTicks = threadTicks;
  monitor->lastUptimeTicks = uptimeTicks;
  return monitor->lastResult;
}
