/*
 * Sends the requests about live courses, their viewers, rewards, reports and event data, and hands
 * the answers to the caller's blocks. Most methods take the login fields from loginParams or
 * courseParams, add their own and send them with a reply block built by the helpers below, which
 * tests the answer's code and passes on the envelope or its "content". Some replies also post
 * notifications, show a toast or set the wallet's balance. Apart from requests, the single
 * instance keeps the stream addresses and a sorted list of video keys read from a cache file.
 */
#include "app/live/LiveMgr.h"

#include <algorithm>
#include <utility>

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/core/AppServerMgr.h"
#include "app/core/CacheHelper.h"
#include "app/core/FileHelper.h"
#include "app/core/HttpHelper.h"
#include "app/core/NotificationUtil.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveUtil.h"
#include "app/money/MoneyMgr.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/Toast.h"

namespace livemgr {
constexpr const char* kContentKey = "content";
constexpr const char* kCourseIdKey = "course_id";
constexpr const char* kBalanceKey = "balance";
constexpr int kRequestTag = 0;
// Half an hour. Only the report tags give queryApiName a time other than 0.
constexpr int64_t kReportTagsCacheSeconds = 1800;
constexpr const char* kOnlinePageSize = "15";
constexpr int64_t kEventDataVersion = 300;
constexpr const char* kEventDataPart = "content";
constexpr const char* kVideoKeyFile = "liveMgr_data";
constexpr const char* kMirandelFolder = "/mirandel";
constexpr const char* kPendingEventFolder = "/mirandel/unuploadeventdata";
constexpr const char* kUrlKeyRaw = "AV_ENCODE_RAW";
constexpr const char* kUrlKeyRtmp = "AV_ENCODE_RTMP";
constexpr const char* kUrlKeyHls = "AV_ENCODE_HLS";

// The reference points into the envelope and is good only as long as the envelope lives. Without
// "content" it refers to one static null value, on which isArray and isObject are both false, so
// callers can test the result without a null pointer check.
const Json::Value& contentOf(const Json::Value& envelope) {
  static const Json::Value none;
  const Json::Value* content = plat::json::find(envelope, kContentKey);
  return content ? *content : none;
}

// Style C: code 0 hands on "content"; other codes reach nobody.
BaseMgr::CompletionBlock styleC(LiveMgr::JsonBlock succ) {
  return [succ = std::move(succ)](const Json::Value& envelope) {
    if (BaseMgr::isAccepted(envelope) && succ) succ(contentOf(envelope));
  };
}
// Style E: code 0 hands on the envelope.
BaseMgr::CompletionBlock styleE(LiveMgr::JsonBlock succ) {
  return [succ = std::move(succ)](const Json::Value& envelope) {
    if (BaseMgr::isAccepted(envelope) && succ) succ(envelope);
  };
}
// Style A: every answer hands on the envelope.
BaseMgr::CompletionBlock styleA(LiveMgr::JsonBlock succ) {
  // A refused answer arrives in the same way as an accepted one, so the caller has to test the
  // code itself.
  return [succ = std::move(succ)](const Json::Value& envelope) {
    if (succ) succ(envelope);
  };
}
// Styles CM and EM: other codes reach the failure block with "msg".
BaseMgr::CompletionBlock styleM(LiveMgr::JsonBlock succ, LiveMgr::TextBlock faild, bool content) {
  // `content` chooses what an accepted answer hands on. For {"code":0,"content":{"a":1}}, true
  // gives {"a":1} and false gives the whole envelope.
  return [succ = std::move(succ), faild = std::move(faild), content](const Json::Value& envelope) {
    if (BaseMgr::isAccepted(envelope)) {
      if (succ) succ(content ? contentOf(envelope) : envelope);
    } else if (faild) {
      faild(BaseMgr::messageOf(envelope));
    }
  };
}
// Wrapping an empty block in a lambda would give a function that tests as set and throws when
// called. An empty block is therefore passed on as null, which a test for a missing block can see.
BaseMgr::FaildBlock passOn(LiveMgr::TextBlock faild) {
  if (!faild) return nullptr;
  return [faild = std::move(faild)](const std::string& text) { faild(text); };
}

// Shared by the list and the search. A refusal shows the server's "msg" as a toast and calls no
// block. An accepted answer whose "content" is not an array still calls succ, with an empty list.
BaseMgr::CompletionBlock coursesReply(LiveMgr::CoursesBlock succ) {
  return [succ = std::move(succ)](const Json::Value& envelope) {
    if (!BaseMgr::isAccepted(envelope)) {
      plat::ui::Toast::tip(BaseMgr::messageOf(envelope));
      return;
    }
    if (succ) succ(LiveMgr::coursesFromEnvelope(envelope));
  };
}

// Both reward requests answer through takeRewardAnswer, so the wallet is kept up to date in the
// same way in the live room and in playback.
BaseMgr::CompletionBlock rewardReply(LiveMgr::JsonBlock succ, LiveMgr::TextBlock faild) {
  return [succ = std::move(succ), faild = std::move(faild)](const Json::Value& envelope) {
    LiveMgr::takeRewardAnswer(envelope, succ, faild);
  };
}

// An absent value and an empty one are both left out of the request. Passing "" for a field
// therefore does not send it as blank; the key is simply not there.
void setIfGiven(Json::Value& params, const char* key, const std::optional<std::string>& value) {
  if (value && !value->empty()) params[key] = *value;
}

}  // namespace livemgr

