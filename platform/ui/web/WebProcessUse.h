// WebProcessUse: what a page process uses, as the application's thread
// of page processes reads it to hold the process to its budget (the CPU
// time it has used, the memory it holds), and what it writes on its error
// output, cut into lines the application logs. The readers of the
// kernel's texts take what a process may have chosen itself (its name in
// /proc/PID/stat), and
// the error output is the process's own bytes: each reader holds its
// input to its form and bounds.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::ui::webprocess {

// The CPU seconds (user and system) of a /proc/PID/stat text; none when
// it does not read. `ticks` is the clock's ticks a second.
std::optional<double> cpuSecondsOfStat(std::string_view stat, long ticks);

// The resident memory a /proc/PID/status text tells: its anonymous pages,
// its pages of files and its pages of shared memory it maps (RssAnon +
// RssFile + RssShmem); none when they are not there.
std::optional<size_t> residentBytesOfStatus(std::string_view status);

// The memory a process holds: its resident memory and the pages of every
// shared memory object it holds a descriptor of, mapped or not (one it
// both maps and holds counts twice: a few tiles' worth). Read in a tenth
// of a millisecond (the process's map of its memory, ten times as long to
// read, is not): the pages of shared memory it let go of the descriptor of
// and still maps in part count as far as they are mapped and resident.
// Zero when the process is gone.
size_t heldBytes(pid_t pid);
// Its CPU seconds; -1 when it is gone.
double cpuSeconds(pid_t pid);

// A page process's error output, as the application logs it: lines of at
// most kLongestLine bytes (a longer one is cut), each byte that is not
// printable ASCII written as '?', and at most kMostBytes in all; past it
// one line says the rest goes unlogged, and the rest is read and dropped.
class ErrorLines {
 public:
  static constexpr size_t kLongestLine = 400;
  static constexpr size_t kMostBytes = 64u << 10;

  // Takes bytes as they come; answers the lines they end, in order.
  std::vector<std::string> take(std::string_view bytes);
  // The line the output ended inside, if any (at the process's end).
  std::optional<std::string> rest();

 private:
  std::string line_;
  bool cut_ = false;
  size_t logged_ = 0;
  bool full_ = false;
};

}  // namespace plat::ui::webprocess
