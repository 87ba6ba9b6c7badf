// The callbacks through which the transfer manager answers the IM core, and
// the results they carry. The core implements them; the manager calls
// exactly one of onError / onSuccess per request.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace openbdh {

// One stored form of an uploaded picture or file.
struct TransEntry {
  uint32_t type = 0;  // 1 full size, 2 thumbnail, 4 large
  std::string url;
  uint32_t size = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};

struct UploadResult {
  std::string uuid;
  uint32_t number = 0;
  std::vector<TransEntry> entries;
};

struct DownloadResult {
  std::string file_id;
  std::vector<TransEntry> records;
  // IPv4 addresses of the download servers, network byte order.
  std::vector<uint32_t> addresses;
};

class ITransCallback {
 public:
  virtual ~ITransCallback() = default;
  virtual void onError(int32_t code, const std::string& text) = 0;
  virtual void onSuccess(const UploadResult& result) = 0;
  virtual void onProgress(uint32_t percent) = 0;
};

class IDownloadCallback {
 public:
  virtual ~IDownloadCallback() = default;
  virtual void onError(int32_t code, const std::string& text) = 0;
  virtual void onSuccess(const DownloadResult& result) = 0;
};

}  // namespace openbdh