LiveMgr& LiveMgr::sharedInstance() {
  // Made on first use and never deleted, so it is not torn down with the other statics at exit.
  static LiveMgr* instance = new LiveMgr();
  return *instance;
}

LiveMgr::LiveMgr() { loadCache(); }

// Since the one instance cannot be made again, this clears the room fields and stream addresses in
// place and reads the video keys anew from the cache file.
void LiveMgr::resetForTesting() {
  im_room_id_.clear();
  im_room_is_gm_ = false;
  im_room_liveId_.clear();
  liveUrlDic_ = Json::Value();
  loadCache();
}

Json::Value LiveMgr::loginParams() {
  // The login is read again for each request, so after a change of account the next request
  // already carries the new user and token.
  const LoginUserModel login = LoginMgr::sharedInstance().getLoginUserInfo();
  Json::Value params(Json::objectValue);
  params["login_uid"] = login.login_uid;
  params["login_token"] = login.login_token;
  return params;
}

Json::Value LiveMgr::courseParams(const std::string& courseId) {
  Json::Value params = loginParams();
  params[livemgr::kCourseIdKey] = courseId;
  return params;
}

// ---- Courses ----

BaseMgr::RequestHandle LiveMgr::submitCourse(const Json::Value& form, JsonBlock succ, FaildBlock) {
  // A form that is not an object, such as an array, counts as empty, because fields can be set by
  // name only on an object.
  Json::Value params = form.isObject() ? form : Json::Value(Json::objectValue);
  const Json::Value login = loginParams();
  // Copied over the form last, so a "login_uid" or "login_token" in the form is replaced by that
  // of the current login.
  for (const std::string& key : login.getMemberNames()) params[key] = login[key];
  return queryApiName(kLiveCourseSubmitApi, &params, 0, livemgr::kRequestTag, livemgr::styleC(std::move(succ)),
                      nullptr);
}

BaseMgr::RequestHandle LiveMgr::createLiveWithparams(const Json::Value& form, const std::vector<std::string>& types,
                                                     const std::vector<std::string>& fileNames,
                                                     const std::vector<std::vector<uint8_t>>& files,
                                                     JsonBlock completeBlock, FaildBlock failedBlock) {
  Json::Value params = form.isObject() ? form : Json::Value(Json::objectValue);
  const Json::Value login = loginParams();
  for (const std::string& key : login.getMemberNames()) params[key] = login[key];
  return postDataUrl(
      kLiveCourseSubmitApi, &params, types, fileNames, files, "types", "filenames", "files",
      [completeBlock = std::move(completeBlock)](const Json::Value& envelope) {
        // Differs from submitCourse in two ways: a refusal is shown as a toast, and an accepted
        // answer hands on the whole envelope instead of its "content". The failure block goes to
        // the request and is not called for a refusal.
        if (!isAccepted(envelope)) {
          plat::ui::Toast::tip(messageOf(envelope));
          return;
        }
        if (completeBlock) completeBlock(envelope);
      },
      std::move(failedBlock));
}

