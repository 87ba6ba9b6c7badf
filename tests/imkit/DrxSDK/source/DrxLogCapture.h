// Test support: captures the transport framework's log lines (DrxLog) for
// one scope, with the threshold the test asks for, then puts the console
// and the start threshold back. The lines live in a block the hook shares:
// a framework thread may still be inside the hook when the scope ends (the
// log calls a copy of the hook outside its lock), and must then write into
// live memory.
#pragma once

#include <algorithm>
#include <memory>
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
  explicit DrxLogCapture(int threshold = 9) : shared_(std::make_shared<Shared>()) {
    DrxSetLogHook(
        [shared = shared_](int level, const char* tag, const char* file, const char* function,
                           int line, const std::string& text) {
          std::lock_guard<std::mutex> lock(shared->mutex);
          shared->lines.push_back({level, tag, file, function, line, text});
        },
        threshold);
  }
  ~DrxLogCapture() { DrxSetLogHook(nullptr, 5); }
  DrxLogCapture(const DrxLogCapture&) = delete;
  DrxLogCapture& operator=(const DrxLogCapture&) = delete;

  std::vector<DrxLogLine> lines() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->lines;
  }
  size_t count(const std::string& text) const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return size_t(std::count_if(shared_->lines.begin(), shared_->lines.end(),
                                [&](const DrxLogLine& l) { return l.text == text; }));
  }
  bool contains(const std::string& text) const { return count(text) > 0; }
  void clear() {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->lines.clear();
  }

 private:
  struct Shared {
    std::mutex mutex;
    std::vector<DrxLogLine> lines;
  };
  std::shared_ptr<Shared> shared_;
};
