/*
 * Sends the application's HTTP requests and turns their answers into callbacks. GETs enter a
 * lazily made queue, and startRequest() tries the stored answer before the network. The POST
 * overloads only fill a Post job, which one private post() turns into a form request; downloads go
 * through a partial file. The request blocks reach the helper through sharedInstance() when they
 * run rather than by capturing `this`, so they do not depend on the instance that started them.
 * Failure texts come from the language tables and reports pass through one masking function.
 */
#include "app/core/HttpHelper.h"

#include "app/core/ApiRequest.h"
#include "app/core/BugMgr.h"
#include "app/core/AppServerMgr.h"
#include "app/core/CacheHelper.h"
#include "app/core/FileHelper.h"
#include "app/core/LangUtil.h"
#include "platform/ConsoleLog.h"
#include "platform/FileManager.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/net/HttpFormRequest.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"

namespace {

constexpr const char* kAcceptLanguageHeader = "Accpet-Language";
// Kept as text, so the local failure envelope has a string under "code", not a number.
constexpr const char* kLocalFailureCode = "-10000";
constexpr const char* kLocalFailureMessage = "http 请求错误";
constexpr const char* kBusyAlertTitle = "系统繁忙";
constexpr const char* kBusyAlertMessage = "系统繁忙请稍候再试！";
constexpr const char* kBusyAlertButton = "我知道了";
constexpr const char* kFailureTextKey = "live_playback_playerr";
constexpr const char* kFailureTextTable = "demvo";
// GET reports carry this name, and POST and download reports the next one; they differ only in the
// case of the first letter.
constexpr const char* kGetReportClass = "httpHelper";
constexpr const char* kPostReportClass = "HttpHelper";
constexpr const char* kAppFolder = "/mirandel";
constexpr const char* kOctetStream = "application/octet-stream";
// The file name given to every part that comes from `dataParts`, since that map holds only field
// names and bytes.
constexpr const char* kDataPartFileName = "file";
constexpr const char* kOneFileTypeField = "type";
constexpr const char* kOneFileNameField = "filename";
constexpr const char* kOneFileField = "file";
constexpr const char* kDownloadSuffix = ".download";
constexpr const char* kDownloadOk = "ok";
constexpr int kStatusOk = 200;

// A resettable slot instead of a plain static object: resetForTesting() can destroy the instance,
// and the next sharedInstance() makes one with the default language, no queue and the sweep still
// to do.
std::unique_ptr<HttpHelper>& httpHelperSlot() {
  static std::unique_ptr<HttpHelper> instance;
  return instance;
}

// Called at the end of successful GETs. In this class suspend(true) is what shows the indicator,
// so a GET that completes afterwards hides it again.
void hideNetworkActivityIndicator() {
  plat::ui::Application::sharedApplication().setNetworkActivityIndicatorVisible(false);
}

// Looked up when the failure happens, so the text follows the language in force at that moment,
// not the one at the time of sending.
std::string failureText() { return LangUtil::langForKey(kFailureTextKey, kFailureTextTable); }

// The answer's text: converted from its encoding, broken UTF-8 replaced.
std::string bodyText(const plat::net::HttpRequest& request) {
  return plat::text::decodeUtf8Lenient(request.responseString());
}

// A decoded object, or none for anything else (the envelope readers need
// an object).
std::optional<Json::Value> decodeObject(const std::string& text) {
  // Valid JSON is not enough: a body such as `[1]` or `3` parses and still gives none.
  auto value = plat::json::parse(text);
  if (!value || !value->isObject()) return std::nullopt;
  return value;
}

// For an answer that arrived: status 500 with body "x" gives "【status code:500】x". failedText()
// marks requests that ended in the client's failure block.
std::string statusText(int status, const std::string& body) {
  return plat::text::format("【status code:%d】%s", status, body.c_str());
}

std::string failedText(int status, const std::string& body) {
  return plat::text::format(" Http Failed【status code:%d】%s", status, body.c_str());
}

// Both startRequest() and handlePostBug() report through here, so the address and the body text
// are masked together before BugMgr receives them. New reports should take the same way.
void report(const std::string& text, const char* className) {
  BugMgr::sharedInstance().bugInfo(ApiRequest::maskSecrets(text), className);
}

// Merges the caller's information with the answer: {"page": 2} and the envelope {"code": "0"} give
// {"page": 2, "Data": {"code": "0"}}. The envelope is written last, so it replaces a "Data" member
// of the caller's own. User information that is not an object adds nothing.
Json::Value getResult(const Json::Value& userInfo, const std::optional<Json::Value>& envelope) {
  Json::Value result(Json::objectValue);
  if (userInfo.isObject()) {
    for (const auto& name : userInfo.getMemberNames()) result[name] = userInfo[name];
  }
  if (envelope) result[HttpHelper::kDataKey] = *envelope;
  return result;
}

}  // namespace

