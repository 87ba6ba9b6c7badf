// ZELUser: the core's record of one account (account type, the account
// system's application id, identifier, tiny id as text and as number).
#pragma once

#include <cstdint>
#include <string>

namespace imcore {

struct ZELUser {
  std::string account_type;
  std::string app_id_at_3rd;
  std::string identifier;
  std::string tinyid_str = "0";
  uint64_t tinyid = 0;

  // "account_type:identifier:app_id_at_3rd"
  std::string ToString() const { return account_type + ":" + identifier + ":" + app_id_at_3rd; }
  // ToString() + ":" + decimal tiny id
  std::string ToKey() const { return ToString() + ":" + std::to_string(tinyid); }
};

}  // namespace imcore
