/*
 * Turns the find tab's server content into lists the screens can read by key, and decides what to
 * do with lesson invitations. fromContent copies each list out of the content, replacing odd
 * elements and capping the two avatar rows. The sections can go to a text cache through cacheText
 * and come back through sectionsFromCache. The invitation functions keep no state: the caller
 * passes in the time, the user and the list of cancelled rooms, and stores any list returned.
 */
#include "app/home/find/FindContent.h"

#include "app/core/JOSN.h"
#include "app/core/ToolObject.h"
#include "app/feed/BQDynamicModel.h"
#include "platform/Json.h"
#include "platform/Text.h"

namespace findcontent {
constexpr const char* kAdListKey = "adList";
constexpr const char* kSectionsKey = "labelTeacherList";
constexpr const char* kCoursesKey = "recommendCourseList";
constexpr const char* kLivingKey = "livingCourseList";
constexpr const char* kOnlineKey = "onliveTeacherList";
constexpr const char* kFinishedKey = "finsh";
constexpr const char* kNotFinished = "no";
constexpr const char* kMsgTimeKey = "msg_time";
constexpr const char* kToUidKey = "to_uid";
constexpr const char* kRoomIdKey = "room_id";
// An invitation is fresh while it is younger than this, in whole seconds
// of the server's clock.
constexpr double kInvitationLifeSeconds = 61;

// A dictionary's element that is itself a dictionary stays one; anything
// else becomes an empty dictionary, as the screens read it by key.
Json::Value dictionaryOf(const Json::Value& element) {
  return element.isObject() ? element : Json::Value(Json::objectValue);
}

bool holdsText(const Json::Value& list, const std::string& text) {
  for (const Json::Value& item : list) {
    // Ids may be stored as numbers or strings, so both are compared as text: 15 and "15" match.
    // Other kinds, such as null or objects, are skipped.
    if ((item.isString() || item.isNumeric()) && plat::json::textForm(item) == text) return true;
  }
  return false;
}
}  // namespace findcontent

FindContent FindContent::fromContent(const Json::Value& content) {
  using namespace findcontent;
  FindContent lists;
  for (const Json::Value& advert : ToolObject::getArrayValueInDic(content, kAdListKey)) {
    lists.adlist.append(dictionaryOf(advert));
  }
  for (const Json::Value& section : ToolObject::getArrayValueInDic(content, kSectionsKey)) {
    Json::Value entry = dictionaryOf(section);
    // Set on each section whatever the server sent under this key, so a fresh section always
    // starts as not finished.
    entry[kFinishedKey] = kNotFinished;
    lists.arraysection.append(entry);
  }
  for (const Json::Value& course : ToolObject::getArrayValueInDic(content, kCoursesKey)) {
    lists.arraybest.append(dictionaryOf(course));
  }
  for (const Json::Value& item : ToolObject::getArrayValueInDic(content, kLivingKey)) {
    // The cap is tested before the append, so the list holds at most kRowAvatars entries and the
    // rest of the content is left unread.
    if (lists.arrayliving.size() >= kRowAvatars) break;
    lists.arrayliving.push_back(BQDynamicModel::withItem(item));
  }
  for (const Json::Value& teacher : ToolObject::getArrayValueInDic(content, kOnlineKey)) {
    if (lists.array1V1.size() >= kRowAvatars) break;
    lists.array1V1.append(dictionaryOf(teacher));
  }
  return lists;
}

Json::Value FindContent::sectionsFromCache(const std::optional<std::string>& text) {
  // No text, text that doesn't parse and JSON that isn't an array all give an empty array, so
  // callers can loop without checks.
  if (!text) return Json::Value(Json::arrayValue);
  const std::optional<Json::Value> sections = JOSN::stringToJson(*text);
  if (!sections || !sections->isArray()) return Json::Value(Json::arrayValue);
  Json::Value out(Json::arrayValue);
  // Unlike fromContent, this leaves the finished mark as it was cached.
  for (const Json::Value& section : *sections) out.append(findcontent::dictionaryOf(section));
  return out;
}

// If the sections can't be written, the text is an empty array, which sectionsFromCache reads back
// as no sections.
std::string FindContent::cacheText(const Json::Value& sections) { return JOSN::jsonToString(sections).value_or("[]"); }

namespace findinvitation {

Verdict judge(const Json::Value& invitation, double now, const std::string& loginUid) {
  using namespace findcontent;
  const double age = now - static_cast<double>(ToolObject::getLongValueInDic(invitation, kMsgTimeKey));
  // An age of 60.9 passes and 61 is too old. A message time ahead of now gives a negative age and
  // passes as well. Age is judged first, so an old invitation for someone else is reported as too
  // old.
  if (!(age < kInvitationLifeSeconds)) return Verdict::kTooOld;
  const int64_t to = ToolObject::getLongValueInDic(invitation, kToUidKey);
  return to == plat::text::longLongValue(loginUid) ? Verdict::kAccept : Verdict::kNotForMe;
}

std::optional<Json::Value> listAfterCancellation(const Json::Value& list, const Json::Value& notice) {
  using namespace findcontent;
  const std::string room = ToolObject::getStringValueInDic(notice, kRoomIdKey);
  // A notice without a room id names nothing to cancel; the empty result tells the caller there is
  // no new list.
  if (room.empty()) return std::nullopt;
  Json::Value out = list.isArray() ? list : Json::Value(Json::arrayValue);
  // A room already present is not added again: [12] with a notice for 12 stays as it is, while one
  // for 15 gives [12, "15"].
  if (!holdsText(out, room)) out.append(room);
  return out;
}

bool isCancelled(const Json::Value& list, const Json::Value& invitation) {
  // Anything but an array means that no cancellation is on record.
  if (!list.isArray()) return false;
  return findcontent::holdsText(list, ToolObject::getStringValueInDic(invitation, findcontent::kRoomIdKey));
}

}  // namespace findinvitation
