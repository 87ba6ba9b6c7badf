// LessonNotices: what the waiting room reads from its peers: the reply to
// the invitation (code, text, room and unpaid amount), the record id of an
// acceptance (the "203" notice's JSON text or the answer's "content"), the
// cancellation ("204": the caller's "uid" and the "room_id"), and the lesson
// group's id in a "gid" text; what a lesson came to, from the stop's reply
// or the "205" notice's JSON text. Any text or JSON is taken; what does not hold
// reads as nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <json/value.h>

struct LessonInviteReply {
  bool accepted = false;  // "code" 0
  std::string message;    // "msg" of a refusal
  std::string roomId;     // "content"."room_id" as text
  int64_t unpaidYuan = 0; // "content"."unpay_money" (fen) in whole yuan, cut off
};

LessonInviteReply readInviteReply(const Json::Value& envelope);
// The "record_id" of a JSON text ("" when there is none).
std::string recordIdOfNotice(const std::optional<std::string>& msg);
std::string recordIdOfContent(const Json::Value& content);
// Whether a "204" notice's JSON text names this caller and room.
bool isCancelOf(const std::optional<std::string>& msg, const std::string& uid, const std::string& roomId);
// The group id a text names when it is the JSON {"tag": "gid", "msg": id}
// with a non-empty id.
std::optional<std::string> groupIdOfText(const std::optional<std::string>& text);

// What a lesson came to: "duration" in whole minutes and the three amounts
// in fen as the texts the server gave ("" when missing).
struct LessonResult {
  int64_t duration = 0;
  std::string original_price;
  std::string unpay_price;
  std::string total_price;
};
// The stop's reply: its figures when "code" is 0 or 603 (the lesson was
// over already), none otherwise.
std::optional<LessonResult> readStopReply(const Json::Value& envelope);
// The "205" notice's JSON text: its figures, all empty when it holds none.
LessonResult readEndNotice(const std::optional<std::string>& msg);
