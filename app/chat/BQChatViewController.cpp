/*
 * Builds the rows of a chat from IM messages and measures their heights. modelFromMessage turns
 * one message into a time separator, if one is due, followed by rows chosen from the message's
 * elements, and heightForRow later recognises those rows by their dynamic type. Separators depend
 * on shared state: separatorAt moves lastTime_, and both received and sent messages are judged
 * against it, so the order in which messages are converted decides where separators appear. The
 * group's record feeds the title, the sender fields of rows and the notice rows, and it may still
 * be null when rows are built.
 */
#include "app/chat/BQChatViewController.h"

#include <chrono>
#include <cmath>
#include <utility>

#include "app/account/LoginMgr.h"
#include "app/chat/BQChatAdvertCell.h"
#include "app/chat/BQChatImageCell.h"
#include "app/chat/BQChatLivingCell.h"
#include "app/chat/BQChatSystemCell.h"
#include "app/chat/BQChatTextCell.h"
#include "app/chat/BQGroupInfoModel.h"
#include "app/chat/BQImTextTypeModel.h"
#include "app/chat/GroupMgr.h"
#include "app/chat/IMMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/TimeUtil.h"
#include "app/feed/BQImageArrayMgr.h"
#include "app/feed/BQImageArrayModel.h"
#include "imkit/Vossa/source/ZELElem.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "platform/Clock.h"
#include "platform/Text.h"

namespace chatrows {
constexpr const char* kUpdatedLookKey = "updatedLook";
constexpr const char* kGroupNameKey = "group_name";
constexpr const char* kGroupBulletinKey = "group_bulletin";
// "%@:%@" of a label and its value.
constexpr const char* kLabelledFormat = "%s:%s";
// Joins a joined student's line and the group's title.
constexpr const char* kFullWidthComma = "，";
// A picture's size until its versions say otherwise.
constexpr double kDefaultPictureSide = 100;

// Picture versions and group events the rows tell apart.
constexpr int64_t kImageOriginal = 1;
constexpr int64_t kImageThumbnail = 2;
constexpr int64_t kImageLarge = 4;
constexpr int64_t kTipsMembersJoined = 1;
constexpr int64_t kTipsGroupInfoChanged = 6;
constexpr int64_t kGroupInfoName = 1;
constexpr int64_t kGroupInfoNotification = 3;

// Reads the login on each call, so a comparison made after an account change uses the new uid.
std::string loginUid() { return LoginMgr::sharedInstance().getLoginUserInfo().login_uid; }
}  // namespace chatrows

void BQChatViewController::setUid(const std::string& uid) {
  uid_ = uid;
  updateTitle();
}

void BQChatViewController::setGid(const std::string& gid) {
  gid_ = gid;
  updateTitle();
}

// Null is accepted: the title then falls back to the gid, or to the uid when there is no gid.
void BQChatViewController::setGroupInfo(std::shared_ptr<BQGroupInfoModel> info) {
  groupInfo_ = std::move(info);
  updateTitle();
}

// Each setter calls this, so uid, gid and group record can be set in any order. The record wins
// over both ids whenever it is present, while isGroup looks at the gid alone.
void BQChatViewController::updateTitle() {
  if (groupInfo_) {
    // A group's title: its name and member count, "%@(%d)".
    setTitle(plat::text::format("%s(%d)", groupInfo_->name.c_str(),
                                static_cast<int>(groupInfo_->group_number_count)));
  } else {
    setTitle(gid_.empty() ? uid_ : gid_);
  }
}

// Making a separator also moves the mark that later ones are measured from, so call it only for a
// separator that will be shown; a discarded one would suppress the next.
std::shared_ptr<BQChatTimeModel> BQChatViewController::separatorAt(double seconds) {
  auto row = std::make_shared<BQChatTimeModel>();
  const auto when = plat::WallTime(std::chrono::duration_cast<plat::WallTime::duration>(
      std::chrono::duration<double>(seconds)));
  row->timeStr = TimeUtil::getTimestrWithDate(when, kChatSeparatorFormat);
  lastTime_ = seconds;
  return row;
}

std::shared_ptr<BQChatTimeModel> BQChatViewController::timeModelForSend() {
  // Forwards only: while the last separator lies ahead of now (a message
  // stamped later than this device's clock), a send makes none.
  const double now = std::floor(plat::Clock::current().unixSeconds());
  if (now - lastTime_ > kChatSeparatorSeconds) return separatorAt(now);
  return nullptr;
}

