#include "testnet/appserver/LocalNotices.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/Clock.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "testnet/appserver/AppServer.h"
#include "testnet/appserver/AppServerStore.h"
#include "testnet/appserver/CourseAnswers.h"
#include "testnet/appserver/LiveCourseService.h"
#include "testnet/appserver/LocalData.h"
#include "testnet/appserver/LocalHandlers.h"

namespace testnet {

namespace {

constexpr const char* kNoticePath = "/liveapi/im/busiNotify/load";
// The application names it with a leading "/" too.
constexpr const char* kNoticeSlashPath = "/liveapi//im/busiNotify/load";
constexpr const char* kReceiverKey = "to_uid";
// What a page size below 1 (or none) gets: the first page of the size the
// list asks for.
constexpr int64_t kDefaultNoticePage = 20;
// A reserved course's reminder: its type, and how long before the course
// it is sent.
constexpr int kReminderType = 2;
constexpr int64_t kReminderLeadMs = 5 * 60 * 1000;

// The reminders of the courses the user has reserved (type 2): each sent
// five minutes before its course begins, so none before then.
std::vector<TimedRow> remindersFor(AppServerStore& store, const std::string& uid) {
  std::vector<TimedRow> rows;
  const int64_t now = plat::Clock::current().unixMillis();
  const std::vector<LocalCourse> courses = LocalData(store).courses();
  for (const std::string& id : LiveCourseService::reservationsIn(store, uid)) {
    for (const LocalCourse& course : courses) {
      if (course.recordId != id) continue;
      const int64_t sent = plat::json::longLongValue(course.record["course_time"]) - kReminderLeadMs;
      if (sent > now) continue;
      Json::Value fields(Json::objectValue);
      fields["course_title"] = course.record["title"];
      Json::Value notice(Json::objectValue);
      notice["type"] = kReminderType;
      notice["create_time"] = std::to_string(sent);
      notice["course_id"] = course.recordId;
      notice["course_content"] = plat::json::write(fields, plat::json::Style::kCompact);
      rows.push_back({sent, std::move(notice)});
    }
  }
  return rows;
}

Answer noticesFor(AppServer& server, const Json::Value& all, const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server.store()), request, &refusal);
  if (!uid) return refusal;
  std::vector<TimedRow> rows = remindersFor(server.store(), *uid);
  for (const Json::Value& notice : all) {
    const Json::Value* to = notice.isObject() ? plat::json::find(notice, kReceiverKey) : nullptr;
    if (!to || plat::json::textForm(*to) != *uid) continue;
    Json::Value shown = notice;
    shown.removeMember(kReceiverKey);
    rows.push_back({plat::text::longLongValue(plat::json::textForm(notice["create_time"])), std::move(shown)});
  }
  if (!request.field("page_size")) {
    std::stable_sort(rows.begin(), rows.end(), [](const TimedRow& a, const TimedRow& b) { return a.time > b.time; });
    Json::Value every(Json::arrayValue);
    for (TimedRow& row : rows) every.append(std::move(row.row));
    return Answer::envelope(0, "", every);
  }
  return Answer::envelope(0, "", newestPage(std::move(rows), request, "create_time", kDefaultNoticePage));
}

}  // namespace

void registerLocalNoticeHandler(AppServer& server) {
  const auto listed = server.route(kNoticePath);
  if (!listed) return;
  const auto envelope = plat::json::parse(listed->answer.body);
  const Json::Value* content = envelope ? plat::json::find(*envelope, "content") : nullptr;
  if (!content || !content->isArray()) return;
  AppServer* owner = &server;
  // The handler answers instead of the listed body, which it leaves out.
  Route route;
  route.requireSignature = listed->requireSignature;
  route.handler = [owner, all = *content](const RecordedRequest& request) { return noticesFor(*owner, all, request); };
  server.setRoute(kNoticePath, route);
  server.setRoute(kNoticeSlashPath, route);
}

}  // namespace testnet
