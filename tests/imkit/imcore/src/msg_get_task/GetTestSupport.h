// Support for the page-read tests: a recording result interface, a parent
// task that runs the one-to-one history fetch and hands its outputs to the
// main loop, and helpers for pages.
#pragma once

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/msg/Msg.h"
#include "imkit/imcore/src/msg_get_task/GetMsgsCallback.h"
#include "imkit/imcore/src/msg_get_task/MsgGetC2CRambleTask.h"
#include "msg.pb.h"

namespace imcore::testing {

inline std::vector<uint64_t> PageSeqs(const std::vector<Msg>& msgs) {
  std::vector<uint64_t> seqs;
  for (const Msg& msg : msgs) seqs.push_back(msg.seq());
  return seqs;
}

inline std::vector<uint64_t> SeqRange(uint64_t from, uint64_t downTo) {
  std::vector<uint64_t> seqs;
  for (uint64_t seq = from; seq >= downTo && seq > 0; --seq) seqs.push_back(seq);
  return seqs;
}

class RecordingGet final : public IGetMsgs {
 public:
  void OnSucc(const std::vector<Msg>& msgs) override {
    ++calls;
    succeeded = true;
    page = msgs;
    onMainThread = std::this_thread::get_id() == mainThread;
  }
  void OnFail(int c, const std::string& t) override {
    ++calls;
    code = c;
    text = t;
    onMainThread = std::this_thread::get_id() == mainThread;
  }
  int calls = 0;
  bool succeeded = false;
  std::vector<Msg> page;
  int code = 0;
  std::string text;
  bool onMainThread = false;
  std::thread::id mainThread = std::this_thread::get_id();
};

// What a one-to-one history fetch ended with.
struct RambleOutcome {
  bool done = false;
  int code = 0;
  std::string text;
  bool complete = false;
  pb::SyncMsgsResult result;
};

// Runs the fetch as its child (the fetch never runs as a top task) and
// posts a copy of its outputs to the main thread.
class RambleDriver final : public IMCoreTask {
 public:
  RambleDriver(std::string owner, std::shared_ptr<RambleOutcome> out)
      : IMCoreTask(owner), ramble(owner), out_(std::move(out)) {}
  int run() override {
    if (step == 0) {
      ramble.parent = this;
      step = 1;
    }
    if (!ramble.call()) return kTaskWaiting;
    RambleOutcome copy;
    copy.done = true;
    copy.code = ramble.error_code;
    copy.text = ramble.error_text;
    copy.complete = ramble.complete;
    copy.result = ramble.result;
    std::shared_ptr<RambleOutcome> out = out_;
    IMCoreCtx::GetInstance().RunOnMainThread([out, copy] { *out = copy; });
    return Finish();
  }
  MsgGetC2CRambleTask ramble;

 private:
  std::shared_ptr<RambleOutcome> out_;
};

// Starts the owner's fetch of the history with "bob"; the outcome is filled on
// the main thread when it ends.
inline std::shared_ptr<RambleOutcome> StartRamble(const std::string& owner, uint64_t count,
                                                  const Msg& last) {
  auto out = std::make_shared<RambleOutcome>();
  auto* driver = new RambleDriver(owner, out);
  driver->ramble.peer = "bob";
  driver->ramble.count = count;
  driver->ramble.last_msg = last;
  driver->work();
  return out;
}

}  // namespace imcore::testing