// Sets the direction, message and name flag shared by message rows. With withGroup, a group chat's
// gid is filled in at once, but name and owner only if the group's record is already there; a row
// built earlier is not updated from here.
void BQChatViewController::fillRow(BQChatBaseModel& row, const std::shared_ptr<ZELMessage>& msg,
                                   bool withGroup) const {
  row.inMsg = !msg->isSelf();
  row.msg = msg;
  row.isShowNickName = isGroup();
  if (withGroup && isGroup()) {
    row.groupId = gid_;
    if (groupInfo_) {
      row.groupName = groupInfo_->name;
      row.groupOwnerId = groupInfo_->uid;
      row.groupOwnerName = groupInfo_->nickname;
    }
  }
}

std::shared_ptr<BQChatTextModel> BQChatViewController::textRow(
    const std::string& text, const std::shared_ptr<ZELMessage>& msg) const {
  auto row = std::make_shared<BQChatTextModel>();
  fillRow(*row, msg, true);
  row->msgText = text;
  return row;
}

// The first text, sound, picture or handled group event ends the walk, so later elements of that
// message give no rows. An element of another kind adds a placeholder and the walk continues: an
// unknown element followed by a text gives two rows.
BQChatRows BQChatViewController::modelFromMessage(const std::shared_ptr<ZELMessage>& msg, bool isNew) {
  BQChatRows rows;
  if (!msg) return rows;
  const double time = static_cast<double>(msg->timestamp());
  // The distance counts in both directions because older history is converted after newer
  // messages. With the last separator at 1000, messages at 940 to 1060 get none, while 939 and
  // 1061 each get one. timeModelForSend, in contrast, looks forwards only.
  if (std::fabs(time - lastTime_) > kChatSeparatorSeconds) rows.push_back(separatorAt(time));
  const int count = msg->elemCount();
  for (int i = 0; i < count; ++i) {
    const std::shared_ptr<ZELElem> elem = msg->getElem(i);
    if (auto text = std::dynamic_pointer_cast<ZELTextElem>(elem)) {
      appendText(rows, text->text.value_or(std::string()), msg);
      return rows;
    }
    if (auto sound = std::dynamic_pointer_cast<ZELSoundElem>(elem)) {
      auto row = std::make_shared<BQChatSoundModel>();
      fillRow(*row, msg, false);
      row->data = sound->data.value_or(std::string());
      row->second = sound->second;
      row->elem = sound;
      rows.push_back(std::move(row));
      return rows;
    }
    if (auto image = std::dynamic_pointer_cast<ZELImageElem>(elem)) {
      appendImage(rows, *image, msg);
      return rows;
    }
    if (auto tips = std::dynamic_pointer_cast<ZELGroupTipsElem>(elem)) {
      // An event that is not handled falls through to the placeholder below.
      if (appendGroupTips(rows, *tips, msg, isNew)) return rows;
    }
    appendUnknown(rows, msg);
  }
  return rows;
}

// The text is parsed into a record whose textType picks the row. System notices push the record
// itself as the row; the other shown types copy its fields into a row model. Text that yields no
// record adds nothing.
void BQChatViewController::appendText(BQChatRows& rows, const std::string& text,
                                      const std::shared_ptr<ZELMessage>& msg) {
  std::shared_ptr<BQImTextTypeModel> record = IMMgr::sharedInstance().getImTextTypeWithJosn(text);
  if (!record) return;
  switch (record->textType) {
    case BQImTextTypeGroupCreated:
    case BQImTextTypeRemainDays:
      rows.push_back(record);
      return;
    case BQImTextTypeJoined: {
      // Builds the line in place: "Ann joined " with group name "Piano" and title "Welcome"
      // becomes "Ann joined Piano，Welcome". Without a group record or a title, that part is left
      // out.
      if (groupInfo_) record->text += groupInfo_->name;
      if (!record->title.empty()) record->text += std::string(chatrows::kFullWidthComma) + record->title;
      rows.push_back(record);
      // The group's notice follows only on the device of the student who joined, and only if there
      // is one; other members see just the joined line.
      if (groupInfo_ && record->student_uid == chatrows::loginUid() &&
          !groupInfo_->notification.empty()) {
        appendGroupNotice(rows, groupInfo_->notification, msg);
      }
      return;
    }
    case BQImTextTypeLiving: {
      auto row = std::make_shared<BQChatLivingModel>();
      fillRow(*row, msg, false);
      row->msgText = record->title;
      row->image = record->image;
      row->live_id = record->value;
      rows.push_back(std::move(row));
      return;
    }
    case BQImTextTypeRecord:
      return;
    case BQImTextTypeAdvert: {
      auto row = std::make_shared<BQChatAdvertModel>();
      row->setAttributesFromText(record->text);
      row->inMsg = !msg->isSelf();
      rows.push_back(std::move(row));
      return;
    }
    // Every other type is shown as an ordinary text bubble.
    default:
      rows.push_back(textRow(record->text, msg));
      return;
  }
}

