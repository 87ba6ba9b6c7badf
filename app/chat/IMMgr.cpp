/*
 * Connects the application with the IM kit and with the application server's notice requests.
 * Sign-in is a chain: the kit's login, the unread markers, the group list, then the caller's
 * block. Switches, markers and muted members live in memory and in the user defaults, with the
 * signed-in uid in the keys of the last two. The IM group list and its guard time are held by
 * GroupMgr. Application messages meet in sendText, which writes the JSON into a text element.
 * Server requests hand their answers to blocks, so results arrive there and not as return values.
 */
#include "app/chat/IMMgr.h"

#include <cmath>
#include <utility>

#include "app/account/LoginMgr.h"
#include "app/chat/ChatNotifications.h"
#include "app/chat/GroupMgr.h"
#include "app/chat/ZELConversationBQLive.h"
#include "app/core/AppNotifications.h"
#include "app/core/BugMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/TimeUtil.h"
#include "imkit/Vossa/source/ZELElem.h"
#include "imkit/Vossa/source/ZELGroupManager.h"
#include "imkit/Vossa/source/ZELLoginParam.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "imkit/interface/source/GroupCallbackImpl.h"
#include "imkit/interface/source/ZELConversation.h"
#include "platform/BuildSettings.h"
#include "platform/Clock.h"
#include "platform/ConsoleLog.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"

namespace immgr {
constexpr const char* kClassName = "IMMgr";
constexpr const char* kLoginFailedFormat = "Login Failed: code=%d err=%s";
constexpr const char* kGroupListFailedFormat = "GetGroupListWithCompletionBlock: err=%s";
constexpr const char* kIMGroupListFailedFormat = "GetGroupList: code=%d err=%s";
constexpr const char* kLogPathFormat = "%s/vossa_%s.log";
constexpr const char* kLogDateFormat = "yyyyMMdd";
constexpr const char* kBanner = "==================================================";
constexpr const char* kSilenceKeyFormat = "%s-%s-%s";
constexpr const char* kOn = "1";
constexpr const char* kOff = "0";
// The IM group-list refresh waits this long for an answer before a new
// request may go.
constexpr double kGroupListGuardSeconds = 5;

constexpr const char* kNotifyApi = "im/notify";
constexpr const char* kGroupSendApi = "im/group/send";
constexpr const char* kBusiNotifyApi = "im/busiNotify/load";
constexpr const char* kEvaluateApi = "singlelive/evaluate/loadList";
constexpr const char* kAdmireApi = "v2/im/dynamic/message/loadList";
// The cache time of a notice: the same notice within it is not sent again.
constexpr int64_t kNotifyCacheSeconds = 2;

constexpr const char* kLoginUid = "login_uid";
constexpr const char* kLoginToken = "login_token";
constexpr const char* kContent = "content";
constexpr const char* kToUid = "to_uid";
constexpr const char* kRoomId = "im_room_id";
constexpr const char* kPageSize = "page_size";
constexpr const char* kCreateTime = "create_time";
constexpr const char* kCode = "code";
constexpr const char* kUidKey = "uidKey";
constexpr const char* kFromUid = "from_uid";
constexpr const char* kTag = "tag";
constexpr const char* kMsg = "msg";
constexpr const char* kType = "type";
constexpr const char* kValue = "value";
constexpr const char* kText = "text";
constexpr const char* kCommonTable = "Tolvar";
constexpr const char* kUpdatedLookKey = "updatedLook";

// Hands out the pointer itself by reference, so that sharedInstance can fill it and
// resetForTesting can clear it.
IMMgr*& slot() {
  static IMMgr* instance = nullptr;
  return instance;
}

plat::UserDefaults& defaults() { return plat::UserDefaults::standardUserDefaults(); }

// Flags are stored as the texts "1" and "0" because readSwitch and readMarker compare with exactly
// these. The two readers differ on a key never stored: a switch counts as on, a marker as off.
void storeFlag(bool on, const std::string& key) {
  defaults().setObject(Json::Value(on ? kOn : kOff), key);
  defaults().synchronize();
}

// YES unless the stored text is "0".
bool readSwitch(const std::string& key) { return defaults().stringForKey(key) != std::string(kOff); }

// YES only when the stored text is "1".
bool readMarker(const std::string& key) { return defaults().stringForKey(key) == std::string(kOn); }

// Read afresh at each call, so keys built from it belong to whoever is signed in at that moment.
std::string loginUid() { return LoginMgr::sharedInstance().getLoginUserInfo().login_uid; }

// "%@" of a receiver given as any value.
std::string describedReceiver(const Json::Value& value) {
  return value.isNull() ? std::string() : plat::json::textForm(value);
}

void report(const std::string& text) { BugMgr::sharedInstance().bugInfo(text, kClassName); }
}  // namespace immgr

