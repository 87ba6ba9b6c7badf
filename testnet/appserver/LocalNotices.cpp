#include "testnet/appserver/LocalNotices.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/Json.h"
#include "platform/Text.h"
#include "testnet/appserver/AppServer.h"
#include "testnet/appserver/CourseAnswers.h"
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

Answer noticesFor(AppServer& server, const Json::Value& all, const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server.store()), request, &refusal);
  if (!uid) return refusal;
  std::vector<TimedRow> rows;
  for (const Json::Value& notice : all) {
    const Json::Value* to = notice.isObject() ? plat::json::find(notice, kReceiverKey) : nullptr;
    if (!to || plat::json::textForm(*to) != *uid) continue;
    Json::Value shown = notice;
    shown.removeMember(kReceiverKey);
    rows.push_back({plat::text::longLongValue(plat::json::textForm(notice["create_time"])), std::move(shown)});
  }
  if (!request.field("page_size")) {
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
