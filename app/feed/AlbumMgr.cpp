/*
 * Builds the parameters for two album requests and turns a loaded page into items and a paging
 * cursor. Both requests pass their completion through onAccepted, which filters the reply before
 * the caller sees it. A caller pages by giving the received content to itemsOfPage, the items to
 * oldestTime, and the resulting cursor to the next loadUserPhotos.
 */
#include "app/feed/AlbumMgr.h"

#include "app/account/LoginMgr.h"
#include "platform/Json.h"
#include "platform/Text.h"

namespace albummgr {
// The answer's content when its code is 0; nothing else.
BaseMgr::CompletionBlock onAccepted(BaseMgr::CompletionBlock completion) {
  return [completion](const Json::Value& envelope) {
    if (!BaseMgr::isAccepted(envelope) || !completion) return;
    // An accepted answer without "content" still calls the completion, with a null value.
    const Json::Value* content = plat::json::find(envelope, "content");
    completion(content ? *content : Json::Value());
  };
}
}  // namespace albummgr

AlbumMgr& AlbumMgr::sharedInstance() {
  // Created on first use and never destroyed, so references to it stay valid until the process
  // ends.
  static auto* manager = new AlbumMgr();
  return *manager;
}

std::vector<AlbumMgr::Item> AlbumMgr::itemsOfPage(const Json::Value& content) {
  std::vector<Item> items;
  if (!content.isArray()) return items;
  for (const Json::Value& entry : content) {
    if (!entry.isObject()) continue;
    Item item;
    if (const Json::Value* uri = plat::json::find(entry, "uri")) item.uri = plat::json::textForm(*uri);
    if (const Json::Value* type = plat::json::find(entry, "type")) {
      item.type = static_cast<int>(plat::text::integerValue(plat::json::textForm(*type)));
    }
    if (const Json::Value* time = plat::json::find(entry, "last_update_time")) {
      // hasTime separates a real time of 0 from an absent one, which oldestTime must skip.
      item.hasTime = true;
      item.time = plat::text::integerValue(plat::json::textForm(*time));
    }
    items.push_back(std::move(item));
  }
  return items;
}

int64_t AlbumMgr::oldestTime(const std::vector<Item>& items, int64_t cursor) {
  for (const Item& item : items) {
    // -1 means no cursor yet, so the first timed item replaces it. Times 50 and 30 with cursor -1
    // give 30; with cursor 20 they leave 20.
    if (item.hasTime && (cursor == -1 || item.time < cursor)) cursor = item.time;
  }
  return cursor;
}

void AlbumMgr::loadUserPhotos(const std::string& uid, int64_t lastTime, int pageSize, CompletionBlock completion,
                              CommonFaildBlock faild) {
  Json::Value params(Json::objectValue);
  params["target_uid"] = uid;
  // A cursor of -1 from oldestTime passes through unchanged, so it can be handed over as it is.
  params["last_update_time"] = std::to_string(lastTime == 0 ? -1 : lastTime);
  params["page_size"] = std::to_string(pageSize == 0 ? kDefaultPageSize : pageSize);
  queryApiName(kLoadApi, &params, 0, 0, 0, Json::Value(), albummgr::onAccepted(std::move(completion)),
               std::move(faild));
}

void AlbumMgr::deleteMyPhotos(const std::vector<std::string>& uris, CompletionBlock completion,
                              CommonFaildBlock faild) {
  const LoginUserModel user = LoginMgr::sharedInstance().getLoginUserInfo();
  std::string joined;
  // The names "a" and "b" become ",a,b"; an empty list sends an empty string.
  for (const std::string& uri : uris) joined += "," + uri;
  Json::Value params(Json::objectValue);
  params["uid"] = user.login_uid;
  params["token"] = user.login_token;
  params["uris"] = joined;
  queryApiName(kDeleteApi, &params, 0, 0, 0, Json::Value(), albummgr::onAccepted(std::move(completion)),
               std::move(faild));
}
