/*
 * Turns one answer of a friendship request into two steps in a fixed order: the cache's own
 * function, then the caller's callback. The adapter methods only pack the answer into closures;
 * CacheThenCaller posts them, and FailThenCaller builds the failure pair for the four adapters.
 * The closures own the moved-out functions and copies of the answer, because the adapter may be
 * deleted before they run. The caller's callback travels as a raw pointer, so it must stay alive
 * until its main-thread call has ended.
 */
#include "imkit/imcore/src/friendship_proxy/FriendProxyCallbacks.h"

#include <memory>
#include <utility>

#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/MainThreadCall.h"
#include "imkit/imcore/src/UserImp.h"

namespace imcore {

namespace friend_proxy_callbacks {

// The one pattern of the adapters: `work` on the user's "Task" queue,
// then `deliver` on the main thread. A queue that does not take the job
// (the user is gone) runs neither; `refused`, when set, then tells the
// caller on the main thread.
void CacheThenCaller(const std::string& identifier, std::function<void()> work,
                     std::function<void()> deliver, std::function<void()> refused = {}) {
  std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(identifier);
  // The job keeps the identifier, not the user, and looks the user up again when it runs. The
  // main-thread call is requested only after `work` has returned, so a callback that reads the
  // cache sees what `work` did.
  const bool taken =
      user->PostTask([identifier, work = std::move(work), deliver = std::move(deliver)] {
        if (work) work();
        if (deliver) IMCoreCtx::GetInstance().GetUserImp(identifier)->RunOnMainThread(deliver);
      });
  if (!taken && refused) CallOnMainThread(std::move(refused));
}

// The caller's failure with 6014 "sdk not login", for a job the user's
// queue did not take.
template <class Callback>
std::function<void()> NotLoggedIn(Callback* callback) {
  // An empty function means that nobody is told of a refusal, since CacheThenCaller tests
  // `refused` before using it.
  if (callback == nullptr) return {};
  return [callback] { callback->OnError(kErrNotLoggedIn, kTextSdkNotLogin); };
}

// A failure: the fail function on the "Task" queue, then the caller's
// callback on the main thread.
template <class Callback>
void FailThenCaller(const std::string& identifier, FriendProxyFailFn& fail, Callback* callback,
                    int code, const std::string& text, bool answerRefusal = false) {
  // `fail` is moved out of the adapter, and `code` and `text` are captured by value, so nothing
  // here refers to the adapter once it is deleted.
  std::function<void()> work;
  if (fail) work = [fail = std::move(fail), code, text] { fail(code, text); };
  std::function<void()> deliver;
  if (callback != nullptr) deliver = [callback, code, text] { callback->OnError(code, text); };
  CacheThenCaller(identifier, std::move(work), std::move(deliver),
                  answerRefusal ? NotLoggedIn(callback) : std::function<void()>());
}

}  // namespace friend_proxy_callbacks

void FriendProxySyncProfileCallback::OnSuccess(std::vector<FriendProfile> profiles,
                                               uint64_t latestTime, uint64_t latestSeq) {
  // Both closures share one heap copy of the list, so copying a std::function copies a pointer and
  // not the profiles.
  auto shared = std::make_shared<std::vector<FriendProfile>>(std::move(profiles));
  // Read into a local because the closures may run after `delete this` and must not touch members.
  const bool all = all_flag_;
  std::function<void()> work;
  if (success_) {
    work = [success = std::move(success_), shared, latestTime, latestSeq, all] {
      success(*shared, latestTime, latestSeq, all);
    };
  }
  std::function<void()> deliver;
  if (callback_ != nullptr) {
    deliver = [cb = callback_, shared, latestTime, latestSeq, all] {
      cb->SetAllFlag(all);
      cb->OnSuccess(*shared, latestTime, latestSeq);
    };
  }
  friend_proxy_callbacks::CacheThenCaller(identifier_, std::move(work), std::move(deliver));
  // Must stay the last statement: no member may be used after it, and a second answer to the same
  // adapter is not allowed.
  delete this;
}

void FriendProxySyncProfileCallback::OnError(int code, std::string text) {
  friend_proxy_callbacks::FailThenCaller(identifier_, fail_, callback_, code, text);
  delete this;
}

void FriendProxySyncFriendGroupCallback::OnSuccess(const std::vector<FriendGroup>& groups) {
  auto shared = std::make_shared<std::vector<FriendGroup>>(groups);
  std::function<void()> work;
  if (success_) work = [success = std::move(success_), shared] { success(*shared); };
  std::function<void()> deliver;
  if (callback_ != nullptr) deliver = [cb = callback_, shared] { cb->OnSuccess(*shared); };
  friend_proxy_callbacks::CacheThenCaller(identifier_, std::move(work), std::move(deliver));
  delete this;
}

void FriendProxySyncFriendGroupCallback::OnError(int code, const std::string& text) {
  friend_proxy_callbacks::FailThenCaller(identifier_, fail_, callback_, code, text);
  delete this;
}

void FriendshipProxyActionCallback::OnSuccess(std::vector<FriendProfile>& result) {
  auto shared = std::make_shared<std::vector<FriendProfile>>(result);
  std::function<void()> work;
  if (success_) work = [success = std::move(success_), shared] { success(*shared); };
  std::function<void()> deliver;
  if (callback_ != nullptr) {
    deliver = [cb = callback_, shared] {
      // OnSuccess takes a non-const reference, so the callback is given its own vector; what it
      // changes there does not reach the list in `shared`.
      cb->profiles = *shared;
      cb->OnSuccess(cb->profiles);
    };
  }
  friend_proxy_callbacks::CacheThenCaller(identifier_, std::move(work), std::move(deliver),
                                          friend_proxy_callbacks::NotLoggedIn(callback_));
  delete this;
}

void FriendshipProxyActionCallback::OnError(int code, const std::string& text) {
  // The final `true` selects the refusal answer: if the queue does not take the job, the caller
  // hears 6014 in place of `code`.
  friend_proxy_callbacks::FailThenCaller(identifier_, fail_, callback_, code, text, true);
  delete this;
}

void FriendshipProxyCallback::OnSuccess() {
  // With no data to carry, the cache function itself is the job; when it is empty, the caller is
  // still answered.
  std::function<void()> work = std::move(success_);
  std::function<void()> deliver;
  if (callback_ != nullptr) deliver = [cb = callback_] { cb->OnSuccess(); };
  friend_proxy_callbacks::CacheThenCaller(identifier_, std::move(work), std::move(deliver),
                                          friend_proxy_callbacks::NotLoggedIn(callback_));
  delete this;
}

void FriendshipProxyCallback::OnError(int code, const std::string& text) {
  friend_proxy_callbacks::FailThenCaller(identifier_, fail_, callback_, code, text, true);
  delete this;
}

}  // namespace imcore
