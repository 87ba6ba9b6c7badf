// BdhMgr: the big-data transfer's front door for the IM core, one per
// signed-in user object. It keeps the account, the picture cache folder,
// the transfer keys (`SessionKeys`) and the server lists (`ServerConf`)
// that the core hands it, and owns the engine's event loop (`UVLoop`),
// through which the engine's workers reach the loop and its clock.
//
// The transfer engine itself (connections, transactions, the worker thread)
// joins it with the transfer subsystem; until then a request that passes
// the argument and key checks is refused as a manager whose worker cannot
// start, and nothing is ever transferred.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imkit/bdh/layerRequest/BdhCallbacks.h"
#include "imkit/bdh/config/ServerConf.h"
#include "imkit/bdh/config/SessionKeys.h"
#include "imkit/bdh/utils/AccountInfo.h"

namespace openbdh {

class UVLoop;

inline constexpr int32_t kBdhErrParam = -989;
inline constexpr int32_t kBdhErrNotInitialised = -988;
inline constexpr int32_t kBdhErrNoAuthKey = -981;
inline constexpr int32_t kBdhErrCompress = -994;
inline constexpr int32_t kBdhErrWorkerThread = -5;
inline constexpr int kBdhNoTaskProgress = 100;
inline constexpr const char* kBdhTextParam = "submit bdhup parameter error";
inline constexpr const char* kBdhTextNotInitialised = "sdk not initialed";

// Upload kinds.
inline constexpr uint32_t kBdhKindPicture = 0;
inline constexpr uint32_t kBdhKindFile = 1;
inline constexpr uint32_t kBdhKindVideo = 2;
inline constexpr uint32_t kBdhKindVoice = 3;

// A download server as the key-and-address reply names it.
struct DownloadServer {
  uint32_t ip = 0;    // network byte order
  uint16_t port = 0;  // as placed into the socket address
};

class BdhMgr {
 public:
  BdhMgr();
  virtual ~BdhMgr();
  BdhMgr(const BdhMgr&) = delete;
  BdhMgr& operator=(const BdhMgr&) = delete;

  void setClientInfo(const std::string& tinyidText, uint32_t appId);
  void setCacheDir(const std::string& folder);
  // Each value replaces the stored one only when it is not empty.
  void setSessionKeys(const std::string& transferSig, const std::string& sessionKey);
  // An empty list leaves list and text as they were.
  void setUploadServers(const std::vector<sockaddr_in>& servers, const std::string& serviceData);
  // An empty list leaves the list as it was; the key is kept when not
  // empty, the parameter when not 0, the version always.
  void setDownloadServers(const std::vector<DownloadServer>& servers, const std::string& authKey,
                          uint32_t keyParam, uint32_t keyVersion);

  // The new transaction id, or a negative code that the callback's onError
  // has also been given (none without a callback).
  int32_t submitBdhUpTask(const std::string& path, uint32_t businessId, ITransCallback* callback,
                          uint32_t type, uint32_t level, int resumeOffset);
  // The full form: `extra` is the picture's compression level, `video` the
  // record of a video upload (null otherwise). The short form above is
  // this one without a record.
  virtual int32_t submitBdhUpTask(const std::string& path, uint32_t businessId,
                                  ITransCallback* callback, uint32_t kind, uint32_t level,
                                  int extra, const VideoUpReq* video);
  // Kind 2 with the record's path and business number at level 0; without
  // a record -989 and nothing reported.
  virtual int32_t uploadVideo(const VideoUpReq* request, ITransCallback* callback);
  // 0 when a submission's arguments are acceptable, else -989 (level above
  // 2, kind above 3, business number 0 or an empty path).
  static int32_t CheckUpTask(const std::string& path, uint32_t businessId, uint32_t kind,
                             uint32_t level);
  int32_t applyDownload(const std::string& uuid, uint32_t type, IDownloadCallback* callback);
  void cancelBdhTask(int32_t taskId);
  int32_t cancelAllBdhTask();
  int getBdhTaskProgress(int32_t taskId);
  int32_t compressPic(const std::string& source, const std::string& destination, uint32_t level);

  // What the manager was handed (for the core's own checks and tests).
  std::string tinyidText() const;
  uint32_t appId() const;
  std::string cacheDir() const;
  // The manager's own account record, which its layers read: each
  // signed-in user's manager has one, so requests carry their own tiny id.
  const AccountInfo& accountInfo() const { return account_; }
  // The manager's servers and keys, read by its layers (per manager, like
  // the account record).
  ServerConf& serverConf() { return server_conf_; }
  const SessionKeys& sessionKeys() const { return session_keys_; }
  // The engine's loop; the workers, requests and connections reach the
  // loop and its clock through it.
  UVLoop* getUVLoop() { return loop_.get(); }
  bool isReady() const;
  std::string transferSig() const;
  std::string sessionKey() const;
  std::vector<sockaddr_in> uploadServers() const;
  std::string uploadServiceData() const;
  std::vector<sockaddr_in> downloadServers() const;
  std::string downloadAuthKey() const;
  uint32_t downloadAuthKeyParam() const;
  uint32_t downloadAuthKeyVersion() const;

 private:
  AccountInfo account_;
  ServerConf server_conf_;
  SessionKeys session_keys_;
  std::unique_ptr<UVLoop> loop_;
};

}  // namespace openbdh
