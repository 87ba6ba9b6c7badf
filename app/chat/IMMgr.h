// IMMgr: the application's IM manager, between the application and the IM
// kit's public interface. It signs the application's user in to the IM kit
// and then loads the user's super-student groups (GroupMgr), keeps the
// new-message alert switches and the unread markers of the three notice
// lists, sends application messages (JSON in IM texts) and reads them
// back, refreshes the IM group list, creates chat-room groups, remembers
// muted group members, and asks the application server for notices from
// the administrative account, group posts and the notice lists.
// Process-wide, created on first use; everything runs on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <json/value.h>

#include "app/core/CommonBusinessMgr.h"
#include "imkit/Vossa/source/ZELLoginParam.h"

class BQImTextTypeModel;
class ZELConversation;

inline constexpr const char* kIMIsSoundKey = "IM_IS_SOUND";
inline constexpr const char* kIMIsShockKey = "IM_IS_SHOCK";
inline constexpr const char* kIMIsUpdateBusiNotifyKey = "IM_IS_UPDATEBUSINOTIFY";
inline constexpr const char* kIMIsUpdateEvaluateKey = "IM_IS_UPDATE_EVALUATE";
inline constexpr const char* kIMIsUpdateAdmireKey = "IM_IS_UPDATE_ADMIRE";
inline constexpr const char* kGroupSilencesKey = "GROUPID_SILENCES";

// Conversation types of the application's IM calls.
inline constexpr int kIMConversationPerson = 1;
inline constexpr int kIMConversationGroup = 2;

// The code a failed notice request reports.
inline constexpr int kIMNotifyRequestFailedCode = 90001;

class IMMgr : public CommonBusinessMgr {
 public:
  using Succ = std::function<void()>;
  using Fail = std::function<void(int code, const std::string& text)>;
  using GroupIdBlock = std::function<void(const std::string& groupId)>;
  using ContentBlock = std::function<void(const Json::Value& content)>;
  using TextFaildBlock = std::function<void(const std::string& text)>;

  static IMMgr& sharedInstance();
  // A manager as a new start makes it (switches read again, nothing loaded).
  static void resetForTesting();

  // The IM application id and account type of the build, as start-up hands
  // them to the IM kit: the id as a number, the type as "%d" text.
  static int64_t imAppId();
  static std::string imAccountType();
  // The IM kit's sign-in parameters for `uid`: account type and
  // application id as decimal texts, the id again as a number.
  static ZELLoginParam loginParam(const std::string& uid, const std::string& userSig);

  // Signs `uid` in to the IM kit with its user signature; on success loads
  // the unread markers and the super-student groups, then posts
  // "BQNotificationRecentListChange" and calls `succ`.
  void IMLoginWithUid(const std::string& uid, const std::string& userSig, Succ succ, Fail fail);

  bool isShock() const { return isShock_; }
  void setIsShock(bool isShock);
  bool isSound() const { return isSound_; }
  void setIsSound(bool isSound);
  bool isUpdateBusiNotify() const { return isUpdateBusiNotify_; }
  void setIsUpdateBusiNotify(bool v);
  bool isUpdateEvaluate() const { return isUpdateEvaluate_; }
  void setIsUpdateEvaluate(bool v);
  bool isUpdateAdmire() const { return isUpdateAdmire_; }
  void setIsUpdateAdmire(bool v);
  // The manager's own signed-in flag; the application's sign-out clears it.
  bool isLogin() const { return isLogin_; }
  void setIsLogin(bool v) { isLogin_ = v; }

  // Muted members, per group and signed-in user; kept across starts.
  void addMemberId(const std::string& memberId, const std::string& groupId);
  bool isHaveMemberId(const std::string& memberId, const std::string& groupId);

  // Refreshes GroupMgr's IM group list (at most one request every 5 s
  // while one is under way); success posts "updataGroupList".
  void requestGroupList();
  // A chat-room group of that name; a failure only writes the IM kit's log
  // path to the console.
  void createGroupWithName(const std::string& name, GroupIdBlock succ);

  // Application messages: {"value", "type", "text"} to a person ("value"
  // left out when there is none; an empty one is written), or any
  // dictionary to a person or a group; success posts
  // "BQNotificationSendMessage" with the receiver.
  void sendJosnMsg(const std::string& text, const Json::Value& toUid, const std::string& type,
                   const std::optional<std::string>& value, Succ succ, Fail fail);
  void sendJosn(const Json::Value& dic, const Json::Value& toUid, int type, Succ succ, Fail fail);
  // The preview of the lesson types; none for any other JSON object, the
  // text itself when it is not one.
  std::optional<std::string> getMsgJosn(const std::string& text) const;
  // The application message a text element holds.
  std::shared_ptr<BQImTextTypeModel> getImTextTypeWithJosn(const std::string& text) const;

  // Has the server send {"tag", "msg"} from the administrative account.
  void sendNotifyMsg(const std::string& msg, const std::string& tag, const std::string& toUid,
                     Succ succ, Fail fail);
  // Posts a text into a live room's group through the server.
  void sendGroupContent(const std::string& content, const std::string& groupId,
                        ContentBlock complete, TextFaildBlock failed);

  // Pages of the notice lists, from the create time of the last entry held.
  void getBusiNotifyList(const std::string& createTime, int page, CompletionBlock complete,
                         TextFaildBlock failed);
  void getEvaluateList(const std::string& createTime, int page, CompletionBlock complete,
                       CommonFaildBlock failed);
  void getAdmireList(const std::string& createTime, int page, CompletionBlock complete,
                     CommonFaildBlock failed);

  ~IMMgr() override;

 private:
  IMMgr();
  void loadUnreadMarkers(const std::string& uid);
  void loadSilences();
  void sendText(const std::shared_ptr<ZELConversation>& conversation, const Json::Value& body,
                const std::string& receiver, Succ succ, Fail fail);
  void getUserList(const char* api, const std::string& createTime, int page,
                   CompletionBlock complete, CommonFaildBlock failed);

  bool isShock_ = true;
  bool isSound_ = true;
  bool isUpdateBusiNotify_ = false;
  bool isUpdateEvaluate_ = false;
  bool isUpdateAdmire_ = false;
  bool isLogin_ = false;
  std::optional<Json::Value> silences_;
};