void BQChatViewController::appendImage(BQChatRows& rows, const ZELImageElem& elem,
                                       const std::shared_ptr<ZELMessage>& msg) {
  auto row = std::make_shared<BQChatImageModel>();
  fillImageRow(*row, elem, msg);
  rows.push_back(std::move(row));
}

// Writes into the caller's row, so it can fill a new row or refresh one already on screen. The
// element's own path and the default size come first, then the listed versions replace them. path
// is the picture shown in the row and pathBig the large one; entry mirrors them for the shared
// picture list.
void BQChatViewController::fillImageRow(BQChatImageModel& target, const ZELImageElem& elem,
                                        const std::shared_ptr<ZELMessage>& msg) {
  BQChatImageModel* row = &target;
  fillRow(*row, msg, true);
  row->picWidth = row->picHeight = chatrows::kDefaultPictureSide;
  row->path = row->pathBig = elem.path.value_or(std::string());
  auto entry = std::make_shared<BQImageArrayModel>();
  entry->setImageId(row->path);
  entry->setThumbnail(row->path);
  entry->setBigIma(row->path);
  entry->setTime(static_cast<double>(msg->timestamp()));
  for (const std::shared_ptr<ZELImage>& image : elem.imageList) {
    if (!image) continue;
    const std::string url = image->url.value_or(std::string());
    if (image->type == chatrows::kImageThumbnail) {
      row->path = url;
      row->picWidth = image->width;
      row->picHeight = image->height;
      // With a thumbnail the entry is identified by its message; otherwise its id stays the
      // element's own path.
      entry->setImageId(msg->msgId());
      entry->setThumbnail(url);
    } else if (image->type == chatrows::kImageOriginal) {
      row->pathBig = url;
      entry->setBigIma(url);
      // The original stands in for the row's picture only while nothing else does. With an element
      // path already set, it changes pathBig alone and the size stays as it was.
      if (row->path.empty()) {
        row->path = url;
        row->picWidth = image->width;
        row->picHeight = image->height;
      }
    }
    // The large version is a last resort, used while neither path is known. Versions are taken in
    // list order, so a thumbnail or original coming later still replaces its own path.
    if (row->pathBig.empty() && row->path.empty() && image->type == chatrows::kImageLarge) {
      row->path = row->pathBig = url;
      row->picWidth = image->width;
      row->picHeight = image->height;
    }
  }
  // A picture without listed versions stays out of the shared picture list.
  if (!elem.imageList.empty()) BQImageArrayMgr::sharedInstance().add(entry);
}

