// FindContent: the find-teacher tab's lists as the application server's
// default content gives them (adverts, label sections, recommended
// courses, live classes, teachers online for a lesson), with the rules of
// their reading: missing or null lists are empty, each section is marked
// not finished ("finsh" "no"), the two rows take their first three items,
// and only the label sections go to the cache. Also the reading of the
// cache text, and the decisions on a lesson invitation and on a
// cancellation notice. Pure functions; any thread.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

class BQDynamicModel;

struct FindContent {
  // The live-class and online-teacher rows show at most this many avatars.
  static constexpr size_t kRowAvatars = 3;

  Json::Value adlist{Json::arrayValue};
  Json::Value arraysection{Json::arrayValue};
  Json::Value arraybest{Json::arrayValue};
  std::vector<std::shared_ptr<BQDynamicModel>> arrayliving;
  Json::Value array1V1{Json::arrayValue};

  // The lists of a default-content answer's "content" (anything: what is
  // not a dictionary holds no list).
  static FindContent fromContent(const Json::Value& content);
  // The cached label sections: the array the text holds; empty for no
  // text, text that is not JSON or JSON that is not an array.
  static Json::Value sectionsFromCache(const std::optional<std::string>& text);
  // The text the label sections are cached as (pretty JSON).
  static std::string cacheText(const Json::Value& sections);
};

namespace findinvitation {

enum class Verdict {
  kAccept,    // fresh and for the signed-in user: alert and open it
  kTooOld,    // 61 s old or older: reported and dropped
  kNotForMe,  // fresh, for another user: ignored
};

// An invitation ("msg_time" in Unix seconds, "to_uid") judged at the
// server time `now` for the signed-in `loginUid`: at most 60 s old (to
// the second the server counts) and addressed to that user, compared as
// integers.
Verdict judge(const Json::Value& invitation, double now, const std::string& loginUid);

// The cancelled-room list after a cancellation notice ("room_id"): the
// stored list (empty when it is not an array) with the room appended when
// it does not hold it yet; none when the notice names no room, so that
// nothing is stored.
std::optional<Json::Value> listAfterCancellation(const Json::Value& list, const Json::Value& notice);

// Whether the list holds the invitation's "room_id".
bool isCancelled(const Json::Value& list, const Json::Value& invitation);

}  // namespace findinvitation
