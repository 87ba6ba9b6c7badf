// ServerConf: the big-data servers one transfer manager talks to: the
// upload servers (with the service text kept beside them), a built-in list
// used until the first key-and-address answer, and the download servers
// with their authorization key. Each manager owns one, like its account
// record, so that two signed-in users never share servers or keys.
// Written on the IM core's thread, read on the engine's worker thread and
// by callers: every setter and getter works under the object's own lock
// and getters hand out copies.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <string>
#include <vector>

#include "imkit/bdh/utils/CMutex.h"

namespace openbdh {

// Every built-in server listens on this port.
inline constexpr uint16_t kBuiltInServerPort = 8080;

class ServerConf {
 public:
  // The built-in servers and the fallback come from the settings of the
  // current server set ("bdhBuiltInServers", "bdhFallbackServer").
  ServerConf();
  ServerConf(const ServerConf&) = delete;
  ServerConf& operator=(const ServerConf&) = delete;

  // The first upload server; without any, the built-in entry of the
  // current wall-clock second (logged), or the fallback when there is no
  // built-in entry.
  sockaddr_in getAddr() const;
  // Moves the first upload server to the end (a connection whose first
  // connect failed lets the next one try the next server).
  void rotate();
  // An empty list keeps both list and text.
  void setUploadAddrs(const std::vector<sockaddr_in>& addrs, const std::string& text);
  // An empty list keeps the stored one.
  void setDownloadAddrs(const std::vector<sockaddr_in>& addrs);
  // The key is kept when the new one is empty, the parameter when the new
  // one is 0; the version is always taken.
  void setDownloadAuth(const std::string& key, uint32_t param, uint32_t version);

  std::vector<sockaddr_in> getUploadAddrs() const;
  std::string getUploadServiceText() const;
  std::vector<sockaddr_in> getBuiltInAddrs() const;
  std::vector<sockaddr_in> getDownloadAddrs() const;
  std::string getDownloadAuthKey() const;
  uint32_t getDownloadAuthParam() const;
  uint32_t getDownloadAuthVersion() const;

 private:
  mutable CMutex lock_;
  std::vector<sockaddr_in> upload_addrs_;
  std::vector<sockaddr_in> built_in_addrs_;
  sockaddr_in fallback_addr_{};
  std::string upload_service_text_;
  std::vector<sockaddr_in> download_addrs_;
  std::string download_auth_key_;
  uint32_t download_auth_param_ = 0;
  uint32_t download_auth_version_ = 0;
};

}  // namespace openbdh
