// YorLogDelegate: the server-requested log upload. Registered by the proxy
// for the push "yorsdk.logUpload": it reads the upload's parameters, checks
// the network policy, packs the access layer's hour files of the requested
// range into one zip archive in the caches folder and posts it as one
// multipart form to the pushed address with the pushed authorization. The
// upload is not retried; its answer is only logged. The authorization
// never reaches a log line. One per process.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "imkit/YORSDK/YorProtocols.h"

namespace Corvane::YOR::LogParams {
class LogParams;
}

class YorLogDelegate : public YorPushListenerProtocol,
                       public std::enable_shared_from_this<YorLogDelegate> {
 public:
  static constexpr const char* kBoundary = "-------yorsdklogios";
  static constexpr const char* kArchiveName = "/log_temp.zip";
  static constexpr double kUploadTimeout = 20;
  // The most hours one upload collects: the last 31 days of the range.
  static constexpr int64_t kMaxUploadHours = 744;

  void onPushSucc(const std::string& body, const std::string& cmd,
                  const std::optional<std::string>& identifier) override;
  void onPushFail(int32_t reason) override { (void)reason; }

  // The parameters after the push body's 4-byte length (not checked);
  // false for a shorter body or one that does not decode.
  static bool decodeParams(const std::string& body, Corvane::YOR::LogParams::LogParams* params);
  // Whether the policy `apn` lets an upload go on the network type (1 WiFi,
  // 113 LTE); the refusal's log line otherwise.
  static std::optional<std::string> refusal(int32_t apn, int32_t netType);
  // The hour starts from `begtime`'s hour through `endtime`'s hour, at
  // most the last kMaxUploadHours of them.
  static std::vector<int64_t> hoursOf(int64_t begtime, int64_t endtime);
  // Writes the archive of the hours' files of the channels `logtype` names
  // ("sdk" first) from `folder` to `archivePath`; the names of the entries
  // added, or nothing when the archive could not be written.
  static std::optional<std::vector<std::string>> writeArchive(const std::string& folder,
                                                              const std::vector<int64_t>& hours,
                                                              int32_t logtype,
                                                              const std::string& archivePath);
  // The form's body around the archive bytes.
  static std::vector<uint8_t> formBody(const std::string& archive);
  // The host (with its port) of an http or https address; nothing for
  // other addresses.
  static std::optional<std::string> hostOf(const std::string& url);

  // The latest upload's received answer.
  std::string received() const;

 private:
  void upload(const std::string& url, const std::string& host, const std::string& authorization,
              const std::string& archive);
  mutable std::mutex mutex_;
  std::string received_;
};