IMMgr& IMMgr::sharedInstance() {
  IMMgr*& instance = immgr::slot();
  if (instance == nullptr) instance = new IMMgr();
  return *instance;
}

// Deleting also removes the notification observer. References taken from sharedInstance earlier
// are invalid afterwards.
void IMMgr::resetForTesting() {
  delete immgr::slot();
  immgr::slot() = nullptr;
}

IMMgr::IMMgr() {
  // Only the two switches are read here. The unread markers have the uid in their keys and wait
  // for the sign-in.
  isShock_ = immgr::readSwitch(kIMIsShockKey);
  isSound_ = immgr::readSwitch(kIMIsSoundKey);
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification&) { isLogin_ = false; }, kNotificationLoggedOut);
}

// The block registered in the constructor holds a bare `this`, so it must be gone before the
// object is.
IMMgr::~IMMgr() { NotificationUtil::removeObserver(this); }

int64_t IMMgr::imAppId() { return plat::BuildSettings::shared().integer("im.sdkAppId"); }

std::string IMMgr::imAccountType() {
  return plat::text::format(
      "%d", plat::text::intValue(plat::BuildSettings::shared().string("im.accountType")));
}

// The application id goes in twice. The text keeps all 64 bits, while sdkAppId is narrowed to 32,
// so the configured id must not exceed 2147483647.
ZELLoginParam IMMgr::loginParam(const std::string& uid, const std::string& userSig) {
  ZELLoginParam param;
  param.accountType = imAccountType();
  param.identifier = uid;
  param.userSig = userSig;
  param.appidAt3rd = plat::text::format("%lld", static_cast<long long>(imAppId()));
  param.sdkAppId = static_cast<int32_t>(imAppId());
  return param;
}

// ---- IM sign-in ----

void IMMgr::IMLoginWithUid(const std::string& uid, const std::string& userSig, Succ succ,
                           Fail fail) {
  // Neither outcome sets isLogin_; that flag changes through setIsLogin and the logged-out
  // notification.
  ZELManager::sharedInstance().login(
      loginParam(uid, userSig),
      [uid, succ] {
        // Comes before the group request, so that whoever reacts to the recent-list notification
        // already finds this user's markers.
        sharedInstance().loadUnreadMarkers(uid);
        GroupMgr& groups = GroupMgr::sharedInstance();
        // Emptied before the request goes out: if loading fails, the list stays empty instead of
        // showing the groups of the user before.
        groups.setSuperGroupList({});
        // The sign-in is finished whether or not the groups could be
        // loaded: the IM session is up either way.
        groups.GetGroupListWithCompletionBlock(
            [succ](const GroupMgr::GroupList&) {
              NotificationUtil::postNotification(kNotificationRecentListChange);
              if (succ) succ();
            },
            [succ](const std::string& text) {
              immgr::report(plat::text::format(immgr::kGroupListFailedFormat, text.c_str()));
              NotificationUtil::postNotification(kNotificationRecentListChange);
              if (succ) succ();
            });
      },
      [fail](int32_t code, const std::string& text) {
        // Only a refused kit login reaches `fail`; a failed group load ends in `succ`.
        immgr::report(plat::text::format(immgr::kLoginFailedFormat, static_cast<int>(code), text.c_str()));
        if (fail) fail(code, text);
      });
}

// ---- Switches and markers ----

void IMMgr::setIsShock(bool isShock) {
  isShock_ = isShock;
  immgr::storeFlag(isShock, kIMIsShockKey);
}

void IMMgr::setIsSound(bool isSound) {
  isSound_ = isSound;
  immgr::storeFlag(isSound, kIMIsSoundKey);
}

// The uid is part of the key, so accounts on one device keep separate markers: for uid "42" the
// key is "IM_IS_UPDATEBUSINOTIFY42".
void IMMgr::setIsUpdateBusiNotify(bool v) {
  isUpdateBusiNotify_ = v;
  immgr::storeFlag(v, kIMIsUpdateBusiNotifyKey + immgr::loginUid());
}

