#include "imkit/DrxSDK/source/base/KeychainOp.h"

namespace {

constexpr const char* kBundleSeedAccount = "bundleSeedID";

plat::KeychainQuery QueryFor(const std::string& userName, const KeychainOp::Group& group) {
  plat::KeychainQuery query;
  query.service = std::string();
  query.account = userName;
  if (group) query.accessGroup = *group;
  return query;
}

}  // namespace

void KeychainOp::setAccessGroup(const Group& group, plat::KeychainItem& item) {
  if (group) item.accessGroup = *group;
}

plat::KeychainItem KeychainOp::getPasswordItemSecDictionaryWithPassword(
    const std::string& password, const std::string& userName, const Group& group) {
  plat::KeychainItem item;
  item.account = userName;
  item.data = password;
  setAccessGroup(group, item);
  return item;
}

bool KeychainOp::addPasswordItem(const std::string& password, const std::string& userName,
                                 const Group& group) {
  if (password.empty() || userName.empty()) return false;
  return plat::Keychain::shared().add(
             getPasswordItemSecDictionaryWithPassword(password, userName, group)) ==
         plat::KeychainStatus::success;
}

std::optional<std::string> KeychainOp::getPasswordItemForUserName(const std::string& userName,
                                                                  const Group& group) {
  if (userName.empty()) return std::nullopt;
  plat::KeychainItem item;
  if (plat::Keychain::shared().find(QueryFor(userName, group), &item) !=
      plat::KeychainStatus::success) {
    return std::nullopt;
  }
  return item.data;
}

bool KeychainOp::updatePasswordItem(const std::string& password, const std::string& userName,
                                    const Group& group) {
  if (password.empty() || userName.empty()) return false;
  plat::Keychain& keychain = plat::Keychain::shared();
  plat::KeychainItem existing;
  if (keychain.find(QueryFor(userName, group), &existing) != plat::KeychainStatus::success) {
    return false;
  }
  // The item found, by its own attributes.
  plat::KeychainQuery query = QueryFor(existing.account, existing.accessGroup);
  query.service = existing.service;
  plat::KeychainUpdate changes;
  changes.data = password;
  return keychain.update(query, changes) == plat::KeychainStatus::success;
}

std::optional<std::string> KeychainOp::getBundleSeedId() {
  plat::Keychain& keychain = plat::Keychain::shared();
  const plat::KeychainQuery query = QueryFor(kBundleSeedAccount, std::nullopt);
  plat::KeychainItem item;
  plat::KeychainStatus status = keychain.find(query, &item);
  if (status == plat::KeychainStatus::itemNotFound) {
    plat::KeychainItem lookup;
    lookup.account = kBundleSeedAccount;
    if (keychain.add(lookup) != plat::KeychainStatus::success) return std::nullopt;
    status = keychain.find(query, &item);
  }
  if (status != plat::KeychainStatus::success) return std::nullopt;
  return item.accessGroup.substr(0, item.accessGroup.find('.'));
}
