#include "app/core/BaseMgr.h"

#include "app/account/LoginMgr.h"
#include "app/account/UserUtil.h"
#include "app/core/ApiRequest.h"
#include "app/core/AppServerMgr.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/ProgressHUD.h"

namespace {
constexpr const char* kLoginUidKey = "login_uid";
constexpr const char* kLoginTokenKey = "login_token";
constexpr const char* kCodeKey = "code";
constexpr const char* kUploadOneApi = "base/upload/one";
// The first page of a paged list, and the page size when none is given.
constexpr const char* kFirstPageTimeText = "-1";
constexpr int32_t kPagedListDefaultSize = 8;

Json::Value& paramsOf(Json::Value* params, Json::Value& fallback) {
  Json::Value& dict = params ? *params : fallback;
  if (!dict.isObject()) dict = Json::Value(Json::objectValue);
  return dict;
}

void addLoginFields(Json::Value& params) {
  if (!LoginMgr::sharedInstance().isLogin()) return;
  const auto info = LoginMgr::sharedInstance().getLoginUserInfo();
  params[kLoginUidKey] = info.login_uid;
  params[kLoginTokenKey] = info.login_token;
}

std::string apiAddress(const std::string& apiName) {
  return plat::text::format("%s%s?", AppServerMgr::sharedInstance().getApiUrl().c_str(), apiName.c_str());
}

// True when the envelope says the sign-in ended elsewhere; then the user is
// signed out and prompted (when still signed in), and the caller hears
// nothing.
bool handledSignedInElsewhere(const Json::Value& envelope) {
  const Json::Value* code = plat::json::find(envelope, kCodeKey);
  if (!code || plat::json::intValue(*code) != BaseMgr::kSignedInElsewhereCode) return false;
  if (LoginMgr::sharedInstance().isLogin()) {
    LoginMgr::sharedInstance().logout();
    UserUtil::sharedInstance().alertShodErodi();
  }
  return true;
}
}  // namespace

// The manager's one overlay slot, shared with the blocks of its requests so
// that they never reach a manager that is gone.
struct BaseMgr::WaitSlot {
  std::shared_ptr<plat::ui::ProgressHUD> view;
  void remove() {
    if (!view) return;
    view->hide(true);
    view.reset();
  }
};

BaseMgr::BaseMgr() : waitSlot_(std::make_shared<WaitSlot>()) {}

BaseMgr::~BaseMgr() = default;

void BaseMgr::showWaitView() {
  waitSlot_->remove();
  waitSlot_->view = plat::ui::ProgressHUD::show(true);
}

void BaseMgr::removeWaitView() { waitSlot_->remove(); }

std::shared_ptr<plat::ui::ProgressHUD> BaseMgr::waitView() const { return waitSlot_->view; }

BaseMgr::RequestHandle BaseMgr::queryApiName(const std::string& apiName, Json::Value* params,
                                             int64_t cacheTime, int tag, bool wait,
                                             CompletionBlock completion, FaildBlock faild) {
  (void)tag;
  if (wait) showWaitView();
  Json::Value fresh;
  Json::Value& dict = paramsOf(params, fresh);
  addLoginFields(dict);
  const std::string address = ApiRequest::serializeURL(apiAddress(apiName), dict);
  auto slot = waitSlot_;
  return HttpHelper::sharedInstance().startRequest(
      address, Json::Value(), cacheTime,
      [slot, completion](const Json::Value& result) {
        slot->remove();
        const Json::Value* data = plat::json::find(result, HttpHelper::kDataKey);
        const Json::Value envelope = data ? *data : Json::Value();
        if (handledSignedInElsewhere(envelope)) return;
        if (completion) completion(envelope);
      },
      [slot, faild](const std::string& error) {
        if (faild) faild(error);
        slot->remove();
      });
}

BaseMgr::RequestHandle BaseMgr::queryApiName(const std::string& apiName, Json::Value* params,
                                             int64_t cacheTime, int tag,
                                             CompletionBlock completion, FaildBlock faild) {
  return queryApiName(apiName, params, cacheTime, tag, false, std::move(completion),
                      std::move(faild));
}

BaseMgr::RequestHandle BaseMgr::queryApiName(const std::string& apiName, Json::Value* params,
                                             int tag, CompletionBlock completion,
                                             FaildBlock faild) {
  return queryApiName(apiName, params, 0, tag, false, std::move(completion), std::move(faild));
}

BaseMgr::RequestHandle BaseMgr::queryHaveIdApiName(const std::string& apiName,
                                                   Json::Value* params, int64_t cacheTime,
                                                   int tag, CompletionBlock completion,
                                                   FaildBlock faild) {
  Json::Value fresh;
  Json::Value& dict = paramsOf(params, fresh);
  const auto info = LoginMgr::sharedInstance().getLoginUserInfo();
  dict[kLoginUidKey] = info.login_uid;
  dict[kLoginTokenKey] = info.login_token;
  return queryApiName(apiName, &dict, cacheTime, tag, std::move(completion), std::move(faild));
}

std::string BaseMgr::signPost(const std::string& apiName, Json::Value& params) {
  addLoginFields(params);
  const ApiFormatObject format = ApiRequest::getFormatObjWithDic(params);
  params[ApiRequest::kAppKeyField] = ApiRequest::appKey();
  params[ApiRequest::kSignField] = format.sign;
  return apiAddress(apiName);
}

HttpHelper::CompleteBlock BaseMgr::postWrapper(CompletionBlock completion, bool overlay) {
  auto slot = overlay ? waitSlot_ : nullptr;
  return [slot, completion](const Json::Value& envelope) {
    if (slot) slot->remove();
    if (handledSignedInElsewhere(envelope)) return;
    if (completion) completion(envelope);
  };
}

