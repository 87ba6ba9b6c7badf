/*
 * Turns a post of the search answer into a record and reads the JSON object packed in a post's
 * content text.
 */
#include "app/home/search/SearchPost.h"

#include "app/account/LoginMgr.h"
#include "app/core/JOSN.h"
#include "app/core/ToolObject.h"
#include "app/feed/BQDynamicModel.h"
#include "platform/Json.h"

namespace searchpost {

Json::Value contentObject(const std::string& contentText) {
  const auto body = JOSN::stringToJson(contentText);
  // Text that parses to an array or a bare number also gives the empty object, so callers can look
  // up members without checking the kind first.
  return body && body->isObject() ? *body : Json::Value(Json::objectValue);
}

std::shared_ptr<BQDynamicModel> recordForPost(const Json::Value& post) {
  auto record = BQDynamicModel::withItem(post);
  // Has to come after withItem, which fills the record from the post: the post's own "uid" is the
  // owner's and belongs in content_owner_uid.
  record->uid = LoginMgr::sharedInstance().getLoginUserInfo().login_uid;
  record->record_id = ToolObject::getStringValueInDic(post, "dynamic_id");
  const Json::Value* type = plat::json::find(post, "type");
  record->data_type = type ? plat::json::intValue(*type) : 0;
  record->action_type = kDynamicOwnAction;
  record->rel_uid.clear();
  record->rel_nickname.clear();
  record->content_owner_uid = ToolObject::getStringValueInDic(post, "uid");
  const Json::Value* noticed = plat::json::find(post, "isNoticed");
  record->is_notice = noticed && plat::json::boolValue(*noticed);
  return record;
}

}  // namespace searchpost
