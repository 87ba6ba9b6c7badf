// PicUpCallBack and ApplyDownloadVideoCallBack: the adapters that turn the
// big-data transfer's answers into the public layer's upload and
// download-address callbacks. Each is made on the heap per request and
// deletes itself after its success or error (not after progress).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imkit/bdh/layerRequest/BdhCallbacks.h"
#include "imkit/imcore/src/UserCallbacks.h"

namespace imcore {

inline constexpr int kErrNoResourceUrl = 6100;
inline constexpr const char* kTextNoResourceUrl = "not found resource url";

class PicUpCallBack final : public openbdh::ITransCallback {
 public:
  // `taskId` is filled in by the submitter once the transfer accepted the
  // upload; the adapter may already be gone by then.
  PicUpCallBack(std::shared_ptr<std::atomic<int32_t>> taskId, IImageUploadCallback* callback,
                std::string identifier);
  void onProgress(uint32_t percent) override;
  void onError(int32_t code, const std::string& text) override;
  void onSuccess(openbdh::DownloadInfo* info) override;

  // The public result of a transfer result: entries 1, 2, 4 with the
  // thumbnail and large dimensions computed from the full-size one.
  static PicUpResult BuildResult(const openbdh::DownloadInfo& result);

 private:
  std::shared_ptr<std::atomic<int32_t>> task_id_;
  IImageUploadCallback* callback_;
  std::string identifier_;
};

class ApplyDownloadVideoCallBack final : public openbdh::IDownloadCallback {
 public:
  ApplyDownloadVideoCallBack(uint32_t type, IApplyDownloadFileCallback* callback)
      : type_(type), callback_(callback) {}
  void onError(int32_t code, const std::string& text) override;
  void onSuccess(const openbdh::DownloadResult& result) override;

  // The URL itself, then one per server address (network byte order) made
  // of "http://", the dotted address and the URL's port and path.
  static std::vector<std::string> DownloadUrls(const std::string& url,
                                               const std::vector<uint32_t>& addresses);

 private:
  uint32_t type_;
  IApplyDownloadFileCallback* callback_;
};

}  // namespace imcore
