// The records of a live room's chat-room group. Every live message is the
// JSON of one LiveMsgObj (its numeric type, the type's text, the sender's
// id) as the whole text of one IM text element; members entering and
// leaving (type 18) and the whiteboard's state (type 17) carry a record of
// their own as that text. LiveIMMsgModel pairs a received message with its
// offset in the course, for the recorded-course player. The reader and
// the rules of types 15, 17 and 18 are the functions the rooms share.
// Plain records; main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/core/BaseModel.h"

class ZELElem;
class ZELMessage;

// The message types.
inline constexpr int64_t kLiveMsgFiller = 0;
inline constexpr int64_t kLiveMsgChat = 1;
inline constexpr int64_t kLiveMsgBarrage = 2;
inline constexpr int64_t kLiveMsgWhiteboardOpen = 3;
inline constexpr int64_t kLiveMsgWhiteboardClose = 4;
inline constexpr int64_t kLiveMsgVideoRestart = 5;
inline constexpr int64_t kLiveMsgViewerArrived = 6;
inline constexpr int64_t kLiveMsgTeacherLine = 8;
inline constexpr int64_t kLiveMsgCourseEnd = 9;
inline constexpr int64_t kLiveMsgGift = 10;
inline constexpr int64_t kLiveMsgTeacherAway = 11;
inline constexpr int64_t kLiveMsgPraise = 13;
inline constexpr int64_t kLiveMsgSystem = 14;
inline constexpr int64_t kLiveMsgMemberCount = 15;
inline constexpr int64_t kLiveMsgTeacherBack = 16;
inline constexpr int64_t kLiveMsgWhiteboardStatus = 17;
inline constexpr int64_t kLiveMsgMemberChange = 18;

// `change_type` of a member change.
inline constexpr int64_t kLiveMemberEntered = 1;
inline constexpr int64_t kLiveMemberLeft = 2;

class LiveMsgObj : public BaseModel {
  PLAT_RECORD(LiveMsgObj)

  LiveMsgObj() = default;
  LiveMsgObj(int64_t type, std::optional<std::string> text, std::optional<std::string> sender);
  static LiveMsgObj initWithType(int64_t type, std::optional<std::string> text, std::optional<std::string> sender) {
    return LiveMsgObj(type, std::move(text), std::move(sender));
  }
  // None when the text is not a JSON object.
  static std::optional<LiveMsgObj> initWithJsonStr(const std::string& json);
  // The record's JSON: the fields that hold something, compact.
  std::string getJsonStr() const;

  int64_t type = 0;
  std::optional<std::string> text;
  std::optional<std::string> sender;
};

class LiveMemberChangeMsgModel : public BaseModel {
  PLAT_RECORD(LiveMemberChangeMsgModel)

  // None when the text is not a JSON object.
  static std::optional<LiveMemberChangeMsgModel> initWithJsonStr(const std::string& json);
  std::string getJsonStr() const;

  int64_t change_type = 0;
  int64_t total_number = 0;
  std::optional<std::string> uid;
  bool is_superstudent = false;
};

class LiveWbStatusModel : public BaseModel {
  PLAT_RECORD(LiveWbStatusModel)

  static std::optional<LiveWbStatusModel> initWithJsonStr(const std::string& json);
  std::string getJsonStr() const;

  int64_t isInSK = 0;
  std::optional<std::string> bgUrl;
};

class LiveIMMsgModel {
 public:
  LiveIMMsgModel(std::shared_ptr<ZELMessage> msg, int32_t oTime) : message(std::move(msg)), offsetTime(oTime) {}
  static LiveIMMsgModel initWithMsg(std::shared_ptr<ZELMessage> msg, int32_t oTime) {
    return LiveIMMsgModel(std::move(msg), oTime);
  }
  // The message with its offset from the course's begin time (ms).
  static LiveIMMsgModel withBeginTime(std::shared_ptr<ZELMessage> msg, double beginTimeMs);
  // stamp × 1000 − begin time, truncated; kept inside 32 bits.
  static int32_t offsetOf(int64_t stampSeconds, double beginTimeMs);

  std::shared_ptr<ZELMessage> message;
  int32_t offsetTime = 0;
};

// ---- What the rooms share ----

// Element 0 of a message of the course's group as a record: none when it
// is not a text element (the message is ignored); type 0 when its text is
// no JSON object; the IM sender when "sender" is missing or empty.
std::optional<LiveMsgObj> liveMsgFromMessage(const ZELMessage& message);
std::optional<LiveMsgObj> liveMsgFromElem(const ZELElem* elem, const std::string& imSender);

// Type 15: the member count its text gives; 0 for a text that is no number.
int64_t liveMemberCountFromText(const std::string& text);

// Type 17 as a viewer applies it: open at `isInSK` 1 or more, closed
// below (and for a text that does not parse); the background path when
// one is given.
struct LiveWbStatusEffect {
  bool open = false;
  std::optional<std::string> background;
};
LiveWbStatusEffect liveWbStatusEffect(const std::string& text);
// Type 17 as the teacher's room builds it from its board and the course's
// extension record (its JSON text, "course_ext").
LiveWbStatusModel liveWbStatusOfBoard(bool whiteboardOpen, const std::string& courseExt);

// Type 18 as both rooms apply it.
struct LiveMemberChangeEffect {
  enum class List { kUnchanged, kAddFront, kRemove };
  int64_t memberCount = 0;
  // The super-student list's change, for a room that shows one.
  List list = List::kUnchanged;
  std::string uid;
  // The signed-in user entered: as a super student, or as an ordinary
  // member (the viewer's room runs its entering step for each).
  bool selfEnteredAsSuperStudent = false;
  bool selfEnteredAsMember = false;
};
LiveMemberChangeEffect liveMemberChangeEffect(const std::string& text, const std::string& loginUid,
                                              bool showsSuperStudentList);
