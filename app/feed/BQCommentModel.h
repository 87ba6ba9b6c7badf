// BQCommentModel: one comment under a feed post, a text or a voice
// recording, filled by name from the application server's item and then
// from its own "content" text when that is a JSON object (a voice
// comment's {"audio", "duration"}). The ids and the time keep the text form
// of whatever they are given, so a JSON number becomes its decimal text.
// Shared by reference between the comment list, its rows and the detail
// screen. A plain record; main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <json/value.h>

#include "platform/Record.h"

// `content_type` codes.
inline constexpr int32_t kCommentText = 1;
inline constexpr int32_t kCommentVoice = 2;
// `parent_cid` of a comment on the post itself.
inline constexpr const char* kCommentNoParent = "0";

class BQCommentModel : public plat::Record {
  PLAT_RECORD(BQCommentModel)

  // A record filled by name from the item, then again from its `content`
  // parsed as JSON when that is a JSON object.
  static std::shared_ptr<BQCommentModel> withItem(const Json::Value& item);

  std::string comment_id;
  std::string dynamic_id;
  std::string from_uid;
  std::string to_uid;
  // A text comment's text; a voice comment's {"audio", "duration"} text.
  std::string content;
  std::string parent_cid;
  std::string create_time;
  // The answers as the server sends them; null until filled.
  Json::Value childList;
  int32_t content_type = 0;
  int32_t duration = 0;
  std::string audio;
  bool isPlaying = false;
  bool isPlayed = false;
};