BaseMgr::RequestHandle LiveMgr::liveListWithStatus(int32_t status, const std::string& courseTime, int32_t pageSize,
                                                   CoursesBlock succ, FaildBlock faild) {
  Json::Value params = loginParams();
  // Without a logged-in user nothing is sent: the handle is null and neither block is called.
  if (params["login_uid"].asString().empty()) return nullptr;
  params["live_status"] = plat::text::format("%d", status);
  // Despite its key, this carries the paging cursor. LiveListViewController passes "-1" for the
  // first page and afterwards the course_time of the last row it holds.
  params["current_count"] = courseTime;
  params["page_size"] = plat::text::format("%d", pageSize);
  return queryApiName(kLiveCourseListApi, &params, 0, livemgr::kRequestTag, livemgr::coursesReply(std::move(succ)),
                      std::move(faild));
}

void LiveMgr::searchWithKey(const std::string& key, CoursesBlock succ, FaildBlock faild) {
  Json::Value params = loginParams();
  params["key"] = key;
  // The one request sent through queryHaveIdApiName; the caller gets no handle back.
  queryHaveIdApiName(kLiveCourseSearchApi, &params, 0, livemgr::kRequestTag, livemgr::coursesReply(std::move(succ)),
                     std::move(faild));
}

BaseMgr::RequestHandle LiveMgr::modifyCourseWithCourseID(const std::string& courseId,
                                                         const std::optional<std::string>& liveUrl,
                                                         const std::optional<std::string>& playBackUrl,
                                                         const std::optional<std::string>& imRoomId,
                                                         const std::optional<std::string>& innerRoomId,
                                                         const std::optional<std::string>& courseExt,
                                                         JsonBlock completeBlock, FaildBlock faild) {
  // Only fields that hold text are added. With just playBackUrl given, the request carries the
  // login, the course id and "playback_url".
  Json::Value params = courseParams(courseId);
  livemgr::setIfGiven(params, "live_url", liveUrl);
  livemgr::setIfGiven(params, "playback_url", playBackUrl);
  livemgr::setIfGiven(params, "im_room_id", imRoomId);
  livemgr::setIfGiven(params, "inner_room_id", innerRoomId);
  livemgr::setIfGiven(params, "course_ext", courseExt);
  return queryApiName(kLiveCourseModifyApi, &params, 0, livemgr::kRequestTag,
                      livemgr::styleE(std::move(completeBlock)), std::move(faild));
}

BaseMgr::RequestHandle LiveMgr::startCourseWithCourseID(const std::string& courseId, const std::string& liveUrl,
                                                        const std::string& playBackUrl, const std::string& imRoomId,
                                                        const std::string& innerRoomId,
                                                        const std::optional<std::string>& liveUrlExt,
                                                        JsonBlock succ) {
  Json::Value params = courseParams(courseId);
  params["live_url"] = liveUrl;
  params["playback_url"] = playBackUrl;
  params["im_room_id"] = imRoomId;
  params["inner_room_id"] = innerRoomId;
  // Only an absent value is left out here; an empty one is sent, and so are the four fields above,
  // unlike in modifyCourseWithCourseID.
  if (liveUrlExt) params["live_url_ext"] = *liveUrlExt;
  return queryApiName(
      kLiveCourseStartApi, &params, 0, livemgr::kRequestTag,
      [succ = std::move(succ)](const Json::Value& envelope) {
        if (!isAccepted(envelope)) return;
        // Posted only for an accepted start, and before succ, so the observers of the notification
        // hear of it ahead of the caller. A refusal ends without either.
        NotificationUtil::postNotification(kNotificationLiveListReload);
        if (succ) succ(envelope);
      },
      nullptr);
}

BaseMgr::RequestHandle LiveMgr::courseStop(const std::string& courseId, JsonBlock succ, FaildBlock faild) {
  Json::Value params = courseParams(courseId);
  // `faild` is copied into the reply block, not moved, because it is also the request's own
  // failure block: the first use reports a refusal with its "msg", the second a failed request.
  // The `true` stands where getLiveInfoWithCourseID passes its `wait`.
  return queryApiName(
      kLiveCourseStopApi, &params, 0, livemgr::kRequestTag, true,
      [succ = std::move(succ), faild](const Json::Value& envelope) {
        if (!isAccepted(envelope)) {
          if (faild) faild(messageOf(envelope));
          return;
        }
        if (succ) succ(envelope);
        // Here the notification follows succ, the other way round from startCourseWithCourseID, so
        // the caller has dealt with the stop before the lists are told to reload.
        NotificationUtil::postNotification(kNotificationLiveListReload);
      },
      faild);
}