void IMMgr::setIsUpdateEvaluate(bool v) {
  isUpdateEvaluate_ = v;
  immgr::storeFlag(v, kIMIsUpdateEvaluateKey + immgr::loginUid());
}

void IMMgr::setIsUpdateAdmire(bool v) {
  isUpdateAdmire_ = v;
  immgr::storeFlag(v, kIMIsUpdateAdmireKey + immgr::loginUid());
}

// Reads under the uid of the sign-in, while the setters write under login_uid. The two must be the
// same text, or a stored marker is not found again. The fields are set directly, so that loading
// does not write to the defaults.
void IMMgr::loadUnreadMarkers(const std::string& uid) {
  isUpdateBusiNotify_ = immgr::readMarker(kIMIsUpdateBusiNotifyKey + uid);
  isUpdateEvaluate_ = immgr::readMarker(kIMIsUpdateEvaluateKey + uid);
  isUpdateAdmire_ = immgr::readMarker(kIMIsUpdateAdmireKey + uid);
}

// ---- Muted members ----

void IMMgr::loadSilences() {
  // The dictionary is read from the defaults once, at first need. From then on the copy in memory
  // counts, and addMemberId writes it back.
  if (silences_) return;
  const Json::Value stored = immgr::defaults().objectForKey(kGroupSilencesKey);
  // A missing value or one of another type becomes an empty object, since looking up a text key in
  // anything else would fail.
  silences_ = stored.isObject() ? stored : Json::Value(Json::objectValue);
}

void IMMgr::addMemberId(const std::string& memberId, const std::string& groupId) {
  loadSilences();
  // Group, member and signed-in user make one key: member "15" of group "g7", muted by user "42",
  // is "g7-15-42". One dictionary can therefore serve all accounts, and muting the same member
  // twice just writes the same entry.
  const std::string key = plat::text::format(immgr::kSilenceKeyFormat, groupId.c_str(),
                                             memberId.c_str(), immgr::loginUid().c_str());
  (*silences_)[key] = immgr::kOn;
  immgr::defaults().setObject(*silences_, kGroupSilencesKey);
}

bool IMMgr::isHaveMemberId(const std::string& memberId, const std::string& groupId) {
  loadSilences();
  const std::string key = plat::text::format(immgr::kSilenceKeyFormat, groupId.c_str(),
                                             memberId.c_str(), immgr::loginUid().c_str());
  // The lookup goes through find because the plain index operator would add a null entry for a key
  // that is absent. The type is checked before asString, which throws for arrays and objects.
  const Json::Value* value = plat::json::find(*silences_, key);
  return value != nullptr && value->isString() && value->asString() == immgr::kOn;
}

// ---- IM groups ----

void IMMgr::requestGroupList() {
  GroupMgr& groups = GroupMgr::sharedInstance();
  const double now = plat::Clock::current().unixSeconds();
  // The stored time is the start of the request under way, or 0 when there is none. After a
  // request at 1000, a call at 1003 returns and one at 1005 goes out. The absolute value matters
  // when the clock is set back: at 900 the distance is 100 and the request goes, while a plain
  // difference of -100 would block until the clock caught up.
  if (std::fabs(now - groups.curGroupListReqTime()) < immgr::kGroupListGuardSeconds) return;
  // Set before the request, because an answer given during the call itself would otherwise have
  // its reset to 0 overwritten.
  groups.setCurGroupListReqTime(now);
  ZELGroupManager::sharedInstance()->GetGroupList(
      [](const ZELGroupInfoList& list) {
        GroupMgr& g = GroupMgr::sharedInstance();
        // Zero is far from any present time, so the next call need not wait out the five seconds.
        g.setCurGroupListReqTime(0);
        g.setGroupList(list);
        // Posted after the list is replaced, so that observers read the new one.
        NotificationUtil::postNotification(kNotificationUpdataGroupList);
      },
      [](int32_t code, const std::string& text) {
        // A failure lifts the guard too, so a retry can go at once. The old list stays and no
        // notification is posted.
        GroupMgr::sharedInstance().setCurGroupListReqTime(0);
        immgr::report(plat::text::format(immgr::kIMGroupListFailedFormat, static_cast<int>(code),
                                         text.c_str()));
      });
}

