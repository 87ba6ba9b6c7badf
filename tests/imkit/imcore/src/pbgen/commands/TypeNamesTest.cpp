// Type names as the protocol names them: package, message, nested message.
#include <gtest/gtest.h>

#include "CirrelProfilePortraitGet.pb.h"
#include "CirrelProfileSearchByUserId.pb.h"
#include "CirrelRecentcontactDelete.pb.h"
#include "CirrelRecentcontactGet.pb.h"
#include "CirrelSnsFutureFriendGet.pb.h"
#include "CirrelSnsGroupUpdate.pb.h"
#include "c2c_ramble_if.pb.h"
#include "changed_gv_comm_operate.pb.h"
#include "changed_im_msg_general.pb.h"
#include "changed_im_msg_sharp.pb.h"
#include "changed_im_open_relay.pb.h"
#include "changed_im_push_msg_push.pb.h"
#include "changed_tinyid_to_userid.pb.h"
#include "changed_userid_to_tinyid.pb.h"
#include "group_open_app_defined_data.pb.h"
#include "im_oidb.pb.h"
#include "im_quality_report.pb.h"
#include "ssolist_win.pb.h"
#include "svccmd_group_open_long_polling_svc_get_msg.pb.h"
#include "svccmd_group_open_svc_apply_join_group.pb.h"
#include "svccmd_group_open_svc_create_group.pb.h"
#include "svccmd_group_open_svc_get_group_info.pb.h"
#include "svccmd_group_open_svc_get_group_public_info.pb.h"
#include "svccmd_group_open_svc_handle_apply_join_group_request.pb.h"
#include "svccmd_group_open_svc_handle_invite_join_group_request.pb.h"
#include "svccmd_group_open_svc_modify_group_member_info.pb.h"
#include "svccmd_im_msg_general.pb.h"
#include "svccmd_im_msg_msg_sync.pb.h"
#include "svccmd_im_open_tinyid_to_userid.pb.h"
#include "svccmd_im_push_msg_push.pb.h"
#include "svccmd_im_status_stat_getpushsound.pb.h"
#include "svccmd_im_status_stat_settoken.pb.h"