HttpHelper::FailedBlock BaseMgr::failWrapper(FaildBlock faild, bool overlay) {
  auto slot = overlay ? waitSlot_ : nullptr;
  return [slot, faild](const std::string& error) {
    if (slot) slot->remove();
    if (faild) faild(error);
  };
}

BaseMgr::RequestHandle BaseMgr::postApiName(const std::string& apiName, Json::Value* params,
                                            const DataParts& datas, bool wait, bool uploadError,
                                            CompletionBlock completion, FaildBlock faild) {
  if (wait) showWaitView();
  Json::Value fresh;
  Json::Value& dict = paramsOf(params, fresh);
  const std::string address = signPost(apiName, dict);
  return HttpHelper::sharedInstance().postDataUrl(address, dict, datas, uploadError,
                                                  postWrapper(std::move(completion), true),
                                                  failWrapper(std::move(faild), true));
}

BaseMgr::RequestHandle BaseMgr::postApiName(const std::string& apiName, Json::Value* params,
                                            const DataParts& datas, bool wait,
                                            CompletionBlock completion, FaildBlock faild) {
  return postApiName(apiName, params, datas, wait, true, std::move(completion), std::move(faild));
}

BaseMgr::RequestHandle BaseMgr::postApiName(const std::string& apiName, Json::Value* params,
                                            const DataParts& datas, CompletionBlock completion,
                                            FaildBlock faild) {
  return postApiName(apiName, params, datas, false, true, std::move(completion),
                     std::move(faild));
}

BaseMgr::RequestHandle BaseMgr::postApiName(const std::string& apiName, Json::Value* params,
                                            bool wait, CompletionBlock completion,
                                            FaildBlock faild) {
  return postApiName(apiName, params, DataParts(), wait, true, std::move(completion),
                     std::move(faild));
}

BaseMgr::RequestHandle BaseMgr::postApiName(const std::string& apiName, Json::Value* params,
                                            CompletionBlock completion, FaildBlock faild) {
  return postApiName(apiName, params, DataParts(), false, true, std::move(completion),
                     std::move(faild));
}

BaseMgr::RequestHandle BaseMgr::postDataUrl(const std::string& apiName, Json::Value* params,
                                            const std::vector<std::string>& types,
                                            const std::vector<std::string>& fileNames,
                                            const std::vector<std::vector<uint8_t>>& files,
                                            const std::string& typeKey,
                                            const std::string& fileNameKey,
                                            const std::string& fileKey,
                                            CompletionBlock completion, FaildBlock faild) {
  showWaitView();
  Json::Value fresh;
  Json::Value& dict = paramsOf(params, fresh);
  const std::string address = signPost(apiName, dict);
  return HttpHelper::sharedInstance().postDataUrl(
      address, dict, types, fileNames, files, typeKey, fileNameKey, fileKey,
      postWrapper(std::move(completion), true), failWrapper(std::move(faild), true));
}

BaseMgr::RequestHandle BaseMgr::postDataUrl(
    const std::string& apiName, std::weak_ptr<plat::net::HttpUploadProgressDelegate> delegate,
    Json::Value* params, const std::vector<std::string>& types,
    const std::vector<std::string>& fileNames, const std::vector<std::vector<uint8_t>>& files,
    const std::string& typeKey, const std::string& fileNameKey, const std::string& fileKey,
    CompletionBlock completion, FaildBlock faild) {
  Json::Value fresh;
  Json::Value& dict = paramsOf(params, fresh);
  const std::string address = signPost(apiName, dict);
  return HttpHelper::sharedInstance().postDataUrl(
      address, std::move(delegate), dict, types, fileNames, files, typeKey, fileNameKey, fileKey,
      postWrapper(std::move(completion), false), failWrapper(std::move(faild), false));
}

BaseMgr::RequestHandle BaseMgr::uploadOneWithFile(const std::vector<uint8_t>& file,
                                                  const std::string& type,
                                                  const std::string& filename,
                                                  CompletionBlock completion, FaildBlock faild) {
  return HttpHelper::sharedInstance().uploadOneWithUrl(
      AppServerMgr::sharedInstance().getApiUrl() + kUploadOneApi, file, type, filename,
      std::move(completion), std::move(faild));
}

BaseMgr::RequestHandle BaseMgr::downloadFileWithUrl(const std::string& url,
                                                    const std::string& desPath,
                                                    HttpHelper::DownloadBlock completion,
                                                    FaildBlock faild) {
  return HttpHelper::sharedInstance().downloadFileWithUrl(url, desPath, std::move(completion),
                                                          std::move(faild));
}

void BaseMgr::cancelRequest(const RequestHandle& request) {
  HttpHelper::sharedInstance().cancelRequest(request);
}

bool BaseMgr::isAccepted(const Json::Value& envelope) {
  const Json::Value* code = plat::json::find(envelope, kCodeKey);
  return code && plat::json::intValue(*code) == 0;
}

std::string BaseMgr::messageOf(const Json::Value& envelope) {
  const Json::Value* msg = plat::json::find(envelope, "msg");
  return msg && !msg->isNull() ? plat::json::textForm(*msg) : std::string();
}

std::string BaseMgr::pagingTimeText(double time) {
  return time == 0 ? std::string(kFirstPageTimeText) : plat::text::format("%.0f", time);
}

std::string BaseMgr::pageSizeText(int32_t pageSize) {
  return plat::text::format("%d", pageSize == 0 ? kPagedListDefaultSize : pageSize);
}
