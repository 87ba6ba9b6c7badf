// What the crash writer writes in its n-th round, shared by the writer and
// the test that checks what a reopen finds.
#pragma once

#include <string>
#include <vector>

#include "msg.pb.h"

namespace imcore::testing {

// A received text message with seq and rand n, client time 1000 + n.
inline pb::Msg CrashWriterMessage(long n) {
  pb::Msg record;
  record.set_status(2);
  record.set_seq(static_cast<uint64_t>(n));
  record.set_rand(static_cast<uint64_t>(n));
  record.set_client_time(1000 + n);
  record.set_sender("bob");
  auto* elem = record.add_elems();
  elem->set_type(1);
  elem->mutable_text()->set_text("message " + std::to_string(n) + std::string(200, 'x'));
  return record;
}

// Friend list n: five identifiers that name the round.
inline std::vector<std::string> CrashWriterFriends(long n) {
  std::vector<std::string> ids;
  for (int i = 0; i < 5; ++i) ids.push_back("friend_" + std::to_string(n) + "_" + std::to_string(i));
  return ids;
}

}  // namespace imcore::testing