void IMMgr::createGroupWithName(const std::string& name, GroupIdBlock succ) {
  ZELGroupManager::sharedInstance()->CreateChatRoomGroup(
      Json::Value(Json::arrayValue), name,
      [succ](const std::string& groupId) {
        // The refresh is subject to the guard and is not waited for, so `succ` must not count on
        // finding the new group in GroupMgr's list.
        sharedInstance().requestGroupList();
        if (succ) succ(groupId);
      },
      [](int32_t, const std::string&) {
        // Where to look: today's log file of the IM kit.
        const std::string today =
            TimeUtil::getTimestrWithDate(plat::Clock::current().wallNow(), immgr::kLogDateFormat);
        // With the log folder "/logs" this gives "/logs/vossa_", the eight digits of the day and
        // ".log".
        const std::string path = plat::text::format(
            immgr::kLogPathFormat, ZELManager::sharedInstance().getLogPath().c_str(), today.c_str());
        plat::ConsoleLog::log(immgr::kBanner);
        plat::ConsoleLog::log(path);
        plat::ConsoleLog::log(immgr::kBanner);
      });
}

// ---- Application messages ----

void IMMgr::sendJosnMsg(const std::string& text, const Json::Value& toUid, const std::string& type,
                        const std::optional<std::string>& value, Succ succ, Fail fail) {
  // The receiver may be given as a number or as text: 15 and "15" both address "15", and null
  // becomes the empty text.
  const std::string receiver = immgr::describedReceiver(toUid);
  Json::Value body(Json::objectValue);
  if (value) body[immgr::kValue] = *value;
  body[immgr::kType] = type;
  // The localised phrase is added to every text sent this way, so callers pass their text without
  // it.
  body[immgr::kText] = text + LangUtil::langForKey(immgr::kUpdatedLookKey, immgr::kCommonTable);
  sendText(ZELManager::sharedInstance().getConversation(kIMConversationPerson, receiver), body,
           receiver, std::move(succ), std::move(fail));
}

void IMMgr::sendJosn(const Json::Value& dic, const Json::Value& toUid, int type, Succ succ,
                     Fail fail) {
  // For kIMConversationGroup the receiver is a group id. The dictionary goes out as given, with
  // nothing added.
  const std::string receiver = immgr::describedReceiver(toUid);
  sendText(ZELManager::sharedInstance().getConversation(type, receiver), dic, receiver,
           std::move(succ), std::move(fail));
}

void IMMgr::sendText(const std::shared_ptr<ZELConversation>& conversation, const Json::Value& body,
                     const std::string& receiver, Succ succ, Fail fail) {
  // Without a conversation nothing is sent, and neither `succ` nor `fail` is called.
  if (!conversation) return;
  auto msg = std::make_shared<ZELMessage>();
  auto elem = std::make_shared<ZELTextElem>();
  elem->text = plat::json::write(body, plat::json::Style::kCompact);
  msg->addElem(elem);
  // The receiver is copied into the success block, which may run after this method has returned.
  // The notification is posted even when the caller gave no `succ`; a failure goes straight to
  // `fail` without one.
  sendBQMessage(
      *conversation, msg,
      [receiver, succ = std::move(succ)] {
        NotificationUtil::postNotification(kNotificationSendMessage,
                                           plat::NotificationObject::make(receiver));
        if (succ) succ();
      },
      std::move(fail));
}

// ---- Requests to the application server ----

void IMMgr::sendNotifyMsg(const std::string& msg, const std::string& tag, const std::string& toUid,
                          Succ succ, Fail fail) {
  Json::Value content(Json::objectValue);
  content[immgr::kTag] = tag;
  content[immgr::kMsg] = msg;
  // One copy of the login record serves both fields, so uid and token belong to the same sign-in.
  const LoginUserModel login = LoginMgr::sharedInstance().getLoginUserInfo();
  Json::Value params(Json::objectValue);
  params[immgr::kLoginUid] = login.login_uid;
  params[immgr::kLoginToken] = login.login_token;
  // The content travels as a JSON text inside the parameters, not as a nested object.
  params[immgr::kContent] = plat::json::write(content, plat::json::Style::kCompact);
  params[immgr::kToUid] = toUid;
  queryApiName(
      immgr::kNotifyApi, &params, immgr::kNotifyCacheSeconds, 0,
      [succ, fail](const Json::Value& envelope) {
        // A refused notice is a failure, with the server's code and text.
        if (!isAccepted(envelope)) {
          const Json::Value* code = envelope.isObject() ? plat::json::find(envelope, immgr::kCode)
                                                        : nullptr;
          // The code may come as a number or as text: 305 and "305" both give 305. An answer that
          // is no object, or whose code is absent or null, gives 90001.
          const int value = code != nullptr && !code->isNull()
                                ? plat::text::intValue(plat::json::textForm(*code))
                                : kIMNotifyRequestFailedCode;
          if (fail) fail(value, messageOf(envelope));
          return;
        }
        if (succ) succ();
      },
      [fail](const std::string& text) {
        // A request that fails altogether brings no server code, so it is reported as 90001 with
        // the failure's text.
        if (fail) fail(kIMNotifyRequestFailedCode, text);
      });
}

