// ZELLogUpload: the pieces of one log upload to the log store: the upload
// settings, the object's name and address, the signed authorization, the
// tail of the log file, its gzip form and the multipart body. The manager's
// uploadLogFile runs them on the upload's own queue. Stateless; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zel {
// The most of a log file one upload takes: its last 10 MiB.
inline constexpr uint64_t kLogUploadMaxBytes = 10485760;
inline constexpr const char* kLogUploadBoundary = "8468203121";
inline constexpr const char* kLogUploadBucket = "sdklog";
inline constexpr int64_t kLogUploadExpiry = 60;
inline constexpr double kLogUploadTimeout = 30;
inline constexpr size_t kLogObjectNameMax = 124;
inline constexpr const char* kLogUploadQueueName = "upload log file thread";
}  // namespace zel

// The store's settings ("im.logUpload.*" of the build settings). The
// secret key never reaches a log line.
struct ZELLogUploadSettings {
  std::string appId;
  std::string accessKeyId;
  std::string secretKey;
  std::string fileEndpoint;

  static ZELLogUploadSettings fromBuildSettings();
};

class ZELLogUpload {
 public:
  // The 8 characters before the last "." of the path, when they are 8
  // digits; otherwise none.
  static std::optional<std::string> dateOfPath(std::string_view path);
  // "<tag>_<date>_<tiny id>.lz4", cut to 124 characters.
  static std::string objectName(const std::string& tag, const std::string& date, uint64_t tinyId);
  // The endpoint, then "/files/v1/<app id>/sdklog/vossa/<name>".
  static std::string objectUrl(const ZELLogUploadSettings& settings, const std::string& name);
  // "a=..&k=..&e=..&t=..&r=0&f=&b=sdklog", the expiry 60 s after `now`.
  static std::string signingString(const ZELLogUploadSettings& settings, int64_t now);
  // base64(HMAC-SHA1(secret, signing string)) followed by the signing string.
  static std::string authorization(const std::string& secretKey, const std::string& signing);
  // The multipart form: the part "op" with "upload", then "filecontent"
  // with the gzip bytes.
  static std::string multipartBody(const std::string& gzipBytes);
  static std::string contentType();

  // The whole file when it holds at most 10 MiB, else its last 10 MiB;
  // none when it does not open.
  static std::optional<std::string> readTail(const std::string& path);
  // At most the last `maxBytes` of the file.
  static std::optional<std::string> readLast(const std::string& path, uint64_t maxBytes);
  // The bytes written through gzip into `tmpPath` and read back; the file is
  // removed either way. None when the file does not open or nothing was
  // written (no bytes included).
  static std::optional<std::string> gzip(const std::string& bytes, const std::string& tmpPath);
  // "<log folder><time>_<random hex>_tmp.gz": two uploads of one second
  // never share it.
  static std::string tempPath(const std::string& logFolder, int64_t now);
};
