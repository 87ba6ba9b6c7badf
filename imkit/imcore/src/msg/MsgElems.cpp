// The element half of the message handle: public element values to stored
// elements (AddElem) and back (GetElem).
#include <utility>

#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/msg/Msg.h"
#include "imkit/imcore/src/msg/RecordProfiles.h"

namespace imcore {

namespace {

// Converts a stored tips element for ElemAt. The two change lists grow by push_back and the two
// changed-info maps by key, so out has to be a newly made Elem: entries already in it would stay
// mixed with the new ones. The server time is a parameter because it belongs to the enclosing
// record.
void FillTips(const pb::Msg_GroupTipsElem& tips, uint32_t serverTime, Elem& out) {
  out.tips_type = tips.type();
  out.tips_op_user = tips.op_user();
  out.tips_group_name = tips.group_name();
  out.tips_group_id = tips.group_id();
  out.tips_platform = tips.platform();
  out.tips_time = serverTime;
  out.tips_user_list.assign(tips.user_list().begin(), tips.user_list().end());
  for (const auto& member : tips.member_change_list()) {
    out.tips_member_change_list.push_back({member.identifier(), member.shutup_time()});
  }
  // The has_ checks tell a field that was set from one that was not, so a notification changed to
  // an empty string still yields {3, ""}. The number names the field for whoever reads the list: a
  // change holding only a name and an owner gives {1, name} and {5, owner}, in that order.
  if (tips.has_group_info()) {
    const auto& info = tips.group_info();
    if (info.has_group_name()) out.tips_group_change_list.push_back({1, info.group_name()});
    if (info.has_introduction()) out.tips_group_change_list.push_back({2, info.introduction()});
    if (info.has_notification()) out.tips_group_change_list.push_back({3, info.notification()});
    if (info.has_face_url()) out.tips_group_change_list.push_back({4, info.face_url()});
    if (info.has_owner()) out.tips_group_change_list.push_back({5, info.owner()});
  }
  // No has_ check is needed here: for an absent sub-message the generated getter returns a default
  // instance, so the converter gets an empty record rather than a null pointer.
  out.tips_op_user_info = ProfileFromUserInfo(tips.op_user_info());
  out.tips_op_member_info = MemberFromGroupMemberInfo(tips.op_group_member_info());
  for (const auto& user : tips.changed_user_infos()) {
    // Keyed by identifier, so if the same user is listed twice the later entry replaces the
    // earlier one.
    out.tips_changed_user_info[user.identifier()] = ProfileFromUserInfo(user);
  }
  for (const auto& member : tips.changed_group_member_infos()) {
    out.tips_changed_member_info[member.identifier()] = MemberFromGroupMemberInfo(member);
  }
}

// Converts a stored report element for ElemAt. Each field is assigned outright and nothing is
// appended; absent user or member info arrives as a default instance, as in FillTips.
void FillReport(const pb::Msg_GroupReportElem& report, Elem& out) {
  out.group_report_type = static_cast<int32_t>(report.type());
  out.group_report_group_id = report.group_id();
  out.group_report_group_name = report.group_name();
  out.group_report_op_user = report.op_user();
  out.group_report_msg_key = report.msg_key();
  out.group_report_auth_key = report.auth_key();
  out.group_report_msg = report.msg();
  out.group_report_user_data = report.user_data();
  out.group_report_platform = report.platform();
  out.group_report_op_user_info = ProfileFromUserInfo(report.op_user_info());
  out.group_report_op_member_info = MemberFromGroupMemberInfo(report.op_group_member_info());
}

}  // namespace

// Only the fields belonging to elem.type are copied; whatever else the caller filled in is
// ignored. The switch works on a local element, so copying strings does not hold up readers
// waiting for the node's lock.
void Msg::AddElem(const Elem& elem) {
  // Built aside, then appended in one locked step.
  pb::Msg_Elem made;
  pb::Msg_Elem* out = &made;
  // ElemAt picks the fields to read back by this stored type, so it must agree with the payload
  // filled in below.
  out->set_type(elem.type);
  switch (elem.type) {
    case kElemText:
      out->mutable_text()->set_text(elem.text);
      break;
    // An image takes just its path, level and format from the caller. The uuid, URLs, sizes and
    // dimensions that ElemAt also reads are not written here.
    case kElemImage: {
      out->set_path(elem.data);
      auto* image = out->mutable_image();
      image->set_level(elem.image_level);
      image->set_format(elem.image_format);
      break;
    }
    case kElemSound: {
      auto* sound = out->mutable_sound();
      // The casts to int32_t are undone by the uint32_t casts in ElemAt. A size of 3000000000
      // passes through here as -1294967296 and is read back as 3000000000, so code that reads the
      // record directly must cast as well.
      sound->set_data_size(static_cast<int32_t>(elem.sound_data_size));
      sound->set_second(static_cast<int32_t>(elem.sound_second));
      sound->set_path(elem.sound_path);
      // Two separate paths are kept: elem.data goes to the element itself and sound_path to the
      // sound payload. ElemAt reads each from the same place, so they must not be swapped.
      out->set_path(elem.data);
      break;
    }
    case kElemCustom: {
      auto* custom = out->mutable_custom();
      custom->set_data(elem.custom_data);
      custom->set_desc(elem.custom_desc);
      custom->set_ext(elem.custom_ext);
      custom->set_sound(elem.custom_sound);
      break;
    }
    case kElemFile: {
      auto* file = out->mutable_file();
      // File sizes go through 64 bits, unlike sound and video sizes, so a file of 5000000000 bytes
      // keeps its exact size.
      file->set_file_size(static_cast<int64_t>(elem.file_size));
      file->set_filename(elem.file_name);
      file->set_path(elem.file_path);
      out->set_path(elem.data);
      break;
    }
    case kElemFace: {
      auto* face = out->mutable_face();
      face->set_index(elem.face_index);
      face->set_data(elem.face_data);
      break;
    }
    case kElemLocation: {
      auto* location = out->mutable_location();
      location->set_desc(elem.location_desc);
      location->set_longitude(elem.location_longitude);
      location->set_latitude(elem.location_latitude);
      break;
    }
    case kElemVideo: {
      // A video carries three paths: elem.data on the element, and the snapshot and video paths in
      // the payload.
      out->set_path(elem.data);
      auto* video = out->mutable_video();
      video->set_task_id(static_cast<int32_t>(elem.video_task_id));
      video->set_snapshot_height(static_cast<int32_t>(elem.snapshot_height));
      video->set_snapshot_width(static_cast<int32_t>(elem.snapshot_width));
      video->set_snapshot_type(elem.snapshot_type);
      video->set_snapshot_uuid(elem.snapshot_uuid);
      video->set_snapshot_path(elem.snapshot_path);
      video->set_snapshot_size(static_cast<int32_t>(elem.snapshot_size));
      video->set_video_type(elem.video_type);
      video->set_video_duration(static_cast<int32_t>(elem.video_duration));
      video->set_video_uuid(elem.video_uuid);
      video->set_video_path(elem.video_path);
      video->set_video_size(static_cast<int32_t>(elem.video_size));
      break;
    }
    case kElemGroupTips:
    case kElemGroupReport:
    case kElemFriendChange:
    case kElemProfileChange:
      IMCORE_LOGE("msg type:%d cannot send from client", elem.type);
      break;
    default:
      break;
  }
  // Write runs the lambda before it returns, so capturing the local by reference is sound. The
  // element goes to the end of the list, leaving earlier indexes unchanged, and a reader sees
  // either all of it or none. After the move, made must not be read again.
  msg_->Write([&made](pb::Msg& record) { *record.add_elems() = std::move(made); });
}

namespace {

// The element at the index of a record as a value; read under the node's lock.
Elem ElemAt(const pb::Msg& record, int index) {
  Elem out;
  // The generated elems(index) expects a valid index, so the range is checked first. With two
  // elements, indexes -1 and 2 both return a default Elem; no error is logged.
  if (index < 0 || index >= record.elems_size()) return out;
  const pb::Msg_Elem& elem = record.elems(index);
  // Set ahead of the switch, so a type without a case below still reaches the caller, with the
  // other fields at their defaults.
  out.type = elem.type();
  switch (elem.type()) {
    case kElemText:
      out.text = elem.text().text();
      break;
    case kElemImage: {
      const auto& image = elem.image();
      out.data = elem.path();
      out.image_format = image.format();
      out.image_uuid = image.uuid();
      // The record's source_ fields are the public image_orig_ ones; thumb and large keep their
      // names.
      out.image_orig_height = static_cast<uint32_t>(image.source_height());
      out.image_orig_width = static_cast<uint32_t>(image.source_width());
      out.image_orig_size = static_cast<uint32_t>(image.source_size());
      out.image_orig_url = image.source_url();
      out.image_thumb_height = static_cast<uint32_t>(image.thumb_height());
      out.image_thumb_width = static_cast<uint32_t>(image.thumb_width());
      out.image_thumb_size = static_cast<uint32_t>(image.thumb_size());
      out.image_thumb_url = image.thumb_url();
      out.image_large_height = static_cast<uint32_t>(image.large_height());
      out.image_large_width = static_cast<uint32_t>(image.large_width());
      out.image_large_size = static_cast<uint32_t>(image.large_size());
      out.image_large_url = image.large_url();
      out.image_task_id = static_cast<uint32_t>(image.task_id());
      out.image_level = image.level();
      break;
    }
    case kElemSound: {
      const auto& sound = elem.sound();
      out.sound_uuid = sound.uuid();
      out.sound_data_size = static_cast<uint32_t>(sound.data_size());
      out.sound_second = static_cast<uint32_t>(sound.second());
      out.data = elem.path();
      out.sound_path = sound.path();
      break;
    }
    case kElemCustom: {
      const auto& custom = elem.custom();
      out.custom_data = custom.data();
      out.custom_desc = custom.desc();
      out.custom_ext = custom.ext();
      out.custom_sound = custom.sound();
      break;
    }
    case kElemFile: {
      const auto& file = elem.file();
      out.file_uuid = file.uuid();
      out.file_size = static_cast<uint64_t>(file.file_size());
      out.file_name = file.filename();
      out.file_path = file.path();
      break;
    }
    case kElemGroupTips:
      // The time is taken from the record and not from the element, which is why ElemAt is given
      // the whole record.
      FillTips(elem.group_tips(), static_cast<uint32_t>(record.server_time()), out);
      break;
    case kElemFace:
      out.face_index = elem.face().index();
      out.face_data = elem.face().data();
      break;
    case kElemLocation:
      out.location_desc = elem.location().desc();
      out.location_latitude = elem.location().latitude();
      out.location_longitude = elem.location().longitude();
      break;
    case kElemGroupReport:
      FillReport(elem.group_report(), out);
      break;
    case kElemFriendChange: {
      const auto& change = elem.friend_change();
      out.sns_type = static_cast<int32_t>(change.type());
      out.sns_pendency_report_timestamp = change.pendency_report_timestamp();
      out.sns_recommend_report_timestamp = change.recommend_report_timestamp();
      out.sns_decide_report_timestamp = change.decide_report_timestamp();
      for (const auto& user : change.users()) {
        // The braces fill the entry by position, so this order must match the order in which its
        // members are declared.
        out.sns_users.push_back({user.identifier(), user.nickname(), user.wording(), user.source(),
                                 user.remark(), user.friend_group()});
      }
      break;
    }
    case kElemProfileChange:
      out.profile_change_type = static_cast<int32_t>(elem.profile_change().type());
      out.profile_change_from_user = elem.profile_change().from_user();
      out.profile_change_nickname = elem.profile_change().nickname();
      break;
    case kElemVideo: {
      const auto& video = elem.video();
      out.data = elem.path();
      out.video_task_id = static_cast<uint32_t>(video.task_id());
      out.snapshot_height = static_cast<uint32_t>(video.snapshot_height());
      out.snapshot_width = static_cast<uint32_t>(video.snapshot_width());
      out.snapshot_type = video.snapshot_type();
      out.snapshot_uuid = video.snapshot_uuid();
      out.snapshot_path = video.snapshot_path();
      out.snapshot_size = static_cast<uint32_t>(video.snapshot_size());
      out.video_type = video.video_type();
      out.video_duration = static_cast<uint32_t>(video.video_duration());
      out.video_uuid = video.video_uuid();
      out.video_path = video.video_path();
      out.video_size = static_cast<uint32_t>(video.video_size());
      break;
    }
    default:
      break;
  }
  return out;
}

}  // namespace

// The lambda returns by value, so the Elem is a full copy made under the lock, and changing it
// does not touch the record. Each call locks separately: a loop over indexes can see a write land
// between two calls.
Elem Msg::GetElem(int index) const {
  return msg_->Read([index](const pb::Msg& record) { return ElemAt(record, index); });
}

}  // namespace imcore
