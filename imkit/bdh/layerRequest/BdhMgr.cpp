#include "imkit/bdh/layerRequest/BdhMgr.h"

#include <arpa/inet.h>
#include <json/value.h>
#include <uv.h>

#include "imkit/bdh/config/BdhConfigSettings.h"
#include "imkit/bdh/layerFileTransaction/RecompressPicture.h"
#include "imkit/bdh/layerFileTransaction/TransactionWorker.h"
#include "imkit/bdh/layerFileTransaction/VideoUploadInfo.h"
#include "imkit/bdh/utils/BdhLog.h"
#include "imkit/bdh/utils/MD5.h"
#include "imkit/bdh/utils/UVLoop.h"

namespace openbdh {

namespace {

constexpr const char* kBdhMgrSource = "projects/imcore/third_party/bdh/bdhMgr/bdhMgr";
// The start runs under the start lock; its lines name the public operation.
constexpr const char* kStartOperation = "startWorkerThread";
constexpr uint32_t kMaxLevel = 2;
constexpr uint32_t kMaxType = 3;
constexpr uint32_t kFileLevel = 1;
// The download form: every address names the server set's form port
// (80 where the set names none), whatever the server's own port.
constexpr const char* kDownloadScheme = "http://";
constexpr int64_t kDownloadFormPort = 80;
constexpr const char* kDownloadPath = "/asn.com/stddownload_common_file";
constexpr const char* kDownloadVersion = "?ver=";
constexpr const char* kDownloadOpenId = "&openid=";
constexpr const char* kDownloadBusiness = "&bid=10001";
constexpr const char* kDownloadAuthKey = "&authkey=";
constexpr const char* kDownloadFileId = "&fileid=";
constexpr const char* kDownloadFileType = "&filetype=";
// File-type codes of the download form, by upload kind.
constexpr const char* kDownloadFileTypes[] = {"2114", "2107", "2113", "2106"};

// The form port of the current server set; 80 when it names no usable one.
int64_t downloadFormPort() {
  const Json::Value port = bdhServerSetValue(kBdhFormPortKey);
  if (!port.isIntegral()) return kDownloadFormPort;
  const int64_t value = port.asInt64();
  return value > 0 && value < 65536 ? value : kDownloadFormPort;
}

}  // namespace

// The worker thread and what of its set-up is done. A retried start skips
// the steps that succeeded before: setting a live handle up again would
// link it into the loop twice.
struct BdhMgr::WorkerThread {
  uv_thread_t thread{};
  bool started = false;
  bool notify_ready = false;
  bool stop_ready = false;
  bool timer_ready = false;
  bool worker_ready = false;
  std::function<int()> create_hook;
};

BdhMgr::BdhMgr()
    : loop_(std::make_unique<UVLoop>()),
      worker_(std::make_unique<TransactionWorker>(this)),
      thread_(std::make_unique<WorkerThread>()) {}

BdhMgr::~BdhMgr() {
  if (thread_->started) {
    loop_->stopUVLoop();
    uv_thread_join(&thread_->thread);
    thread_->started = false;
  }
  // Cancels every listed transaction without its report; each callback
  // still hears -997.
  worker_.reset();
  loop_.reset();
}

void BdhMgr::setClientInfo(const std::string& tinyidText, uint32_t appId) {
  account_.setClientInfo(tinyidText, appId);
}

void BdhMgr::setCacheDir(const std::string& folder) { account_.setCacheDir(folder); }

void BdhMgr::setSessionKeys(const std::string& transferSig, const std::string& sessionKey) {
  session_keys_.setSigAndKey(transferSig, sessionKey);
}

void BdhMgr::setUploadServers(const std::vector<sockaddr_in>& servers,
                              const std::string& serviceData) {
  server_conf_.setUploadAddrs(servers, serviceData);
}

void BdhMgr::setDownloadServers(const std::vector<DownloadServer>& servers,
                                const std::string& authKey, uint32_t keyParam,
                                uint32_t keyVersion) {
  if (servers.empty()) return;
  std::vector<sockaddr_in> addrs;
  addrs.reserve(servers.size());
  for (const DownloadServer& server : servers) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = server.port;
    address.sin_addr.s_addr = server.ip;
    addrs.push_back(address);
  }
  server_conf_.setDownloadAddrs(addrs);
  server_conf_.setDownloadAuth(authKey, keyParam, keyVersion);
}

int32_t BdhMgr::CheckUpTask(const std::string& path, uint32_t businessId, uint32_t kind,
                            uint32_t level) {
  if (level > kMaxLevel || kind > kMaxType || businessId == 0 || path.empty()) {
    return kBdhErrParam;
  }
  return 0;
}

int32_t BdhMgr::submitBdhUpTask(const std::string& path, uint32_t businessId,
                                ITransCallback* callback, uint32_t level, int resumeOffset) {
  return submitBdhUpTask(path, businessId, callback, kBdhKindPicture, level, resumeOffset,
                         nullptr);
}

