// SearchPost: the posts of the search answer ("dynamicList"): their
// "content" text (a JSON object with the post's "msg" and "image"), and the
// post record (BQDynamicModel) the search screen keeps for each. Main
// thread.
#pragma once

#include <memory>
#include <string>

#include <json/value.h>

class BQDynamicModel;

namespace searchpost {

// The object the content text holds; an empty object when it holds none.
Json::Value contentObject(const std::string& contentText);

// The post's record: filled by key from the post and again from its
// content object; then the signed-in user's uid, the id from
// "dynamic_id", the kind from "type", the owner's own action, no related
// user, the owner from "uid" and the followed flag from "isNoticed".
std::shared_ptr<BQDynamicModel> recordForPost(const Json::Value& post);

}  // namespace searchpost
