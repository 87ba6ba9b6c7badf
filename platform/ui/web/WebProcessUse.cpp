/*
 * Reads a process's CPU time and memory from the kernel's /proc texts, and cuts its error output
 * into bounded lines. heldBytes and cpuSeconds fetch a text and pass it to a parser that works on
 * the string alone, so the parsers run without a live process. A text that does not parse gives no
 * value, which heldBytes turns into zero resident bytes and cpuSeconds into -1. ErrorLines keeps
 * its state between calls, since a line may arrive in pieces; rest is for the end, after the last
 * take.
 */
#include "platform/ui/web/WebProcessUse.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <set>
#include <utility>

namespace plat::ui::webprocess {
namespace {
namespace webprocessuse {

// The most of a /proc text read.
constexpr size_t kLongestProcText = 64u << 10;

// Stops at the largest size_t instead of wrapping, so a huge sum still compares as over a limit.
size_t saturatingAdd(size_t a, size_t b) { return a > std::numeric_limits<size_t>::max() - b ? std::numeric_limits<size_t>::max() : a + b; }

// The whole of a small file (at most `most` bytes); none when it cannot
// be opened.
std::optional<std::string> readText(const std::string& path, size_t most) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[16384];
  // One read may return only part of a /proc text, so reading goes on until the end, an error or
  // the bound; an error keeps what came before it.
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
    // Tested before multiplying, as the product itself could wrap. In base 10, 1844674407370955161
    // may still take a 5 (the largest uint64_t) but not a 6.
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

// Counts allocated blocks, which stat gives in units of 512 bytes, not the file's length: a 1 MiB
// object with only 8 blocks allocated counts 4096 bytes.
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
  // Fields before the 14th are stepped over unparsed, so a letter or a negative number there does
  // no harm. With 100 ticks a second, utime 250 and stime 50 give 3 seconds.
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

std::optional<size_t> residentBytesOfStatus(std::string_view status) {
  size_t total = 0;
  int found = 0;
  size_t at = 0;
  while (at < status.size()) {
    size_t end = status.find('\n', at);
    if (end == std::string_view::npos) end = status.size();
    const std::string_view line = status.substr(at, end - at);
    at = end + 1;
    for (const std::string_view key :
         {std::string_view("RssAnon:"), std::string_view("RssFile:"), std::string_view("RssShmem:")}) {
      // Matches only at the line's start, so a key's text inside another line's value is not
      // counted.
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
  // A partial sum would pass for a low figure, so all three lines must be there; a zombie's status
  // has none of them.
  if (found != 3) return std::nullopt;
  return total;
}

size_t heldBytes(pid_t pid) {
  namespace u = webprocessuse;
  const std::string proc = "/proc/" + std::to_string(pid);
  const std::optional<std::string> status = u::readText(proc + "/status", u::kLongestProcText);
  if (!status) return 0;
  size_t total = residentBytesOfStatus(*status).value_or(0);
  // Shared memory it holds a descriptor of: its pages, mapped or not.
  std::set<std::pair<uint64_t, uint64_t>> held;
  if (DIR* fds = ::opendir((proc + "/fd").c_str())) {
    const int dir = ::dirfd(fds);
    while (const dirent* entry = ::readdir(fds)) {
      if (entry->d_name[0] == '.') continue;
      struct stat st {};
      // A file with no name left: shared memory (or a deleted file, which
      // the process holds as much).
      if (::fstatat(dir, entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 0) continue;
      // Descriptors of one object share its device and inode, so duplicates add its pages once.
      if (held.emplace(static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)).second) {
        total = u::saturatingAdd(total, u::bytesOf(st));
      }
    }
    ::closedir(fds);
  }
  return total;
}

double cpuSeconds(pid_t pid) {
  const std::optional<std::string> stat =
      webprocessuse::readText("/proc/" + std::to_string(pid) + "/stat", 4096);
  if (!stat) return -1;
  static const long ticks = ::sysconf(_SC_CLK_TCK);
  // A caller must test for the negative value before subtracting a base from it.
  return cpuSecondsOfStat(*stat, ticks > 0 ? ticks : 100).value_or(-1);
}

std::vector<std::string> ErrorLines::take(std::string_view bytes) {
  std::vector<std::string> lines;
  for (const char c : bytes) {
    if (c != '\n') {
      // Bytes past the bound are dropped but remembered in cut_, so the line is marked when its
      // newline comes.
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
    // The line that would cross the bound is replaced whole by the notice: with 65500 bytes
    // logged, a line of 40 would make 65540, over 65536. From then on full_ drops each finished
    // line, so the notice comes once.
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
  // A newline made here ends the line through take, so the same cut mark and total bound apply;
  // once full_ is set, nothing comes back.
  std::vector<std::string> last = take("\n");
  if (last.empty()) return std::nullopt;
  return last.front();
}

}  // namespace plat::ui::webprocess
