/*
 * Translates chat messages between the public element classes and the core's single element
 * record, which carries separate fields for each kind. On the way out, addElem lets toRecord
 * recognise the class, validate it and fill a record, and only an accepted record reaches the
 * message. On the way in, getElem fetches a record by index, and its type picks the code that
 * builds the public object. The shared state is the message handle msg_, and many methods test its
 * node first, answering 0, null, false or a refusal without one.
 */
#include "imkit/Vossa/source/ZELMessage.h"

#include <ctime>

#include "imkit/Vossa/source/ZELElem.h"
#include "imkit/Vossa/source/ZELGroupMemberInfo.h"
#include "imkit/Vossa/source/ZELUserProfile.h"
#include "imkit/imcore/src/msg/GroupTipsElem.h"
#include "imkit/imcore/src/session/Session.h"
#include "imkit/interface/source/ZELConversation.h"
#include "platform/FileManager.h"
#include "platform/Text.h"

namespace {

// Turns an empty string of the core into an absent value, so the public field reads as nil instead
// of "". Fields assigned without this helper, such as the sound path, are present even when their
// text is empty.
ZELText nonEmpty(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

// An image's local path travels in the record's general data field, where toRecord puts it, so it
// is read back from there. With no data the path is nil, and addElem would refuse such an element
// if it were added to another message.
std::shared_ptr<ZELElem> imageFrom(const imcore::Elem& e, const std::string& self) {
  auto elem = std::make_shared<ZELImageElem>();
  elem->selfIdentifier = self;
  elem->taskId = e.image_task_id;
  elem->level = e.image_level;
  elem->format = e.image_format;
  elem->path = nonEmpty(e.data);
  // All three versions are added even when the record holds no URL for one of them. They share the
  // one image uuid, so the leading number is what tells them apart. Height goes before width in
  // these calls.
  elem->addImageVersion(1, e.image_orig_height, e.image_orig_width, e.image_orig_size,
                        e.image_orig_url, e.image_uuid);
  elem->addImageVersion(2, e.image_thumb_height, e.image_thumb_width, e.image_thumb_size,
                        e.image_thumb_url, e.image_uuid);
  elem->addImageVersion(4, e.image_large_height, e.image_large_width, e.image_large_size,
                        e.image_large_url, e.image_uuid);
  return elem;
}

std::shared_ptr<ZELElem> soundFrom(const imcore::Elem& e, const std::string& self) {
  auto elem = std::make_shared<ZELSoundElem>();
  // Raw bytes are handed out only while the clip has no uuid. A record with 5 bytes and no uuid
  // gives those 5 bytes, while the same record with a uuid leaves data nil, and the reader must go
  // by the uuid.
  if (e.sound_uuid.empty() && !e.data.empty()) elem->data = e.data;
  elem->path = e.sound_path;
  elem->uuid = e.sound_uuid;
  elem->dataSize = static_cast<int32_t>(e.sound_data_size);
  elem->second = static_cast<int32_t>(e.sound_second);
  elem->taskId = e.sound_task_id;
  elem->selfIdentifier = self;
  return elem;
}

std::shared_ptr<ZELElem> fileFrom(const imcore::Elem& e, const std::string& self) {
  auto elem = std::make_shared<ZELFileElem>();
  // The rule for sound applies here too: the bytes appear only until the file has a uuid.
  if (e.file_uuid.empty() && !e.data.empty()) elem->data = e.data;
  elem->filename = e.file_name;
  elem->uuid = e.file_uuid;
  elem->fileSize = static_cast<int32_t>(e.file_size);
  elem->taskId = e.file_task_id;
  elem->selfIdentifier = self;
  return elem;
}

// The conversion is done by ZELGroupTipsElem::fromCore, which takes the core's own tips structure,
// so the tips fields of the record are first gathered into one. The platform is not among them and
// is therefore set on the finished element.
std::shared_ptr<ZELElem> tipsFrom(const imcore::Elem& e) {
  imcore::GroupTipsElem tips;
  tips.type = e.tips_type;
  tips.opUser = e.tips_op_user;
  tips.groupName = e.tips_group_name;
  tips.group = e.tips_group_id;
  tips.userList = e.tips_user_list;
  tips.groupChangeList = e.tips_group_change_list;
  tips.memberChangeList = e.tips_member_change_list;
  tips.opUserInfo = e.tips_op_user_info;
  tips.opGroupMemberInfo = e.tips_op_member_info;
  tips.changedUserInfo = e.tips_changed_user_info;
  tips.changedGroupMemberInfo = e.tips_changed_member_info;
  std::shared_ptr<ZELGroupTipsElem> elem = ZELGroupTipsElem::fromCore(tips);
  elem->platform = e.tips_platform;
  return elem;
}

// Fills four fields only. Remark, allow type, signature and friend groups keep their fresh values,
// so an allowType of 0 says nothing about the user's real setting here. Unlike
// ZELUserProfile::initWithIMCore, it copies the texts whole instead of ending them at the first
// zero byte.
std::shared_ptr<ZELUserProfile> noticeProfile(const imcore::FriendProfile& profile) {
  auto record = std::make_shared<ZELUserProfile>();
  record->identifier = profile.identifier;
  record->nickname = profile.nickname;
  record->faceURL = profile.faceURL;
  record->customInfo = profile.customInfo;
  return record;
}

std::shared_ptr<ZELElem> groupSystemFrom(const imcore::Elem& e, const std::string& self) {
  auto elem = std::make_shared<ZELGroupSystemElem>();
  elem->platform = e.group_report_platform;
  elem->type = e.group_report_type;
  elem->group = e.group_report_group_id;
  elem->user = e.group_report_op_user;
  elem->msg = e.group_report_msg;
  elem->msgKey = e.group_report_msg_key;
  elem->authKey = e.group_report_auth_key;
  elem->userData = e.group_report_user_data;
  elem->selfIdentifier = self;
  // Both nested records are created for every notice, even when the core's information is blank,
  // so readers find objects with empty fields rather than null.
  elem->opUserInfo = noticeProfile(e.group_report_op_user_info);
  elem->opGroupMemberInfo = std::make_shared<ZELGroupMemberInfo>();
  elem->opGroupMemberInfo->initWithIMCore(e.group_report_op_member_info);
  return elem;
}

std::shared_ptr<ZELElem> snsFrom(const imcore::Elem& e) {
  auto elem = std::make_shared<ZELSNSSystemElem>();
  elem->type = e.sns_type;
  for (const imcore::SNSChangeInfo& user : e.sns_users) {
    auto info = std::make_shared<ZELSNSChangeInfo>();
    info->identifier = user.identifier;
    info->nickname = user.nickname;
    info->wording = user.wording;
    info->source = user.source;
    info->remark = user.remark;
    elem->users.push_back(std::move(info));
  }
  elem->pendencyReportTimestamp = e.sns_pendency_report_timestamp;
  elem->recommendReportTimestamp = e.sns_recommend_report_timestamp;
  elem->decideReportTimestamp = e.sns_decide_report_timestamp;
  return elem;
}

std::shared_ptr<ZELElem> videoFrom(const imcore::Elem& e, const std::string& self) {
  auto elem = std::make_shared<ZELVideoElem>();
  elem->selfIdentifier = self;
  elem->taskId = e.video_task_id;
  // Local paths are offered only until the matching uuid exists, and the two are judged
  // separately: with the snapshot uploaded and the video not, videoPath is set and snapshotPath
  // stays nil. An element without both paths is refused by toRecord.
  if (e.video_uuid.empty() && !e.video_path.empty()) elem->videoPath = e.video_path;
  if (e.snapshot_uuid.empty() && !e.snapshot_path.empty()) elem->snapshotPath = e.snapshot_path;
  // The video and snapshot objects exist in every result, and missing details show as nil uuid or
  // type inside them. toRecord relies on both objects being there.
  elem->video = std::make_shared<ZELVideo>();
  elem->video->selfIdentifier = self;
  elem->video->uuid = nonEmpty(e.video_uuid);
  elem->video->type = nonEmpty(e.video_type);
  elem->video->size = static_cast<int32_t>(e.video_size);
  elem->video->duration = static_cast<int32_t>(e.video_duration);
  elem->snapshot = std::make_shared<ZELSnapshot>();
  elem->snapshot->selfIdentifier = self;
  elem->snapshot->uuid = nonEmpty(e.snapshot_uuid);
  elem->snapshot->type = nonEmpty(e.snapshot_type);
  elem->snapshot->size = static_cast<int32_t>(e.snapshot_size);
  elem->snapshot->width = static_cast<int32_t>(e.snapshot_width);
  elem->snapshot->height = static_cast<int32_t>(e.snapshot_height);
  return elem;
}

// Walks the message's elements until one has the given kind, and answers false for a message
// without elements. addElem has checked the node before this runs.
bool holdsKind(const imcore::Msg& msg, int kind) {
  for (int i = 0; i < msg.elem_count(); ++i) {
    if (msg.elem_type(i) == kind) return true;
  }
  return false;
}

// The record of a sendable element, or the refusal (1 or 2).
int toRecord(const imcore::Msg& msg, const ZELElem* elem, imcore::Elem& e) {
  // The casts are tried one after another. A null element fails every cast and so ends as not
  // sendable, without being dereferenced. A text element with nil text is accepted and sent as "".
  if (const auto* text = dynamic_cast<const ZELTextElem*>(elem)) {
    e.type = imcore::kElemText;
    e.text = text->text.value_or(std::string());
  } else if (const auto* image = dynamic_cast<const ZELImageElem*>(elem)) {
    e.type = imcore::kElemImage;
    e.image_level = static_cast<int32_t>(image->level);
    e.image_format = static_cast<int32_t>(image->format);
    // The record is already partly filled at this point. That has no effect on the message,
    // because addElem drops the record unless the answer is kAddElemAdded.
    if (!image->path) return kAddElemRefused;
    e.data = *image->path;
  } else if (const auto* sound = dynamic_cast<const ZELSoundElem*>(elem)) {
    e.type = imcore::kElemSound;
    // Each kind is counted for itself: a message holding a text and a sound refuses another sound
    // with 1 but still takes a file.
    if (holdsKind(msg, imcore::kElemSound)) return kAddElemRefused;
    e.sound_data_size = sound->data ? static_cast<uint32_t>(sound->data->size()) : 0;
    e.sound_second = static_cast<uint32_t>(sound->second);
    // A path wins over bytes. Given both a path and 5 bytes, the record gets the path and a size
    // of 5, and the bytes themselves are not copied. The file branch below chooses in the same
    // way.
    if (sound->path) {
      e.sound_path = *sound->path;
    } else if (sound->data) {
      e.data = *sound->data;
    }
  } else if (const auto* file = dynamic_cast<const ZELFileElem*>(elem)) {
    e.type = imcore::kElemFile;
    if (holdsKind(msg, imcore::kElemFile)) return kAddElemRefused;
    e.file_size = file->data ? file->data->size() : 0;
    if (file->filename) e.file_name = *file->filename;
    if (file->path) {
      e.file_path = *file->path;
    } else if (file->data) {
      e.data = *file->data;
    }
  } else if (const auto* custom = dynamic_cast<const ZELCustomElem*>(elem)) {
    e.type = imcore::kElemCustom;
    // Nil does not survive a round trip: nil data becomes "", and the three optional texts are
    // skipped here, yet getElem assigns all four, so they come back present.
    e.custom_data = custom->data.value_or(std::string());
    if (custom->desc) e.custom_desc = *custom->desc;
    if (custom->ext) e.custom_ext = *custom->ext;
    if (custom->sound) e.custom_sound = *custom->sound;
  } else if (const auto* face = dynamic_cast<const ZELFaceElem*>(elem)) {
    e.type = imcore::kElemFace;
    e.face_index = face->index;
    if (face->data) e.face_data = *face->data;
  } else if (const auto* location = dynamic_cast<const ZELLocationElem*>(elem)) {
    e.type = imcore::kElemLocation;
    if (location->desc) e.location_desc = *location->desc;
    e.location_longitude = location->longitude;
    e.location_latitude = location->latitude;
  } else if (const auto* video = dynamic_cast<const ZELVideoElem*>(elem)) {
    e.type = imcore::kElemVideo;
    // The order matters: evaluation stops at the first failing test, so the nil tests protect the
    // dereferences in the file checks. The files are checked only at the moment of adding.
    if (!video->videoPath || !video->snapshotPath || !video->video || !video->snapshot ||
        !plat::FileManager::fileExists(*video->videoPath) ||
        !plat::FileManager::fileExists(*video->snapshotPath)) {
      return kAddElemRefused;
    }
    if (video->video->type) e.video_type = *video->video->type;
    e.video_duration = static_cast<uint32_t>(video->video->duration);
    if (video->snapshot->type) e.snapshot_type = *video->snapshot->type;
    e.snapshot_width = static_cast<uint32_t>(video->snapshot->width);
    e.snapshot_height = static_cast<uint32_t>(video->snapshot->height);
    e.video_path = *video->videoPath;
    e.snapshot_path = *video->snapshotPath;
  } else {
    // Kinds that are only received, such as the group tips built by tipsFrom, end up here.
    return kAddElemNotSendable;
  }
  return kAddElemAdded;
}

}  // namespace

ZELMessage::ZELMessage() : msg_(imcore::Msg::CreateMsg()) {}

// The node is tested first because toRecord inspects the elements already in the message. The
// record is built on the side and added in one step, so a refused element leaves the list as it
// was.
int ZELMessage::addElem(const std::shared_ptr<ZELElem>& elem) {
  if (msg_.GetMsgNode() == nullptr) return kAddElemRefused;
  imcore::Elem record;
  const int answer = toRecord(msg_, elem.get(), record);
  if (answer == kAddElemAdded) msg_.AddElem(record);
  return answer;
}

int ZELMessage::elemCount() const {
  return msg_.GetMsgNode() != nullptr ? msg_.elem_count() : 0;
}

std::shared_ptr<ZELElem> ZELMessage::getElem(int index) const {
  // elemCount answers 0 without a node, so this test covers that case as well. With 2 elements,
  // indexes 0 and 1 pass, while -1 and 2 give null.
  if (index < 0 || index >= elemCount()) return nullptr;
  const imcore::Elem e = msg_.GetElem(index);
  const std::string self = selfIdentifier();
  switch (e.type) {
    case imcore::kElemText: {
      auto text = std::make_shared<ZELTextElem>();
      text->text = e.text;
      return text;
    }
    case imcore::kElemImage:
      return imageFrom(e, self);
    case imcore::kElemSound:
      return soundFrom(e, self);
    case imcore::kElemCustom: {
      auto custom = std::make_shared<ZELCustomElem>();
      custom->data = e.custom_data;
      custom->desc = e.custom_desc;
      custom->ext = e.custom_ext;
      custom->sound = e.custom_sound;
      return custom;
    }
    case imcore::kElemFile:
      return fileFrom(e, self);
    case imcore::kElemGroupTips:
      return tipsFrom(e);
    case imcore::kElemFace: {
      auto face = std::make_shared<ZELFaceElem>();
      face->data = e.face_data;
      face->index = e.face_index;
      return face;
    }
    case imcore::kElemLocation: {
      auto location = std::make_shared<ZELLocationElem>();
      location->desc = e.location_desc;
      location->longitude = e.location_longitude;
      location->latitude = e.location_latitude;
      return location;
    }
    case imcore::kElemGroupReport:
      return groupSystemFrom(e, self);
    case imcore::kElemFriendChange:
      return snsFrom(e);
    case imcore::kElemProfileChange: {
      auto profile = std::make_shared<ZELProfileSystemElem>();
      profile->type = e.profile_change_type;
      profile->fromUser = e.profile_change_from_user;
      profile->nickName = e.profile_change_nickname;
      return profile;
    }
    case imcore::kElemVideo:
      return videoFrom(e, self);
    default:
      return nullptr;
  }
}

std::shared_ptr<ZELConversation> ZELMessage::getConversation() const {
  // The session is fetched once, so type, sid and owner are all taken from the same session
  // object.
  imcore::Session session = msg_.GetSession();
  auto conversation = std::make_shared<ZELConversation>();
  conversation->setSession(static_cast<uint32_t>(session.type()), session.sid(),
                           session.self_identifier());
  return conversation;
}

std::string ZELMessage::selfIdentifier() const { return msg_.GetSession().self_identifier(); }

bool ZELMessage::isReaded() const {
  // The core's test needs the owner of a live conversation.
  if (!msg_.GetSession().valid()) return false;
  return msg_.IsReaded();
}

int64_t ZELMessage::status() const { return msg_.status(); }

// Without a node the core is not called at all. The caller gets the same false as when the core
// itself answers false.
bool ZELMessage::remove() { return msg_.GetMsgNode() != nullptr && msg_.remove(); }

bool ZELMessage::delFromStorage() {
  return msg_.GetMsgNode() != nullptr && msg_.DeleteFromStorage();
}

bool ZELMessage::hasGap() const { return msg_.GetMsgNode() != nullptr && msg_.HasGap(); }
bool ZELMessage::isSelf() const { return msg_.is_self(); }
std::string ZELMessage::sender() const { return msg_.sender(); }
std::string ZELMessage::msgId() const { return msg_.msgid(); }
int64_t ZELMessage::timestamp() const { return msg_.time(); }

std::string ZELMessage::description() const {
  const time_t seconds = static_cast<time_t>(timestamp());
  struct tm local {};
  localtime_r(&seconds, &local);
  char when[32] = {0};
  // The time is in the device's local zone, so one message can read differently on two devices.
  // With a four-digit year the text takes 19 characters plus the terminator, well within the 32
  // bytes.
  strftime(when, sizeof(when), "%Y-%m-%d %H:%M:%S", &local);
  std::string elems;
  for (int i = 0; i < elemCount(); ++i) {
    std::shared_ptr<ZELElem> elem = getElem(i);
    // Each round rebuilds the text with one more bracketed part, so elements a and b give " [a]
    // [b]". A kind for which getElem answers null still gets its brackets, filled with the nil
    // text, which keeps the positions matching the indexes.
    elems = plat::text::format("%s [%s]", elems.c_str(),
                               elem ? elem->description().c_str() : kZELNilText);
  }
  const std::string who = sender();
  return plat::text::format("[%s][status:%d sender=%s]%s", when, static_cast<int>(status()),
                            who.c_str(), elems.c_str());
}

std::shared_ptr<ZELUserProfile> ZELMessage::GetSenderProfile() const {
  if (msg_.GetMsgNode() == nullptr) return nullptr;
  const imcore::FriendProfile profile = msg_.GetSenderProfile();
  // An empty identifier is taken as no profile, so callers get null instead of a blank record. The
  // group member method below follows the same rule.
  if (profile.identifier.empty()) return nullptr;
  auto record = std::make_shared<ZELUserProfile>();
  record->initWithIMCore(profile);
  return record;
}

std::shared_ptr<ZELGroupMemberInfo> ZELMessage::GetSenderGroupMemberProfile() const {
  if (msg_.GetMsgNode() == nullptr) return nullptr;
  const imcore::NewGroupMemberInfo member = msg_.GetSenderGroupMemberProfile();
  if (member.identifier.empty()) return nullptr;
  auto record = std::make_shared<ZELGroupMemberInfo>();
  record->initWithIMCore(member);
  return record;
}

bool ZELMessage::setCustomInt(int value) {
  return msg_.GetMsgNode() != nullptr && msg_.SetCustomInt(value);
}

bool ZELMessage::setCustomData(const ZELData& data) {
  // Nil must be ruled out before the value is dereferenced below. Data that is present but empty
  // passes this test and goes to the core.
  if (!data || msg_.GetMsgNode() == nullptr) return false;
  return msg_.SetCustomData(*data);
}

int ZELMessage::customInt() const { return msg_.custom_int(); }
std::string ZELMessage::customData() const { return msg_.custom_data(); }
uint64_t ZELMessage::uniqueId() const { return msg_.GetMsgNode() != nullptr ? msg_.uniqueid() : 0; }
