#include "platform/ui/web/WebProcessUse.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <utility>

namespace plat::ui::webprocess {
namespace {
namespace webprocessuse {

// The most of a /proc text read: a process that maps more than this
// names is still seen by its descriptors and its private memory.
constexpr size_t kLongestProcText = 8u << 20;

size_t saturatingAdd(size_t a, size_t b) { return a > std::numeric_limits<size_t>::max() - b ? std::numeric_limits<size_t>::max() : a + b; }

// The whole of a small file (at most `most` bytes); none when it cannot
// be opened.
std::optional<std::string> readText(const std::string& path, size_t most) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[16384];
  while (text.size() < most) {
    const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, most - text.size()));
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

// Reads an unsigned number of `base` at `at` (moved past it); none when no
// digit is there or it overflows.
std::optional<uint64_t> number(std::string_view text, size_t* at, int base) {
  uint64_t value = 0;
  size_t i = *at;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) break;
    if (value > (std::numeric_limits<uint64_t>::max() - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base)) {
      return std::nullopt;
    }
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
  }
  if (i == *at) return std::nullopt;
  *at = i;
  return value;
}

void skipSpaces(std::string_view text, size_t* at) {
  while (*at < text.size() && (text[*at] == ' ' || text[*at] == '\t')) ++*at;
}

bool isSharedMemoryName(std::string_view path) {
  return path.rfind("/memfd:", 0) == 0 || path.rfind("/dev/shm/", 0) == 0 || path.rfind("/SYSV", 0) == 0;
}

struct Mapped {
  SharedMapping total;
  uint64_t firstStart = 0;
  uint64_t firstEnd = 0;
};

// As sharedMappingsOfMaps, with the first range of each object (where the
// kernel tells its file, /proc/PID/map_files/START-END).
std::vector<Mapped> mappedObjects(std::string_view maps) {
  std::map<std::pair<uint64_t, uint64_t>, Mapped> objects;
  size_t at = 0;
  while (at < maps.size()) {
    size_t end = maps.find('\n', at);
    if (end == std::string_view::npos) end = maps.size();
    const std::string_view line = maps.substr(at, end - at);
    at = end + 1;
    size_t i = 0;
    const auto start = number(line, &i, 16);
    if (!start || i >= line.size() || line[i] != '-') continue;
    ++i;
    const auto stop = number(line, &i, 16);
    if (!stop || *stop < *start) continue;
    skipSpaces(line, &i);
    // The permissions, then the offset.
    while (i < line.size() && line[i] != ' ') ++i;
    skipSpaces(line, &i);
    if (!number(line, &i, 16)) continue;
    skipSpaces(line, &i);
    const auto major = number(line, &i, 16);
    if (!major || i >= line.size() || line[i] != ':') continue;
    ++i;
    const auto minor = number(line, &i, 16);
    if (!minor) continue;
    skipSpaces(line, &i);
    const auto inode = number(line, &i, 10);
    if (!inode) continue;
    skipSpaces(line, &i);
    if (!isSharedMemoryName(line.substr(i))) continue;
    const uint64_t device = (*major << 32) | (*minor & 0xFFFFFFFFu);
    Mapped& m = objects[{device, *inode}];
    if (m.total.bytes == 0 && m.firstEnd == 0) {
      m.firstStart = *start;
      m.firstEnd = *stop;
    }
    m.total.device = device;
    m.total.inode = *inode;
    m.total.bytes = saturatingAdd(m.total.bytes, static_cast<size_t>(std::min<uint64_t>(*stop - *start, std::numeric_limits<size_t>::max())));
  }
  std::vector<Mapped> out;
  for (auto& entry : objects) out.push_back(entry.second);
  return out;
}

size_t bytesOf(const struct stat& st) {
  return st.st_blocks > 0 ? static_cast<size_t>(st.st_blocks) * 512 : 0;
}

}  // namespace webprocessuse
}  // namespace

std::optional<double> cpuSecondsOfStat(std::string_view stat, long ticks) {
  // The command's name, in parentheses, may hold anything: the fields
  // after its last ')' are the state (3rd), ..., utime (14th), stime (15th).
  const size_t close = stat.rfind(')');
  if (close == std::string_view::npos || ticks <= 0) return std::nullopt;
  size_t at = close + 1;
  uint64_t utime = 0, stime = 0;
  for (int field = 3; field <= 15; ++field) {
    webprocessuse::skipSpaces(stat, &at);
    if (at >= stat.size()) return std::nullopt;
    if (field == 14 || field == 15) {
      const auto value = webprocessuse::number(stat, &at, 10);
      if (!value) return std::nullopt;
      (field == 14 ? utime : stime) = *value;
    } else {
      while (at < stat.size() && stat[at] != ' ') ++at;
    }
  }
  return (static_cast<double>(utime) + static_cast<double>(stime)) / static_cast<double>(ticks);
}

