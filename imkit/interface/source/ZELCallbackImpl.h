// ZELCallbackImpl: the common part of the core callback adapters. An
// adapter is made for one public call, holds copies of the caller's blocks
// (and, for some group operations, an action name for the usage reports)
// and is handed to the core, which calls exactly one of its result
// operations once. That operation reports the action when there is a name
// and runs at most one block (an empty block is skipped).
// A ZELCallbackImpl is made with `new`; the core owns it from then on and
// the result operation destroys it as its last step. A
// ZELSharedCallbackImpl is made with std::make_shared and handed over as a
// shared pointer: whoever holds it last frees it, answered or not.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Exactly-one answers that do not hold exactly one record.
inline constexpr int kErrNoSuccResult = 6003;
inline constexpr const char* kErrNoSuccResultText = "no succ result";

using ZELFailBlock = std::function<void(int code, const std::string& text)>;

namespace zelcallback {
// Hands a completed action to the usage statistics: success without
// parameters, or failure with "param_FailCode" = "code:%d err:%s".
void reportAction(const std::optional<std::string>& action, bool succeeded, int code,
                  const std::string& text);

// A new list of new public records in the core's order, each filled from
// its core record by `fill` (a fill operation of the record).
template <typename Record, typename Core, typename Fill>
std::vector<std::shared_ptr<Record>> convertAll(const std::vector<Core>& cores, Fill fill) {
  std::vector<std::shared_ptr<Record>> list;
  list.reserve(cores.size());
  for (const Core& core : cores) {
    auto record = std::make_shared<Record>();
    std::invoke(fill, *record, core);
    list.push_back(std::move(record));
  }
  return list;
}

// A new list of new public records in the core's order, each made from its
// core record by the record's constructor.
template <typename Record, typename Core>
std::vector<std::shared_ptr<Record>> wrapAll(const std::vector<Core>& cores) {
  std::vector<std::shared_ptr<Record>> list;
  list.reserve(cores.size());
  for (const Core& core : cores) list.push_back(std::make_shared<Record>(core));
  return list;
}
}  // namespace zelcallback

template <typename Interface, typename... Results>
class ZELCallbackImpl : public Interface {
 public:
  using SuccBlock = std::function<void(Results...)>;

  ZELCallbackImpl(SuccBlock succ, ZELFailBlock fail, std::optional<std::string> action = {})
      : succ_(std::move(succ)), fail_(std::move(fail)), action_(std::move(action)) {}

  void OnError(int code, const std::string& text) override { fail(code, text); }

 protected:
  bool hasSucc() const { return static_cast<bool>(succ_); }

  // The end of a success: report, run the block, release.
  void succeed(Results... results) {
    zelcallback::reportAction(action_, true, 0, std::string());
    if (succ_) succ_(std::forward<Results>(results)...);
    release();
  }
  // The end of a failure: report, run the failure block, release.
  void fail(int code, const std::string& text) {
    zelcallback::reportAction(action_, false, code, text);
    if (fail_) fail_(code, text);
    release();
  }
  // The last step of an answer: an adapter the core owns destroys itself.
  virtual void release() { delete this; }

  SuccBlock succ_;
  ZELFailBlock fail_;
  std::optional<std::string> action_;
};

// The adapters handed to the core as shared pointers: an answer leaves
// the adapter to its holders.
template <typename Interface, typename... Results>
class ZELSharedCallbackImpl : public ZELCallbackImpl<Interface, Results...> {
  using Base = ZELCallbackImpl<Interface, Results...>;

 public:
  using typename Base::SuccBlock;

  ZELSharedCallbackImpl(SuccBlock succ, ZELFailBlock fail)
      : Base(std::move(succ), std::move(fail), std::nullopt) {}
  ZELSharedCallbackImpl(SuccBlock succ, ZELFailBlock fail, std::optional<std::string> action)
      : Base(std::move(succ), std::move(fail), std::move(action)) {}

 protected:
  void release() override {}
};
