// Every message of the IM protocol's schema files, core copy and public-layer
// copy, answers the full type name that the protocol gives it: its package,
// nesting and spelling.
#include "changed_common.pb.h"
#include "changed_head.pb.h"
#include "changed_im_msg_body.pb.h"
#include "changed_im_open_common.pb.h"
#include "changed_msg_common.pb.h"
#include "changed_msg_subtype_0x22.pb.h"
#include "group_open_common.pb.h"
#include "head.pb.h"
#include "im_msg_body.pb.h"
#include "imcore_pb_groupinfo.pb.h"
#include "imcore_pb_sns_friend_profile.pb.h"
#include "imsvc_common.pb.h"
#include "imsvc_im_open_common.pb.h"
#include "imsvc_msg_common.pb.h"
#include "imsvc_msg_subtype_0x14.pb.h"
#include "imsvc_msg_subtype_0x17.pb.h"
#include "imsvc_msg_subtype_0x20.pb.h"
#include "imsvc_msg_subtype_0x21.pb.h"
#include "imsvc_msg_subtype_0x22.pb.h"
#include "imsvc_msg_subtype_0x32.pb.h"
#include "imsvc_msg_subtype_0x37.pb.h"
#include "msg.pb.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {

struct NamedType {
  const google::protobuf::MessageLite* instance;
  const char* name;
};

