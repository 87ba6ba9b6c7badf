// KitRecorder: the memory of a local outside-kit implementation. Each call
// the application makes of a kit that cannot reach its service here is kept
// as one entry (operation name and its arguments as a dictionary), with a
// process-wide sequence number so that tests can tell the order of calls
// across different kits. Thread-safe; owned by each local kit.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <json/value.h>

namespace plat {

struct KitCall {
  uint64_t sequence = 0;  // process-wide order of all recorded kit calls
  std::string op;
  Json::Value args;       // an object; null when the call has no arguments
};

class KitRecorder {
 public:
  void record(std::string op, Json::Value args = Json::Value());
  std::vector<KitCall> calls() const;
  // The recorded calls of one operation, in order.
  std::vector<KitCall> callsOf(const std::string& op) const;
  // The operation names in order.
  std::vector<std::string> ops() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<KitCall> calls_;
};

}  // namespace plat
