// IdCvt: one signed-in user's conversion between identifiers and tiny ids,
// with a local table of every pair it has learnt. The message side uses it
// to name the senders of pushed messages and the peers of read reports.
//
// The local table stands here; asking the server for unknown ids does not
// yet, so a conversion that needs the server fails with 6014.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "imkit/imcore/src/ZELUser.h"

namespace imcore {

class IdCvt {
 public:
  using UsersFn = std::function<void(const std::vector<ZELUser>&)>;
  using ErrorFn = std::function<void(int code, const std::string& text)>;

  explicit IdCvt(std::string identifier) : identifier_(std::move(identifier)) {}
  virtual ~IdCvt() = default;

  // Records with their tiny ids; `list` keeps only what was not known.
  virtual void UserIdToTinyId(std::vector<ZELUser>& list, UsersFn onSuccess, ErrorFn onError);
  virtual void TinyIdToUserId(std::vector<uint64_t>& list, UsersFn onSuccess, ErrorFn onError);
  // Learns a pair; the first pair learnt for a record or a tiny id stays.
  void Put(const ZELUser& user, uint64_t tinyid);
  void localUserIdToTinyId(std::vector<ZELUser>& list, std::vector<ZELUser>& out);
  void localTinyIdToUserId(std::vector<uint64_t>& list, std::vector<ZELUser>& out);

 private:
  std::mutex mutex_;
  std::map<std::string, uint64_t> userToTinyId_;  // by the record's key text
  std::map<uint64_t, ZELUser> tinyIdToUser_;
  std::string identifier_;
};

}  // namespace imcore