const NamedType kTypes[] = {
    {&corvane::im::cs::Head::default_instance(), "corvane.im.cs.Head"},
    {&corvane::im::cs::CSHead::default_instance(), "corvane.im.cs.CSHead"},
    {&corvane::im::cs::LoginSig::default_instance(), "corvane.im.cs.LoginSig"},
    {&corvane::im::cs::S2CHead::default_instance(), "corvane.im.cs.S2CHead"},
    {&corvane::im::cs::C2CHead::default_instance(), "corvane.im.cs.C2CHead"},
    {&corvane::im::cs::DeltaHead::default_instance(), "corvane.im.cs.DeltaHead"},
    {&corvane::im::cs::RedirectMsg::default_instance(), "corvane.im.cs.RedirectMsg"},
    {&corvane::im::cs::HttpConnHead::default_instance(), "corvane.im.cs.HttpConnHead"},
    {&corvane::im::cs::Signature::default_instance(), "corvane.im.cs.Signature"},
    {&corvane::im::cs::ServiceHead::default_instance(), "corvane.im.cs.ServiceHead"},
    {&corvane::im::cs::MsgHead::default_instance(), "corvane.im.cs.MsgHead"},
    {&corvane::im::cs::MsgExtraInfo::default_instance(), "corvane.im.cs.MsgExtraInfo"},
    {&corvane::im::cs::MsgDestroyTimeConfigInfo::default_instance(), "corvane.im.cs.MsgDestroyTimeConfigInfo"},
    {&corvane::im::cs::MsgDestroyTimeInfo::default_instance(), "corvane.im.cs.MsgDestroyTimeInfo"},
    {&corvane::im::cs::MsgEncryptInfo::default_instance(), "corvane.im.cs.MsgEncryptInfo"},
    {&corvane::im::cs::VOVodezOva::default_instance(), "corvane.im.cs.VOVodezOva"},
    {&corvane::im::cs::ContentHead::default_instance(), "corvane.im.cs.ContentHead"},
    {&corvane::im::cs::RoutineHead::default_instance(), "corvane.im.cs.RoutineHead"},
    {&corvane::im::cs::C2CInfo::default_instance(), "corvane.im.cs.C2CInfo"},
    {&corvane::im::cs::GroupInfo::default_instance(), "corvane.im.cs.GroupInfo"},
    {&corvane::im::cs::C2CTempInfo::default_instance(), "corvane.im.cs.C2CTempInfo"},
    {&corvane::im::cs::ConfInfo::default_instance(), "corvane.im.cs.ConfInfo"},
    {&corvane::im::cs::C2SInfo::default_instance(), "corvane.im.cs.C2SInfo"},
    {&corvane::im::cs::MultiCastInfo::default_instance(), "corvane.im.cs.MultiCastInfo"},
    {&corvane::im::cs::AnyConnC2CInfo::default_instance(), "corvane.im.cs.AnyConnC2CInfo"},
    {&corvane::im::cs::InstInfo::default_instance(), "corvane.im.cs.InstInfo"},
    {&corvane::im::cs::InstCtrl::default_instance(), "corvane.im.cs.InstCtrl"},
    {&corvane::im::cs::UinExtaInfo::default_instance(), "corvane.im.cs.UinExtaInfo"},
    {&corvane::im::cs::GroupOpenAppDefinedData::default_instance(), "corvane.im.cs.GroupOpenAppDefinedData"},
    {&corvane::im::cs::UinInfo::default_instance(), "corvane.im.cs.UinInfo"},
    {&corvane::im::cs::PhoneInfo::default_instance(), "corvane.im.cs.PhoneInfo"},
    {&corvane::im::cs::TmpMsgToken::default_instance(), "corvane.im.cs.TmpMsgToken"},
    {&imcore::pb::Msg_TextElem::default_instance(), "imcore.pb.Msg.TextElem"},
    {&imcore::pb::Msg_FaceElem::default_instance(), "imcore.pb.Msg.FaceElem"},
    {&imcore::pb::Msg_LocationElem::default_instance(), "imcore.pb.Msg.LocationElem"},
    {&imcore::pb::Msg_CustomElem::default_instance(), "imcore.pb.Msg.CustomElem"},
    {&imcore::pb::Msg_ImageElem::default_instance(), "imcore.pb.Msg.ImageElem"},
    {&imcore::pb::Msg_SoundElem::default_instance(), "imcore.pb.Msg.SoundElem"},
    {&imcore::pb::Msg_FileElem::default_instance(), "imcore.pb.Msg.FileElem"},
    {&imcore::pb::Msg_VideoElem::default_instance(), "imcore.pb.Msg.VideoElem"},
    {&imcore::pb::Msg_GroupTipsElem::default_instance(), "imcore.pb.Msg.GroupTipsElem"},
    {&imcore::pb::Msg_GroupTipsElem_GroupInfo::default_instance(), "imcore.pb.Msg.GroupTipsElem_GroupInfo"},
    {&imcore::pb::Msg_GroupTipsElem_MemberInfo::default_instance(), "imcore.pb.Msg.GroupTipsElem_MemberInfo"},
    {&imcore::pb::Msg_GroupReportElem::default_instance(), "imcore.pb.Msg.GroupReportElem"},
    {&imcore::pb::Msg_FriendChangeElem::default_instance(), "imcore.pb.Msg.FriendChangeElem"},
    {&imcore::pb::Msg_FriendChangeUserInfo::default_instance(), "imcore.pb.Msg.FriendChangeUserInfo"},
    {&imcore::pb::Msg_ProfileChangeElem::default_instance(), "imcore.pb.Msg.ProfileChangeElem"},
    {&imcore::pb::Msg::default_instance(), "imcore.pb.Msg"},
    {&imcore::pb::Msg_Elem::default_instance(), "imcore.pb.Msg.Elem"},
    {&imcore::pb::ElemValue::default_instance(), "imcore.pb.ElemValue"},
    {&imcore::pb::Session::default_instance(), "imcore.pb.Session"},
    {&imcore::pb::SyncMsgsResult::default_instance(), "imcore.pb.SyncMsgsResult"},
    {&imcore::pb::SyncMsgsResult_SessionMsgs::default_instance(), "imcore.pb.SyncMsgsResult.SessionMsgs"},
    {&imcore::pb::UserId::default_instance(), "imcore.pb.UserId"},
    {&imcore::pb::SessSortKey::default_instance(), "imcore.pb.SessSortKey"},
    {&imcore::pb::MsgSortKey::default_instance(), "imcore.pb.MsgSortKey"},
    {&imcore::pb::LevelDBKey::default_instance(), "imcore.pb.LevelDBKey"},
    {&imcore::pb::UserInfo::default_instance(), "imcore.pb.UserInfo"},
    {&imcore::pb::GroupMemberInfo::default_instance(), "imcore.pb.GroupMemberInfo"},
    {&imcore::pb::AppDefineData::default_instance(), "imcore.pb.AppDefineData"},
    {&imcore::pb::GroupCacheInfo::default_instance(), "imcore.pb.GroupCacheInfo"},
    {&imcore::pb::GroupBaseInfo::default_instance(), "imcore.pb.GroupBaseInfo"},
    {&imcore::pb::CustomItem::default_instance(), "imcore.pb.CustomItem"},
    {&imcore::pb::SelfInfo::default_instance(), "imcore.pb.SelfInfo"},
    {&imcore::pb::sns::friend_profile::FriendProfile::default_instance(), "imcore.pb.sns.friend_profile.FriendProfile"},
    {&imcore::pb::sns::friend_profile::CustomItem::default_instance(), "imcore.pb.sns.friend_profile.CustomItem"},
    {&changed::im::cs::Head::default_instance(), "changed.im.cs.Head"},
    {&changed::im::cs::CSHead::default_instance(), "changed.im.cs.CSHead"},
    {&changed::im::cs::S2CHead::default_instance(), "changed.im.cs.S2CHead"},
    {&changed::im::cs::HttpConnHead::default_instance(), "changed.im.cs.HttpConnHead"},
    {&changed::im::cs::RedirectMsg::default_instance(), "changed.im.cs.RedirectMsg"},
    {&changed::im::cs::LoginSig::default_instance(), "changed.im.cs.LoginSig"},
    {&changed::im::cs::DeltaHead::default_instance(), "changed.im.cs.DeltaHead"},
    {&changed::im::cs::C2CHead::default_instance(), "changed.im.cs.C2CHead"},
    {&changed::im::cs::InstCtrl::default_instance(), "changed.im.cs.InstCtrl"},
    {&changed::im::cs::InstInfo::default_instance(), "changed.im.cs.InstInfo"},
    {&changed::im::cs::ServiceHead::default_instance(), "changed.im.cs.ServiceHead"},
    {&changed::im::cs::Signature::default_instance(), "changed.im.cs.Signature"},
    {&changed::im::cs::MsgHead::default_instance(), "changed.im.cs.MsgHead"},
    {&changed::im::cs::ContentHead::default_instance(), "changed.im.cs.ContentHead"},
    {&changed::im::cs::RoutineHead::default_instance(), "changed.im.cs.RoutineHead"},
    {&changed::im::cs::C2CInfo::default_instance(), "changed.im.cs.C2CInfo"},
    {&changed::im::cs::C2CTempInfo::default_instance(), "changed.im.cs.C2CTempInfo"},
    {&changed::im::cs::GroupInfo::default_instance(), "changed.im.cs.GroupInfo"},
    {&changed::im::cs::ConfInfo::default_instance(), "changed.im.cs.ConfInfo"},
    {&changed::im::cs::C2SInfo::default_instance(), "changed.im.cs.C2SInfo"},
    {&changed::im::cs::MultiCastInfo::default_instance(), "changed.im.cs.MultiCastInfo"},
    {&changed::im::cs::UinInfo::default_instance(), "changed.im.cs.UinInfo"},
    {&changed::im::cs::UinExtaInfo::default_instance(), "changed.im.cs.UinExtaInfo"},
    {&changed::im::cs::PhoneInfo::default_instance(), "changed.im.cs.PhoneInfo"},
    {&changed::im::cs::TmpMsgToken::default_instance(), "changed.im.cs.TmpMsgToken"},
    {&changed::im::cs::MsgExtraInfo::default_instance(), "changed.im.cs.MsgExtraInfo"},
    {&changed::im::cs::MsgDestroyTimeConfigInfo::default_instance(), "changed.im.cs.MsgDestroyTimeConfigInfo"},
    {&changed::im::cs::MsgDestroyTimeInfo::default_instance(), "changed.im.cs.MsgDestroyTimeInfo"},
    {&changed::im::cs::AccountLoginSig::default_instance(), "changed.im.cs.AccountLoginSig"},
    {&changed::im::cs::AnyConnC2CInfo::default_instance(), "changed.im.cs.AnyConnC2CInfo"},
    {&corvane::im::msg::MsgBody::default_instance(), "corvane.im.msg.MsgBody"},
    {&corvane::im::msg::RichText::default_instance(), "corvane.im.msg.RichText"},
    {&corvane::im::msg::Attr::default_instance(), "corvane.im.msg.Attr"},
    {&corvane::im::msg::Elem::default_instance(), "corvane.im.msg.Elem"},
    {&corvane::im::msg::SourceMsg::default_instance(), "corvane.im.msg.SourceMsg"},
    {&corvane::im::msg::Text::default_instance(), "corvane.im.msg.Text"},
    {&corvane::im::msg::Face::default_instance(), "corvane.im.msg.Face"},
    {&corvane::im::msg::NotOnlineImage::default_instance(), "corvane.im.msg.NotOnlineImage"},
    {&corvane::im::msg::OnlineImage::default_instance(), "corvane.im.msg.OnlineImage"},
    {&corvane::im::msg::CustomFace::default_instance(), "corvane.im.msg.CustomFace"},
    {&corvane::im::msg::MarketFace::default_instance(), "corvane.im.msg.MarketFace"},
    {&corvane::im::msg::SmallEmoji::default_instance(), "corvane.im.msg.SmallEmoji"},
    {&corvane::im::msg::FunFace::default_instance(), "corvane.im.msg.FunFace"},
    {&corvane::im::msg::FunFace_Turntable::default_instance(), "corvane.im.msg.FunFace.Turntable"},
    {&corvane::im::msg::FunFace_Bomb::default_instance(), "corvane.im.msg.FunFace.Bomb"},
    {&corvane::im::msg::NotOnlineFile::default_instance(), "corvane.im.msg.NotOnlineFile"},
    {&corvane::im::msg::Ptt::default_instance(), "corvane.im.msg.Ptt"},
    {&corvane::im::msg::VideoFile::default_instance(), "corvane.im.msg.VideoFile"},
    {&corvane::im::msg::TmpPtt::default_instance(), "corvane.im.msg.TmpPtt"},
    {&corvane::im::msg::Trans211TmpMsg::default_instance(), "corvane.im.msg.Trans211TmpMsg"},
    {&corvane::im::msg::SecretFileMsg::default_instance(), "corvane.im.msg.SecretFileMsg"},
    {&corvane::im::msg::GroupFile::default_instance(), "corvane.im.msg.GroupFile"},
    {&corvane::im::msg::TransElem::default_instance(), "corvane.im.msg.TransElem"},
    {&corvane::im::msg::MsgBody_subtype4::default_instance(), "corvane.im.msg.MsgBody_subtype4"},
    {&corvane::im::msg::ElemFlags::default_instance(), "corvane.im.msg.ElemFlags"},
    {&corvane::im::msg::ElemFlags2::default_instance(), "corvane.im.msg.ElemFlags2"},
    {&corvane::im::msg::ElemFlags2_Inst::default_instance(), "corvane.im.msg.ElemFlags2.Inst"},
    {&corvane::im::msg::PcSupportDef::default_instance(), "corvane.im.msg.PcSupportDef"},
    {&corvane::im::msg::RichMsg::default_instance(), "corvane.im.msg.RichMsg"},
    {&corvane::im::msg::ExtraInfo::default_instance(), "corvane.im.msg.ExtraInfo"},
    {&corvane::im::msg::TipsInfo::default_instance(), "corvane.im.msg.TipsInfo"},
    {&corvane::im::msg::ConferenceTipsInfo::default_instance(), "corvane.im.msg.ConferenceTipsInfo"},
    {&corvane::im::msg::LowVersionTips::default_instance(), "corvane.im.msg.LowVersionTips"},
    {&corvane::im::msg::CustomElem::default_instance(), "corvane.im.msg.CustomElem"},
    {&corvane::im::msg::LocationInfo::default_instance(), "corvane.im.msg.LocationInfo"},
    {&corvane::im::msg::AppElem::default_instance(), "corvane.im.msg.AppElem"},
    {&corvane::im::msg::GeneralFlags::default_instance(), "corvane.im.msg.GeneralFlags"},
    {&corvane::im::msg::BitAppMsg::default_instance(), "corvane.im.msg.BitAppMsg"},
    {&corvane::im::im_service::common::CmdErrorCode::default_instance(), "corvane.im.im_service.common.CmdErrorCode"},
    {&corvane::im::im_service::im_open::common::SdkData::default_instance(), "corvane.im.im_service.im_open.common.SdkData"},
    {&corvane::im::im_service::im_open::common::ZELUserId::default_instance(), "corvane.im.im_service.im_open.common.ZELUserId"},
    {&corvane::im::im_service::im_open::common::UserId::default_instance(), "corvane.im.im_service.im_open.common.UserId"},
    {&corvane::im::im_service::im_open::common::FriendInfo::default_instance(), "corvane.im.im_service.im_open.common.FriendInfo"},
    {&corvane::im::im_service::im_open::common::UserStatus::default_instance(), "corvane.im.im_service.im_open.common.UserStatus"},
    {&corvane::im::im_service::msg_common::Msg::default_instance(), "corvane.im.im_service.msg_common.Msg"},
    {&corvane::im::im_service::msg_common::InnerMsg::default_instance(), "corvane.im.im_service.msg_common.InnerMsg"},
    {&corvane::im::im_service::msg_common::MsgKey::default_instance(), "corvane.im.im_service.msg_common.MsgKey"},
    {&corvane::im::im_service::msg_subtype_0x14::MsgBody::default_instance(), "corvane.im.im_service.msg_subtype_0x14.MsgBody"},
    {&corvane::im::im_service::msg_subtype_0x14::GroupNewInfo::default_instance(), "corvane.im.im_service.msg_subtype_0x14.GroupNewInfo"},
    {&corvane::im::im_service::msg_subtype_0x14::MemberInfo::default_instance(), "corvane.im.im_service.msg_subtype_0x14.MemberInfo"},
    {&corvane::im::im_service::msg_subtype_0x17::MsgBody::default_instance(), "corvane.im.im_service.msg_subtype_0x17.MsgBody"},
    {&corvane::im::im_service::msg_subtype_0x20::MsgBody::default_instance(), "corvane.im.im_service.msg_subtype_0x20.MsgBody"},
    {&corvane::im::im_service::msg_subtype_0x20::PendencyAddItem::default_instance(), "corvane.im.im_service.msg_subtype_0x20.PendencyAddItem"},
    {&corvane::im::im_service::msg_subtype_0x20::PendencyItem::default_instance(), "corvane.im.im_service.msg_subtype_0x20.PendencyItem"},
    {&corvane::im::im_service::msg_subtype_0x20::FriendUpdateItem::default_instance(), "corvane.im.im_service.msg_subtype_0x20.FriendUpdateItem"},
    {&corvane::im::im_service::msg_subtype_0x20::UpdateItem::default_instance(), "corvane.im.im_service.msg_subtype_0x20.UpdateItem"},
    {&corvane::im::im_service::msg_subtype_0x20::SNSItem::default_instance(), "corvane.im.im_service.msg_subtype_0x20.SNSItem"},
    {&corvane::im::im_service::msg_subtype_0x21::ProfileItem::default_instance(), "corvane.im.im_service.msg_subtype_0x21.ProfileItem"},
    {&corvane::im::im_service::msg_subtype_0x21::MsgBody::default_instance(), "corvane.im.im_service.msg_subtype_0x21.MsgBody"},
    {&corvane::im::im_service::msg_subtype_0x37::RecentContactItem::default_instance(), "corvane.im.im_service.msg_subtype_0x37.RecentContactItem"},
    {&corvane::im::im_service::msg_subtype_0x37::RecentContactDeleteItem::default_instance(), "corvane.im.im_service.msg_subtype_0x37.RecentContactDeleteItem"},
    {&corvane::im::im_service::msg_subtype_0x37::MsgBody::default_instance(), "corvane.im.im_service.msg_subtype_0x37.MsgBody"},
    {&corvane::im::im_service::msg_subtype_0x32::MsgBody::default_instance(), "corvane.im.im_service.msg_subtype_0x32.MsgBody"},
    {&corvane::im::im_service::msg_subtype_0x32::UserInfo::default_instance(), "corvane.im.im_service.msg_subtype_0x32.UserInfo"},
    {&corvane::im::im_service::msg_subtype_0x32::ProcResult::default_instance(), "corvane.im.im_service.msg_subtype_0x32.ProcResult"},
    {&corvane::im::im_service::msg_subtype_0x32::RsqMsgBody::default_instance(), "corvane.im.im_service.msg_subtype_0x32.RsqMsgBody"},
    {&changed::im::msg::MsgBody::default_instance(), "changed.im.msg.MsgBody"},
    {&changed::im::im_service::msg_common::Msg::default_instance(), "changed.im.im_service.msg_common.Msg"},
    {&changed::im::im_service::msg_common::InnerMsg::default_instance(), "changed.im.im_service.msg_common.InnerMsg"},
    {&corvane::im::im_service::msg_subtype_0x22::MsgBody::default_instance(), "corvane.im.im_service.msg_subtype_0x22.MsgBody"},
    {&corvane::im::cs::SConnHead::default_instance(), "corvane.im.cs.SConnHead"},
    {&corvane::im::cs::InstCond::default_instance(), "corvane.im.cs.InstCond"},
    {&corvane::im::cs::TeamInfo::default_instance(), "corvane.im.cs.TeamInfo"},
    {&changed::im::cs::SConnHead::default_instance(), "changed.im.cs.SConnHead"},
    {&changed::im::cs::InstCond::default_instance(), "changed.im.cs.InstCond"},
    {&changed::im::cs::TeamInfo::default_instance(), "changed.im.cs.TeamInfo"},
    {&corvane::im::msg::PubGroup::default_instance(), "corvane.im.msg.PubGroup"},
    {&corvane::im::msg::MarketTrans::default_instance(), "corvane.im.msg.MarketTrans"},
    {&corvane::im::msg::ShakeWindow::default_instance(), "corvane.im.msg.ShakeWindow"},
    {&corvane::im::msg::PubAccount::default_instance(), "corvane.im.msg.PubAccount"},
    {&corvane::im::msg::AnonymousGroupMsg::default_instance(), "corvane.im.msg.AnonymousGroupMsg"},
    {&corvane::im::msg::LiveOld::default_instance(), "corvane.im.msg.LiveOld"},
    {&corvane::im::msg::LifeOnlineAccount::default_instance(), "corvane.im.msg.LifeOnlineAccount"},
    {&corvane::im::msg::WalletMsg::default_instance(), "corvane.im.msg.WalletMsg"},
    {&corvane::im::msg::WalletAioBody::default_instance(), "corvane.im.msg.WalletAioBody"},
    {&corvane::im::msg::WalletAioElem::default_instance(), "corvane.im.msg.WalletAioElem"},
    {&corvane::im::msg::CrmElem::default_instance(), "corvane.im.msg.CrmElem"},
    {&corvane::im::msg::RedBagInfo::default_instance(), "corvane.im.msg.RedBagInfo"},
    {&corvane::im::msg::NearByMessageType::default_instance(), "corvane.im.msg.NearByMessageType"},
    {&corvane::im::msg::PubAccInfo::default_instance(), "corvane.im.msg.PubAccInfo"},
    {&corvane::im::msg::FSJMessageElem::default_instance(), "corvane.im.msg.FSJMessageElem"},
    {&corvane::im::msg::DeliverGiftMsg::default_instance(), "corvane.im.msg.DeliverGiftMsg"},
    {&corvane::im::msg::OpenAppData::default_instance(), "corvane.im.msg.OpenAppData"},
    {&corvane::im::msg::ActMsg::default_instance(), "corvane.im.msg.ActMsg"},
    {&corvane::im::msg::GroupPubAccountInfo::default_instance(), "corvane.im.msg.GroupPubAccountInfo"},
    {&corvane::im::msg::BlessingMessage::default_instance(), "corvane.im.msg.BlessingMessage"},
    {&corvane::im::msg::LolaMsg::default_instance(), "corvane.im.msg.LolaMsg"},
    {&corvane::im::msg::GroupBusinessMsg::default_instance(), "corvane.im.msg.GroupBusinessMsg"},
    {&corvane::im::msg::WorkflowNotifyMsg::default_instance(), "corvane.im.msg.WorkflowNotifyMsg"},
    {&corvane::im::msg::PatsElem::default_instance(), "corvane.im.msg.PatsElem"},
    {&corvane::im::msg::GroupPostElem::default_instance(), "corvane.im.msg.GroupPostElem"},
    {&corvane::im::im_service::msg_subtype_0x20::FriendAddItem::default_instance(), "corvane.im.im_service.msg_subtype_0x20.FriendAddItem"},
    {&corvane::im::im_service::msg_subtype_0x20::FriendDeleteItem::default_instance(), "corvane.im.im_service.msg_subtype_0x20.FriendDeleteItem"},
    {&corvane::im::im_service::msg_subtype_0x20::BlackListAddItem::default_instance(), "corvane.im.im_service.msg_subtype_0x20.BlackListAddItem"},
    {&corvane::im::im_service::msg_subtype_0x20::BlackListDeleteItem::default_instance(), "corvane.im.im_service.msg_subtype_0x20.BlackListDeleteItem"},
    {&corvane::im::im_service::msg_subtype_0x20::PendencyReportItem::default_instance(), "corvane.im.im_service.msg_subtype_0x20.PendencyReportItem"},
    {&corvane::im::im_service::msg_subtype_0x20::PendencyDeleteItem::default_instance(), "corvane.im.im_service.msg_subtype_0x20.PendencyDeleteItem"},
    {&corvane::im::im_service::msg_subtype_0x20::RecommendAddItem::default_instance(), "corvane.im.im_service.msg_subtype_0x20.RecommendAddItem"},
    {&corvane::im::im_service::msg_subtype_0x20::RecommendDeleteItem::default_instance(), "corvane.im.im_service.msg_subtype_0x20.RecommendDeleteItem"},
    {&corvane::im::im_service::msg_subtype_0x20::DecideAddItem::default_instance(), "corvane.im.im_service.msg_subtype_0x20.DecideAddItem"},
    {&corvane::im::im_service::msg_subtype_0x20::DecideDeleteItem::default_instance(), "corvane.im.im_service.msg_subtype_0x20.DecideDeleteItem"},
    {&corvane::im::im_service::msg_subtype_0x20::RecommendReportItem::default_instance(), "corvane.im.im_service.msg_subtype_0x20.RecommendReportItem"},
    {&corvane::im::im_service::msg_subtype_0x20::DecideReportItem::default_instance(), "corvane.im.im_service.msg_subtype_0x20.DecideReportItem"},
    {&corvane::im::im_service::msg_subtype_0x20::GroupAddInfo::default_instance(), "corvane.im.im_service.msg_subtype_0x20.GroupAddInfo"},
    {&corvane::im::im_service::msg_subtype_0x20::GroupAddItem::default_instance(), "corvane.im.im_service.msg_subtype_0x20.GroupAddItem"},
    {&corvane::im::im_service::msg_subtype_0x20::GroupDeleteInfo::default_instance(), "corvane.im.im_service.msg_subtype_0x20.GroupDeleteInfo"},
    {&corvane::im::im_service::msg_subtype_0x20::GroupDeleteItem::default_instance(), "corvane.im.im_service.msg_subtype_0x20.GroupDeleteItem"},
    {&corvane::im::im_service::msg_subtype_0x20::GroupUpdateInfo::default_instance(), "corvane.im.im_service.msg_subtype_0x20.GroupUpdateInfo"},
    {&corvane::im::im_service::msg_subtype_0x20::GroupUpdateItem::default_instance(), "corvane.im.im_service.msg_subtype_0x20.GroupUpdateItem"},
    {&changed::im::im_service::common::CmdErrorCode::default_instance(), "changed.im.im_service.common.CmdErrorCode"},
    {&changed::im::im_service::im_open::common::SdkData::default_instance(), "changed.im.im_service.im_open.common.SdkData"},
    {&changed::im::im_service::im_open::common::ZELUserId::default_instance(), "changed.im.im_service.im_open.common.ZELUserId"},
    {&changed::im::im_service::im_open::common::UserId::default_instance(), "changed.im.im_service.im_open.common.UserId"},
    {&changed::im::im_service::im_open::common::FriendInfo::default_instance(), "changed.im.im_service.im_open.common.FriendInfo"},
    {&changed::im::im_service::im_open::common::UserStatus::default_instance(), "changed.im.im_service.im_open.common.UserStatus"},
    {&changed::im::im_service::msg_common::MsgKey::default_instance(), "changed.im.im_service.msg_common.MsgKey"},
    {&changed::im::im_service::msg_subtype_0x22::MsgBody::default_instance(), "changed.im.im_service.msg_subtype_0x22.MsgBody"},
    {&corvane::im::group_open::common::MemberExtraInfo::default_instance(), "corvane.im.group_open.common.MemberExtraInfo"},
};

