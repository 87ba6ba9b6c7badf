#include "imkit/bdh/layerRequest/BdhMgr.h"

namespace openbdh {

namespace {
constexpr uint32_t kMaxLevel = 2;
constexpr uint32_t kMaxKind = 3;
constexpr const char* kVideoCommand = "MultipartUploadVodFile";
constexpr const char* kVideoCompression = "gz";
}  // namespace

VideoUpReq::VideoUpReq() : command(kVideoCommand), compression(kVideoCompression) {}

int32_t BdhMgr::CheckUpTask(const std::string& path, uint32_t businessId, uint32_t kind,
                            uint32_t level) {
  if (level > kMaxLevel || kind > kMaxKind || businessId == 0 || path.empty()) {
    return kBdhErrParam;
  }
  return 0;
}

int32_t BdhMgr::submitBdhUpTask(const std::string&, uint32_t, ITransCallback* callback, uint32_t,
                                uint32_t, int, const VideoUpReq*) {
  if (callback == nullptr) return kBdhErrParam;
  callback->onError(kBdhErrNotInitialised, kBdhTextNotInitialised);
  return kBdhErrNotInitialised;
}

int32_t BdhMgr::uploadVideo(const VideoUpReq* request, ITransCallback* callback) {
  if (request == nullptr) return kBdhErrParam;
  return submitBdhUpTask(request->path, request->business_id, callback, kBdhKindVideo, 0, 0,
                         request);
}

}  // namespace openbdh
