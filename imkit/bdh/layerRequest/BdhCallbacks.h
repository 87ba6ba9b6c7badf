// The callbacks through which the transfer manager answers the IM core, and
// the results they carry. The core implements them; the manager calls
// exactly one of onError / onSuccess per request.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace openbdh {

// The values of DownloadEntry::type: the stored forms of a picture and of a
// video.
inline constexpr uint32_t kEntryPictureFull = 1;
inline constexpr uint32_t kEntryPictureThumb = 2;
inline constexpr uint32_t kEntryPictureLarge = 4;
inline constexpr uint32_t kEntryVideo = 1;
inline constexpr uint32_t kEntryVideoSnapshot = 2;

// One stored form of an uploaded file (its type is one of the above).
struct DownloadEntry {
  uint32_t type = 0;
  std::string url;
  uint32_t size = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};
using TransEntry = DownloadEntry;

// The result of an upload: the stored file's id, the picture's format and
// one entry per stored form.
struct DownloadInfo {
  std::string file_id;
  uint32_t pic_format = 0;
  std::vector<DownloadEntry> entries;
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
  // `info` is valid for the duration of the call.
  virtual void onSuccess(DownloadInfo* info) = 0;
  // Two notifications the transfer keeps in its interface and never sends
  // to uploads.
  virtual void onNotice1() {}
  virtual void onNotice2() {}
  // 0 to 100; 100 comes just before onSuccess.
  virtual void onProgress(uint32_t percent) = 0;
};

class IDownloadCallback {
 public:
  virtual ~IDownloadCallback() = default;
  virtual void onError(int32_t code, const std::string& text) = 0;
  virtual void onSuccess(const DownloadResult& result) = 0;
};

}  // namespace openbdh