// What one POST needs, filled by the public overloads and consumed by post(). The defaults
// describe the common case: logged, reported on failure, and answered with the localized failure
// text. An overload sets only what differs.
struct HttpHelper::Post {
  std::string url;
  Json::Value params;
  // Replacing parts (one per field name), then repeated fields and parts.
  DataParts dataParts;
  std::vector<std::pair<std::string, std::string>> addedFields;
  std::vector<plat::net::HttpFormRequest::FilePart> addedFiles;
  // Weak, so neither the job nor its sender keeps the progress listener alive.
  std::weak_ptr<plat::net::HttpUploadProgressDelegate> delegate;
  // Covers both a status other than 200 and a request that failed outright.
  bool report = true;
  // When true, the failure block gets the HTTP client's error description if there is one, in
  // place of the localized text.
  bool clientErrorText = false;
  bool log = true;
  CompleteBlock complete;
  FailedBlock failed;
};

HttpHelper& HttpHelper::sharedInstance() {
  auto& slot = httpHelperSlot();
  if (!slot) slot.reset(new HttpHelper());
  return *slot;
}

void HttpHelper::resetForTesting() {
  auto& slot = httpHelperSlot();
  // The queue exists only once something asked for it, hence the second test. Its operations are
  // cancelled before the slot lets the queue go.
  if (slot && slot->downlist_) slot->downlist_->cancelAllOperations();
  slot.reset();
}

// suspend() also comes through here, so suspending before the first GET makes the queue and the
// later GETs join that same suspended queue.
plat::net::HttpQueue& HttpHelper::getQueue() {
  if (!downlist_) downlist_ = std::make_unique<plat::net::HttpQueue>(kGetQueueWidth);
  return *downlist_;
}

// Evaluated while a request is being built; setLang() therefore affects later requests and leaves
// those already queued as they are.
std::string HttpHelper::acceptLanguage() const {
  return LangUtil::getServerAccpetLanguageWithLocalKey(lang_);
}

