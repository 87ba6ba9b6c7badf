#include "imkit/imcore/src/IdCvt.h"

#include "imkit/imcore/src/CoreErrors.h"

namespace imcore {

namespace {

ZELUser WithTinyId(ZELUser user, uint64_t tinyid) {
  user.tinyid = tinyid;
  user.tinyid_str = std::to_string(tinyid);
  return user;
}

}  // namespace

void IdCvt::Put(const ZELUser& user, uint64_t tinyid) {
  std::lock_guard<std::mutex> lock(mutex_);
  userToTinyId_.emplace(user.ToString(), tinyid);
  tinyIdToUser_.emplace(tinyid, user);
}

void IdCvt::localUserIdToTinyId(std::vector<ZELUser>& list, std::vector<ZELUser>& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<ZELUser> rest;
  for (const ZELUser& user : list) {
    auto it = userToTinyId_.find(user.ToString());
    if (it == userToTinyId_.end()) {
      rest.push_back(user);
    } else {
      out.push_back(WithTinyId(user, it->second));
    }
  }
  list.swap(rest);
}

void IdCvt::localTinyIdToUserId(std::vector<uint64_t>& list, std::vector<ZELUser>& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<uint64_t> rest;
  for (uint64_t tinyid : list) {
    if (tinyid == 0 || tinyid == 10000) continue;
    auto it = tinyIdToUser_.find(tinyid);
    if (it == tinyIdToUser_.end()) {
      rest.push_back(tinyid);
    } else {
      out.push_back(WithTinyId(it->second, tinyid));
    }
  }
  list.swap(rest);
}

void IdCvt::UserIdToTinyId(std::vector<ZELUser>& list, UsersFn onSuccess, ErrorFn onError) {
  std::vector<ZELUser> found;
  localUserIdToTinyId(list, found);
  if (list.empty()) {
    if (onSuccess) onSuccess(found);
  } else if (onError) {
    onError(kErrNotLoggedIn, kTextSdkNotLogin);
  }
}

void IdCvt::TinyIdToUserId(std::vector<uint64_t>& list, UsersFn onSuccess, ErrorFn onError) {
  std::vector<ZELUser> found;
  localTinyIdToUserId(list, found);
  if (list.empty()) {
    if (onSuccess) onSuccess(found);
  } else if (onError) {
    onError(kErrNotLoggedIn, kTextSdkNotLogin);
  }
}

}  // namespace imcore
