// The incoming direction of the message builder: a server message into the
// local record, with the system notices that act on the user's managers.
#include <memory>
#include <string>

#include "imkit/imcore/src/GroupSeqTable.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/SessionType.h"
#include "imkit/imcore/src/StringFormat.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/friendship_manager/FriendshipManager.h"
#include "imkit/imcore/src/group_manager_proto/GroupManager.h"
#include "imkit/imcore/src/msg/Elem.h"
#include "imkit/imcore/src/msg/MsgBuilder.h"
#include "imkit/imcore/src/pbgen/ImageSizes.h"
#include "imkit/imcore/src/pbgen/MsgRecordRules.h"
#include "imkit/imcore/src/session/Session.h"
#include "imsvc_msg_common.pb.h"
#include "imsvc_msg_subtype_0x14.pb.h"
#include "imsvc_msg_subtype_0x17.pb.h"
#include "imsvc_msg_subtype_0x20.pb.h"
#include "imsvc_msg_subtype_0x21.pb.h"
#include "imsvc_msg_subtype_0x37.pb.h"

namespace imcore {

namespace {

namespace cs = corvane::im::cs;
namespace wire = corvane::im::msg;
namespace s14 = corvane::im::im_service::msg_subtype_0x14;
namespace s17 = corvane::im::im_service::msg_subtype_0x17;
namespace s20 = corvane::im::im_service::msg_subtype_0x20;
namespace s21 = corvane::im::im_service::msg_subtype_0x21;
namespace s37 = corvane::im::im_service::msg_subtype_0x37;
using MemberExtraInfo = corvane::im::group_open::common::MemberExtraInfo;
using UserMap = MsgBuilder::UserMap;

// These tags are compared for exact equality with the tag of each received item, the nickname in
// profile changes and the other two in friend updates. An item with a different tag is passed over
// silently.
constexpr const char* kTagNick = "Tag_Profile_IM_Nick";
constexpr const char* kTagSnsRemark = "Tag_SNS_IM_Remark";
constexpr const char* kTagSnsGroup = "Tag_SNS_IM_Group";
constexpr const char* kTextGetMsgSeq = "group report|0x2: GetMsgSeq";

// Group system notice types that act on the group.
constexpr uint32_t kReportGetMsgSeq = 2;
// Types 4 and 5 lead to the same cleanup in ActOnGroupReport. Types without a constant here still
// become a record element but trigger nothing on the managers.
constexpr uint32_t kReportGroupDismissed = 4;
constexpr uint32_t kReportKicked = 5;
constexpr uint32_t kReportQuitIfKnown = 8;

// Friendship change types.
enum : uint32_t {
  // The numbers come from the server as the push type: they choose which part of the 0x20 body is
  // read and are also copied unchanged into the local record, so they can't be renumbered.
  kSnsFriendAdd = 1,
  kSnsFriendDelete = 2,
  kSnsPendencyAdd = 3,
  kSnsPendencyDelete = 4,
  kSnsBlackListAdd = 5,
  kSnsBlackListDelete = 6,
  kSnsPendencyReport = 7,
  kSnsFriendUpdate = 8,
  kSnsRecommendAdd = 9,
  kSnsRecommendDelete = 10,
  kSnsDecideAdd = 11,
  kSnsDecideDelete = 12,
  kSnsRecommendReport = 13,
  kSnsDecideReport = 14,
};

// Shared by the 0x21 and 0x37 notices, which both go no further on a different push type.
constexpr uint32_t kPushTypeOne = 1;
// A recent contact item with this type is looked up by tiny id; one with another value is taken as
// a group and uses its group id.
constexpr uint64_t kRecentContactC2C = 1;

// The result points into the caller's map and stays valid only while that entry exists, so use it
// during the conversion and don't keep it. Null means the tiny id was not converted; each caller
// decides whether to skip a field, an entry or the whole notice.
const std::string* Lookup(const UserMap& users, uint64_t tinyId) {
  auto it = users.find(tinyId);
  return it == users.end() ? nullptr : &it->second.identifier;
}

// failureText is a format string that must hold exactly one %d, which receives the number of
// bytes. After a failed parse the body may be partly filled, so callers return without reading it.
template <typename Body>
bool ParseBody(const std::string& bytes, Body& body, const char* failureText) {
  if (body.ParseFromString(bytes)) return true;
  IMCORE_LOGE(failureText, static_cast<int>(bytes.size()));
  return false;
}

// Dumps the whole body as hex. The %#x form writes the sub type with its prefix, so group tips log
// as "msg 0x14: ...".
void LogBody(uint32_t subType, const std::string& bytes) {
  IMCORE_LOGD("msg %#x: %s", subType, BytesToHexString(bytes).c_str());
}

// The wire record knows the user by tiny id, so the identifier is passed in already converted.
// Custom items are appended, not replaced; `out` should therefore be a fresh message, or items
// from an earlier call would remain beside the new ones.
void FillUserInfo(const MemberExtraInfo& info, const std::string& identifier, pb::UserInfo& out) {
  out.set_identifier(identifier);
  out.set_nickname(info.bytes_nickname());
  out.set_face_url(info.bytes_face_url());
  for (const auto& item : info.rpt_msg_user_app_defined_data()) {
    pb::AppDefineData* custom = out.add_custom_items();
    custom->set_key(item.key());
    custom->set_value(item.value());
  }
}

// Takes the group side of the same wire record: name card, role and the member's own custom items,
// where FillUserInfo takes nickname, face and the user's custom items. Here too the items are
// appended.
void FillMemberInfo(const MemberExtraInfo& info, const std::string& identifier,
                    pb::GroupMemberInfo& out) {
  out.set_identifier(identifier);
  out.set_name_card(info.bytes_name_card());
  out.set_role(info.uint32_role());
  for (const auto& item : info.rpt_msg_member_app_defined_data()) {
    pb::AppDefineData* custom = out.add_custom_items();
    custom->set_key(item.key());
    custom->set_value(item.value());
  }
}

// The member information conversion: nothing is written when the record's
// tiny id cannot be converted.
void ConvertMember(const MemberExtraInfo& info, const UserMap& users, pb::UserInfo& user,
                   pb::GroupMemberInfo& member) {
  const std::string* identifier = Lookup(users, info.uint64_tinyid());
  if (identifier == nullptr) return;
  FillUserInfo(info, *identifier, user);
  FillMemberInfo(info, *identifier, member);
}

// Picks the first part present, in the order text, image, face, custom, location, video, so one
// wire entry gives one local element. An entry with none of these leaves `out` without a type, but
// the caller has already added it, so it still takes up an index.
void ConvertRichEntry(const wire::Elem& entry, pb::Msg_Elem& out) {
  if (entry.has_msg_text()) {
    out.set_type(kElemText);
    out.mutable_text()->set_text(entry.msg_text().bytes_text());
  } else if (entry.has_msg_not_online_image()) {
    const wire::NotOnlineImage& in = entry.msg_not_online_image();
    out.set_type(kElemImage);
    out.set_path(in.bytes_file_path());
    pb::Msg_ImageElem* image = out.mutable_image();
    image->set_uuid(in.bytes_image_id());
    setImageSourceSize(*image, ImageSize{in.uint32_pic_height(), in.uint32_pic_width()});
    image->set_source_size(static_cast<int32_t>(in.uint32_file_size()));
    image->set_thumb_size(static_cast<int32_t>(in.uint32_thumb_size()));
    image->set_large_size(static_cast<int32_t>(in.uint32_large_size()));
    image->set_source_url(in.str_full_url());
    image->set_thumb_url(in.str_thumb_url());
    image->set_large_url(in.str_large_url());
    image->set_level(static_cast<int32_t>(in.uint32_compress_level()));
    image->set_format(static_cast<int32_t>(in.uint32_img_format()));
  } else if (entry.has_msg_face()) {
    out.set_type(kElemFace);
    out.mutable_face()->set_index(static_cast<int32_t>(entry.msg_face().uint32_index()));
    out.mutable_face()->set_data(entry.msg_face().bytes_face_data());
  } else if (entry.has_msg_custom_elem()) {
    const wire::CustomElem& in = entry.msg_custom_elem();
    out.set_type(kElemCustom);
    pb::Msg_CustomElem* custom = out.mutable_custom();
    custom->set_data(in.bytes_data());
    custom->set_desc(in.bytes_desc());
    custom->set_ext(in.bytes_ext());
    custom->set_sound(in.bytes_sound());
  } else if (entry.has_msg_location_info()) {
    const wire::LocationInfo& in = entry.msg_location_info();
    out.set_type(kElemLocation);
    pb::Msg_LocationElem* location = out.mutable_location();
    location->set_desc(in.bytes_desc());
    location->set_longitude(in.double_longitude());
    location->set_latitude(in.double_latitude());
  } else if (entry.has_msg_video_file()) {
    const wire::VideoFile& in = entry.msg_video_file();
    out.set_type(kElemVideo);
    pb::Msg_VideoElem* video = out.mutable_video();
    video->set_video_size(static_cast<int32_t>(in.uint32_video_size()));
    video->set_video_duration(static_cast<int32_t>(in.uint32_video_duration()));
    video->set_video_type(in.bytes_video_type());
    video->set_video_uuid(in.bytes_video_uuid());
    video->set_snapshot_height(static_cast<int32_t>(in.uint32_snapshot_height()));
    video->set_snapshot_width(static_cast<int32_t>(in.uint32_snapshot_width()));
    video->set_snapshot_size(static_cast<int32_t>(in.uint32_snapshot_size()));
    video->set_snapshot_type(in.bytes_snapshot_type());
    video->set_snapshot_uuid(in.bytes_snapshot_uuid());
  }
}

// Sound and file have their own fields outside the element list and are added first. A message
// written as text, sound therefore comes back as sound, text. Entries of the list follow in their
// received order, one local element each.
void ConvertChat(const wire::MsgBody& body, pb::Msg& out) {
  const wire::RichText& rich = body.msg_rich_text();
  if (rich.has_msg_ptt()) {
    pb::Msg_Elem* elem = out.add_elems();
    elem->set_type(kElemSound);
    pb::Msg_SoundElem* sound = elem->mutable_sound();
    sound->set_uuid(rich.msg_ptt().bytes_file_uuid());
    sound->set_data_size(static_cast<int32_t>(rich.msg_ptt().uint32_file_size()));
    sound->set_second(static_cast<int32_t>(rich.msg_ptt().uint32_duration()));
  }
  if (rich.has_msg_not_online_file()) {
    pb::Msg_Elem* elem = out.add_elems();
    elem->set_type(kElemFile);
    pb::Msg_FileElem* file = elem->mutable_file();
    file->set_uuid(rich.msg_not_online_file().bytes_file_uuid());
    file->set_file_size(static_cast<int64_t>(rich.msg_not_online_file().uint64_file_size()));
    file->set_filename(rich.msg_not_online_file().bytes_file_name());
  }
  for (const wire::Elem& entry : rich.rpt_msg_elems()) ConvertRichEntry(entry, *out.add_elems());
}

// What the notices need to know of the message they came in.
struct Routing {
  std::string platform;
  std::string group_id;
  std::string group_name;
};

// Builds one tips element. A body that can't be parsed leaves the record without an element, while
// a tiny id that can't be converted drops just the name concerned and keeps the rest of the event.
void ConvertGroupTips(const std::string& bytes, const Routing& routing, const UserMap& users,
                      pb::Msg& out) {
  s14::MsgBody body;
  if (!ParseBody(bytes, body, "0x14 ParseFromArray failed:buf_size=%d")) return;
  LogBody(kSubTypeGroupTips, bytes);
  pb::Msg_Elem* elem = out.add_elems();
  elem->set_type(kElemGroupTips);
  pb::Msg_GroupTipsElem* tips = elem->mutable_group_tips();
  tips->set_platform(routing.platform);
  // An unknown operator leaves op_user unset and the tips are still recorded. ConvertGroupReport
  // differs: there an unknown operator ends the conversion.
  if (const std::string* op = Lookup(users, body.uint64_op_tinyid())) tips->set_op_user(*op);
  tips->set_type(static_cast<int32_t>(body.uint32_type()));
  tips->set_group_name(routing.group_name);
  tips->set_group_id(routing.group_id);
  for (uint64_t tinyId : body.rpt_uint64_member_tinyid()) {
    if (const std::string* id = Lookup(users, tinyId)) tips->add_user_list(*id);
  }
  if (body.has_msg_group_new_info()) {
    const s14::GroupNewInfo& in = body.msg_group_new_info();
    pb::Msg_GroupTipsElem_GroupInfo* info = tips->mutable_group_info();
    // Presence is tested, not content: a field the server sent as empty is recorded as changed to
    // empty, and a field it didn't send stays unset. Copying without the tests would make
    // untouched fields look changed.
    if (in.has_bytes_group_name()) info->set_group_name(in.bytes_group_name());
    if (in.has_bytes_introduction()) info->set_introduction(in.bytes_introduction());
    if (in.has_bytes_notification()) info->set_notification(in.bytes_notification());
    if (in.has_bytes_face_url()) info->set_face_url(in.bytes_face_url());
    if (in.has_uint64_owner_tinyid()) {
      // The new owner arrives as a tiny id, so it is recorded only when the map can name it.
      if (const std::string* owner = Lookup(users, in.uint64_owner_tinyid())) {
        info->set_owner(*owner);
      }
    }
  }
  // Each member record adds an entry to the change list, even without an identifier, and a
  // converted one also joins user_list. Nothing removes duplicates: member ids [A] with member
  // records [A, B] give the user list A, A, B.
  for (const s14::MemberInfo& in : body.rpt_msg_member_info()) {
    pb::Msg_GroupTipsElem_MemberInfo* member = tips->add_member_change_list();
    if (const std::string* id = Lookup(users, in.uint64_tinyid())) {
      member->set_identifier(*id);
      tips->add_user_list(*id);
    }
    // Copied only when present, so a sent 0 can be told apart from a member record that says
    // nothing about this time.
    if (in.has_uint32_shutup_time()) member->set_shutup_time(in.uint32_shutup_time());
  }
  ConvertMember(body.msg_op_member_extra_info(), users, *tips->mutable_op_user_info(),
                *tips->mutable_op_group_member_info());
  // Both lists grow by one for each record before the lookup happens, so entries with the same
  // index describe the same member. A record whose tiny id is unknown leaves an empty pair, not a
  // shift between the lists.
  for (const MemberExtraInfo& in : body.rpt_msg_member_extra_info()) {
    ConvertMember(in, users, *tips->add_changed_user_infos(),
                  *tips->add_changed_group_member_infos());
  }
}

// Runs the side effects of a group notice on the signed-in user's managers. It is called while the
// record is being built, so converting the same notice twice also performs these steps twice.
void ActOnGroupReport(const std::string& identifier, uint32_t type, const std::string& groupId) {
  // The shared pointer must outlive the switch: the manager is used through a raw pointer obtained
  // from the user.
  std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(identifier);
  MsgManager* manager = user->GetMsgManager();
  switch (type) {
    // Being removed from a group and the group being dissolved end alike: polling for the group is
    // left first, then its conversation is deleted and its cookie cleared.
    case kReportGroupDismissed:
    case kReportKicked:
      manager->QuitLongPollingGroup(groupId);
      manager->DeleteSession(kGroupSession, groupId);
      manager->ClearGroupCookie(groupId);
      break;
    case kReportGetMsgSeq:
      IMCORE_LOGI("%s", kTextGetMsgSeq);
      // The callbacks capture nothing and merely log, so they depend on no local of this function
      // whenever they run. The same text is logged when the request starts and when it succeeds.
      user->GetGroupMgr()->GetMsgSeq(
          groupId, [] { IMCORE_LOGI("%s", kTextGetMsgSeq); },
          [](int code, const std::string& text) {
            IMCORE_LOGE("group report|0x2 failed code: %d|desc: %s", code, text.c_str());
          });
      break;
    case kReportQuitIfKnown:
      // The conversation is deleted only if the sequence table already lists the group. For a
      // group it doesn't list, the notice has no effect here beyond the recorded element.
      if (GetGroupSeqCache(manager)->Contains(groupId)) {
        manager->DeleteSession(kGroupSession, groupId);
      }
      break;
    default:
      break;
  }
}

// The operator is looked up before the element is added and before the managers are touched. A
// notice whose body can't be parsed or whose operator is unknown therefore leaves no element and
// triggers no group action.
void ConvertGroupReport(const std::string& identifier, const std::string& bytes,
                        const Routing& routing, const UserMap& users, pb::Msg& out) {
  s17::MsgBody body;
  if (!ParseBody(bytes, body, "0x17 ParseFromArray failed:buf_size=%d")) return;
  const std::string* op = Lookup(users, body.uint64_op_tinyid());
  if (op == nullptr) {
    IMCORE_LOGE("0x17 tid to uid failed:tid=%llu", Ull(body.uint64_op_tinyid()));
    return;
  }
  pb::Msg_Elem* elem = out.add_elems();
  elem->set_type(kElemGroupReport);
  pb::Msg_GroupReportElem* report = elem->mutable_group_report();
  report->set_platform(routing.platform);
  report->set_type(body.uint32_type());
  report->set_group_id(routing.group_id);
  report->set_group_name(routing.group_name);
  report->set_op_user(*op);
  report->set_msg_key(body.uint64_msg_key());
  report->set_auth_key(body.bytes_auth_key());
  report->set_msg(body.bytes_msg());
  report->set_user_data(body.bytes_user_data());
  // The member record may describe the operator, but the identifier comes from the lookup above,
  // so no second conversion is needed and both infos carry the same name as op_user.
  FillUserInfo(body.msg_op_member_extra_info(), *op, *report->mutable_op_user_info());
  FillMemberInfo(body.msg_op_member_extra_info(), *op, *report->mutable_op_group_member_info());
  // Acts after the element is complete, using the group id from the message head; the 0x17 body
  // supplies just the type.
  ActOnGroupReport(identifier, body.uint32_type(), routing.group_id);
  // Logs the length of the auth key and not its bytes. Unlike the tips and friend changes, this
  // notice is not passed to LogBody, which would write the key out as hex.
  IMCORE_LOGD("0x17 Message: type=%d, group=%s, op_user=%s msg_key=%llu auth_size=%d",
              static_cast<int>(body.uint32_type()), routing.group_id.c_str(), op->c_str(),
              Ull(body.uint64_msg_key()), static_cast<int>(body.bytes_auth_key().size()));
}

// Adds one user for each tiny id that can be converted, in the received order. An unknown id is
// logged and skipped, so the list may be shorter than the server's: ids 11, 12, 13 with 12 unknown
// give two users.
template <typename TinyIds>
void AddSnsUsers(const TinyIds& tinyIds, const UserMap& users, pb::Msg_FriendChangeElem& change) {
  for (uint64_t tinyId : tinyIds) {
    const std::string* id = Lookup(users, tinyId);
    if (id == nullptr) {
      IMCORE_LOGE("0x20 tid to uid failed:tid=%llu", Ull(tinyId));
      continue;
    }
    change.add_users()->set_identifier(*id);
  }
}

// Makes one element whose type is the server's push type; that type decides whether users or a
// timestamp are filled in. The element is added before the switch, so it exists even when no user
// could be converted.
void ConvertFriendChange(const std::string& identifier, const std::string& bytes,
                         const UserMap& users, pb::Msg& out) {
  s20::MsgBody body;
  if (!ParseBody(bytes, body, "0x20 ParseFromArray failed:buf_size=%d")) return;
  LogBody(kSubTypeFriendChange, bytes);
  pb::Msg_Elem* elem = out.add_elems();
  elem->set_type(kElemFriendChange);
  pb::Msg_FriendChangeElem* change = elem->mutable_friend_change();
  const uint32_t type = body.uint32_push_type();
  change->set_type(type);
  // Marked stale after a successful parse but before the type is examined, so an unknown type
  // still marks the friendship data.
  IMCoreCtx::GetInstance().GetUserImp(identifier)->GetFriendShipMgr()->SetListStale();
  switch (type) {
    case kSnsFriendAdd:
      AddSnsUsers(body.msg_friend_add_item().rpt_uint64_tinyid(), users, *change);
      break;
    case kSnsFriendDelete:
      AddSnsUsers(body.msg_friend_delete_item().rpt_uint64_tinyid(), users, *change);
      break;
    case kSnsPendencyAdd:
      // Requests carry a source and a wording with each user, so they are walked here and not
      // through AddSnsUsers, with the same rule that an unknown id is skipped.
      for (const s20::PendencyItem& item : body.msg_pendency_add_item().rpt_msg_pendency_item()) {
        const std::string* id = Lookup(users, item.uint64_tinyid());
        if (id == nullptr) {
          IMCORE_LOGE("0x20 tid to uid failed:tid=%llu", Ull(item.uint64_tinyid()));
          continue;
        }
        pb::Msg_FriendChangeUserInfo* user = change->add_users();
        user->set_identifier(*id);
        user->set_source(item.bytes_add_source());
        user->set_wording(item.bytes_add_wording());
      }
      break;
    case kSnsPendencyDelete:
      AddSnsUsers(body.msg_pendency_delete_item().rpt_uint64_tinyid(), users, *change);
      break;
    case kSnsBlackListAdd:
      AddSnsUsers(body.msg_black_list_add_item().rpt_uint64_tinyid(), users, *change);
      break;
    case kSnsBlackListDelete:
      AddSnsUsers(body.msg_black_list_delete_item().rpt_uint64_tinyid(), users, *change);
      break;
    // The three report types name no users. Each stores its timestamp in a field of its own, so a
    // reader must go by the element's type to know which one is set.
    case kSnsPendencyReport:
      change->set_pendency_report_timestamp(
          body.msg_pendency_report_item().uint64_report_timestamp());
      break;
    case kSnsFriendUpdate:
      for (const s20::UpdateItem& item : body.msg_friend_update_item().rpt_msg_update_item()) {
        const std::string* id = Lookup(users, item.uint64_tinyid());
        if (id == nullptr) {
          IMCORE_LOGE("0x20-0x8 tid to uid failed:tid=%llu", Ull(item.uint64_tinyid()));
          continue;
        }
        pb::Msg_FriendChangeUserInfo* user = change->add_users();
        user->set_identifier(*id);
        // An update lists tag and value pairs; the remark and the friend group are kept. If a tag
        // is repeated, the last value wins. A user whose items have other tags is still listed,
        // with neither field set.
        for (const s20::SNSItem& sns : item.rpt_msg_sns_item()) {
          if (sns.bytes_tag() == kTagSnsRemark) user->set_remark(sns.bytes_value());
          if (sns.bytes_tag() == kTagSnsGroup) user->set_friend_group(sns.bytes_value());
        }
      }
      break;
    case kSnsRecommendAdd:
      AddSnsUsers(body.msg_recommend_add_item().rpt_uint64_tinyid(), users, *change);
      break;
    case kSnsRecommendDelete:
      AddSnsUsers(body.msg_recommend_delete_item().rpt_uint64_tinyid(), users, *change);
      break;
    case kSnsDecideAdd:
      AddSnsUsers(body.msg_decide_add_item().rpt_uint64_tinyid(), users, *change);
      break;
    case kSnsDecideDelete:
      AddSnsUsers(body.msg_decide_delete_item().rpt_uint64_tinyid(), users, *change);
      break;
    case kSnsRecommendReport:
      change->set_recommend_report_timestamp(
          body.msg_recommend_report_item().uint64_report_timestamp());
      break;
    case kSnsDecideReport:
      change->set_decide_report_timestamp(body.msg_decide_report_item().uint64_report_timestamp());
      break;
    // An unknown type is logged, but the element stays in the record with its type and no users.
    default:
      IMCORE_LOGE("0x20 type unknown: %u", type);
      break;
  }
}

// Friendship data is marked stale before anything is parsed, so even an unreadable body or an
// unknown push type causes the mark. An element is added only once the push type and the user have
// both been accepted.
void ConvertProfileChange(const std::string& identifier, const std::string& bytes,
                          const UserMap& users, pb::Msg& out) {
  IMCoreCtx::GetInstance().GetUserImp(identifier)->GetFriendShipMgr()->SetListStale();
  s21::MsgBody body;
  if (!ParseBody(bytes, body, "0x21 ParseFromArray failed:buf_size=%d")) return;
  LogBody(kSubTypeProfileChange, bytes);
  if (body.uint32_push_type() != kPushTypeOne) {
    IMCORE_LOGE("0x21 unknown push type=%d", static_cast<int>(body.uint32_push_type()));
    return;
  }
  const std::string* id = Lookup(users, body.uint64_tinyid());
  if (id == nullptr) {
    IMCORE_LOGE("0x21 tid to uid failed:tid=%llu", Ull(body.uint64_tinyid()));
    return;
  }
  pb::Msg_Elem* elem = out.add_elems();
  elem->set_type(kElemProfileChange);
  pb::Msg_ProfileChangeElem* change = elem->mutable_profile_change();
  change->set_type(kPushTypeOne);
  change->set_from_user(*id);
  // Only the nickname is taken from the profile items. A change of other fields yields an element
  // with the user and no nickname.
  for (const s21::ProfileItem& item : body.rpt_msg_profile_item()) {
    if (item.bytes_tag() == kTagNick) change->set_nickname(item.bytes_value());
  }
}

// Carries out deletions announced by the server and adds nothing to the record, which is why no
// output message is passed in.
void ApplyRecentContactDeletion(const std::string& identifier, const std::string& bytes,
                                const UserMap& users) {
  s37::MsgBody body;
  if (!ParseBody(bytes, body, "0x37 ParseFromArray failed:buf_size=%d")) return;
  if (body.uint32_push_type() != kPushTypeOne) return;
  std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(identifier);
  for (const s37::RecentContactItem& item :
       body.msg_recent_contact_delete_item().rpt_msg_rencent_contact_item()) {
    // Starts from the group case, where the group id is the conversation's sid. A one-to-one item
    // replaces both values, with the converted identifier as sid.
    int type = kGroupSession;
    std::string sid = item.bytes_groupid();
    if (item.uint64_type() == kRecentContactC2C) {
      const std::string* id = Lookup(users, item.uint64_tinyid());
      if (id == nullptr) {
        IMCORE_LOGE("0x37 tid to uid failed:tid=%llu", Ull(item.uint64_tinyid()));
        return;
      }
      type = kC2CSession;
      sid = *id;
    }
    Session session = user->FindSession(type, sid);
    // A conversation that was active at or after the deletion time is kept. With an item time of
    // 100, an active time of 99 is deleted while 100 or 101 stays, so a message newer than the
    // deletion doesn't lose its conversation.
    if (session.valid() &&
        static_cast<uint64_t>(session.active_time()) < item.uint64_time()) {
      user->GetMsgManager()->DeleteLocalSession(type, sid);
    }
  }
}

}  // namespace

// Works in a fixed order: status and sender data from the extra info, sender and read state by
// message type, the common fields, then the elements by sub type. The tiny ids should have been
// gathered with GetMsgTinyidList and converted into `users` before the call. An empty identifier
// gives a blank record.
pb::Msg MsgBuilder::BuildLocalPbMsg(const ServerMsg& msg, uint32_t readMark,
                                    const UserMap& users) const {
  pb::Msg out;
  if (identifier_.empty()) return out;
  // Sent is the starting value for a message that came from the server; a removal flag in the
  // extra info replaces it just below.
  out.set_status(kMsgStatusSent);

  const cs::MsgHead& head = msg.msg_head();
  const cs::ContentHead& content = head.content_head();
  const cs::RoutineHead& routine = head.routine_head();
  const uint32_t subType = content.sub_type();

  if (head.has_extra_info()) {
    const cs::MsgExtraInfo& extra = head.extra_info();
    if (extra.removed_flag() != 0) {
      out.set_flag(kMsgFlagRemovedByServer);
      out.set_status(kMsgStatusRemoved);
    }
    // mutable_sender_profile creates the profile, so it is called only when there is something to
    // put in. Without these tests every record would have a profile, and has_sender_profile, which
    // GetSenderProfile relies on, would tell nothing.
    if (extra.has_sender_id()) out.mutable_sender_profile()->set_identifier(extra.sender_id());
    if (extra.has_sender_nick()) out.mutable_sender_profile()->set_nickname(extra.sender_nick());
  }

  // The body of a group notice is converted without its head, so the platform and the group's id
  // and name are carried to the converters in this struct. The group fields stay empty for other
  // message types.
  Routing routing;
  routing.platform = routine.inst_ctrl().sender_instance().platform();
  uint64_t senderTinyId = 0;
  bool readCandidate = false;
  switch (content.message_type()) {
    case kMsgTypeSelfSync:
      senderTinyId = routine.c2c_info().to_uin();
      readCandidate = true;
      break;
    case kMsgTypeGroup: {
      const cs::GroupInfo& group = routine.group_info();
      // The mark compared is the server time for a group report and the group sequence otherwise,
      // so readMark has to be in the matching unit. The limit is inclusive: with a read sequence
      // of 40, message 40 counts as read and 41 as unread.
      const uint32_t mark =
          subType == kSubTypeGroupReport ? content.server_time() : content.group_sequence();
      readCandidate = mark <= readMark;
      senderTinyId = group.from_uin();
      routing.group_id = group.group_id();
      routing.group_name = group.group_name();
      out.set_group_name(group.group_name());
      // The nickname in the group routing replaces the one from the extra info when both are
      // present, because it is written later.
      if (group.has_from_nick()) out.mutable_sender_profile()->set_nickname(group.from_nick());
      if (group.has_from_face_url()) {
        out.mutable_sender_profile()->set_face_url(group.from_face_url());
      }
      if (group.has_from_member_info()) {
        const cs::UinExtaInfo& in = group.from_member_info();
        pb::GroupMemberInfo* member = out.mutable_sender_member_info();
        // The wire's value_1 is stored as value_2 of the local record, the field
        // Msg::GetSenderGroupMemberProfile copies into `extra`. Renaming one side alone would
        // break that path.
        if (in.has_value_1()) member->set_value_2(in.value_1());
        if (in.has_role()) member->set_role(in.role());
        if (in.has_name_card()) member->set_name_card(in.name_card());
        // Two wire lists are joined into one local list, the first list's items before the
        // second's. A key present in both appears twice.
        for (const auto* items : {&in.app_defined_data(), &in.app_defined_data_5()}) {
          for (const cs::GroupOpenAppDefinedData& item : *items) {
            pb::AppDefineData* custom = member->add_custom_items();
            custom->set_key(item.key());
            custom->set_value(item.value());
          }
        }
      }
      break;
    }
    case kMsgTypeC2C:
      senderTinyId = routine.c2c_info().from_uin();
      // One-to-one messages are judged by server time, also inclusively. With readMark 0, a
      // message with a nonzero server time counts as unread unless it is the user's own.
      readCandidate = content.server_time() <= readMark;
      if (routine.c2c_info().has_from_nick()) {
        out.mutable_sender_profile()->set_nickname(routine.c2c_info().from_nick());
      }
      break;
    // An unknown message type leaves the sender's tiny id at 0 and the read candidate false; the
    // common fields are still filled.
    default:
      break;
  }

  const uint64_t selfTinyId =
      IMCoreCtx::GetInstance().GetUserImp(identifier_)->GetSelfUser()->tinyid;
  const bool isSelf = senderTinyId == selfTinyId;
  out.set_is_self(isSelf);
  const bool relationNotice = subType == kSubTypeFriendChange || subType == kSubTypeProfileChange;
  // The user's own messages count as read whatever the mark says. Friend and profile changes are
  // excepted: they may name the user as sender and still be news, so they follow the read
  // candidate.
  out.set_is_read(isSelf && !relationNotice ? true : readCandidate);
  // Group messages take the group sequence, the number that group read marks are compared with.
  // Other types take the sequence from the content head, which for messages encoded by
  // BuildServerPbMsg holds just 16 bits.
  out.set_seq(content.message_type() == kMsgTypeGroup ? content.group_sequence()
                                                      : content.sequence());
  out.set_rand(content.random());
  out.set_server_time(content.server_time());
  out.set_client_time(content.time());

  // Done after the type switch, since that is where the sender is determined and where the profile
  // and member info may be created. The converted identifier then overwrites a sender id from the
  // extra info, so sender, profile and member info agree.
  if (const std::string* sender = Lookup(users, senderTinyId)) {
    out.set_sender(*sender);
    if (out.has_sender_profile()) out.mutable_sender_profile()->set_identifier(*sender);
    if (out.has_sender_member_info()) out.mutable_sender_member_info()->set_identifier(*sender);
  } else {
    // Not an error for the record: it is returned with its sender unset, and any sender id from
    // the extra info stays in the profile.
    IMCORE_LOGD("sync msg cannot convert from_user:%llu", Ull(senderTinyId));
  }

  const std::string& notice = msg.msg_body().bytes_msg_content();
  // Notices are read from the opaque content bytes, chat from the structured rich text. A sub type
  // without a case gives a record with the common fields and no elements, and so does a notice
  // whose converter returns early.
  switch (subType) {
    case kSubTypeChat:
      ConvertChat(msg.msg_body(), out);
      break;
    case kSubTypeGroupTips:
      ConvertGroupTips(notice, routing, users, out);
      break;
    case kSubTypeGroupReport:
      ConvertGroupReport(identifier_, notice, routing, users, out);
      break;
    case kSubTypeFriendChange:
      ConvertFriendChange(identifier_, notice, users, out);
      break;
    case kSubTypeProfileChange:
      ConvertProfileChange(identifier_, notice, users, out);
      break;
    case kSubTypeRecentContact:
      ApplyRecentContactDeletion(identifier_, notice, users);
      break;
    default:
      break;
  }
  return out;
}

// First half of the conversion: what is missed here can't be named later by BuildLocalPbMsg, so an
// id newly used by a converter has to be collected here as well. Ids are added to the set, never
// removed, so one set can gather several messages and repeated ids are converted once.
void MsgBuilder::GetMsgTinyidList(const ServerMsg& msg, std::set<uint64_t>& tinyids) const {
  if (identifier_.empty()) return;
  const cs::MsgHead& head = msg.msg_head();
  const cs::RoutineHead& routine = head.routine_head();
  switch (head.content_head().message_type()) {
    case kMsgTypeC2C:
      tinyids.insert(routine.c2c_info().from_uin());
      break;
    case kMsgTypeSelfSync:
      tinyids.insert(routine.c2c_info().from_uin());
      tinyids.insert(routine.c2c_info().to_uin());
      // A synced message refers to both ends of the conversation, so both are collected, whereas a
      // one-to-one message adds its sender alone.
      break;
    case kMsgTypeGroup:
      tinyids.insert(routine.group_info().from_uin());
      break;
    default:
      break;
  }
  const std::string& bytes = msg.msg_body().bytes_msg_content();
  switch (head.content_head().sub_type()) {
    case kSubTypeGroupTips:
    case kSubTypeGroupNews: {
      s14::MsgBody body;
      // A body that can't be parsed ends the collection, but the ids already taken from the
      // routing head remain, so the sender can still be converted.
      if (!ParseBody(bytes, body, "0x14 ParseFromArray failed:buf_size=%d")) return;
      tinyids.insert(body.uint64_op_tinyid());
      tinyids.insert(body.rpt_uint64_member_tinyid().begin(), body.rpt_uint64_member_tinyid().end());
      tinyids.insert(body.msg_group_new_info().uint64_owner_tinyid());
      for (const s14::MemberInfo& member : body.rpt_msg_member_info()) {
        tinyids.insert(member.uint64_tinyid());
      }
      break;
    }
    case kSubTypeGroupReport: {
      s17::MsgBody body;
      if (!ParseBody(bytes, body, "0x17 ParseFromArray failed:buf_size=%d")) return;
      tinyids.insert(body.uint64_op_tinyid());
      break;
    }
    case kSubTypeFriendChange: {
      s20::MsgBody body;
      if (!ParseBody(bytes, body, "0x20 ParseFromArray failed:buf_size=%d")) return;
      // The push type is not consulted: every list is walked, and a list the message doesn't carry
      // is empty and adds nothing. The pointers refer to lists inside `body`, which outlives the
      // loop.
      for (const auto* list : {&body.msg_friend_add_item().rpt_uint64_tinyid(),
                               &body.msg_friend_delete_item().rpt_uint64_tinyid(),
                               &body.msg_pendency_delete_item().rpt_uint64_tinyid(),
                               &body.msg_black_list_add_item().rpt_uint64_tinyid(),
                               &body.msg_black_list_delete_item().rpt_uint64_tinyid(),
                               &body.msg_recommend_add_item().rpt_uint64_tinyid(),
                               &body.msg_recommend_delete_item().rpt_uint64_tinyid(),
                               &body.msg_decide_add_item().rpt_uint64_tinyid(),
                               &body.msg_decide_delete_item().rpt_uint64_tinyid()}) {
        tinyids.insert(list->begin(), list->end());
      }
      // Requests and updates hold their tiny ids inside item records, so they can't join the plain
      // lists above and are walked separately.
      for (const auto& item : body.msg_pendency_add_item().rpt_msg_pendency_item()) {
        tinyids.insert(item.uint64_tinyid());
      }
      for (const auto& item : body.msg_friend_update_item().rpt_msg_update_item()) {
        tinyids.insert(item.uint64_tinyid());
      }
      break;
    }
    case kSubTypeProfileChange: {
      s21::MsgBody body;
      if (!ParseBody(bytes, body, "0x21 ParseFromArray failed:buf_size=%d")) return;
      tinyids.insert(body.uint64_tinyid());
      break;
    }
    case kSubTypeRecentContact: {
      s37::MsgBody body;
      if (!ParseBody(bytes, body, "0x37 ParseFromArray failed:buf_size=%d")) return;
      // Follows the same test as ApplyRecentContactDeletion, so no ids are converted for a notice
      // that would be ignored there.
      if (body.uint32_push_type() != kPushTypeOne) return;
      for (const auto& item : body.msg_recent_contact_delete_item().rpt_msg_rencent_contact_item()) {
        // Group items are identified by their group id and need no conversion, so just the
        // one-to-one items contribute.
        if (item.uint64_type() == kRecentContactC2C) tinyids.insert(item.uint64_tinyid());
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace imcore