// Takes one of three ways by `cacheTime`. Negative drops a stored copy and goes to the network;
// otherwise a copy that isLoadCache() accepts and that decodes is delivered at once; in the
// remaining cases the request is queued and its answer stored. Callers must be ready for
// `complete` to run before they hold the return value.
HttpHelper::RequestHandle HttpHelper::startRequest(const std::string& url,
                                                   const Json::Value& userInfo, int64_t cacheTime,
                                                   CompleteBlock complete, FailedBlock failed) {
  auto& queue = getQueue();
  const Json::Value info = userInfo;
  auto& cache = CacheHelper::sharedInstance();
  const bool keep = cacheTime >= 0;
  if (!keep) {
    const std::string stored = cache.getCacheDataFilePath(url);
    if (plat::FileManager::fileExists(stored)) plat::FileManager::removeItem(stored);
  } else if (cache.isLoadCache(url, cacheTime)) {
    const auto stored = cache.readCacheFileWithUrl(url);
    // An unreadable copy and one that is not a JSON object both end up as none here; `stored`
    // still tells them apart for the reason given below.
    const auto envelope = stored ? decodeObject(*stored) : std::nullopt;
    if (envelope) {
      plat::ConsoleLog::logf("-------------->请求缓存数据:%s", ApiRequest::maskSecrets(url).c_str());
      if (complete) complete(getResult(info, envelope));
      return nullptr;
    }
    // A stored copy that is no answer (not a text, not a JSON object) is
    // damaged: set aside with a word, and the request goes out as if there
    // were none, rather than answering a busy server from a broken file.
    plat::FileManager::setAsideDamaged(cache.getCacheDataFilePath(url), stored ? "not a JSON answer" : "not a text");
  }

  plat::ConsoleLog::logf("-------------->请求网络数据:%s", ApiRequest::maskSecrets(url).c_str());
  auto request = plat::net::HttpRequest::requestWithURL(url);
  request->setTimeOutSeconds(kGetTimeOutSeconds);
  request->setUserInfo(info);
  request->addRequestHeader(kAcceptLanguageHeader, acceptLanguage());
  // The block runs long after this call, so it captures copies of the callbacks, the user
  // information and the `keep` decision.
  request->setCompletionBlock([complete, failed, info, keep](plat::net::HttpRequest& answer) {
    const int status = answer.responseStatusCode();
    const std::string text = bodyText(answer);
    const std::string& address = answer.url();
    // An empty body counts as a failure even with status 200, since there would be no envelope to
    // hand on.
    if (status != kStatusOk || answer.responseData().empty()) {
      if (failed) failed(failureText());
      report(plat::text::format("网络异常 HttpStatus:%d , %s \n %s", status, text.c_str(),
                                address.c_str()),
             kGetReportClass);
      return;
    }
    const auto envelope = decodeObject(text);
    // Here the failure block receives the body itself, for example an HTML page sent with status
    // 200, and not the localized text.
    if (!envelope) {
      if (failed) failed(text);
      report(plat::text::format("数据异常 %s \n %s", statusText(status, text).c_str(),
                                address.c_str()),
             kGetReportClass);
      return;
    }
    // Reached only after the status, the body and the decoding have passed, so a failed answer
    // never replaces a stored one. Storing comes before `complete`, which lets a caller that asks
    // again from its block find the new copy.
    if (keep) {
      auto& files = FileHelper::sharedInstance();
      const std::string documents = files.getDocumentPath();
      for (const char* folder : {kAppFolder, CacheHelper::kFolder}) {
        // The folder names are appended directly to the documents path; kAppFolder brings its own
        // leading slash.
        if (!files.isExistPath(documents + folder)) files.createDirectory(documents + folder);
      }
      CacheHelper& cache = CacheHelper::sharedInstance();
      // Once a run, before its first answer is kept: those kept for servers
      // this run does not talk to are never read again.
      HttpHelper& self = HttpHelper::sharedInstance();
      if (!self.sweptOtherServers_) {
        self.sweptOtherServers_ = true;
        const AppServerMgr& servers = AppServerMgr::sharedInstance();
        cache.removeAnswersNotFrom({CacheHelper::originOf(servers.getApiUrl()), CacheHelper::originOf(servers.getResUrl())});
      }
      // The text is stored, not the decoded value, and startRequest() decodes it again when it
      // reads it. An answer is marked only after its write succeeded, so no mark is made for a
      // copy that was not written.
      if (cache.writeCacheWithData(text, address)) cache.markAnswer(address);
    }
    // `envelope` holds a value at this point, so formatResultWithDic() returns it unchanged and
    // shows no alert.
    if (complete) complete(getResult(info, HttpHelper::sharedInstance().formatResultWithDic(envelope)));
    hideNetworkActivityIndicator();
  });
  // A request the client could not finish only tells the caller; unlike in post(), no report is
  // made here.
  request->setFailedBlock([failed](plat::net::HttpRequest&) {
    if (failed) failed(failureText());
  });
  queue.addOperation(request);
  return request;
}

// Shares the queue and timeout of startRequest() but sends no language header. The status is not
// examined: an answer with a body completes whatever its status, and the failure block gets the
// body text.
HttpHelper::RequestHandle HttpHelper::getJSON(const std::string& url, CompleteBlock complete,
                                              FailedBlock failed) {
  plat::ConsoleLog::logf("url --> %s", ApiRequest::maskSecrets(url).c_str());
  auto request = plat::net::HttpRequest::requestWithURL(url);
  request->setTimeOutSeconds(kGetTimeOutSeconds);
  request->setCompletionBlock([complete](plat::net::HttpRequest& answer) {
    if (answer.responseData().empty()) return;
    const std::string text = bodyText(answer);
    plat::ConsoleLog::logf("resultJson:  -> %s", text.c_str());
    if (complete) complete(plat::json::parse(text).value_or(Json::Value()));
    hideNetworkActivityIndicator();
  });
  request->setFailedBlock([failed](plat::net::HttpRequest& answer) {
    if (failed) failed(bodyText(answer));
  });
  getQueue().addOperation(request);
  return request;
}