std::optional<size_t> privateBytesOfStatus(std::string_view status) {
  size_t total = 0;
  int found = 0;
  size_t at = 0;
  while (at < status.size()) {
    size_t end = status.find('\n', at);
    if (end == std::string_view::npos) end = status.size();
    const std::string_view line = status.substr(at, end - at);
    at = end + 1;
    for (const std::string_view key : {std::string_view("RssAnon:"), std::string_view("RssFile:")}) {
      if (line.rfind(key, 0) != 0) continue;
      size_t i = key.size();
      webprocessuse::skipSpaces(line, &i);
      const auto kb = webprocessuse::number(line, &i, 10);
      if (!kb) return std::nullopt;
      const uint64_t bytes = *kb > std::numeric_limits<size_t>::max() / 1024 ? std::numeric_limits<size_t>::max() : *kb * 1024;
      total = webprocessuse::saturatingAdd(total, static_cast<size_t>(bytes));
      ++found;
    }
  }
  if (found != 2) return std::nullopt;
  return total;
}

std::vector<SharedMapping> sharedMappingsOfMaps(std::string_view maps) {
  std::vector<SharedMapping> out;
  for (const auto& m : webprocessuse::mappedObjects(maps)) out.push_back(m.total);
  return out;
}

size_t heldBytes(pid_t pid) {
  namespace u = webprocessuse;
  const std::string proc = "/proc/" + std::to_string(pid);
  const std::optional<std::string> status = u::readText(proc + "/status", u::kLongestProcText);
  if (!status) return 0;
  size_t total = privateBytesOfStatus(*status).value_or(0);
  // Shared memory it holds a descriptor of: its pages, mapped or not.
  std::map<std::pair<uint64_t, uint64_t>, bool> held;
  if (DIR* fds = ::opendir((proc + "/fd").c_str())) {
    const int dir = ::dirfd(fds);
    while (const dirent* entry = ::readdir(fds)) {
      if (entry->d_name[0] == '.') continue;
      struct stat st {};
      // A file with no name left: shared memory (or a deleted file, which
      // the process holds as much).
      if (::fstatat(dir, entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 0) continue;
      const auto key = std::make_pair(static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino));
      if (held.emplace(key, true).second) total = u::saturatingAdd(total, u::bytesOf(st));
    }
    ::closedir(fds);
  }
  // Shared memory it maps without a descriptor: its pages where the kernel
  // tells its file, else what its mappings cover.
  if (const std::optional<std::string> maps = u::readText(proc + "/maps", u::kLongestProcText)) {
    for (const u::Mapped& m : u::mappedObjects(*maps)) {
      bool isHeld = false;
      for (const auto& entry : held) {
        // The maps' device is the kernel's major:minor, stat's its encoding.
        const auto device = static_cast<dev_t>(entry.first.first);
        const uint64_t mapsDevice = (static_cast<uint64_t>(major(device)) << 32) | minor(device);
        if (entry.first.second == m.total.inode && mapsDevice == m.total.device) isHeld = true;
      }
      if (isHeld) continue;
      size_t bytes = m.total.bytes;
      char range[64];
      std::snprintf(range, sizeof range, "/map_files/%llx-%llx", static_cast<unsigned long long>(m.firstStart),
                    static_cast<unsigned long long>(m.firstEnd));
      struct stat st {};
      if (::stat((proc + range).c_str(), &st) == 0) bytes = std::max(bytes, u::bytesOf(st));
      total = u::saturatingAdd(total, bytes);
    }
  }
  return total;
}

double cpuSeconds(pid_t pid) {
  const std::optional<std::string> stat =
      webprocessuse::readText("/proc/" + std::to_string(pid) + "/stat", 4096);
  if (!stat) return -1;
  static const long ticks = ::sysconf(_SC_CLK_TCK);
  return cpuSecondsOfStat(*stat, ticks > 0 ? ticks : 100).value_or(-1);
}

std::vector<std::string> ErrorLines::take(std::string_view bytes) {
  std::vector<std::string> lines;
  for (const char c : bytes) {
    if (c != '\n') {
      if (line_.size() < kLongestLine) {
        const auto b = static_cast<unsigned char>(c);
        line_ += c == '\t' ? ' ' : (b >= 0x20 && b < 0x7F ? c : '?');
      } else {
        cut_ = true;
      }
      continue;
    }
    std::string done = std::move(line_);
    line_.clear();
    if (cut_) done += " [cut]";
    cut_ = false;
    if (full_) continue;
    if (logged_ + done.size() > kMostBytes) {
      full_ = true;
      lines.push_back("[the rest of its error output is not logged]");
      continue;
    }
    logged_ += done.size();
    lines.push_back(std::move(done));
  }
  return lines;
}

std::optional<std::string> ErrorLines::rest() {
  if (line_.empty() && !cut_) return std::nullopt;
  std::vector<std::string> last = take("\n");
  if (last.empty()) return std::nullopt;
  return last.front();
}

}  // namespace plat::ui::webprocess