namespace {

struct NameCase {
  std::string actual;
  const char* expected;
};

template <class T>
NameCase name(const char* expected) {
  return {T::default_instance().GetTypeName(), expected};
}

class TypeNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(TypeNames, AsTheProtocolNamesThem) { EXPECT_EQ(GetParam().actual, GetParam().expected); }

namespace cs = corvane::im::im_service;

INSTANTIATE_TEST_SUITE_P(
    Schemas, TypeNames,
    ::testing::Values(
        name<cs::msg_sync::UinPairMsg>("corvane.im.im_service.msg_sync.UinPairMsg"),
        name<cs::general::RspBody>("corvane.im.im_service.general.RspBody"),
        name<cs::long_polling_get_group_msg::ReqBody>("corvane.im.im_service.long_polling_get_group_msg.ReqBody"),
        name<cs::msg_push::RspBody>("corvane.im.im_service.msg_push.RspBody"),
        name<cs::im_open::tinyid_to_userid::ReqBody>("corvane.im.im_service.im_open.tinyid_to_userid.ReqBody"),
        name<corvane_win::im::velquin::mobroute::MobRouteSSOListInfo>(
            "corvane_win.im.velquin.mobroute.MobRouteSSOListInfo"),
        name<cs::create_group::ReqBody_SubCmd0x1CreateGroupReqBody>(
            "corvane.im.im_service.create_group.ReqBody.SubCmd0x1CreateGroupReqBody"),
        name<cs::apply_join_group::RspBody_SubCmd0x1ApplyJoinGroupMemberRspBody>(
            "corvane.im.im_service.apply_join_group.RspBody.SubCmd0x1ApplyJoinGroupMemberRspBody"),
        name<cs::handle_apply_join_group_member_request::ReqBody_SubCmd0x1HandleApplyJoinGroupMemberReqBody>(
            "corvane.im.im_service.handle_apply_join_group_member_request.ReqBody."
            "SubCmd0x1HandleApplyJoinGroupMemberReqBody"),
        name<cs::handle_invite_join_group_request::RspBody_SubCmd0x1HandleInviteJoinGroupMemberRspBody>(
            "corvane.im.im_service.handle_invite_join_group_request.RspBody."
            "SubCmd0x1HandleInviteJoinGroupMemberRspBody"),
        name<cs::modify_group_member_info::RspBody_SubCmd0x2RspBody>(
            "corvane.im.im_service.modify_group_member_info.RspBody.SubCmd0x2RspBody"),
        name<cs::get_group_info::ReqBody_SubCmd0x20GetGroupInfoReqBody>(
            "corvane.im.im_service.get_group_info.ReqBody.SubCmd0x20GetGroupInfoReqBody"),
        name<cs::get_group_info::GroupMemberRoleFilter>("corvane.im.im_service.get_group_info.GroupMemberRoleFilter"),
        name<cs::get_group_public_info::RspBody_SubCmd0x2GetGroupInfoRspBody>(
            "corvane.im.im_service.get_group_public_info.RspBody.SubCmd0x2GetGroupInfoRspBody"),
        name<group_open::app_defined_data::GroupOpenAppDefinedData>(
            "group_open.app_defined_data.GroupOpenAppDefinedData"),
        name<changed::im::im_service::im_open::relay::ReqBody>("changed.im.im_service.im_open.relay.ReqBody"),
        name<changed::im::im_service::general::ReqBody>("changed.im.im_service.general.ReqBody"),
        name<changed::im::im_service::sharp::RspBody>("changed.im.im_service.sharp.RspBody"),
        name<changed::im::im_service::msg_push::ReqBody>("changed.im.im_service.msg_push.ReqBody"),
        name<changed::im::im_service::im_open::userid_to_tinyid::RspBody>(
            "changed.im.im_service.im_open.userid_to_tinyid.RspBody"),
        name<changed::im::im_service::im_open::tinyid_to_userid::RspBody>(
            "changed.im.im_service.im_open.tinyid_to_userid.RspBody"),
        name<changed::im::groupvideo::commonoperate::SubRsp_0x101>("changed.im.groupvideo.commonoperate.SubRsp_0x101"),
        name<changed::im::groupvideo::commonoperate::CookieInfo>("changed.im.groupvideo.commonoperate.CookieInfo"),
        name<cs::stat_settoken::ReqBody>("corvane.im.im_service.stat_settoken.ReqBody"),
        name<cs::stat_get_pushsound::IOSConfig>("corvane.im.im_service.stat_get_pushsound.IOSConfig"),
        name<corvane::im::quality::report::CommonInfo>("corvane.im.quality.report.CommonInfo"),
        name<Corvane::Cirrel::Profile::PortraitGet::UserProfileItem>("Corvane.Cirrel.Profile.PortraitGet.UserProfileItem"),
        name<Corvane::Cirrel::Profile::SearchByUserId::RspBody>("Corvane.Cirrel.Profile.SearchByUserId.RspBody"),
        name<Corvane::Cirrel::Sns::FutureFriendGet::FutureFriendItem>("Corvane.Cirrel.Sns.FutureFriendGet.FutureFriendItem"),
        name<Corvane::Cirrel::Sns::GroupUpdate::UpdateGroupItem>("Corvane.Cirrel.Sns.GroupUpdate.UpdateGroupItem"),
        name<corvane::im::oidb::OIDBHead>("corvane.im.oidb.OIDBHead"),
        name<corvane::im::oidb::ReqBody_0x88f>("corvane.im.oidb.ReqBody_0x88f"),
        name<corvane::im::oidb::Resp0x8e5_0xb>("corvane.im.oidb.Resp0x8e5_0xb"),
        name<corvane::im::oidb::UdcUinData>("corvane.im.oidb.UdcUinData"),
        name<corvane::im::oidb::RspBody0x682>("corvane.im.oidb.RspBody0x682"),
        name<corvane::im::oidb::c2c::DeleteAllResponse>("corvane.im.oidb.c2c.DeleteAllResponse"),
        name<corvane::im::oidb::c2c::Header>("corvane.im.oidb.c2c.Header"),
        name<Corvane::Cirrel::Recentcontact::Get::SessionItem>("Corvane.Cirrel.Recentcontact.Get.SessionItem"),
        name<Corvane::Cirrel::Recentcontact::Delete::RspBody>("Corvane.Cirrel.Recentcontact.Delete.RspBody")));

}  // namespace
