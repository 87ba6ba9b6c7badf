/*
 * Lists for the chat records which fields can be reached by name, each list naming the record it
 * extends, and fills an advert row from JSON text. The lists and the advert filling belong
 * together: the parsed dictionary is handed to ModelUtils, which sets fields by those names. A
 * field renamed in a header therefore has to be renamed here too, and a renamed advert field also
 * stops matching its dictionary key.
 */
#include "app/chat/BQChatModel.h"
#include "app/chat/ChatNoticeModel.h"
#include "app/chat/BQChatRowModels.h"
#include "app/chat/BQGroupInfoModel.h"
#include "app/core/ModelUtils.h"
#include "platform/Json.h"

// The msg and elem pointers of the base row are left out of this list, so code that works by field
// name doesn't see them; they are set directly by the code that makes the row.
PLAT_RECORD_FIELDS(BQChatBaseModel, plat::Record, PLAT_FIELD(inMsg), PLAT_FIELD(sender),
                   PLAT_FIELD(isShowNickName), PLAT_FIELD(groupId), PLAT_FIELD(groupName),
                   PLAT_FIELD(groupOwnerId), PLAT_FIELD(groupOwnerName))
PLAT_RECORD_FIELDS(BQChatTextModel, BQChatBaseModel, PLAT_FIELD(msgText), PLAT_FIELD(msgTextOld),
                   PLAT_FIELD(tra))
PLAT_RECORD_FIELDS(BQChatImageModel, BQChatBaseModel, PLAT_FIELD(path), PLAT_FIELD(pathBig),
                   PLAT_FIELD(picWidth), PLAT_FIELD(picHeight))
PLAT_RECORD_FIELDS(BQChatSoundModel, BQChatBaseModel, PLAT_FIELD(data), PLAT_FIELD(second),
                   PLAT_FIELD(isRead), PLAT_FIELD(isPlaying), PLAT_FIELD(isPlayed))
PLAT_RECORD_FIELDS(BQChatTimeModel, plat::Record, PLAT_FIELD(timeStr))
PLAT_RECORD_FIELDS(BQChatLivingModel, BQChatBaseModel, PLAT_FIELD(msgText), PLAT_FIELD(image),
                   PLAT_FIELD(live_id))
PLAT_RECORD_FIELDS(BQChatAdvertModel, BQChatBaseModel, PLAT_FIELD(title), PLAT_FIELD(link),
                   PLAT_FIELD(image), PLAT_FIELD(width), PLAT_FIELD(height))
PLAT_RECORD_FIELDS(BQChatModel, plat::Record, PLAT_FIELD(user), PLAT_FIELD(type),
                   PLAT_FIELD(unreadCount), PLAT_FIELD(latestTimestamp), PLAT_FIELD(nickname), PLAT_FIELD(avatar),
                   PLAT_FIELD(title), PLAT_FIELD(detailInfo), PLAT_FIELD(members),
                   PLAT_FIELD(sender), PLAT_FIELD(groupOwner), PLAT_FIELD(is_admin),
                   PLAT_FIELD(groupInfo))
PLAT_RECORD_FIELDS(BQTipMsgModel, plat::Record, PLAT_FIELD(content), PLAT_FIELD(expired_time),
                   PLAT_FIELD(show_duration))
PLAT_RECORD_FIELDS(ChatNoticeModel, BQChatModel, PLAT_FIELD(noticeTag), PLAT_FIELD(showTips),
                   PLAT_FIELD(listIndex), PLAT_FIELD(star), PLAT_FIELD(tag), PLAT_FIELD(from_uid),
                   PLAT_FIELD(create_time), PLAT_FIELD(noticeType), PLAT_FIELD(content_type),
                   PLAT_FIELD(type))

void BQChatAdvertModel::setAttributesFromText(const std::string& text) {
  // The optional is empty when the text can't be parsed, and the row then keeps the values it had.
  if (std::optional<Json::Value> dic = plat::json::parse(text)) ModelUtils::setAttributes(*this, *dic);
}