int32_t BdhMgr::submitBdhUpTask(const std::string& path, uint32_t businessId,
                                ITransCallback* callback, uint32_t kind, uint32_t level,
                                int resumeOffset, const VideoUploadInfo* video) {
  if (callback == nullptr) {
    BDH_LOGE(kBdhMgrSource, __func__, "submitBdhUpTask cb is null.\n");
    return kBdhErrParam;
  }
  if (!isReady()) {
    BDH_LOGE(kBdhMgrSource, __func__, "submitBdhUpTask sdk not initialed\n");
    callback->onError(kBdhErrNotInitialised, kBdhTextNotInitialised);
    return kBdhErrNotInitialised;
  }
  if (CheckUpTask(path, businessId, kind, level) != 0) {
    BDH_LOGE(kBdhMgrSource, __func__,
             "submitBdhUpTask parameter error, path:%s, busiId:%u, type:%u, level:%u\n",
             path.c_str(), businessId, kind, level);
    callback->onError(kBdhErrParam, kBdhTextParam);
    return kBdhErrParam;
  }
  // Listing and starting go together under the start lock: a submission
  // whose start fails leaves the list again before its callback hears of
  // it, so that no later start runs it and reports a second outcome. The
  // callback hears it outside the lock, free to submit again.
  uint32_t transId = 0;
  int32_t started = 0;
  {
    std::lock_guard<std::mutex> guard(start_mutex_);
    transId = worker_->submitBdhUpTask(path, businessId, callback, kind, level, resumeOffset,
                                       video);
    started = startWorkerThreadLocked();
    if (started < 0) worker_->withdrawTransaction(transId);
  }
  if (started < 0) {
    BDH_LOGE(kBdhMgrSource, __func__, "start WorkerThread error:%d\n", started);
    callback->onError(started, kBdhTextWorkerThread);
    return started;
  }
  return static_cast<int32_t>(transId);
}

int32_t BdhMgr::uploadVideo(const VideoUploadInfo* video, ITransCallback* callback) {
  if (video == nullptr) {
    BDH_LOGE(kBdhMgrSource, __func__, "uploadVideo req is null\n");
    return kBdhErrParam;
  }
  return submitBdhUpTask(video->file_path, static_cast<uint32_t>(video->busi_id), callback,
                         kBdhKindVideo, 0, 0, video);
}

int32_t BdhMgr::uploadFile(const std::string& path, uint32_t businessId,
                           ITransCallback* callback) {
  return submitBdhUpTask(path, businessId, callback, kBdhKindFile, kFileLevel, 0, nullptr);
}

int32_t BdhMgr::uploadPtt(const std::string& path, uint32_t businessId,
                          ITransCallback* callback) {
  return submitBdhUpTask(path, businessId, callback, kBdhKindVoice, kFileLevel, 0, nullptr);
}

int32_t BdhMgr::startWorkerThread() {
  std::lock_guard<std::mutex> guard(start_mutex_);
  return startWorkerThreadLocked();
}

int32_t BdhMgr::startWorkerThreadLocked() {
  WorkerThread& t = *thread_;
  if (t.started) {
    loop_->notifyUVChange();
    return 0;
  }
  if (loop_->loop() == nullptr) {
    BDH_LOGE(kBdhMgrSource, kStartOperation, "uv_loop_init error.");
    return kBdhErrLoopInit;
  }
  // Each set-up step once; a failed one logs its libuv error.
  const auto step = [](bool& done, int rc, const char* format) {
    if (rc != 0) {
      BDH_LOGE(kBdhMgrSource, kStartOperation, format, rc);
      return false;
    }
    done = true;
    return true;
  };
  if (!t.notify_ready &&
      !step(t.notify_ready, loop_->initUVNotify(), "uv_async_init error:%d\n")) {
    return kBdhErrSignalInit;
  }
  if (!t.stop_ready &&
      !step(t.stop_ready, loop_->initUVStop(), "initUVStop uv_async_init error:%d\n")) {
    return kBdhErrSignalInit;
  }
  if (!t.timer_ready &&
      !step(t.timer_ready, loop_->initUVTimer(), "uv_fix_timer_init error:%d\n")) {
    return kBdhErrTimerInit;
  }
  if (!t.worker_ready &&
      !step(t.worker_ready, worker_->init(), "init transworker error:%d\n")) {
    return kBdhErrWorkerInit;
  }
  int rc = t.create_hook ? t.create_hook() : 0;
  if (rc == 0) rc = uv_thread_create(&t.thread, &UVLoop::loop_run, loop_.get());
  if (rc != 0) {
    BDH_LOGE(kBdhMgrSource, kStartOperation, "uv_thread_create error:%d\n", rc);
    return kBdhErrWorkerThread;
  }
  t.started = true;
  return 0;
}

