// KeychainOp: stateless operations over the platform keychain that keep one
// text per account name as a generic-password item (empty service),
// optionally inside an access group. The device identifier is kept this
// way. Every keychain error becomes false or nothing; nothing is logged.
#pragma once

#include <optional>
#include <string>

#include "platform/Keychain.h"

class KeychainOp {
 public:
  using Group = std::optional<std::string>;

  // Adds the access group to the item when one is given.
  static void setAccessGroup(const Group& group, plat::KeychainItem& item);
  // The item of the text under the account name, with the group.
  static plat::KeychainItem getPasswordItemSecDictionaryWithPassword(const std::string& password,
                                                                     const std::string& userName,
                                                                     const Group& group);
  // False for an empty text or name and when an item of the name exists.
  static bool addPasswordItem(const std::string& password, const std::string& userName,
                              const Group& group);
  static std::optional<std::string> getPasswordItemForUserName(const std::string& userName,
                                                               const Group& group);
  // False for an empty text or name and when no item of the name exists.
  static bool updatePasswordItem(const std::string& password, const std::string& userName,
                                 const Group& group);
  // The prefix of the application's default access group, read from (and
  // on first use created as) the item "bundleSeedID".
  static std::optional<std::string> getBundleSeedId();
};
