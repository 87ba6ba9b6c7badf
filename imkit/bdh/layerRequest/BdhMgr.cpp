#include "imkit/bdh/layerRequest/BdhMgr.h"

#include "imkit/bdh/layerFileTransaction/VideoUploadInfo.h"
#include "imkit/bdh/utils/UVLoop.h"

namespace openbdh {

namespace {
constexpr uint32_t kMaxLevel = 2;
constexpr uint32_t kMaxType = 3;
constexpr const char* kTextWorkerThread = "create worker thread error";
constexpr const char* kTextDownloadParam = "apply download video parameter error";
constexpr const char* kTextNoAuthKey = "apply download video no authkey or addr";
}  // namespace

BdhMgr::BdhMgr() : loop_(std::make_unique<UVLoop>()) {}
BdhMgr::~BdhMgr() = default;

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
  std::vector<sockaddr_in> addrs;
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

VideoUpReq::VideoUpReq() : command(kVideoUploadAction), compression(kVideoUploadOption) {}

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
  if (server_conf_.getDownloadAuthKey().empty() || server_conf_.getDownloadAddrs().empty()) {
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
bool BdhMgr::isReady() const { return session_keys_.isReady(); }
std::string BdhMgr::transferSig() const { return session_keys_.getTransferSig(); }
std::string BdhMgr::sessionKey() const { return session_keys_.getSessionKey(); }
std::vector<sockaddr_in> BdhMgr::uploadServers() const { return server_conf_.getUploadAddrs(); }
std::string BdhMgr::uploadServiceData() const { return server_conf_.getUploadServiceText(); }
std::vector<sockaddr_in> BdhMgr::downloadServers() const { return server_conf_.getDownloadAddrs(); }
std::string BdhMgr::downloadAuthKey() const { return server_conf_.getDownloadAuthKey(); }
uint32_t BdhMgr::downloadAuthKeyParam() const { return server_conf_.getDownloadAuthParam(); }
uint32_t BdhMgr::downloadAuthKeyVersion() const { return server_conf_.getDownloadAuthVersion(); }

}  // namespace openbdh
