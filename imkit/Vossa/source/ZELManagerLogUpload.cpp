// The manager's log upload: the tail of one log file, gzipped, posted as a
// signed multipart form to the log store, on a serial queue of its own.
#include <condition_variable>
#include <memory>
#include <mutex>

#include "imkit/Vossa/source/OMCustomLogger.h"
#include "imkit/Vossa/source/ZELLogUpload.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "imkit/imcore/src/pbgen/LogUploadPaths.h"
#include "platform/Clock.h"
#include "platform/MainLoop.h"
#include "platform/WorkQueue.h"
#include "platform/net/HttpRequest.h"

namespace {

constexpr const char* kNone = "(null)";

// What the store answered, handed from the main loop to the upload's queue.
struct UploadAnswer {
  std::mutex mutex;
  std::condition_variable cv;
  bool done = false;
  std::string response = kNone;
  std::string error = kNone;
};

// Posts the body from the main loop (where requests live) and waits on the
// calling queue for the answer; the request's own time-out ends the wait.
std::shared_ptr<UploadAnswer> post(const std::string& url, const std::string& authorization,
                             std::string body) {
  auto shared = std::make_shared<UploadAnswer>();
  plat::MainLoop::main().post([url, authorization, body = std::move(body), shared]() mutable {
    auto request = plat::net::HttpRequest::requestWithURL(url);
    request->setRequestMethod("POST");
    request->addRequestHeader("Content-Type", ZELLogUpload::contentType());
    request->addRequestHeader("Authorization", authorization);
    request->setTimeOutSeconds(zel::kLogUploadTimeout);
    request->setPostBody(std::vector<uint8_t>(body.begin(), body.end()));
    auto finish = [shared](std::string response, std::string error) {
      std::lock_guard<std::mutex> lock(shared->mutex);
      shared->response = std::move(response);
      shared->error = std::move(error);
      shared->done = true;
      shared->cv.notify_all();
    };
    request->setCompletionBlock([finish](plat::net::HttpRequest& r) {
      finish("status " + std::to_string(r.responseStatusCode()), kNone);
    });
    request->setFailedBlock([finish](plat::net::HttpRequest& r) {
      finish(kNone, r.error() ? r.error()->description : std::string(kNone));
    });
    request->startAsynchronous();
  });
  std::unique_lock<std::mutex> lock(shared->mutex);
  shared->cv.wait(lock, [&] { return shared->done; });
  return shared;
}

}  // namespace

void ZELManager::uploadLogFile(const std::string& path, const std::string& tag) {
  const std::optional<std::string> identifier = getCurrentIdentifier();
  if (path.empty() || tag.empty() || !identifier || identifier->empty()) return;
  VOSSA_LOGW("uploading [%s]", path.c_str());
  // The tag and the date become the object's name in the store's address.
  const std::optional<std::string> date = ZELLogUpload::dateOfPath(path);
  if (!date || !imcore::isLogUploadTag(tag)) {
    VOSSA_LOGW("upload log refused: no date or a bad tag:%s", path.c_str());
    return;
  }
  auto queue = std::make_shared<plat::WorkQueue>(zel::kLogUploadQueueName);
  std::shared_ptr<ZELManager> self = shared_from_this();
  queue->async([self, path, tag, date = *date, holder = queue]() mutable {
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                            plat::Clock::current().wallNow().time_since_epoch())
                            .count();
    const ZELLogUploadSettings settings = ZELLogUploadSettings::fromBuildSettings();
    const std::string name = ZELLogUpload::objectName(tag, date, self->user()->tinyId);
    const std::string signing = ZELLogUpload::signingString(settings, now);
    const std::string authorization = ZELLogUpload::authorization(settings.secretKey, signing);
    const std::string url = ZELLogUpload::objectUrl(settings, name);
    [&] {
      const std::optional<std::string> content = ZELLogUpload::readTail(path);
      if (!content) {
        VOSSA_LOGW("getFileContent failed:%s", path.c_str());
        return;
      }
      const std::optional<std::string> compressed =
          ZELLogUpload::gzip(*content, ZELLogUpload::tempPath(self->getLogPath(), now));
      if (!compressed) {
        VOSSA_LOGW("compress failed:%s", path.c_str());
        return;
      }
      VOSSA_LOGE("upload log: filename=%s time=%u", path.c_str(), static_cast<unsigned>(now));
      const std::shared_ptr<UploadAnswer> answer =
          post(url, authorization, ZELLogUpload::multipartBody(*compressed));
      VOSSA_LOGE("upload log result: resp=%s error=%s", answer->response.c_str(),
                 answer->error.c_str());
    }();
    // The queue cannot end itself: the main loop lets it go.
    plat::MainLoop::main().post([queue = std::move(holder)] {});
  });
}
