// BaseMgr: the base of every feature manager, and the application's road to
// its server. A feature manager hands it an API name, a parameter
// dictionary, a cache time and two blocks; BaseMgr adds the signed-in user's
// "login_uid" and "login_token", has ApiRequest sign the request and
// HttpHelper send it (GETs through the response cache), optionally shows a
// wait overlay, and passes the response envelope ({"code", "msg",
// "content"}) to the completion block. An envelope with code 208 while a
// user is signed in means the account signed in elsewhere: the user is
// signed out and prompted, and neither block is called. The caller's
// dictionary is written into (login fields; for POST also the common
// fields and the signature). All blocks run on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/HttpHelper.h"

namespace plat::ui {
class ProgressHUD;
}

class BaseMgr {
 public:
  using RequestHandle = HttpHelper::RequestHandle;
  using DataParts = HttpHelper::DataParts;
  // The response envelope (null when a stored copy could not be read).
  using CompletionBlock = std::function<void(const Json::Value& envelope)>;
  using FaildBlock = std::function<void(const std::string& error)>;

  // The code of an answer whose sign-in is no longer valid.
  static constexpr int kSignedInElsewhereCode = 208;

  // YES for an envelope whose "code" is 0.
  static bool isAccepted(const Json::Value& envelope);
  // The envelope's "msg" as text; empty when missing or null.
  static std::string messageOf(const Json::Value& envelope);

  // Paged lists: the cursor (the time of the last record received) as
  // "%.0f", the first page's "-1" for 0; the page size as "%d", 8 for 0.
  static std::string pagingTimeText(double time);
  static std::string pageSizeText(int32_t pageSize);

  BaseMgr();
  virtual ~BaseMgr();
  BaseMgr(const BaseMgr&) = delete;
  BaseMgr& operator=(const BaseMgr&) = delete;

  // GET. `params` may be null (a fresh dictionary is used); `tag` has no
  // effect; `cacheTime` 0 never answers from the cache; HttpHelper::kNotKept
  // also keeps the answer out of it.
  RequestHandle queryApiName(const std::string& apiName, Json::Value* params, int64_t cacheTime,
                             int tag, bool wait, CompletionBlock completion, FaildBlock faild);
  RequestHandle queryApiName(const std::string& apiName, Json::Value* params, int64_t cacheTime,
                             int tag, CompletionBlock completion, FaildBlock faild);
  RequestHandle queryApiName(const std::string& apiName, Json::Value* params, int tag,
                             CompletionBlock completion, FaildBlock faild);
  // Sends the stored login fields whether or not a user is signed in.
  RequestHandle queryHaveIdApiName(const std::string& apiName, Json::Value* params,
                                   int64_t cacheTime, int tag, CompletionBlock completion,
                                   FaildBlock faild);

  // POST with the fields in the body; `uploadError` reports failures.
  RequestHandle postApiName(const std::string& apiName, Json::Value* params,
                            const DataParts& datas, bool wait, bool uploadError,
                            CompletionBlock completion, FaildBlock faild);
  RequestHandle postApiName(const std::string& apiName, Json::Value* params,
                            const DataParts& datas, bool wait, CompletionBlock completion,
                            FaildBlock faild);
  RequestHandle postApiName(const std::string& apiName, Json::Value* params,
                            const DataParts& datas, CompletionBlock completion, FaildBlock faild);
  RequestHandle postApiName(const std::string& apiName, Json::Value* params, bool wait,
                            CompletionBlock completion, FaildBlock faild);
  RequestHandle postApiName(const std::string& apiName, Json::Value* params,
                            CompletionBlock completion, FaildBlock faild);

  // Signed multipart POSTs of several files; the first shows the overlay.
  RequestHandle postDataUrl(const std::string& apiName, Json::Value* params,
                            const std::vector<std::string>& types,
                            const std::vector<std::string>& fileNames,
                            const std::vector<std::vector<uint8_t>>& files,
                            const std::string& typeKey, const std::string& fileNameKey,
                            const std::string& fileKey, CompletionBlock completion,
                            FaildBlock faild);
  RequestHandle postDataUrl(const std::string& apiName,
                            std::weak_ptr<plat::net::HttpUploadProgressDelegate> delegate,
                            Json::Value* params, const std::vector<std::string>& types,
                            const std::vector<std::string>& fileNames,
                            const std::vector<std::vector<uint8_t>>& files,
                            const std::string& typeKey, const std::string& fileNameKey,
                            const std::string& fileKey, CompletionBlock completion,
                            FaildBlock faild);
  // One file to "base/upload/one", unsigned and without login fields.
  RequestHandle uploadOneWithFile(const std::vector<uint8_t>& file, const std::string& type,
                                  const std::string& filename, CompletionBlock completion,
                                  FaildBlock faild);
  RequestHandle downloadFileWithUrl(const std::string& url, const std::string& desPath,
                                    HttpHelper::DownloadBlock completion, FaildBlock faild);
  void cancelRequest(const RequestHandle& request);

  void showWaitView();
  void removeWaitView();
  // The overlay this manager shows now, if any.
  std::shared_ptr<plat::ui::ProgressHUD> waitView() const;

 private:
  struct WaitSlot;
  // POST steps 2 to 5: the login fields, the common fields and the
  // signature; answers the address.
  std::string signPost(const std::string& apiName, Json::Value& params);
  HttpHelper::CompleteBlock postWrapper(CompletionBlock completion, bool overlay);
  HttpHelper::FailedBlock failWrapper(FaildBlock faild, bool overlay);

  std::shared_ptr<WaitSlot> waitSlot_;
};
