// Test support: captures the transport framework's log lines (DrxLog) for
// one scope, with the threshold the test asks for, then puts the console
// and the start threshold back.
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "imkit/DrxSDK/source/DrxLog.h"

struct DrxLogLine {
  int level;
  std::string tag;
  std::string file;
  std::string function;
  int line;
  std::string text;
};

class DrxLogCapture {
 public:
  explicit DrxLogCapture(int threshold = 9) {
    DrxSetLogHook(
        [this](int level, const char* tag, const char* file, const char* function, int line,
               const std::string& text) {
          std::lock_guard<std::mutex> lock(mutex_);
          lines_.push_back({level, tag, file, function, line, text});
        },
        threshold);
  }
  ~DrxLogCapture() { DrxSetLogHook(nullptr, 5); }
  DrxLogCapture(const DrxLogCapture&) = delete;
  DrxLogCapture& operator=(const DrxLogCapture&) = delete;

  std::vector<DrxLogLine> lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }
  size_t count(const std::string& text) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return size_t(std::count_if(lines_.begin(), lines_.end(),
                                [&](const DrxLogLine& l) { return l.text == text; }));
  }
  bool contains(const std::string& text) const { return count(text) > 0; }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<DrxLogLine> lines_;
};
