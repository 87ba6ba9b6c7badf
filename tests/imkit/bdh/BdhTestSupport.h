// Test doubles of the transfer engine's layers: a transaction with a
// chosen size, command type and start result that records what the
// workers do with it; a callback that records its progress and outcomes;
// a connection side that records states and notifications; and an encoder
// that records the bodies it is given.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "imkit/bdh/layerConnection/ConnMgr.h"
#include "imkit/bdh/layerFileTransaction/DataTransInfo.h"
#include "imkit/bdh/layerFileTransaction/Transaction.h"
#include "imkit/bdh/layerFileTransaction/TransactionWorker.h"
#include "imkit/bdh/layerRequest/BdhCallbacks.h"
#include "imkit/bdh/layerRequest/BdhRequest.h"
#include "imkit/bdh/layerRequest/BdhResponse.h"
#include "imkit/bdh/layerRequest/RequestEncoder.h"

namespace bdh_test_support {

// What happened to the test transactions, in order, across threads.
struct Events {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> lines;
  std::vector<std::thread::id> cancelThreads;

  void add(const std::string& line) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      lines.push_back(line);
    }
    changed.notify_all();
  }
  std::vector<std::string> snapshot() {
    std::lock_guard<std::mutex> lock(mutex);
    return lines;
  }
  size_t count(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex);
    size_t n = 0;
    for (const std::string& l : lines) n += l == line ? 1 : 0;
    return n;
  }
  // Real-time bound for work on another thread.
  bool waitFor(const std::function<bool()>& pred) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(20), pred);
  }
};

// Records every report; the engine's worker thread may write while the
// test waits. Read the fields once `waitOutcome` has returned (or after
// the worker thread has stopped).
class RecordingCallback final : public openbdh::ITransCallback {
 public:
  void onError(int32_t code, const std::string& text) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      errors.emplace_back(code, text);
      outcomeThreads.push_back(std::this_thread::get_id());
    }
    changed_.notify_all();
  }
  void onSuccess(openbdh::DownloadInfo* info) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++successes;
      outcomeThreads.push_back(std::this_thread::get_id());
      if (info != nullptr) infos.push_back(*info);
    }
    changed_.notify_all();
  }
  void onProgress(uint32_t percent) override {
    std::lock_guard<std::mutex> lock(mutex_);
    progress.push_back(percent);
  }
  // onSuccess and onError calls so far.
  size_t outcomes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return errors.size() + static_cast<size_t>(successes);
  }
  // Waits (bounded, real time) for the first outcome.
  bool waitOutcome() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [this] {
      return !errors.empty() || successes > 0;
    });
  }
  std::vector<std::pair<int32_t, std::string>> errors;
  int successes = 0;
  std::vector<openbdh::DownloadInfo> infos;
  std::vector<uint32_t> progress;
  // The thread of each outcome, in order.
  std::vector<std::thread::id> outcomeThreads;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
};

// Lines: "init <id>", "fail <id> <code> <text>", "cancel <id> quiet|loud",
// "answer <id> <code> <first block or -1>", "destroy <id>".
class TestTransaction final : public openbdh::Transaction {
 public:
  struct Options {
    uint64_t size = 0;
    uint32_t commandType = openbdh::kCmdTypePicUp;
    int32_t initResult = 0;
    openbdh::ITransCallback* callback = nullptr;
    uint32_t businessId = 7;
  };

  TestTransaction(openbdh::TransactionWorker* owner, Events* events, const Options& options)
      : Transaction(owner, openbdh::TransactionWorker::nextTransactionId(), options.businessId,
                    options.callback),
        events_(events),
        options_(options) {
    setCommandType(options.commandType);
  }
  ~TestTransaction() override { events_->add("destroy " + std::to_string(getTransId())); }

