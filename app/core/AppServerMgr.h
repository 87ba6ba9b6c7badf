// AppServerMgr: the application server set this run talks to (the local test
// network, production or the developer's test set) and its addresses: the
// API base of every signed request, the resource base of pictures and files,
// the version-check address and the administrative IM account. The set is
// chosen once, when the instance is made, from the stored type; a new choice
// takes effect at the next start. Hosts and schemes of each set are build
// settings ("appServer.sets.<set>"). Process-wide, main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

// One entry of the developer's list of server sets.
class ApiServerObj {
 public:
  ApiServerObj(std::string name, unsigned long type) : name_(std::move(name)), type_(type) {}
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  unsigned long type() const { return type_; }
  void setType(unsigned long type) { type_ = type; }

 private:
  std::string name_;
  unsigned long type_;
};

class AppServerMgr {
 public:
  static constexpr unsigned long kInsideServerType = 10;
  static constexpr unsigned long kOutsideServerType = 20;
  static constexpr unsigned long kVelkoServerType = 30;

  static AppServerMgr& sharedInstance();
  // Forgets the instance; the next use chooses the set again, as a new
  // start would.
  static void resetForTesting();

  const std::string& getApiUrl() const { return api_url_; }
  const std::string& getResUrl() const { return res_url_; }
  const std::string& getUpdateUrl() const { return update_url_; }
  const std::string& getImAdminAccount() const { return im_admin_account_; }
  unsigned long currentServerType() const { return currentServerType_; }

  // The three sets in the order of the developer's list.
  std::vector<std::shared_ptr<ApiServerObj>> getServerTypes() const;
  // Stores the type for the next start and tells the user so; the set in
  // use does not change.
  void saveServerType(unsigned long type);
  // Loads a set into the four addresses and names.
  void initServerConfigWithServerType(unsigned long type);

 private:
  AppServerMgr();
  void initDefaultValue();
  void initInsideServerConfig();
  void initOutsideServerConfig();
  void initVelkoServerConfig();

  std::string api_url_;
  std::string res_url_;
  std::string update_url_;
  std::string im_admin_account_;
  unsigned long currentServerType_ = kOutsideServerType;
};