// Turns a job into a form request and starts it. The order of the field groups matters: the `set`
// calls keep one value per name and come first, then the `add` calls append values that may repeat
// a name. Setting a name after adding to it could displace the repeated values.
HttpHelper::RequestHandle HttpHelper::post(Post job) {
  if (job.log) plat::ConsoleLog::logf("post : Url ->%s", ApiRequest::maskSecrets(job.url).c_str());
  auto request = plat::net::HttpFormRequest::requestWithURL(job.url);
  // Parameters that are not an object, such as the null left by uploadOneWithUrl(), add no fields.
  if (job.params.isObject()) {
    for (const auto& name : job.params.getMemberNames()) {
      request->setPostValue(name, plat::json::textForm(job.params[name]));
    }
  }
  for (const auto& [name, data] : job.dataParts) {
    request->setData(data, kDataPartFileName, kOctetStream, name);
  }
  for (const auto& [name, value] : job.addedFields) request->addPostValue(name, value);
  for (const auto& file : job.addedFiles) {
    request->addData(file.data, file.fileName, file.contentType, file.key);
  }
  request->setUploadProgressDelegate(job.delegate);
  request->setTimeOutSeconds(kPostTimeOutSeconds);
  request->addRequestHeader(kAcceptLanguageHeader, acceptLanguage());

  // The blocks run after `job` is gone, so they hold copies of the flags and callbacks they use.
  const bool reporting = job.report;
  const bool clientErrorText = job.clientErrorText;
  request->setCompletionBlock([reporting, complete = job.complete](
                                  plat::net::HttpRequest& answer) {
    const int status = answer.responseStatusCode();
    const std::string text = bodyText(answer);
    // A status such as 500 still lands in `complete`, not in `failed`. If the body is not a JSON
    // object, this call shows the busy alert and `complete` receives the local envelope with code
    // "-10000".
    const Json::Value result = HttpHelper::sharedInstance().formatResultWithDic(decodeObject(text));
    if (complete) complete(result);
    // Reported in addition to completing, and after it; `complete` has already had the result.
    if (status != kStatusOk && reporting) HttpHelper::sharedInstance().handlePostBug(statusText(status, text), answer.url());
  });
  request->setFailedBlock([reporting, clientErrorText, failed = job.failed](
                              plat::net::HttpRequest& answer) {
    if (failed) {
      // The description is used only when the job asked for it and the client has an error to
      // describe.
      failed(clientErrorText && answer.error() ? answer.error()->description : failureText());
    }
    if (reporting) {
      HttpHelper::sharedInstance().handlePostBug(failedText(answer.responseStatusCode(), bodyText(answer)),
                    answer.url());
    }
  });
  // Started outside the GET queue, so suspend() does not hold it back.
  request->startAsynchronous();
  return request;
}

HttpHelper::RequestHandle HttpHelper::postDataUrl(const std::string& url, const Json::Value& params,
                                                  CompleteBlock complete, FailedBlock failed) {
  Post job;
  job.url = url;
  job.params = params;
  job.clientErrorText = true;
  job.complete = std::move(complete);
  job.failed = std::move(failed);
  return post(std::move(job));
}

HttpHelper::RequestHandle HttpHelper::postDataUrl(const std::string& url, const Json::Value& params,
                                                  const DataParts& datas, CompleteBlock complete,
                                                  FailedBlock failed) {
  return postDataUrl(url, params, datas, true, std::move(complete), std::move(failed));
}

HttpHelper::RequestHandle HttpHelper::postDataUrl(const std::string& url, const Json::Value& params,
                                                  const DataParts& datas, bool uploadError,
                                                  CompleteBlock complete, FailedBlock failed) {
  Post job;
  job.url = url;
  job.params = params;
  job.dataParts = datas;
  job.report = uploadError;
  job.complete = std::move(complete);
  job.failed = std::move(failed);
  return post(std::move(job));
}

HttpHelper::RequestHandle HttpHelper::postDataUrl(
    const std::string& url, const Json::Value& params, const std::vector<std::string>& types,
    const std::vector<std::string>& fileNames, const std::vector<std::vector<uint8_t>>& files,
    const std::string& typeKey, const std::string& fileNameKey, const std::string& fileKey,
    CompleteBlock complete, FailedBlock failed) {
  // The empty braces make an empty weak pointer, meaning no progress listener.
  return postDataUrl(url, {}, params, types, fileNames, files, typeKey, fileNameKey, fileKey,
                     std::move(complete), std::move(failed));
}

