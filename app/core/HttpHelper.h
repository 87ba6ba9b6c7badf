// HttpHelper: the application's one HTTP transport towards its server. Signed
// GETs go through the response cache (CacheHelper) and a queue of width two
// (15 s); form and multipart POSTs, uploads (100 s) and downloads run on the
// HTTP client's shared queue of width four. Answers are decoded as JSON, GET
// answers stored in the cache, failed requests reported to BugMgr (with the
// login token and the signature masked), and every block runs on the main
// thread; a GET answered from the cache completes before the call returns.
// A GET may keep its answer out of the cache (kNotKept).
// Process-wide, main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

#include "platform/net/HttpQueue.h"
#include "platform/net/HttpRequest.h"

class HttpHelper {
 public:
  using RequestHandle = std::shared_ptr<plat::net::HttpRequest>;
  // A GET result ({"Data": envelope, ...user information}), a POST's
  // envelope, or a JSON document (null when it was not JSON).
  using CompleteBlock = std::function<void(const Json::Value& result)>;
  using FailedBlock = std::function<void(const std::string& error)>;
  using DownloadBlock = std::function<void(const std::string& result)>;
  using DataParts = std::map<std::string, std::vector<uint8_t>>;

  // The key of the envelope in a GET result.
  static constexpr const char* kDataKey = "Data";
  static constexpr double kGetTimeOutSeconds = 15;
  static constexpr double kPostTimeOutSeconds = 100;
  static constexpr size_t kGetQueueWidth = 2;
  // The cache time of a GET whose answer must not be kept on the device (it
  // carries a secret): never answered from the cache, its answer never
  // stored, and a copy an earlier run stored is removed. Cache time 0 only
  // skips the stored copy; the answer is still kept.
  static constexpr int64_t kNotKept = -1;

  static HttpHelper& sharedInstance();
  // Cancels what the GET queue holds and forgets the instance.
  static void resetForTesting();

  // GET through the response cache; no handle when answered from it.
  // A negative `cacheTime` (kNotKept) keeps the answer out of the cache.
  RequestHandle startRequest(const std::string& url, const Json::Value& userInfo,
                             int64_t cacheTime, CompleteBlock complete, FailedBlock failed);
  // Unsigned GET of a JSON document on the GET queue; nothing is cached.
  RequestHandle getJSON(const std::string& url, CompleteBlock complete, FailedBlock failed);

  // Form POST; the failure block hears the HTTP client's error description.
  RequestHandle postDataUrl(const std::string& url, const Json::Value& params,
                            CompleteBlock complete, FailedBlock failed);
  RequestHandle postDataUrl(const std::string& url, const Json::Value& params,
                            const DataParts& datas, CompleteBlock complete, FailedBlock failed);
  // Multipart when `datas` holds parts; failures are reported only with
  // `uploadError`.
  RequestHandle postDataUrl(const std::string& url, const Json::Value& params,
                            const DataParts& datas, bool uploadError, CompleteBlock complete,
                            FailedBlock failed);
  // Several files, each with a type field and a name field; the files go
  // only when there are as many names as files (at least one) and at least
  // as many types.
  RequestHandle postDataUrl(const std::string& url, const Json::Value& params,
                            const std::vector<std::string>& types,
                            const std::vector<std::string>& fileNames,
                            const std::vector<std::vector<uint8_t>>& files,
                            const std::string& typeKey, const std::string& fileNameKey,
                            const std::string& fileKey, CompleteBlock complete,
                            FailedBlock failed);
  RequestHandle postDataUrl(const std::string& url,
                            std::weak_ptr<plat::net::HttpUploadProgressDelegate> delegate,
                            const Json::Value& params, const std::vector<std::string>& types,
                            const std::vector<std::string>& fileNames,
                            const std::vector<std::vector<uint8_t>>& files,
                            const std::string& typeKey, const std::string& fileNameKey,
                            const std::string& fileKey, CompleteBlock complete,
                            FailedBlock failed);
  RequestHandle uploadOneWithUrl(const std::string& url, const std::vector<uint8_t>& file,
                                 const std::string& type, const std::string& filename,
                                 CompleteBlock complete, FailedBlock failed);
  // The answer body to `desPath`; "ok" only for status 200. Any other
  // status is a failure and leaves the destination as it was.
  RequestHandle downloadFileWithUrl(const std::string& url, const std::string& desPath,
                                    DownloadBlock complete, FailedBlock failed);

  // Cancels a request and drops its blocks; none does nothing.
  void cancelRequest(const RequestHandle& request);
  // Suspends (true) or resumes the GET queue, showing or hiding the status
  // bar's network activity indicator with it.
  void suspend(bool suspended);
  // The value itself; for none the busy alert and the local failure envelope.
  Json::Value formatResultWithDic(const std::optional<Json::Value>& result);
  void handlePostBug(const std::string& text, const std::string& url);

  const std::string& lang() const { return lang_; }
  void setLang(std::string lang) { lang_ = std::move(lang); }

  // The GET queue, once the first GET made it.
  plat::net::HttpQueue* downlist() const { return downlist_.get(); }

 private:
  HttpHelper() = default;
  struct Post;
  plat::net::HttpQueue& getQueue();
  std::string acceptLanguage() const;
  RequestHandle post(Post post);

  std::unique_ptr<plat::net::HttpQueue> downlist_;
  std::string lang_ = "cn";
  // The answers kept for other servers are removed before the first one
  // this instance keeps.
  bool sweptOtherServers_ = false;
};
