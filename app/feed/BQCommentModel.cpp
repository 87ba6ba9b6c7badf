/*
 * Turns a server item into a comment record in two passes over the same named fields.
 */
#include "app/feed/BQCommentModel.h"

#include "app/core/JOSN.h"
#include "app/core/ModelUtils.h"

PLAT_RECORD_FIELDS(BQCommentModel, plat::Record, PLAT_FIELD(comment_id), PLAT_FIELD(dynamic_id),
                   PLAT_FIELD(from_uid), PLAT_FIELD(to_uid), PLAT_FIELD(content),
                   PLAT_FIELD(parent_cid), PLAT_FIELD(create_time),
                   PLAT_FIELD_AS(childList, kArray), PLAT_FIELD(content_type),
                   PLAT_FIELD(duration), PLAT_FIELD(audio), PLAT_FIELD(isPlaying),
                   PLAT_FIELD(isPlayed))

std::shared_ptr<BQCommentModel> BQCommentModel::withItem(const Json::Value& item) {
  auto record = std::make_shared<BQCommentModel>();
  ModelUtils::setAttributes(*record, item);
  const auto body = JOSN::stringToJson(record->content);
  // Runs second, so keys inside the content win over the item's own, and it needs content filled
  // by the first pass. Plain text, or JSON that is no object, leaves the record as it was.
  if (body && body->isObject()) ModelUtils::setAttributes(*record, *body);
  return record;
}