BaseMgr::RequestHandle LiveMgr::courseReport(const std::string& courseId, JsonBlock succ, FaildBlock faild) {
  Json::Value params = courseParams(courseId);
  // succ gets the answer whatever its code; the failure block is left for a request that fails.
  return queryApiName(kLiveCourseReportApi, &params, 0, livemgr::kRequestTag, livemgr::styleA(std::move(succ)),
                      std::move(faild));
}

BaseMgr::RequestHandle LiveMgr::courseGetRoomIdSucc(JsonBlock succ) {
  Json::Value params = loginParams();
  return queryApiName(kLiveCourseRoomIdApi, &params, 0, livemgr::kRequestTag, livemgr::styleE(std::move(succ)),
                      nullptr);
}

BaseMgr::RequestHandle LiveMgr::getLiveInfoWithCourseID(const std::string& courseId, bool wait,
                                                        JsonBlock completionBlock, FaildBlock faildBlock) {
  // The caller decides on `wait` here; the other requests either leave it out or set it to true.
  Json::Value params = courseParams(courseId);
  // Code 0 gives the course; another code and a failed request reach the
  // failure block (with "msg" when there is an answer).
  return queryApiName(
      kLiveCourseInfoApi, &params, 0, livemgr::kRequestTag, wait,
      [succ = std::move(completionBlock), faildBlock](const Json::Value& envelope) {
        if (isAccepted(envelope)) {
          if (succ) succ(livemgr::contentOf(envelope));
        } else if (faildBlock) {
          faildBlock(messageOf(envelope));
        }
      },
      faildBlock);
}

BaseMgr::RequestHandle LiveMgr::courseSubScribeCourseID(const std::string& courseId, JsonBlock succ,
                                                        TextBlock faild) {
  Json::Value params = courseParams(courseId);
  return queryApiName(
      kLiveCourseSubscribeApi, &params, 0, livemgr::kRequestTag,
      [courseId, succ = std::move(succ), faild](const Json::Value& envelope) {
        if (!isAccepted(envelope)) {
          if (faild) faild(messageOf(envelope));
          return;
        }
        Json::Value info(Json::objectValue);
        info[livemgr::kCourseIdKey] = courseId;
        // Carries the course id, so that an observer can tell which course was subscribed. The
        // order is this notification, then succ, then the reload of the lists; a refusal returns
        // above and posts nothing.
        NotificationUtil::postNotification(kNotificationLiveSubscribed, {}, info);
        if (succ) succ(envelope);
        NotificationUtil::postNotification(kNotificationLiveListReload);
      },
      livemgr::passOn(faild));
}

BaseMgr::RequestHandle LiveMgr::courseCancelSubScribeCourseID(const std::string& courseId, JsonBlock succ,
                                                              TextBlock faild) {
  Json::Value params = courseParams(courseId);
  // `faild` is copied in both places on purpose. The order in which arguments are evaluated is not
  // fixed, so moving it in one of them could leave the other with an empty block. Unlike
  // subscribing, cancelling posts no notification.
  return queryApiName(kLiveCourseCancelSubscribeApi, &params, 0, livemgr::kRequestTag,
                      livemgr::styleM(std::move(succ), faild, false), livemgr::passOn(faild));
}

BaseMgr::RequestHandle LiveMgr::courseGetBillsCourseID(const std::string& courseId, int32_t type, JsonBlock succ,
                                                       TextBlock faild) {
  Json::Value params = courseParams(courseId);
  // Numbers travel as decimal text, here and in the other requests: a type of 2 is sent as "2".
  params["type"] = plat::text::format("%d", type);
  return queryApiName(kLiveCourseBillsApi, &params, 0, livemgr::kRequestTag,
                      livemgr::styleM(std::move(succ), faild, true), livemgr::passOn(faild));
}

