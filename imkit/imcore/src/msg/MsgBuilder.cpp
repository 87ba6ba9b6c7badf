// The builder itself and the outgoing direction: a local message into the
// server message that the send task and the message cache encode.
#include "imkit/imcore/src/msg/MsgBuilder.h"

#include <utility>

#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/SessionType.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/friendship_manager/FriendProfile.h"
#include "imkit/imcore/src/msg/Elem.h"
#include "imkit/imcore/src/msg/MsgNode.h"
#include "imkit/imcore/src/session/SessionNode.h"
#include "imsvc_msg_common.pb.h"

namespace imcore {

namespace {

namespace cs = corvane::im::cs;
namespace wire = corvane::im::msg;

// The sender instance every message of this client names.
constexpr uint32_t kSenderInstanceId = 1023;
// Chat is the sub type whose rich text ConvertChat turns back into elements, so a message sent
// with it can be rebuilt by BuildLocalPbMsg.
constexpr uint32_t kOutgoingSubType = kSubTypeChat;

// Appends one local element to the rich text. Text, image, custom, face, location and video each
// become an entry of the repeated list and keep their relative order. Sound and file go into
// single fields of the rich text instead, so their position among the other elements isn't
// carried.
void WriteElem(const pb::Msg_Elem& elem, uint64_t selfTinyId, wire::RichText& rich) {
  switch (elem.type()) {
    case kElemText:
      rich.add_rpt_msg_elems()->mutable_msg_text()->set_bytes_text(elem.text().text());
      break;
    case kElemImage: {
      const pb::Msg_ImageElem& image = elem.image();
      wire::NotOnlineImage* out = rich.add_rpt_msg_elems()->mutable_msg_not_online_image();
      out->set_bytes_file_path(elem.path());
      out->set_uint32_file_size(static_cast<uint32_t>(image.source_size()));
      out->set_uint32_img_format(static_cast<uint32_t>(image.format()));
      out->set_uint32_pic_height(static_cast<uint32_t>(image.source_height()));
      out->set_uint32_pic_width(static_cast<uint32_t>(image.source_width()));
      out->set_bytes_image_id(image.uuid());
      out->set_str_thumb_url(image.thumb_url());
      out->set_uint32_compress_level(static_cast<uint32_t>(image.level()));
      out->set_str_large_url(image.large_url());
      out->set_str_full_url(image.source_url());
      out->set_uint32_thumb_size(static_cast<uint32_t>(image.thumb_size()));
      out->set_uint32_large_size(static_cast<uint32_t>(image.large_size()));
      break;
    }
    // The rich text has one ptt field, so there is room for one sound in a message. It also names
    // the sender by tiny id, which is why selfTinyId is passed down to this function.
    case kElemSound: {
      wire::Ptt* ptt = rich.mutable_msg_ptt();
      ptt->set_uint64_sender_tinyid(selfTinyId);
      ptt->set_bytes_file_uuid(elem.sound().uuid());
      ptt->set_uint32_file_size(static_cast<uint32_t>(elem.sound().data_size()));
      ptt->set_uint32_duration(static_cast<uint32_t>(elem.sound().second()));
      break;
    }
    case kElemCustom: {
      wire::CustomElem* out = rich.add_rpt_msg_elems()->mutable_msg_custom_elem();
      out->set_bytes_desc(elem.custom().desc());
      out->set_bytes_data(elem.custom().data());
      out->set_bytes_ext(elem.custom().ext());
      out->set_bytes_sound(elem.custom().sound());
      break;
    }
    // Like the sound, the file has a single field of its own. Its size is sent as 64 bits, unlike
    // the 32-bit sizes of images, sounds and videos.
    case kElemFile: {
      wire::NotOnlineFile* file = rich.mutable_msg_not_online_file();
      file->set_bytes_file_uuid(elem.file().uuid());
      file->set_uint64_file_size(static_cast<uint64_t>(elem.file().file_size()));
      file->set_bytes_file_name(elem.file().filename());
      break;
    }
    case kElemFace: {
      wire::Face* out = rich.add_rpt_msg_elems()->mutable_msg_face();
      out->set_uint32_index(static_cast<uint32_t>(elem.face().index()));
      out->set_bytes_face_data(elem.face().data());
      break;
    }
    case kElemLocation: {
      wire::LocationInfo* out = rich.add_rpt_msg_elems()->mutable_msg_location_info();
      out->set_double_longitude(elem.location().longitude());
      out->set_double_latitude(elem.location().latitude());
      out->set_bytes_desc(elem.location().desc());
      break;
    }
    case kElemVideo: {
      const pb::Msg_VideoElem& video = elem.video();
      wire::VideoFile* out = rich.add_rpt_msg_elems()->mutable_msg_video_file();
      out->set_bytes_video_type(video.video_type());
      out->set_bytes_video_uuid(video.video_uuid());
      out->set_uint32_video_duration(static_cast<uint32_t>(video.video_duration()));
      out->set_uint32_video_size(static_cast<uint32_t>(video.video_size()));
      out->set_uint32_snapshot_width(static_cast<uint32_t>(video.snapshot_width()));
      out->set_uint32_snapshot_height(static_cast<uint32_t>(video.snapshot_height()));
      out->set_bytes_snapshot_uuid(video.snapshot_uuid());
      out->set_bytes_snapshot_type(video.snapshot_type());
      out->set_uint32_snapshot_size(static_cast<uint32_t>(video.snapshot_size()));
      break;
    }
    default:
      // Group tips, system notices and elements without a kind are the
      // server's to send, never the client's.
      break;
  }
}

}  // namespace

MsgBuilder::MsgBuilder(std::string identifier) : identifier_(std::move(identifier)) {}

// Fills the head first (sender, type, routing) from the user, the configuration and the
// conversation, then the body from the record. An empty identifier, a null `out` or a missing
// conversation returns before anything is written, and there is no result value, so the caller
// sees such a failure just as an unfilled `out`.
void MsgBuilder::BuildServerPbMsg(const MsgNode& msg, ServerMsg* out, bool isOnline,
                                  uint32_t onlineValue, uint64_t peerTinyId,
                                  uint32_t msgClass) const {
  if (identifier_.empty() || out == nullptr) return;
  // The shared pointer is held for the whole call, so the conversation stays alive until its type
  // and sid have been used for routing.
  std::shared_ptr<SessionNode> session = msg.GetSessionNode();
  if (!session) {
    IMCORE_LOGE("invalid session!");
    return;
  }
  IMCoreCtx& ctx = IMCoreCtx::GetInstance();
  std::shared_ptr<UserImp> user = ctx.GetUserImp(identifier_);
  const IMCoreConfig& config = ctx.GetConfig();
  const uint64_t selfTinyId = user->GetSelfUser()->tinyid;

  cs::MsgHead* head = out->mutable_msg_head();
  cs::MsgExtraInfo* extra = head->mutable_extra_info();
  extra->set_message_class(msgClass);
  // The store flag is set for online messages alone; otherwise the field stays absent and
  // onlineValue is ignored.
  if (isOnline) extra->set_store_flag(onlineValue);
  extra->set_sender_id(identifier_);
  // The nickname is optional: without a loaded self profile the message goes out with the
  // identifier alone.
  if (std::shared_ptr<FriendProfile> self = user->GetSelfProfile()) {
    extra->set_sender_nick(self->nickname);
  }

  const int type = session->type();
  cs::ContentHead* content = head->mutable_content_head();
  // A conversation that is neither one-to-one nor group gets no message type here and no routing
  // block below, though the rest of the message is still filled.
  if (type == kC2CSession) content->set_message_type(kMsgTypeC2C);
  if (type == kGroupSession) content->set_message_type(kMsgTypeGroup);
  content->set_sub_type(kOutgoingSubType);

  cs::RoutineHead* routine = head->mutable_routine_head();
  cs::InstInfo* instance = routine->mutable_inst_ctrl()->mutable_sender_instance();
  instance->set_instance_id(kSenderInstanceId);
  instance->set_app_id(config.transport_app_id);
  instance->set_client_type(static_cast<uint32_t>(config.platform));
  instance->set_sdk_app_id(user->sdk_app_id());
  instance->set_app_id_6(config.transport_app_id);
  // A one-to-one message names both ends by tiny id, so the caller must have converted the
  // receiver beforehand and pass it as peerTinyId. A group message names its target by the
  // conversation's sid and doesn't look at peerTinyId.
  if (type == kC2CSession) {
    cs::C2CInfo* c2c = routine->mutable_c2c_info();
    c2c->set_from_uin(selfTinyId);
    c2c->set_to_uin(peerTinyId);
    c2c->set_enum_from_uin_type(cs::UinType_TinyId);
    c2c->set_enum_to_uin_type(cs::UinType_TinyId);
  } else if (type == kGroupSession) {
    cs::GroupInfo* group = routine->mutable_group_info();
    group->set_from_uin(selfTinyId);
    group->set_enum_from_uin_type(cs::UinType_TinyId);
    group->set_group_id(session->sid());
  }

  // The message's own fields are read in one locked step, so a send never
  // carries the identifiers of one moment and the elements of another.
  wire::RichText* rich = out->mutable_msg_body()->mutable_msg_rich_text();
  // `content` and `rich` point into `out`, so the lambda fills the result directly while the node
  // is locked. What needs the user, the configuration or the conversation was gathered earlier,
  // which keeps the locked part down to copying fields.
  msg.Read([&](const pb::Msg& record) {
    // Only the low 16 bits of the sequence are sent: 70000 becomes 70000 - 65536 = 4464. Code that
    // matches a sent message by this number must apply the same mask.
    content->set_sequence(static_cast<uint32_t>(record.seq() & 0xFFFF));
    content->set_random(static_cast<uint32_t>(record.rand()));
    content->set_time(static_cast<uint32_t>(record.client_time()));
    for (const pb::Msg_Elem& elem : record.elems()) WriteElem(elem, selfTinyId, *rich);
  });
}

}  // namespace imcore