// True means the event is dealt with, even if it added no row; false makes the caller add the
// placeholder.
bool BQChatViewController::appendGroupTips(BQChatRows& rows, const ZELGroupTipsElem& tips,
                                           const std::shared_ptr<ZELMessage>& msg, bool isNew) {
  if (tips.type == chatrows::kTipsGroupInfoChanged && !tips.groupChangeList.empty()) {
    // Runs before the kind of change is examined, so a new message about any group change
    // refetches the record. Messages from history skip this.
    if (isNew) updateGroupInfo();
    const std::shared_ptr<ZELGroupTipsElemGroupInfo>& change = tips.groupChangeList.front();
    if (change && change->type == chatrows::kGroupInfoName) {
      auto record = std::make_shared<BQImTextTypeModel>();
      // A plain notice rather than a bubble: heightForRow gives it the system cell's height and no
      // room for a nickname.
      record->textType = BQImTextTypeText;
      record->text = plat::text::format(
          chatrows::kLabelledFormat,
          LangUtil::langForKey(chatrows::kGroupNameKey, kChatRowsTable).c_str(),
          tips.groupName.value_or(std::string()).c_str());
      rows.push_back(std::move(record));
      return true;
    }
    if (change && change->type == chatrows::kGroupInfoNotification) {
      appendGroupNotice(rows, change->value.value_or(std::string()), msg);
      return true;
    }
    return false;
  }
  if (tips.type == chatrows::kTipsMembersJoined && !tips.userList.empty()) {
    if (isNew) {
      // The answer may arrive after the screen is gone, so the callback holds it weakly and then
      // does nothing.
      std::weak_ptr<plat::ui::Responder> weak = weak_from_this();
      GroupMgr::sharedInstance().GetNewGroupMembers(gid_, [weak](const std::vector<std::string>&) {
        if (auto self = std::static_pointer_cast<BQChatViewController>(weak.lock())) {
          self->updateRecentList();
        }
      });
    }
    return true;
  }
  return false;
}

void BQChatViewController::appendUnknown(BQChatRows& rows, const std::shared_ptr<ZELMessage>& msg) const {
  rows.push_back(textRow(LangUtil::langForKey(chatrows::kUpdatedLookKey, kChatRowsTable), msg));
}

// The notice is shown as the group owner's words, whoever sent the message: sender and direction
// set by textRow are replaced. Without a group record the owner is empty, so the row counts as
// received for any logged-in user.
void BQChatViewController::appendGroupNotice(BQChatRows& rows, const std::string& notice,
                                             const std::shared_ptr<ZELMessage>& msg) const {
  auto row = textRow(plat::text::format(
                         chatrows::kLabelledFormat,
                         LangUtil::langForKey(chatrows::kGroupBulletinKey, kChatRowsTable).c_str(),
                         notice.c_str()),
                     msg);
  const std::string owner = groupInfo_ ? groupInfo_->uid : std::string();
  row->sender = owner;
  row->inMsg = owner != chatrows::loginUid();
  rows.push_back(std::move(row));
}

// Separators, system notices and unknown or null rows return early because they take no nickname.
// Whatever reaches the end is cast statically to BQChatBaseModel, so a new branch for a type not
// derived from it must return early too. A received sound row that shows its sender measures 71 +
// 20 = 91, one's own 71.
double BQChatViewController::heightForRow(const std::shared_ptr<plat::Record>& row) {
  double height = kChatEmptyRowHeight;
  if (auto text = std::dynamic_pointer_cast<BQChatTextModel>(row)) {
    height = BQChatTextCell::heightForModel(*text);
  } else if (std::dynamic_pointer_cast<BQChatTimeModel>(row)) {
    return kChatTimeRowHeight;
  } else if (auto image = std::dynamic_pointer_cast<BQChatImageModel>(row)) {
    height = BQChatImageCell::heightForModel(*image);
  } else if (std::dynamic_pointer_cast<BQChatSoundModel>(row)) {
    height = kChatSoundRowHeight;
  } else if (auto notice = std::dynamic_pointer_cast<BQImTextTypeModel>(row)) {
    // The remaining-days notice is measured by its attributed text, the other notices by their
    // plain text.
    return BQChatSystemCell::heightForContent(notice->textType == BQImTextTypeRemainDays
                                                  ? notice->attributedText.string()
                                                  : notice->text);
  } else if (auto living = std::dynamic_pointer_cast<BQChatLivingModel>(row)) {
    height = BQChatLivingCell::heightForModel(*living);
  } else if (auto advert = std::dynamic_pointer_cast<BQChatAdvertModel>(row)) {
    height = BQChatAdvertCell::heightForModel(*advert);
  } else {
    return kChatEmptyRowHeight;
  }
  auto base = std::static_pointer_cast<BQChatBaseModel>(row);
  if (base->isShowNickName && base->inMsg) height += kChatNickNameHeight;
  return height;
}

double BQChatViewController::tableViewHeightForRowAtIndexPath(const plat::ui::IndexPath& indexPath) const {
  // An index outside the rows, such as 5 with five rows, gets the near-zero height instead of
  // reading past the end.
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= dataArray_.size()) {
    return kChatEmptyRowHeight;
  }
  return heightForRow(dataArray_[static_cast<size_t>(indexPath.row)]);
}