BaseMgr::RequestHandle LiveMgr::courseOnlineStudentListWithCourseID(const std::string& courseId,
                                                                    const std::string& createTime, JsonBlock succ,
                                                                    TextBlock faild) {
  Json::Value params = courseParams(courseId);
  params["create_time"] = createTime;
  // The page size is fixed at 15, so createTime is the only thing a caller can vary from one page
  // to the next.
  params["page_size"] = livemgr::kOnlinePageSize;
  return queryApiName(kLiveOnlineStudentListApi, &params, 0, livemgr::kRequestTag,
                      livemgr::styleM(std::move(succ), faild, true), livemgr::passOn(faild));
}

BaseMgr::RequestHandle LiveMgr::courseOnlineStudentCountWithCourseID(const std::string& courseId, JsonBlock succ,
                                                                     TextBlock faild) {
  Json::Value params = courseParams(courseId);
  return queryApiName(kLiveOnlineStudentCountApi, &params, 0, livemgr::kRequestTag,
                      livemgr::styleM(std::move(succ), faild, true), livemgr::passOn(faild));
}

// ---- Viewers ----

BaseMgr::RequestHandle LiveMgr::recordJoinCourseID(const std::string& courseId, JsonBlock succ) {
  Json::Value params = courseParams(courseId);
  // Only an accepted answer comes back to the caller, as its "content"; a refusal and a failed
  // request are both silent.
  return queryApiName(kLiveRecordJoinApi, &params, 0, livemgr::kRequestTag, livemgr::styleC(std::move(succ)),
                      nullptr);
}

BaseMgr::RequestHandle LiveMgr::recordStudentReport(const std::string& courseId, const std::string& recordSectionId,
                                                    JsonBlock succ) {
  Json::Value params = courseParams(courseId);
  // No section yet: the key is left out.
  if (!recordSectionId.empty()) params["record_section_id"] = recordSectionId;
  // succ is called for each answer, refused ones included, with the whole envelope.
  return queryApiName(kLiveStudentReportApi, &params, 0, livemgr::kRequestTag, livemgr::styleA(std::move(succ)),
                      nullptr);
}

BaseMgr::RequestHandle LiveMgr::recordQuitCourseID(const std::string& courseId, JsonBlock succ, TextBlock faild) {
  Json::Value params = courseParams(courseId);
  return queryApiName(kLiveRecordQuitApi, &params, 0, livemgr::kRequestTag,
                      livemgr::styleM(std::move(succ), faild, false), livemgr::passOn(faild));
}

BaseMgr::RequestHandle LiveMgr::recordSendBarrageCourseID(const std::string& courseId, JsonBlock succ) {
  Json::Value params = courseParams(courseId);
  return queryApiName(
      kLiveSendBarrageApi, &params, 0, livemgr::kRequestTag,
      [succ = std::move(succ)](const Json::Value& envelope) {
        if (isAccepted(envelope)) {
          if (succ) succ(envelope);
          return;
        }
        // Whether the user has enough coins is decided by the server's answer, not checked before
        // sending. Of the refusals only that one gets a reaction, the alert; an answer with
        // another code, or with none, ends quietly.
        const Json::Value* code = plat::json::find(envelope, "code");
        if (code && plat::json::integerValue(*code) == kLiveCodeNotEnoughCoins) {
          LiveUtil::sharedInstance().showNotSufficientFundsAlert();
        }
      },
      nullptr);
}

BaseMgr::RequestHandle LiveMgr::asyncRecordBuyPlayBackWithCourseID(const std::string& courseId, JsonBlock succ,
                                                                   FaildBlock faild) {
  Json::Value params = courseParams(courseId);
  // The envelope is handed on whatever its code, so succ being called does not mean that the
  // playback was bought; the caller learns that from the code.
  return queryApiName(kLiveBuyPlayBackApi, &params, 0, livemgr::kRequestTag, livemgr::styleA(std::move(succ)),
                      std::move(faild));
}

BaseMgr::RequestHandle LiveMgr::recordSectionRecordList(const std::string& courseId, JsonBlock succ,
                                                        TextBlock faild) {
  Json::Value params = courseParams(courseId);
  return queryApiName(kLiveSectionRecordListApi, &params, 0, livemgr::kRequestTag,
                      livemgr::styleM(std::move(succ), faild, true), livemgr::passOn(faild));
}

BaseMgr::RequestHandle LiveMgr::recordJoinInPlayback(const std::string& courseId, JsonBlock) {
  Json::Value params = courseParams(courseId);
  // The answer is not passed on.
  return queryApiName(kLiveJoinInPlaybackApi, &params, 0, livemgr::kRequestTag, [](const Json::Value&) {}, nullptr);
}

