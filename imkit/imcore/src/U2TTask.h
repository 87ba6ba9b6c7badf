// U2TTask: the sub-task that turns identifiers into tiny ids for a parent
// task through the user's identifier converter. The result is in `tinyids`
// once the done flag is set; error_code 0 on success. Identifiers the
// converter does not resolve are simply absent from the result.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "imkit/imcore/src/Task.h"

namespace imcore {

class U2TTask : public IMCoreTask {
 public:
  explicit U2TTask(std::string owner);
  ~U2TTask() override;
  int run() override;
  void Reset() override;

  std::set<std::string> identifiers;
  std::map<std::string, uint64_t> tinyids;

 private:
  // What the converter answered, possibly on another thread.
  struct Answer {
    std::mutex mutex;
    bool inCall = false;
    bool answered = false;
    int code = 0;
    std::string text;
    std::map<std::string, uint64_t> tinyids;
  };
  void Take(Answer& answer);

  std::shared_ptr<Answer> answer_;
};

}  // namespace imcore