int32_t BdhMgr::applyDownload(const std::string& uuid, uint32_t type,
                              IDownloadCallback* callback) {
  if (callback == nullptr) {
    BDH_LOGE(kBdhMgrSource, __func__, "applyDownloadVideo cb is null.\n");
    return kBdhErrParam;
  }
  if (!isReady()) {
    BDH_LOGE(kBdhMgrSource, __func__, "applyDownloadVideo sdk not initialed\n");
    callback->onError(kBdhErrNotInitialised, kBdhTextNotInitialised);
    return kBdhErrNotInitialised;
  }
  if (type > kMaxType || uuid.empty()) {
    BDH_LOGE(kBdhMgrSource, __func__, "applyDownloadVideo parameter error, uuid:%s, type:%u\n",
             uuid.c_str(), type);
    callback->onError(kBdhErrParam, kBdhTextDownloadParam);
    return kBdhErrParam;
  }
  const std::string authKey = server_conf_.getDownloadAuthKey();
  const std::vector<sockaddr_in> servers = server_conf_.getDownloadAddrs();
  if (authKey.empty() || servers.empty()) {
    // Says which is missing; the key itself never reaches the log.
    BDH_LOGE(kBdhMgrSource, __func__,
             "applyDownloadVideo authkey is %s, download addr count:%zu\n",
             authKey.empty() ? "empty" : "set", servers.size());
    callback->onError(kBdhErrNoAuthKey, kBdhTextNoAuthKey);
    return kBdhErrNoAuthKey;
  }
  char host[INET_ADDRSTRLEN] = {0};
  inet_ntop(AF_INET, &servers.front().sin_addr, host, sizeof host);
  std::string url = kDownloadScheme;
  url += host;
  url += ':';
  url += std::to_string(downloadFormPort());
  url += kDownloadPath;
  url += kDownloadVersion;
  url += std::to_string(server_conf_.getDownloadAuthVersion());
  url += kDownloadOpenId;
  url += account_.getTinyIdText();
  url += kDownloadBusiness;
  url += kDownloadAuthKey;
  url += MD5::toHexUpper(authKey);
  url += kDownloadFileId;
  url += uuid;
  url += kDownloadFileType;
  url += kDownloadFileTypes[type];

  DownloadResult result;
  result.file_id = uuid;
  TransEntry record;
  record.type = type;
  record.url = url;
  result.records.push_back(record);
  for (const sockaddr_in& server : servers) result.addresses.push_back(server.sin_addr.s_addr);
  callback->onSuccess(result);
  return 0;
}

int32_t BdhMgr::cancelBdhTask(int32_t taskId) {
  worker_->cancelTransactionTask(static_cast<uint32_t>(taskId));
  loop_->notifyUVChange();
  return 0;
}

int32_t BdhMgr::cancelAllBdhTask() {
  worker_->cancelAllTransactionTask();
  loop_->notifyUVChange();
  return 0;
}

int BdhMgr::getBdhTaskProgress(int32_t taskId) {
  return worker_->getTransactionProgress(static_cast<uint32_t>(taskId));
}

int32_t BdhMgr::compressPic(const std::string& source, const std::string& destination,
                            uint32_t level) {
  if (source.empty() || destination.empty() || level < 1 || level > kMaxLevel) {
    BDH_LOGE(kBdhMgrSource, __func__, "compressPic parameter illegal. srcPath:%s, destPath:%s, level:%d",
             source.c_str(), destination.c_str(), static_cast<int>(level));
    return kBdhErrParam;
  }
  const int32_t started = startWorkerThread();
  if (started < 0) {
    BDH_LOGE(kBdhMgrSource, __func__, "start WorkerThread error:%d\n", started);
    return started;
  }
  const int64_t size = TransactionWorker::getFileSize(source);
  const int32_t rc =
      size < 0 ? kCompressErrOpenSrc
               : recompressPicture(source.c_str(), static_cast<uint64_t>(size), level,
                                   destination.c_str());
  if (rc != 0) {
    BDH_LOGE(kBdhMgrSource, __func__, "compress pic[%s] error:%d[%s]\n", source.c_str(), rc,
             size < 0 ? "file size unknown" : lastCompressError().c_str());
    return kBdhErrCompress;
  }
  return 0;
}

std::string BdhMgr::tinyidText() const { return account_.getTinyIdText(); }
uint32_t BdhMgr::appId() const { return account_.getAppId(); }
std::string BdhMgr::cacheDir() const { return account_.getCacheDir(); }
bool BdhMgr::isReady() const { return session_keys_.isReady(); }
std::string BdhMgr::transferSig() const { return session_keys_.getTransferSig(); }
std::string BdhMgr::sessionKey() const { return session_keys_.getSessionKey(); }
std::vector<sockaddr_in> BdhMgr::uploadServers() const { return server_conf_.getUploadAddrs(); }
std::string BdhMgr::uploadServiceData() const { return server_conf_.getUploadServiceText(); }
std::vector<sockaddr_in> BdhMgr::downloadServers() const { return server_conf_.getDownloadAddrs(); }
std::string BdhMgr::downloadAuthKey() const { return server_conf_.getDownloadAuthKey(); }
uint32_t BdhMgr::downloadAuthKeyParam() const { return server_conf_.getDownloadAuthParam(); }
uint32_t BdhMgr::downloadAuthKeyVersion() const { return server_conf_.getDownloadAuthVersion(); }

void BdhMgr::setThreadCreateHookForTesting(std::function<int()> hook) {
  std::lock_guard<std::mutex> guard(start_mutex_);
  thread_->create_hook = std::move(hook);
}

}  // namespace openbdh
