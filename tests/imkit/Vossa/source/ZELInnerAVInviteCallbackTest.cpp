// A delivered video invitation body read into the request the
// application's invitation listener receives.
#include "imkit/Vossa/source/ZELInnerAVInviteCallback.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "imsvc_msg_subtype_0x32.pb.h"

namespace {

namespace invite = corvane::im::im_service::msg_subtype_0x32;

// Keeps each request the listener receives. A list rather than a single pointer lets a test notice
// a body delivered twice.
struct Heard {
  std::vector<std::shared_ptr<AVMultiInvitationReq>> reqs;
};

std::shared_ptr<ZELAVInvitationListener> Listener(Heard& heard) {
  auto listener = std::make_shared<ZELAVInvitationListener>();
  // The block holds a reference to the caller's Heard, which must outlive every delivery made
  // through this listener.
  listener->onReceiveInvitation = [&heard](const std::shared_ptr<AVMultiInvitationReq>& req) {
    heard.reqs.push_back(req);
  };
  return listener;
}

// Sends the serialized body through a fresh adapter and returns the request it produced. The
// result is read right after OnAvInvite, so delivery has to happen inside that call; the shared
// pointer keeps the request alive once the local Heard is gone.
std::shared_ptr<AVMultiInvitationReq> Deliver(const invite::MsgBody& body) {
  Heard heard;
  IMInnerAVInviteCallback adapter(Listener(heard));
  adapter.OnAvInvite(body.SerializeAsString());
  // EXPECT is used because ASSERT cannot return from a function that yields a value. The next line
  // therefore handles an empty list itself and gives null, which the callers assert on.
  EXPECT_EQ(heard.reqs.size(), 1u);
  return heard.reqs.empty() ? nullptr : heard.reqs[0];
}

void SetUser(invite::UserInfo* user, const std::string& app, const std::string& open,
             const std::string& type) {
  user->set_bytes_appid(app);
  user->set_bytes_openid(open);
  user->set_bytes_account_type(type);
}

TEST(AVInviteCallback, FullBodyReachesTheListener) {
  invite::MsgBody body;
  body.set_int32_buss_type(7);
  body.set_int32_auth_type(-2);
  body.set_uint32_auth_id(33);
  body.set_uint32_sdk_appid(1400000001);
  // The length 3 keeps the zero byte in the middle; without it the text would end after "r".
  body.set_bytes_reverse_data(std::string("r\0v", 3));
  body.set_int32_request_type(4);
  SetUser(body.mutable_msg_sender(), "1400000001", "alice", "884");
  SetUser(body.add_rpt_msg_receivers(), "1400000001", "bob", "884");
  // The second receiver differs from the first in all three texts, so mixed-up entries or a value
  // taken from the wrong receiver would show.
  SetUser(body.add_rpt_msg_receivers(), "1400000002", "carol", "885");
  // The room number is larger than 32 bits can hold, so a narrowed copy would not compare equal.
  body.set_int64_roomid(9876543210LL);
  auto req = Deliver(body);
  ASSERT_NE(req, nullptr);
  EXPECT_EQ(req->bussType, 7);
  EXPECT_EQ(req->authType, -2);
  EXPECT_EQ(req->authId, 33u);
  EXPECT_EQ(req->sdkAppId, 1400000001u);
  EXPECT_EQ(req->requestType, 4);
  EXPECT_EQ(req->roomId, 9876543210LL);
  ASSERT_NE(req->sender, nullptr);
  EXPECT_EQ(req->sender->userOpenId, "alice");
  EXPECT_EQ(req->sender->userAcounttype, "884");
  ASSERT_EQ(req->receivers.size(), 2u);
  EXPECT_EQ(req->receivers[0]->userOpenId, "bob");
  EXPECT_EQ(req->receivers[1]->userOpenId, "carol");
  EXPECT_EQ(req->receivers[1]->userAppId, "1400000002");
  EXPECT_EQ(req->receivers[1]->userAcounttype, "885");
  EXPECT_EQ(req->reverseData, std::string("r\0v", 3));
}

TEST(AVInviteCallback, MissingPartsLeaveTheNewRequestsValues) {
  invite::MsgBody body;
  body.set_int32_buss_type(1);
  // The field is present but empty, and the request is expected to look just as if it had been
  // absent.
  body.set_bytes_reverse_data("");
  auto req = Deliver(body);
  ASSERT_NE(req, nullptr);
  // A sender of empty texts, not none.
  ASSERT_NE(req->sender, nullptr);
  EXPECT_EQ(req->sender->userAppId, "");
  EXPECT_EQ(req->sender->userOpenId, "");
  EXPECT_EQ(req->sender->userAcounttype, "");
  // Comparing with a new request ties the expectation to the type's own defaults instead of
  // repeating them here.
  const AVMultiInvitationReq fresh;
  EXPECT_EQ(req->receivers.size(), fresh.receivers.size());
  EXPECT_EQ(req->reverseData, fresh.reverseData);
  EXPECT_EQ(req->roomId, 0);
}

TEST(AVInviteCallback, DamagedBodyStillGivesWhatWasRead) {
  Heard heard;
  IMInnerAVInviteCallback adapter(Listener(heard));
  // Field 1 = 5, then field 7 whose length runs past the end.
  adapter.OnAvInvite(std::string("\x08\x05\x3A\x05\x0A\x01", 6));
  // The last field announces 5 bytes but 2 follow, so parsing fails. The listener is still called
  // once, with the 5 that was read before the damage.
  ASSERT_EQ(heard.reqs.size(), 1u);
  EXPECT_EQ(heard.reqs[0]->bussType, 5);
}

TEST(AVInviteCallback, ListenerWithoutTheOperationOrNoListenerHearsNothing) {
  invite::MsgBody body;
  body.set_int32_buss_type(1);
  // Calling the empty operation would throw; the listener is skipped.
  auto listener = std::make_shared<ZELAVInvitationListener>();
  IMInnerAVInviteCallback silent(listener);
  // The adapter must hand out the very listener it was given, so this compares pointers.
  EXPECT_EQ(silent.inner()->avInviteListener(), listener);
  EXPECT_NO_THROW(silent.OnAvInvite(body.SerializeAsString()));
  IMInnerAVInviteCallback none(nullptr);
  EXPECT_NO_THROW(none.OnAvInvite(body.SerializeAsString()));
}

}  // namespace
