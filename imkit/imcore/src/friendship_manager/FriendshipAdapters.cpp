/*
 * Passes the results of friendship requests on to their final receivers. An adapter first saves
 * what it still needs in locals or captures, then deletes itself, and calls the receiver last, so
 * the receiver can run freely without depending on the adapter. The tiny id adapter may put an
 * asynchronous conversion in between.
 */
#include "imkit/imcore/src/friendship_manager/FriendshipAdapters.h"

#include <map>
#include <memory>
#include <utility>

#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/IdCvt.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/UserImp.h"

namespace imcore {

void FriendshipActionTinyIdImpl::OnSuccess(std::vector<FriendProfile>& given) {
  std::vector<uint64_t> tinyids;
  for (const FriendProfile& profile : given) {
    if (profile.tinyId != 0) tinyids.push_back(profile.tinyId);
  }
  // The reply handlers pass this adapter's own list; whatever the caller's
  // list held before is replaced.
  IFriendshipActionCallback* target = callback_;
  target->profiles = std::move(given);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly.
  given.clear();
  // With nothing to convert, the identifiers already present are kept and the answer goes out at
  // once.
  if (tinyids.empty()) {
    delete this;
    target->OnSuccess(target->profiles);
    return;
  }
  std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(identifier_);
  user->GetIdCvt()->TinyIdToUserId(
      tinyids,
      [this, target](const std::vector<ZELUser>& users) {
        std::map<uint64_t, std::string> byTinyId;
        // emplace keeps the first identifier if a tiny id occurs twice.
        for (const ZELUser& found : users) byTinyId.emplace(found.tinyid, found.identifier);
        for (FriendProfile& profile : target->profiles) {
          if (profile.tinyId == 0) continue;
          auto it = byTinyId.find(profile.tinyId);
          profile.identifier = it == byTinyId.end() ? std::string() : it->second;
        }
        // The target was captured by value, so it stays usable once the adapter is gone.
        delete this;
        target->OnSuccess(target->profiles);
      },
      [this, target](int code, const std::string& text) {
        IMCORE_LOGI("TinyIdToUserId failed: %d", code);
        delete this;
        target->OnError(code, text);
      });
}

void FriendshipActionTinyIdImpl::OnError(int code, const std::string& text) {
  IFriendshipActionCallback* target = callback_;
  delete this;
  target->OnError(code, text);
}

void FriendshipGetListImpl::OnSuccess(std::vector<FriendProfile>& given) {
  // Moved out because deleting the adapter destroys its members, including the function about to
  // be called.
  Success success = std::move(success_);
  std::vector<FriendProfile> result = std::move(given);
  delete this;
  if (success) success(result);
}

void FriendshipGetListImpl::OnError(int code, const std::string& text) {
  Error error = std::move(error_);
  // Copied in case the text belongs to something that goes away with the adapter.
  const std::string kept = text;
  delete this;
  if (error) error(code, kept);
}

void FriendshipProxyGetListImpl::OnSuccess(std::vector<FriendProfile> given, uint64_t latestTime,
                                           uint64_t latestSeq) {
  Success success = std::move(success_);
  // Read before the deletion. SetAllFlag must have come earlier, or the receiver gets false.
  const bool all = all_flag_;
  delete this;
  if (success) success(given, latestTime, latestSeq, all);
}

void FriendshipProxyGetListImpl::OnError(int code, std::string text) {
  Error error = std::move(error_);
  delete this;
  if (error) error(code, text);
}

}  // namespace imcore