  int32_t initTransaction() override {
    events_->add("init " + std::to_string(getTransId()));
    if (options_.initResult == 0) initBlocks(options_.size);
    return options_.initResult;
  }
  int32_t getSegment(openbdh::DataTransInfo& info) override {
    info.transaction = this;
    return Transaction::getSegment(info);
  }
  // The segment's bytes: its offset's low byte, repeated.
  int32_t getData(openbdh::DataTransInfo& info) override {
    if (dataResult_ != 0) return dataResult_;
    info.data.assign(static_cast<size_t>(info.length), static_cast<uint8_t>(info.offset & 0xFF));
    return 0;
  }
  int32_t onResponse(openbdh::BdhResponse& response, openbdh::DataTransInfo* info) override {
    events_->add("answer " + std::to_string(getTransId()) + " " +
                 std::to_string(response.result_code) + " " +
                 (info != nullptr ? std::to_string(info->first_block) : std::string("-1")) +
                 (response.error_text.empty() ? "" : " " + response.error_text));
    return 0;
  }
  int32_t onTransFail(int32_t code, const std::string& text) override {
    events_->add("fail " + std::to_string(getTransId()) + " " + std::to_string(code) + " " + text);
    setState(openbdh::kTransStateFinished);
    return 0;
  }
  int32_t cancel(bool quiet) override {
    {
      std::lock_guard<std::mutex> lock(events_->mutex);
      events_->cancelThreads.push_back(std::this_thread::get_id());
    }
    events_->add("cancel " + std::to_string(getTransId()) + (quiet ? " quiet" : " loud"));
    setState(openbdh::kTransStateFinished);
    return 0;
  }
  std::string getPassThroughCommand() override {
    return getCommandType() == openbdh::kCmdTypePassThrough ? "IMBDH.TestRelay" : "";
  }

  // Runs as the worker would after a successful start (for request tests
  // that drive no transaction worker pass).
  void startRunning() {
    initBlocks(options_.size);
    setState(openbdh::kTransStateRunning);
  }
  void confirm(int32_t block) { setBlockMark(block, 1); }
  void failData(int32_t code) { dataResult_ = code; }

 private:
  Events* events_;
  Options options_;
  int32_t dataResult_ = 0;
};

// The connection side: states by id (unknown -1), notifications, the
// round trips fed to the time-out, and a settable data time-out.
class FakeConnMgr final : public openbdh::ConnMgr {
 public:
  explicit FakeConnMgr(Events* events = nullptr) : ConnMgr(nullptr), events_(events) {}
  void notify() override { ++notifies; }
  void handle() override {
    if (events_ != nullptr) events_->add("pass");
  }
  void setConnState(uint32_t connId, int32_t state) override {
    states[connId] = state;
    stateChanges.emplace_back(connId, state);
  }
  int32_t getConnState(uint32_t connId) const override {
    auto it = states.find(connId);
    return it == states.end() ? openbdh::kConnStateUnknown : it->second;
  }
  uint32_t dataTimeoutValue() const override { return dataTimeout; }
  void updateDataTimeout(uint32_t roundTripMs) override { roundTrips.push_back(roundTripMs); }

  std::map<uint32_t, int32_t> states;
  std::vector<std::pair<uint32_t, int32_t>> stateChanges;
  std::vector<uint32_t> roundTrips;
  uint32_t dataTimeout = openbdh::kInitialDataTimeoutMs;
  int notifies = 0;

 private:
  Events* events_;
};

// Frame = command, '|', body; or a chosen failure.
class FakeEncoder final : public openbdh::RequestEncoder {
 public:
  int32_t encode(openbdh::BdhRequest& request, const uint8_t* body, uint32_t bodyLength,
                 std::vector<uint8_t>* frame) override {
    bodies.emplace_back(body, body + bodyLength);
    if (result != 0) return result;
    frame->assign(request.command.begin(), request.command.end());
    frame->push_back('|');
    frame->insert(frame->end(), body, body + bodyLength);
    return 0;
  }
  int32_t result = 0;
  std::vector<std::vector<uint8_t>> bodies;
};

}  // namespace bdh_test_support