TEST(TypeNames, EveryMessageAnswersItsFullName) {
  std::set<std::string> seen;
  for (const NamedType& t : kTypes) {
    EXPECT_EQ(t.instance->GetTypeName(), t.name);
    std::unique_ptr<google::protobuf::MessageLite> fresh(t.instance->New());
    EXPECT_EQ(fresh->GetTypeName(), t.name);
    EXPECT_TRUE(seen.insert(t.name).second) << t.name;
  }
}

TEST(TypeNames, EnumsCarryTheirNumbersAndDefaults) {
  EXPECT_EQ(corvane::im::cs::UinType_TinyId, 5);
  EXPECT_EQ(changed::im::cs::UinType_TinyId, 5);
  EXPECT_TRUE(corvane::im::cs::UinType_IsValid(6));
  EXPECT_FALSE(corvane::im::cs::UinType_IsValid(7));
  EXPECT_FALSE(corvane::im::cs::DomainType_IsValid(2));
  EXPECT_FALSE(corvane::im::cs::ServerType_IsValid(6));
  EXPECT_FALSE(corvane::im::cs::AnyConnNodeType_IsValid(4));
  EXPECT_FALSE(corvane::im::cs::DeviceType_IsValid(4));
  EXPECT_FALSE(corvane::im::msg::CustomElemType_IsValid(3));
  namespace mc = corvane::im::im_service::msg_common;
  EXPECT_EQ(mc::SYNC_START, 0);
  EXPECT_EQ(mc::SYNC_CONTINUE, 1);
  EXPECT_EQ(mc::SYNC_END, 2);
  EXPECT_TRUE(mc::SyncFlag_IsValid(4));
  EXPECT_FALSE(mc::SyncFlag_IsValid(5));
}

}  // namespace
