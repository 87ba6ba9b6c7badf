/*
 * Appends calls to a list under the recorder's mutex and hands out copies, so a caller can walk a
 * result while other threads record.
 */
#include "platform/KitRecorder.h"

#include <atomic>

namespace plat {

namespace {
// Atomic because recorders share it while each locks only its own mutex; starting at 1 leaves 0 to
// a default-made KitCall.
std::atomic<uint64_t> gNextSequence{1};
}

void KitRecorder::record(std::string op, Json::Value args) {
  KitCall call{gNextSequence.fetch_add(1), std::move(op), std::move(args)};
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back(std::move(call));
}

std::vector<KitCall> KitRecorder::calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

std::vector<KitCall> KitRecorder::callsOf(const std::string& op) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<KitCall> out;
  for (const KitCall& c : calls_) {
    if (c.op == op) out.push_back(c);
  }
  return out;
}

std::vector<std::string> KitRecorder::ops() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> out;
  for (const KitCall& c : calls_) out.push_back(c.op);
  return out;
}

// Numbering goes on: after calls 1 to 3, the next is 4.
void KitRecorder::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.clear();
}

}  // namespace plat