void IMMgr::sendGroupContent(const std::string& content, const std::string& groupId,
                             ContentBlock complete, TextFaildBlock failed) {
  const LoginUserModel login = LoginMgr::sharedInstance().getLoginUserInfo();
  Json::Value params(Json::objectValue);
  params[immgr::kLoginUid] = login.login_uid;
  params[immgr::kLoginToken] = login.login_token;
  params[immgr::kRoomId] = groupId;
  params[immgr::kContent] = content;
  postApiName(
      immgr::kGroupSendApi, &params,
      [complete, failed](const Json::Value& envelope) {
        if (!isAccepted(envelope)) {
          if (failed) failed(messageOf(envelope));
          return;
        }
        // If an accepted answer has no "content", the block gets a null value and must be ready
        // for it.
        if (complete) complete(envelope[immgr::kContent]);
      },
      failed);
}

// Only the marker in memory is cleared. A stored "1" comes back through loadUnreadMarkers at the
// next sign-in unless setIsUpdateBusiNotify(false) was called.
void IMMgr::getBusiNotifyList(const std::string& createTime, int page, CompletionBlock complete,
                              TextFaildBlock failed) {
  Json::Value params(Json::objectValue);
  // Despite its name, `page` is the number of entries wanted: 20 is sent as page_size "20". The
  // position in the list comes from createTime alone.
  params[immgr::kPageSize] = plat::text::format("%d", page);
  params[immgr::kCreateTime] = createTime;
  queryHaveIdApiName(
      immgr::kBusiNotifyApi, &params, 0, 0,
      [complete](const Json::Value& envelope) {
        // Read once the list is shown; the stored marker stays.
        sharedInstance().isUpdateBusiNotify_ = false;
        // The whole envelope is passed on without an isAccepted check here, unlike in
        // sendGroupContent.
        if (complete) complete(envelope);
      },
      failed);
}

// Shared by the evaluation and admire lists, which differ only in the API path. `page` is again
// the page size.
void IMMgr::getUserList(const char* api, const std::string& createTime, int page,
                        CompletionBlock complete, CommonFaildBlock failed) {
  const LoginUserModel login = LoginMgr::sharedInstance().getLoginUserInfo();
  Json::Value params(Json::objectValue);
  params[immgr::kLoginUid] = login.login_uid;
  params[immgr::kLoginToken] = login.login_token;
  params[immgr::kPageSize] = plat::text::format("%d", page);
  params[immgr::kCreateTime] = createTime;
  Json::Value option(Json::objectValue);
  // Names "from_uid" as the entry field that holds the user's id, for use with kLoadUsersOption.
  option[immgr::kUidKey] = immgr::kFromUid;
  queryApiName(api, &params, 0, 0, kLoadUsersOption, option, std::move(complete),
               std::move(failed));
}

void IMMgr::getEvaluateList(const std::string& createTime, int page, CompletionBlock complete,
                            CommonFaildBlock failed) {
  // Unlike getBusiNotifyList, this leaves the unread marker alone; it is cleared through
  // setIsUpdateEvaluate.
  getUserList(immgr::kEvaluateApi, createTime, page, std::move(complete), std::move(failed));
}

void IMMgr::getAdmireList(const std::string& createTime, int page, CompletionBlock complete,
                          CommonFaildBlock failed) {
  // The marker of this list is likewise left to setIsUpdateAdmire.
  getUserList(immgr::kAdmireApi, createTime, page, std::move(complete), std::move(failed));
}