void LiveMgr::takeRewardAnswer(const Json::Value& envelope, const JsonBlock& succ, const TextBlock& faild) {
  // The caller's block runs before the balance is stored, so code inside it that reads the wallet
  // still finds the old amount.
  if (BaseMgr::isAccepted(envelope)) {
    if (succ) succ(envelope);
  } else if (faild) {
    faild(BaseMgr::messageOf(envelope));
  }
  // The wallet follows the server's balance whatever the code; an answer
  // without one leaves the cached balance alone.
  const Json::Value& content = livemgr::contentOf(envelope);
  if (!content.isObject()) return;
  // A refused answer with {"content":{"balance":12.5}} first reaches `faild` and then sets the
  // wallet to 12.5.
  if (const Json::Value* balance = plat::json::find(content, livemgr::kBalanceKey)) {
    MoneyMgr::sharedInstance().setAvailable_money(plat::json::doubleValue(*balance));
  }
}

BaseMgr::RequestHandle LiveMgr::rewardTeacherWithCourseID(const std::string& courseId, int64_t rewardAmound,
                                                          JsonBlock succ, TextBlock faildHandler) {
  Json::Value params = courseParams(courseId);
  params["reward_amount"] = plat::text::format("%ld", static_cast<long>(rewardAmound));
  // The failure handler belongs to the reply, which calls it for a refusal. The request itself
  // gets no failure block.
  return queryApiName(kLiveRewardTeacherApi, &params, 0, livemgr::kRequestTag,
                      livemgr::rewardReply(std::move(succ), std::move(faildHandler)), nullptr);
}

BaseMgr::RequestHandle LiveMgr::rewardTeacherInPlaybackWithCourseID(const std::string& courseId,
                                                                    int64_t rewardAmound, JsonBlock succ,
                                                                    TextBlock faildHandler) {
  Json::Value params = courseParams(courseId);
  params["reward_amount"] = plat::text::format("%ld", static_cast<long>(rewardAmound));
  // The same parameters and the same reply as the reward in the live room; only the API and the
  // `true` for `wait` differ.
  return queryApiName(kLiveRewardInPlaybackApi, &params, 0, livemgr::kRequestTag, true,
                      livemgr::rewardReply(std::move(succ), std::move(faildHandler)), nullptr);
}

// ---- Reports and sharing ----

BaseMgr::RequestHandle LiveMgr::reportLoadTagSucc(JsonBlock succ, TextBlock faild) {
  Json::Value params = loginParams();
  return queryApiName(kLiveReportTagsApi, &params, livemgr::kReportTagsCacheSeconds, livemgr::kRequestTag, true,
                      livemgr::styleM(std::move(succ), faild, true), livemgr::passOn(faild));
}

BaseMgr::RequestHandle LiveMgr::reportOprateCourse_id(const std::string& courseId, const std::string& targetUid,
                                                      const std::string& content, JsonBlock succ, TextBlock faild) {
  Json::Value params = courseParams(courseId);
  params["target_uid"] = targetUid;
  params["content"] = content;
  return queryApiName(kLiveReportUserApi, &params, 0, livemgr::kRequestTag, true,
                      livemgr::styleM(std::move(succ), faild, false), livemgr::passOn(faild));
}

BaseMgr::RequestHandle LiveMgr::shareLiveWithCourseID(const std::string& courseId, TextBlock succ,
                                                      FaildBlock faild) {
  Json::Value params = loginParams();
  // This API names the course "live_id", not "course_id", so the parameters start from loginParams
  // and not from courseParams.
  params["live_id"] = courseId;
  return UserMgr::sharedInstance().queryApiName(
      kLiveShareApi, &params, 0, livemgr::kRequestTag,
      [succ = std::move(succ), faild](const Json::Value& envelope) {
        if (!isAccepted(envelope)) {
          const std::string text = messageOf(envelope);
          // A refusal is shown here and then handed to the failure block with the same text, so a
          // caller that shows it again would show it twice. A failed request reaches the block
          // without this toast.
          plat::ui::Toast::tip(text);
          if (faild) faild(text);
          return;
        }
        // "content" is read here as plain text, the page's path, and not as an object. A path of
        // "share/7.html" reaches succ with the resource address and a slash in front of it.
        const std::string page = plat::json::textForm(livemgr::contentOf(envelope));
        if (succ) succ(AppServerMgr::sharedInstance().getResUrl() + "/" + page);
      },
      faild);
}

