// Test support for the core callback adapters: the tests play the core,
// which calls one result operation of an adapter it was handed. A Probe
// counts the blocks that ran and tells, through a token the blocks hold,
// whether the adapter (the only owner of the blocks) was destroyed.
// QualityReports records what the usage reports were given.
#pragma once

#include <gtest/gtest.h>
#include <json/value.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "imkit/Vossa/source/ZELInnerQuality.h"

namespace callbacktest {

struct Probe {
  int succCalls = 0;
  int failCalls = 0;
  int failCode = 0;
  std::string failText;
  std::shared_ptr<int> token = std::make_shared<int>(0);
  std::weak_ptr<int> watch = token;

  // A failure block that counts, records and holds the token.
  std::function<void(int, const std::string&)> failBlock() {
    return [this, t = token](int code, const std::string& text) {
      ++failCalls;
      failCode = code;
      failText = text;
    };
  }
  // Gives the blocks' token away: from now on only the adapter holds it.
  void release() { token.reset(); }
  bool adapterDestroyed() const { return watch.expired(); }
};

struct Report {
  std::string action;
  bool succeeded = false;
  int64_t elapse = -1;
  int64_t size = -1;
  Json::Value params;
};

class QualityReports {
 public:
  QualityReports() {
    ZELInnerQuality::setObserverForTesting([this](const std::string& action, bool ok,
                                                  int64_t elapse, int64_t size,
                                                  const Json::Value& params) {
      std::lock_guard<std::mutex> lock(mutex_);
      reports_.push_back(Report{action, ok, elapse, size, params});
    });
  }
  ~QualityReports() { ZELInnerQuality::setObserverForTesting(nullptr); }

  std::vector<Report> reports() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return reports_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Report> reports_;
};

}  // namespace callbacktest
