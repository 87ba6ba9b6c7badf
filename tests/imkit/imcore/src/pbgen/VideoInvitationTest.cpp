// The video invitation: the framed body the inviter sends and the record an
// invitee's listener receives.
#include "WireBytes.h"

#include "imkit/Vossa/source/pb/VideoInvitation.h"

#include "changed_im_msg_body.pb.h"
#include "imsvc_msg_subtype_0x32.pb.h"

#include <gtest/gtest.h>

namespace {

using improto_test::bytesFromHex;
using improto_test::hexNorm;
using improto_test::hexOf;
using vossa::VideoInvitationUser;

vossa::VideoInvitationSender senderA() {
  vossa::VideoInvitationSender s;
  s.appidAt3rd = "7";
  s.identifier = "a";
  s.accoutType = "9";
  return s;
}

TEST(BuildVideoInvitation, FramedBodyInTheEnvelope) {
  vossa::VideoInvitationRequest req;
  req.bussType = 1;
  req.authType = 2;
  req.authId = 3;
  req.requestType = 4;
  req.receivers = {"b"};
  req.roomId = 0;
  const auto sender = senderA();
  std::string framed;
  ASSERT_EQ(vossa::buildVideoInvitation(req, 300, &sender, framed), vossa::kVideoInvitationBuilt);
  // Prefix (41 bytes in all), the reduced message body's field 2, then the
  // invitation: fields 1 to 4 and 6, the sender, one receiver that shares the
  // sender's application id and account type, and the room id 0.
  EXPECT_EQ(hexOf(framed),
            hexNorm("00 00 00 29 12 23"
                    " 08 01 10 02 18 03 20 AC 02 30 04"
                    " 3A 09 0A 01 37 12 01 61 1A 01 39"
                    " 42 09 0A 01 37 12 01 62 1A 01 39"
                    " 48 00"));
}

TEST(BuildVideoInvitation, ZeroNumbersAreWrittenAndBufferOnlyWhenGiven) {
  const auto sender = senderA();
  vossa::VideoInvitationRequest req;
  std::string framed;
  ASSERT_EQ(vossa::buildVideoInvitation(req, 0, &sender, framed), 0);
  EXPECT_EQ(hexOf(framed), hexNorm("00 00 00 1D 12 17 08 00 10 00 18 00 20 00 30 00"
                                   " 3A 09 0A 01 37 12 01 61 1A 01 39 48 00"));
  req.reverseData = "";
  ASSERT_EQ(vossa::buildVideoInvitation(req, 0, &sender, framed), 0);
  EXPECT_NE(hexOf(framed).find("20 00 2A 00 30 00"), std::string::npos) << hexOf(framed);
  req.reverseData = std::string("\x01\x00", 2);
  req.roomId = -1;
  ASSERT_EQ(vossa::buildVideoInvitation(req, 0, &sender, framed), 0);
  EXPECT_NE(hexOf(framed).find("2A 02 01 00"), std::string::npos);
  EXPECT_NE(hexOf(framed).find("48 FF FF FF FF FF FF FF FF FF 01"), std::string::npos);
}

TEST(BuildVideoInvitation, NeedsASenderWithIdentifierAndAccountType) {
  vossa::VideoInvitationRequest req;
  std::string framed = "untouched";
  EXPECT_EQ(vossa::buildVideoInvitation(req, 1, nullptr, framed), vossa::kVideoInvitationNoSender);
  auto noId = senderA();
  noId.identifier.reset();
  EXPECT_EQ(vossa::buildVideoInvitation(req, 1, &noId, framed), vossa::kVideoInvitationNoSender);
  auto noType = senderA();
  noType.accoutType.reset();
  EXPECT_EQ(vossa::buildVideoInvitation(req, 1, &noType, framed), vossa::kVideoInvitationNoSender);
  EXPECT_EQ(framed, "untouched");
  auto noAppId = senderA();
  noAppId.appidAt3rd.reset();
  EXPECT_EQ(vossa::buildVideoInvitation(req, 1, &noAppId, framed), vossa::kVideoInvitationBuilt);
}

TEST(ReadVideoInvitation, WhatTheInviterSent) {
  vossa::VideoInvitationRequest req;
  req.bussType = -5;
  req.authType = 2;
  req.authId = 3;
  req.requestType = 4;
  req.receivers = {"b", "c"};
  req.roomId = 123456;
  req.reverseData = "rev";
  const auto sender = senderA();
  std::string framed;
  ASSERT_EQ(vossa::buildVideoInvitation(req, 1400000001, &sender, framed), 0);
  changed::im::msg::MsgBody outer;
  ASSERT_TRUE(outer.ParseFromString(framed.substr(4)));

  const vossa::VideoInvitation inv = vossa::readVideoInvitation(outer.bytes_msg_content());
  EXPECT_EQ(inv.bussType, -5);
  EXPECT_EQ(inv.authType, 2);
  EXPECT_EQ(inv.authId, 3u);
  EXPECT_EQ(inv.requestType, 4);
  EXPECT_EQ(inv.sdkAppId, 1400000001u);
  EXPECT_EQ(inv.roomId, 123456);
  EXPECT_EQ(inv.sender, (VideoInvitationUser{"9", "7", "a"}));
  ASSERT_TRUE(inv.receivers);
  EXPECT_EQ(*inv.receivers,
            (std::vector<VideoInvitationUser>{{"9", "7", "b"}, {"9", "7", "c"}}));
  EXPECT_EQ(inv.reverseData, "rev");
}

TEST(ReadVideoInvitation, EmptyBodyGivesZerosAndUnsetLists) {
  const vossa::VideoInvitation inv = vossa::readVideoInvitation("");
  EXPECT_EQ(inv.bussType, 0);
  EXPECT_EQ(inv.sdkAppId, 0u);
  EXPECT_EQ(inv.sender, VideoInvitationUser{});
  EXPECT_FALSE(inv.receivers);
  EXPECT_FALSE(inv.reverseData);
  // A present but empty buffer reads as none.
  EXPECT_FALSE(vossa::readVideoInvitation(bytesFromHex("2A 00")).reverseData);
}

TEST(ReadVideoInvitation, DamagedBodyKeepsWhatWasReadBeforeTheDamage) {
  // Fields 1 and 2, then field 7 whose length runs past the input.
  const auto inv = vossa::readVideoInvitation(bytesFromHex("08 05 10 06 3A 05 0A 01"));
  EXPECT_EQ(inv.bussType, 5);
  EXPECT_EQ(inv.authType, 6);
}

TEST(ReadVideoInvitation, UnknownFieldsAreSkipped) {
  const auto inv = vossa::readVideoInvitation(bytesFromHex("50 01 08 05 48 09"));
  EXPECT_EQ(inv.bussType, 5);
  EXPECT_EQ(inv.roomId, 9);
}

TEST(VideoInvitationReply, AnyParsedReplyIsSuccess) {
  EXPECT_TRUE(vossa::videoInvitationReplyParses(bytesFromHex("00 00 00 04")));
  corvane::im::im_service::msg_subtype_0x32::RsqMsgBody reply;
  reply.add_rpt_msg_proc_result()->set_int32_result(1);
  EXPECT_TRUE(vossa::videoInvitationReplyParses("\0\0\0\0" + reply.SerializeAsString()));
  EXPECT_FALSE(vossa::videoInvitationReplyParses(bytesFromHex("00 00 00 06 0A 05")));
  EXPECT_FALSE(vossa::videoInvitationReplyParses(bytesFromHex("00 00")));
}

}  // namespace