HttpHelper::RequestHandle HttpHelper::postDataUrl(
    const std::string& url, std::weak_ptr<plat::net::HttpUploadProgressDelegate> delegate,
    const Json::Value& params, const std::vector<std::string>& types,
    const std::vector<std::string>& fileNames, const std::vector<std::vector<uint8_t>>& files,
    const std::string& typeKey, const std::string& fileNameKey, const std::string& fileKey,
    CompleteBlock complete, FailedBlock failed) {
  Post job;
  job.url = url;
  job.params = params;
  job.delegate = std::move(delegate);
  // Keeps the indexing below in range. Two files with two names and three types pass, and the
  // third type goes unused; two files with one name fail, and the POST still goes out with the
  // parameters alone.
  if (!files.empty() && files.size() == fileNames.size() && types.size() >= files.size()) {
    for (size_t i = 0; i < files.size(); ++i) {
      // The same two field names repeat for every file, so they are added and not set. Type, name
      // and data of a file share the index `i`, which keeps the three sequences in step.
      job.addedFields.emplace_back(typeKey, types[i]);
      job.addedFields.emplace_back(fileNameKey, fileNames[i]);
      job.addedFiles.push_back({fileKey, fileNames[i], kOctetStream, files[i]});
    }
  }
  job.complete = std::move(complete);
  job.failed = std::move(failed);
  return post(std::move(job));
}

HttpHelper::RequestHandle HttpHelper::uploadOneWithUrl(const std::string& url,
                                                       const std::vector<uint8_t>& file,
                                                       const std::string& type,
                                                       const std::string& filename,
                                                       CompleteBlock complete, FailedBlock failed) {
  Post job;
  job.url = url;
  // Only the console line is left out; failures are still reported, as `report` keeps its default.
  job.log = false;
  job.addedFields.emplace_back(kOneFileTypeField, type);
  job.addedFields.emplace_back(kOneFileNameField, filename);
  job.addedFiles.push_back({kOneFileField, filename, kOctetStream, file});
  job.complete = std::move(complete);
  job.failed = std::move(failed);
  return post(std::move(job));
}

HttpHelper::RequestHandle HttpHelper::downloadFileWithUrl(const std::string& url,
                                                          const std::string& desPath,
                                                          DownloadBlock complete,
                                                          FailedBlock failed) {
  // The body lands beside the destination and takes its place only when the
  // answer is a success, so an error page never passes for the file.
  const std::string partial = desPath + kDownloadSuffix;
  auto request = plat::net::HttpRequest::requestWithURL(url);
  // The client writes the body to the partial path, so until a 200 has arrived nothing here
  // touches `desPath`.
  request->setDownloadDestinationPath(partial);
  request->setCompletionBlock([desPath, partial, complete, failed](plat::net::HttpRequest& answer) {
    const int status = answer.responseStatusCode();
    if (status == kStatusOk) {
      // The previous file gives way only now, when its replacement is complete beside it.
      if (plat::FileManager::fileExists(desPath)) plat::FileManager::removeItem(desPath);
      if (plat::FileManager::moveItem(partial, desPath)) {
        if (complete) complete(kDownloadOk);
        return;
      }
    }
    // Reached by any status other than 200 and by a move that did not succeed; both drop the
    // partial file and count as failures.
    if (plat::FileManager::fileExists(partial)) plat::FileManager::removeItem(partial);
    if (failed) failed(failureText());
    HttpHelper::sharedInstance().handlePostBug(statusText(status, bodyText(answer)), answer.url());
  });
  // No usable answer came: the partial file goes, and the destination is not touched.
  request->setFailedBlock([partial, failed](plat::net::HttpRequest& answer) {
    if (plat::FileManager::fileExists(partial)) plat::FileManager::removeItem(partial);
    if (failed) failed(failureText());
    HttpHelper::sharedInstance().handlePostBug(failedText(answer.responseStatusCode(), bodyText(answer)),
                  answer.url());
  });
  request->startAsynchronous();
  return request;
}

void HttpHelper::cancelRequest(const RequestHandle& request) {
  if (request) request->cancel();
}

void HttpHelper::suspend(bool suspended) {
  getQueue().setSuspended(suspended);
  plat::ui::Application::sharedApplication().setNetworkActivityIndicatorVisible(suspended);
}

Json::Value HttpHelper::formatResultWithDic(const std::optional<Json::Value>& result) {
  // Only none has the visible side effect of an alert, so callers should pass none just for
  // answers the user ought to hear about.
  if (result) return *result;
  plat::ui::AlertView::create(kBusyAlertTitle, kBusyAlertMessage, {},
                              std::string(kBusyAlertButton))
      ->show();
  Json::Value envelope(Json::objectValue);
  envelope["code"] = kLocalFailureCode;
  envelope["msg"] = kLocalFailureMessage;
  return envelope;
}

// Downloads report through here too, so their entries also carry the 【POST】 mark.
void HttpHelper::handlePostBug(const std::string& text, const std::string& url) {
  report(plat::text::format("【POST】数据异常 %s \n %s", text.c_str(), url.c_str()),
         kPostReportClass);
}