// ---- Event data ----

BaseMgr::RequestHandle LiveMgr::uploadPlayEventWithCourseID(const std::string& courseId,
                                                            const std::vector<uint8_t>& data, JsonBlock succ,
                                                            FaildBlock faild) {
  Json::Value params = courseParams(courseId);
  // For 2048 bytes the two fields are "2048" and "_300"; the underscore is part of the version's
  // text. The bytes themselves travel apart from these parameters, as a named part.
  params["data_len"] = plat::text::format("%ld", static_cast<long>(data.size()));
  params["data_version"] = plat::text::format("_%ld", static_cast<long>(livemgr::kEventDataVersion));
  DataParts parts;
  parts[livemgr::kEventDataPart] = data;
  // Only code 0 is a stored upload; another code reaches the failure block
  // with "msg", so that the caller keeps the bytes for the next upload.
  LiveMgr::TextBlock refused = faild;
  // `refused` is a copy made beforehand, because `faild` is moved away in this same call and the
  // order of the two arguments is not fixed.
  return postApiName(kLiveUploadEventApi, &params, parts, false, livemgr::styleM(std::move(succ), refused, false),
                     std::move(faild));
}

std::string LiveMgr::getRecordEventDataPathWithCourseID(const std::string& courseId) {
  // Only the relative part: course 7 gives "7/liverecord", which the full address then places
  // under "event/".
  return courseId + "/liverecord";
}

std::string LiveMgr::getHttpFullRecordEvnetDataPathWithCourseID(const std::string& courseId) const {
  return AppServerMgr::sharedInstance().getResUrl() + "event/" + getRecordEventDataPathWithCourseID(courseId);
}

BaseMgr::RequestHandle LiveMgr::downloadRecordEventDataWithCourseID(const std::string& courseId,
                                                                    std::function<void(const std::string&)> succ,
                                                                    FaildBlock faild) {
  // This address serves both as the source of the download and as the key for its place in the
  // cache. loadRecordEventDataWithCourseID builds its address with the same method, and the two
  // must stay alike for the loaded file to be the downloaded one.
  const std::string url = getHttpFullRecordEvnetDataPathWithCourseID(courseId);
  return HttpHelper::sharedInstance().downloadFileWithUrl(url, CacheHelper::sharedInstance().getCacheDataFilePath(url),
                                                          std::move(succ), std::move(faild));
}

std::optional<std::vector<uint8_t>> LiveMgr::loadRecordEventDataWithCourseID(const std::string& courseId) const {
  return CacheHelper::sharedInstance().loadFileDataWithUrl(getHttpFullRecordEvnetDataPathWithCourseID(courseId));
}

std::string LiveMgr::getUnUploadEventDataNameWithCourseID(const std::string& courseId) const {
  // The course id names the file: one that would lead out of the folder
  // (or into a sub-folder) names none.
  if (courseId.find('/') != std::string::npos) return std::string();
  return FileHelper::pathInFolder(FileHelper::sharedInstance().getDocumentPath() + livemgr::kPendingEventFolder,
                                  courseId);
}

bool LiveMgr::saveUnUploadEventData(const std::string& courseId, const std::vector<uint8_t>& data) const {
  const std::string path = getUnUploadEventDataNameWithCourseID(courseId);
  // An empty path means that the course id was refused as a file name, as "a/b" would be. Nothing
  // is created or written then, and the caller gets false.
  if (path.empty()) return false;
  FileHelper& files = FileHelper::sharedInstance();
  const std::string documents = files.getDocumentPath();
  // The parent folder comes before the one inside it, so each call has just one level to create.
  // Folders that are already there are left alone.
  for (const char* folder : {livemgr::kMirandelFolder, livemgr::kPendingEventFolder}) {
    if (!files.isExistPath(documents + folder)) files.createDirectory(documents + folder);
  }
  // The string is built from the byte range and not from a C string, so zero bytes in the event
  // data are kept.
  return files.writeObject(std::string(data.begin(), data.end()), path);
}

