#include "imkit/bdh/layerRequest/BdhMgr.h"

namespace openbdh {

namespace {
constexpr uint32_t kMaxLevel = 2;
constexpr uint32_t kMaxType = 3;
constexpr const char* kVideoCommand = "MultipartUploadVodFile";
constexpr const char* kVideoCompression = "gz";
constexpr const char* kTextWorkerThread = "create worker thread error";
constexpr const char* kTextDownloadParam = "apply download video parameter error";
constexpr const char* kTextNoAuthKey = "apply download video no authkey or addr";
}  // namespace

BdhMgr::BdhMgr() = default;
BdhMgr::~BdhMgr() = default;

void BdhMgr::setClientInfo(const std::string& tinyidText, uint32_t appId) {
  account_.setClientInfo(tinyidText, appId);
}

void BdhMgr::setCacheDir(const std::string& folder) { account_.setCacheDir(folder); }

void BdhMgr::setSessionKeys(const std::string& transferSig, const std::string& sessionKey) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!transferSig.empty()) transferSig_ = transferSig;
  if (!sessionKey.empty()) sessionKey_ = sessionKey;
}

void BdhMgr::setUploadServers(const std::vector<sockaddr_in>& servers,
                              const std::string& serviceData) {
  if (servers.empty()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  uploadServers_ = servers;
  uploadServiceData_ = serviceData;
}

void BdhMgr::setDownloadServers(const std::vector<DownloadServer>& servers,
                                const std::string& authKey, uint32_t keyParam,
                                uint32_t keyVersion) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!servers.empty()) {
    downloadServers_.clear();
    for (const DownloadServer& server : servers) {
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = server.port;
      address.sin_addr.s_addr = server.ip;
      downloadServers_.push_back(address);
    }
  }
  if (!authKey.empty()) authKey_ = authKey;
  if (keyParam != 0) authKeyParam_ = keyParam;
  authKeyVersion_ = keyVersion;
}

VideoUpReq::VideoUpReq() : command(kVideoCommand), compression(kVideoCompression) {}

int32_t BdhMgr::CheckUpTask(const std::string& path, uint32_t businessId, uint32_t kind,
                            uint32_t level) {
  if (level > kMaxLevel || kind > kMaxType || businessId == 0 || path.empty()) {
    return kBdhErrParam;
  }
  return 0;
}

int32_t BdhMgr::submitBdhUpTask(const std::string& path, uint32_t businessId,
                                ITransCallback* callback, uint32_t type, uint32_t level,
                                int resumeOffset) {
  return submitBdhUpTask(path, businessId, callback, type, level, resumeOffset, nullptr);
}

int32_t BdhMgr::submitBdhUpTask(const std::string& path, uint32_t businessId,
                                ITransCallback* callback, uint32_t kind, uint32_t level,
                                int /*extra*/, const VideoUpReq* /*video*/) {
  if (callback == nullptr) return kBdhErrParam;
  if (!isReady()) {
    callback->onError(kBdhErrNotInitialised, kBdhTextNotInitialised);
    return kBdhErrNotInitialised;
  }
  if (CheckUpTask(path, businessId, kind, level) != 0) {
    callback->onError(kBdhErrParam, kBdhTextParam);
    return kBdhErrParam;
  }
  callback->onError(kBdhErrWorkerThread, kTextWorkerThread);
  return kBdhErrWorkerThread;
}

int32_t BdhMgr::uploadVideo(const VideoUpReq* request, ITransCallback* callback) {
  if (request == nullptr) return kBdhErrParam;
  return submitBdhUpTask(request->path, request->business_id, callback, kBdhKindVideo, 0, 0,
                         request);
}

int32_t BdhMgr::applyDownload(const std::string& uuid, uint32_t /*type*/,
                              IDownloadCallback* callback) {
  if (callback == nullptr) return kBdhErrParam;
  if (uuid.empty()) {
    callback->onError(kBdhErrParam, kTextDownloadParam);
    return kBdhErrParam;
  }
  bool haveKey = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    haveKey = !authKey_.empty() && !downloadServers_.empty();
  }
  if (!haveKey) {
    callback->onError(kBdhErrNoAuthKey, kTextNoAuthKey);
    return kBdhErrNoAuthKey;
  }
  callback->onError(kBdhErrWorkerThread, kTextWorkerThread);
  return kBdhErrWorkerThread;
}

void BdhMgr::cancelBdhTask(int32_t /*taskId*/) {}

// No transaction is ever listed, so none is cancelled.
int32_t BdhMgr::cancelAllBdhTask() { return 0; }

int BdhMgr::getBdhTaskProgress(int32_t /*taskId*/) { return kBdhNoTaskProgress; }

int32_t BdhMgr::compressPic(const std::string&, const std::string&, uint32_t) {
  return kBdhErrCompress;
}

std::string BdhMgr::tinyidText() const { return account_.getTinyIdText(); }
uint32_t BdhMgr::appId() const { return account_.getAppId(); }
std::string BdhMgr::cacheDir() const { return account_.getCacheDir(); }
bool BdhMgr::isReady() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !transferSig_.empty() && !sessionKey_.empty();
}
std::string BdhMgr::transferSig() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return transferSig_;
}
std::string BdhMgr::sessionKey() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sessionKey_;
}
std::vector<sockaddr_in> BdhMgr::uploadServers() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return uploadServers_;
}
std::string BdhMgr::uploadServiceData() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return uploadServiceData_;
}
std::vector<sockaddr_in> BdhMgr::downloadServers() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return downloadServers_;
}
std::string BdhMgr::downloadAuthKey() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return authKey_;
}
uint32_t BdhMgr::downloadAuthKeyParam() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return authKeyParam_;
}
uint32_t BdhMgr::downloadAuthKeyVersion() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return authKeyVersion_;
}

}  // namespace openbdh
