// BdhMgr: the big-data transfer's front door for the IM core, one per
// signed-in user object. It keeps the account, the picture cache folder,
// the transfer keys (`SessionKeys`) and the server lists (`ServerConf`)
// that the core hands it, and owns the engine: the transaction worker, the
// event loop (`UVLoop`) and the worker thread that runs that loop.
//
// Every operation runs on its caller's thread. An upload is checked, listed
// on the transaction worker and handed to the worker thread by waking the
// loop; the thread is started by the first operation that needs it. From
// then on the upload's progress and outcome reach its callback on the
// worker thread; refusals at submission reach it at once on the caller's.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "imkit/bdh/config/ServerConf.h"
#include "imkit/bdh/config/SessionKeys.h"
#include "imkit/bdh/layerRequest/BdhCallbacks.h"
#include "imkit/bdh/utils/AccountInfo.h"

namespace openbdh {

class TransactionWorker;
class UVLoop;
struct VideoUploadInfo;

inline constexpr int32_t kBdhErrParam = -989;
inline constexpr int32_t kBdhErrNotInitialised = -988;
inline constexpr int32_t kBdhErrNoAuthKey = -981;
inline constexpr int32_t kBdhErrCompress = -994;
// Failures of the worker thread's start, by step.
inline constexpr int32_t kBdhErrLoopInit = -1;
inline constexpr int32_t kBdhErrSignalInit = -2;
inline constexpr int32_t kBdhErrTimerInit = -3;
inline constexpr int32_t kBdhErrWorkerInit = -4;
inline constexpr int32_t kBdhErrWorkerThread = -5;
inline constexpr int kBdhNoTaskProgress = 100;
inline constexpr const char* kBdhTextParam = "submit bdhup parameter error";
inline constexpr const char* kBdhTextNotInitialised = "sdk not initialed";
inline constexpr const char* kBdhTextWorkerThread = "create worker thread error";
inline constexpr const char* kBdhTextDownloadParam = "apply download video parameter error";
inline constexpr const char* kBdhTextNoAuthKey = "apply download video no authkey or addr";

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
  // Stops and joins the worker thread when it runs, then cancels every
  // upload still listed without a transfer report (each callback hears
  // -997 "task is canceled").
  virtual ~BdhMgr();
  BdhMgr(const BdhMgr&) = delete;
  BdhMgr& operator=(const BdhMgr&) = delete;

  void setClientInfo(const std::string& tinyidText, uint32_t appId);
  void setCacheDir(const std::string& folder);
  // Each value replaces the stored one only when it is not empty.
  void setSessionKeys(const std::string& transferSig, const std::string& sessionKey);
  // An empty list leaves list and text as they were.
  void setUploadServers(const std::vector<sockaddr_in>& servers, const std::string& serviceData);
  // A list with a server replaces the list, then the key is kept when not
  // empty, the parameter when not 0, the version always. A list without
  // any server changes nothing at all: the core hands over every download
  // entry of a reply, usable servers or not.
  void setDownloadServers(const std::vector<DownloadServer>& servers, const std::string& authKey,
                          uint32_t keyParam, uint32_t keyVersion);

  // The short form for pictures: kind 0, no video record.
  int32_t submitBdhUpTask(const std::string& path, uint32_t businessId, ITransCallback* callback,
                          uint32_t level, int resumeOffset);
  // The new transaction id, or a negative code that the callback's onError
  // has also been given (none without a callback). `level` 1 and 2
  // recompress a picture first; at level 0 the first `resumeOffset` / 4096
  // blocks count as held by the server. `video` is the record of a video
  // upload (null otherwise); the transaction copies it.
  virtual int32_t submitBdhUpTask(const std::string& path, uint32_t businessId,
                                  ITransCallback* callback, uint32_t kind, uint32_t level,
                                  int resumeOffset, const VideoUploadInfo* video);
  // Kind 2 with the record's path and business id at level 0; without a
  // record -989 and nothing reported.
  virtual int32_t uploadVideo(const VideoUploadInfo* video, ITransCallback* callback);
  // Kind 1, level 1.
  int32_t uploadFile(const std::string& path, uint32_t businessId, ITransCallback* callback);
  // Kind 3, level 1.
  int32_t uploadPtt(const std::string& path, uint32_t businessId, ITransCallback* callback);
  // 0 when a submission's arguments are acceptable, else -989 (level above
  // 2, kind above 3, business id 0 or an empty path).
  static int32_t CheckUpTask(const std::string& path, uint32_t businessId, uint32_t kind,
                             uint32_t level);
  // 0 once the worker thread runs (a later call only wakes the loop), or
  // the negative code of the step that failed; concurrent first starts
  // are serialised, and a failed start is tried again by the next call.
  int32_t startWorkerThread();
  // Builds the download address of a stored file and answers at once on
  // the calling thread; nothing goes to the network.
  int32_t applyDownload(const std::string& uuid, uint32_t type, IDownloadCallback* callback);
  // The cancellation is carried out on the worker thread, where the
  // upload's callback hears -997; an unknown id changes nothing.
  int32_t cancelBdhTask(int32_t taskId);
  int32_t cancelAllBdhTask();
  // Percent, or 100 for an id that is not listed.
  int getBdhTaskProgress(int32_t taskId);
  // A recompressed copy of a picture at level 1 or 2, on the calling
  // thread: 0, -989 for arguments out of range, -994 when the copy failed
  // or was not needed (the destination is then not written).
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

  // Runs just before the worker thread would be created; a non-zero
  // result stands for the creation's failure (tests force and count
  // starts through it). An empty function restores plain creation.
  void setThreadCreateHookForTesting(std::function<int()> hook);

 private:
  struct WorkerThread;

  int32_t startWorkerThreadLocked();

  AccountInfo account_;
  ServerConf server_conf_;
  SessionKeys session_keys_;
  std::unique_ptr<UVLoop> loop_;
  std::unique_ptr<TransactionWorker> worker_;
  std::unique_ptr<WorkerThread> thread_;
  // Guards the start: the flags of the set-up steps already done (a
  // retried start does not set a live handle up twice) and `started`.
  std::mutex start_mutex_;
};

}  // namespace openbdh