std::vector<std::string> LiveMgr::checkAndUploadUnUploadEventData() const {
  FileHelper& files = FileHelper::sharedInstance();
  return files.getFilelistByPath(files.getDocumentPath() + CacheHelper::kFolder, false)
      .value_or(std::vector<std::string>());
}

// ---- Stream addresses ----

std::string LiveMgr::getLiveUrlKeyWithAVEncodeType(int type) {
  // Each type other than raw and RTMP shares the HLS key. Setting an address for an unknown type
  // therefore replaces the HLS one, and asking for an unknown type returns it.
  if (type == kLiveEncodeRaw) return livemgr::kUrlKeyRaw;
  if (type == kLiveEncodeRtmp) return livemgr::kUrlKeyRtmp;
  return livemgr::kUrlKeyHls;
}

void LiveMgr::setLiveUrlWithType(int type, const std::string& url) {
  // The table is a null value after a reset and becomes an object with the first address that is
  // set.
  if (!liveUrlDic_.isObject()) liveUrlDic_ = Json::Value(Json::objectValue);
  liveUrlDic_[getLiveUrlKeyWithAVEncodeType(type)] = url;
}

std::optional<std::string> LiveMgr::getLiveUrlWithType(int type) const {
  // No value means that no address was set for this key. An address set as "" is still returned,
  // as an empty string.
  if (!liveUrlDic_.isObject()) return std::nullopt;
  const Json::Value* url = plat::json::find(liveUrlDic_, getLiveUrlKeyWithAVEncodeType(type));
  if (!url || !url->isString()) return std::nullopt;
  return url->asString();
}

// ---- Video-key list ----

std::string LiveMgr::getCurCachePath() const {
  // Reading and writing the video keys both take their path from here, so they stay on the same
  // file.
  return plat::text::format("%s%s", FileHelper::sharedInstance().getDocumentPath().c_str(), CacheHelper::kFolder) +
         livemgr::kVideoKeyFile;
}

LiveMgr::Courses LiveMgr::coursesFromEnvelope(const Json::Value& envelope) {
  Courses courses;
  const Json::Value& content = livemgr::contentOf(envelope);
  // A missing "content", or one that is not an array, gives an empty list and no error. Each item
  // adds one entry, and the result of formatWithDic is not checked here; LiveListViewController
  // skips null rows itself.
  if (content.isArray()) {
    for (const Json::Value& item : content) courses.push_back(LiveModel::formatWithDic(item));
  }
  return courses;
}

std::vector<std::string> LiveMgr::videoListOf(const Json::Value& table) {
  if (!table.isObject()) return {};
  std::vector<std::string> keys = table.getMemberNames();
  // Orders the keys by their number, largest first. getMemberNames returns them in alphabetical
  // order, and the stable sort keeps that order among equals: {"a":1,"b":3,"c":3} gives b, c, a.
  std::stable_sort(keys.begin(), keys.end(), [&](const std::string& a, const std::string& b) {
    return plat::json::integerValue(table[a]) > plat::json::integerValue(table[b]);
  });
  return keys;
}

void LiveMgr::loadCache() {
  // Both are emptied before the file is read. A file that is missing, does not parse or holds no
  // JSON object then leaves an empty table and list, not the old ones.
  videoList_.clear();
  videoTable_ = Json::Value();
  const auto text = CacheHelper::sharedInstance().readCacheFileWithUrl(getCurCachePath());
  if (!text) return;
  const auto parsed = plat::json::parse(*text);
  if (!parsed || !parsed->isObject()) return;
  videoTable_ = *parsed;
  // The list is derived from the table and does not follow it by itself: code that changes the
  // table has to build the list again.
  videoList_ = videoListOf(videoTable_);
}

void LiveMgr::saveCache() {
  Json::Value table(Json::objectValue);
  table["1"] = "111";
  table["2"] = "222";
  table["3"] = "333";
  table["4"] = "444";
  // The cache's folder may not be there before the first request.
  FileHelper& files = FileHelper::sharedInstance();
  const std::string folder = files.getDocumentPath() + CacheHelper::kFolder;
  if (!files.isExistPath(folder)) files.createDirectory(folder);
  CacheHelper::sharedInstance().writeCacheWithData(plat::json::write(table, plat::json::Style::kCompact),
                                                   getCurCachePath());
}
