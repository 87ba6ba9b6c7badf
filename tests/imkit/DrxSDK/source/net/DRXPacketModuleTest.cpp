// The packet module on "drxthread" with a stand-in connection manager:
// priorities, time-outs on the manual clock, return codes, pushes,
// disconnects, session keys and the frames it builds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "imkit/DrxSDK/source/DrxDataAdapter.h"
#include "imkit/DrxSDK/source/DrxEventSink.h"
#include "imkit/DrxSDK/source/DrxGlobals.h"
#include "imkit/DrxSDK/source/DrxSafeRunloop.h"
#include "imkit/DrxSDK/source/NetSeqIdMgr.h"
#include "imkit/DrxSDK/source/base/DRXDeviceInfo.h"
#include "imkit/DrxSDK/source/net/CPacketStat.h"
#include "imkit/DrxSDK/source/net/CRequestBase.h"
#include "imkit/DrxSDK/source/net/CRequestContent.h"
#include "imkit/DrxSDK/source/net/DRXPacketModule.h"
#include "imkit/DrxSDK/source/net/DRXRDMEventReporter.h"
#include "imkit/DrxSDK/source/service/AuthModule.h"
#include "imkit/DrxSDK/source/service/CConfigModule.h"
#include "platform/AppPaths.h"
#include "platform/Crypto.h"
#include "tests/imkit/DrxSDK/source/DrxLogCapture.h"
#include "tests/imkit/DrxSDK/source/net/PacketTestSupport.h"

namespace {

using pathtest::RecordingCallback;
using pathtest::ReplyFrame;
using pathtest::TestLink;

using pathtest::kAccount;
using pathtest::kCmd;
using pathtest::Seq;
// Sixteen bytes long. The nine-byte "short key" used further down makes a request fail with reason
// 4 instead of being framed.
const std::string kSessionKey = "0123456789abcdef";
const std::string kD2 = "d2-ticket";

struct Sent {
  int32_t seq = 0;
  std::string frame;
};

// The test body runs on the main thread and reaches the module only inside OnDrxThread. That call
// returns after its lambda has run, which is why the helpers can capture locals by reference and
// return what the lambda filled in.
class PacketModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Makes the test's own thread the main loop, so that runUntilIdle can later deliver what the
    // module posts to "main".
    plat::MainLoop::main().bindToCurrentThread();
    path_.Install(&callback_, &link_, &config_);
    packets_ = path_.packets.get();
    auth_ = path_.auth.get();
    // Only the signatures are stored here. OnAccountReady is not called, so no clock correction is
    // queued and the tests start with an empty queue.
    OnDrxThread([&] {
      auth_->NotifyLoginSuccess(kAccount, "a2-ticket", kD2, kSessionKey, "ksid");
    });
  }
  void TearDown() override {
    // The modules go first. Whatever they had already reported is then drained from both loops
    // while callback_ still exists.
    path_.Remove();
    Settle();
    plat::MainLoop::main().runUntilIdle();
  }

  // retryTimeout equals timeout, so each renewed period in the resend test is as long as the
  // first.
  CNetworkRequestSO Request(int32_t seq, const std::string& cmd = kCmd, int32_t timeout = 30,
                            const std::string& uin = kAccount) {
    CNetworkRequestSO r;
    r.event = CNetworkEvent(cmd, CAccountUin(20, uin), "body");
    r.seq = seq;
    r.timeout = timeout;
    r.retryTimeout = timeout;
    return r;
  }
  void Send(const CNetworkRequestSO& r, bool abortWhenNoNet = false) {
    OnDrxThread([&] { packets_->DrxSendPacket(r, abortWhenNoNet); });
  }
  // Builds and "writes" the next frame as a link would.
  std::optional<Sent> Write() {
    // Stays empty when onToSendPacket has nothing to hand out, so callers can test the result or
    // loop on it. The sendId ties the two calls together, and the full frame size is reported as
    // written, so these tests never see a partial write.
    std::optional<Sent> out;
    OnDrxThread([&] {
      int32_t sendId = 0, seq = 0, timeout = 0;
      std::string frame, description, cmd;
      if (!packets_->onToSendPacket(kDrxLinkTcp, &sendId, &frame, &description, &seq, &cmd, &timeout)) {
        return;
      }
      packets_->onSendPacketDone(kDrxLinkTcp, sendId, int32_t(frame.size()));
      out = Sent{seq, frame};
    });
    return out;
  }
  void Receive(const std::string& frame) {
    OnDrxThread([&] {
      packets_->onRecvPacket(kDrxLinkTcp, reinterpret_cast<const uint8_t*>(frame.data()),
                             int32_t(frame.size()));
    });
  }
  // Sealed under the session key from SetUp, whichever key is current by then. The 1 goes with
  // that key, just as other tests pass 2 with the default key bytes and 0 with an empty key.
  std::string Reply(int32_t seq, int32_t code, const std::string& data = "reply",
                    const std::string& cmd = kCmd, const std::string& message = "") {
    return ReplyFrame(seq, cmd, code, data, 1, kSessionKey, kAccount, message);
  }
  bool HasTimer() {
    bool has = false;
    OnDrxThread([&] { has = packets_->hasCheckTimer(); });
    return has;
  }
  // Copies the numbers out while on the thread, so no pointer into the module's queue is used
  // after it may have changed.
  std::vector<int32_t> QueuedSeqs() {
    std::vector<int32_t> out;
    OnDrxThread([&] {
      for (const auto* r : packets_->queuedRequests()) out.push_back(r->seq);
    });
    return out;
  }
  // Lets "drxsafethread" deliver what was reported so far.
  void Settle() { DrxSafeRunloop::instance().thread()->perform([] {}, true); }
  // Settles first, so an empty result means that nothing was reported, not that a report is still
  // on its way.
  std::vector<Json::Value> States(int32_t seq) {
    Settle();
    return callback_.packetStates(seq);
  }

  plat::ScopedTestHome home_;
  // Time-outs move only through AdvanceSeconds, so no test waits in real time for one.
  pathtest::ManualTime time_;
  RecordingCallback callback_;
  TestLink link_;
  CConfigModule config_;
  // Declared after callback_, link_ and config_, whose addresses it is given, so it is destroyed
  // before them.
  pathtest::PathModules path_;
  // Borrowed from path_, like auth_ below; neither may be used after path_.Remove().
  DRXPacketModule* packets_ = nullptr;
  AuthModule* auth_ = nullptr;
};

TEST_F(PacketModuleTest, PrioritiesClampAndOrderTheQueue) {
  struct Case {
    int n;
    const char* cmd;
    int priority;
    int resend;
    int expectPriority;
    int expectResend;
  };
  // Priorities are held to 0..100 and resend counts to 0..5, so 120 becomes 100, -3 becomes 0 and
  // 9 resends become 5. A full "VideoSvc." command gets 101 whatever was asked, just above the
  // callers' range, while the bare prefix keeps its 10.
  const Case cases[] = {
      {1, kCmd, 50, 0, 50, 0},          {2, kCmd, 50, 9, 50, 5},
      {3, kCmd, 120, -1, 100, 0},       {4, kCmd, -3, 2, 0, 2},
      {5, "VideoSvc.Call", 10, 0, 101, 0}, {6, "VideoSvc.", 10, 0, 10, 0},
  };
  for (const Case& c : cases) {
    CNetworkRequestSO r = Request(Seq(c.n), c.cmd);
    // An int8_t reaches 127, so 120 arrives unchanged and it is the module that cuts it down.
    r.sendPriority = int8_t(c.priority);
    r.resendNum = int8_t(c.resend);
    Send(r);
  }
  OnDrxThread([&] {
    packets_->ResendPacket(std::make_unique<CNetworkRequestSO>(Request(Seq(7))));
    packets_->SendUrgentPacket(std::make_unique<CNetworkRequestSO>(Request(Seq(8))));
  });
  // Seq(7) and Seq(8) joined last yet lead the queue. Seq(1) and Seq(2) both have 50 and keep
  // their order of arrival; Seq(6) with 10 and Seq(4) with 0 come last.
  EXPECT_EQ(QueuedSeqs(), (std::vector<int32_t>{Seq(8), Seq(7), Seq(5), Seq(3), Seq(1), Seq(2),
                                                Seq(6), Seq(4)}));
  OnDrxThread([&] {
    for (const auto* r : packets_->queuedRequests()) {
      for (const Case& c : cases) {
        if (r->seq != Seq(c.n)) continue;
        EXPECT_EQ(r->sendPriority, c.expectPriority) << c.n;
        EXPECT_EQ(r->resendNum, c.expectResend) << c.n;
      }
      if (r->seq == Seq(7)) {
        EXPECT_EQ(r->sendPriority, kDrxPriorityResend);
      }
      if (r->seq == Seq(8)) {
        EXPECT_EQ(r->sendPriority, kDrxPriorityUrgent);
      }
    }
  });
}

TEST_F(PacketModuleTest, FramesLeaveInQueueOrder) {
  link_.connected = true;
  Send(Request(Seq(1)));
  Send(Request(Seq(2)));
  OnDrxThread([&] { packets_->SendUrgentPacket(std::make_unique<CNetworkRequestSO>(Request(Seq(3)))); });
  // A written request is not handed out again, so the loop ends once all three have left.
  std::vector<int32_t> order;
  while (auto sent = Write()) order.push_back(sent->seq);
  EXPECT_EQ(order, (std::vector<int32_t>{Seq(3), Seq(1), Seq(2)}));
  // Queueing while connected must also wake the link; how often it does so is left open.
  EXPECT_GT(link_.sendKicks, 0);
}

// A time-out of 30 gets five seconds of grace: the request is alive at 34 s and fails at 35 s.
// Reason 5 marks a request that was never written. The check timer exists only while there is
// something to watch, so it starts with the request and goes with it.
TEST_F(PacketModuleTest, UnsentRequestExpiresAfterThirtyFiveSeconds) {
  EXPECT_FALSE(HasTimer());
  Send(Request(Seq(1), kCmd, 30));
  EXPECT_TRUE(HasTimer());
  time_.AdvanceSeconds(34);
  EXPECT_TRUE(States(Seq(1)).empty());
  time_.AdvanceSeconds(1);
  const auto states = States(Seq(1));
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0]["state"], "4");
  EXPECT_EQ(states[0]["failReason"], "5");
  EXPECT_FALSE(HasTimer());
}

TEST_F(PacketModuleTest, WrittenRequestExpiresWithReasonSix) {
  link_.connected = true;
  Send(Request(Seq(1), kCmd, 31));  // above 30: no grace
  ASSERT_TRUE(Write());
  // Checks come every five seconds. At 30 s one second of the 31 is left, and the next check, at
  // 35 s, finds the request overdue.
  time_.AdvanceSeconds(30);
  EXPECT_TRUE(States(Seq(1)).empty());
  time_.AdvanceSeconds(5);
  const auto states = States(Seq(1));
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0]["failReason"], "6");
  // Sent while connected and timed out: counted, and a block check starts.
  OnDrxThread([&] {
    EXPECT_EQ(packets_->stat().timeouts(), 1);
    // A check sequence above 0 means that a probe is under way; its reply sets it back to 0.
    EXPECT_GT(packets_->blockChecker().checkSeq(), 0);
  });
}

TEST_F(PacketModuleTest, ResendCountRenewsTheTimeoutWithoutASecondWrite) {
  link_.connected = true;
  CNetworkRequestSO r = Request(Seq(1), kCmd, 10);
  // Two renewals after the first period make three periods. Each lasts 10 s plus the 5 s of grace,
  // so the request is alive at 40 s and fails at 3 x 15 = 45 s.
  r.resendNum = 2;
  Send(r);
  ASSERT_TRUE(Write());
  time_.AdvanceSeconds(40);
  EXPECT_TRUE(States(Seq(1)).empty());
  // A renewal only restarts the clock: the frame is not handed to the link again.
  EXPECT_FALSE(Write());
  time_.AdvanceSeconds(5);
  const auto states = States(Seq(1));
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0]["failReason"], "6");
}

// The first tick comes at 5 s. Seq(1) is then 5 s old and has 31 - 5 = 26 left; Seq(2), sent at 3
// s, has 31 - 2 = 29. Deducting the whole tick from both would cut newer requests short. The 31
// keeps the grace out of the numbers.
TEST_F(PacketModuleTest, FirstCheckDeductsOnlyTheRequestsAge) {
  Send(Request(Seq(1), kCmd, 31));
  time_.AdvanceSeconds(3);
  Send(Request(Seq(2), kCmd, 31));  // 2 s old at the first tick
  time_.AdvanceSeconds(2);
  OnDrxThread([&] {
    const auto queued = packets_->queuedRequests();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0]->timeout, 26);
    EXPECT_EQ(queued[1]->timeout, 29);
  });
}

TEST_F(PacketModuleTest, NoNetworkAbortsAtOnceWithoutTimer) {
  link_.netStatus = 0;
  // The flag makes the request fail with reason 1 while it is being sent, so it starts no timer.
  Send(Request(Seq(1)), true);
  const auto states = States(Seq(1));
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0]["failReason"], "1");
  EXPECT_FALSE(HasTimer());
}

TEST_F(PacketModuleTest, CommandOnTheWrongLinkFailsWithReasonEleven) {
  // Marks the command as one for HTTP while the link stays in its default mode. The request then
  // fails without any Write.
  OnDrxThread([] { DrxGlobals::shared().regProxy.http.insert("only.http"); });
  Send(Request(Seq(1), "only.http"));
  const auto states = States(Seq(1));
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0]["failReason"], "11");
}

TEST_F(PacketModuleTest, SessionKeyOfWrongLengthFailsInsteadOfSending) {
  OnDrxThread([&] { auth_->NotifyLoginSuccess("20002", "a2", "d2", "short key", ""); });
  link_.connected = true;
  Send(Request(Seq(1), kCmd, 30, "20002"));
  Send(Request(Seq(2)));
  // A single call passes over the failed request and returns the next one, so a bad key of one
  // account does not hold up the requests of another.
  const auto sent = Write();
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->seq, Seq(2));
  const auto states = States(Seq(1));
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0]["failReason"], "4");
}

TEST_F(PacketModuleTest, RequestsWaitForTheirAccountsSignatures) {
  link_.connected = true;
  Send(Request(Seq(1), kCmd, 30, "30003"));
  // Account 30003 has no signatures yet, so its request is parked in a separate list where the
  // link cannot pick it up.
  EXPECT_FALSE(Write());
  OnDrxThread([&] {
    EXPECT_EQ(packets_->waitSigListSize(), 1u);
    // The signatures must be stored before the module is told that the account is ready, since
    // that call releases the parked requests.
    auth_->NotifyLoginSuccess("30003", "a2", "d2", kSessionKey, "");
    packets_->OnAccountReady();
  });
  // The account's first readiness corrects the clock first (priority 109).
  const auto correction = Write();
  ASSERT_TRUE(correction);
  // The transport numbers its own requests below the first application sequence, which keeps them
  // apart from those of callers.
  EXPECT_LT(correction->seq, NetSeqIdMgr::shared().GetFirstAppSeq());
  const auto sent = Write();
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->seq, Seq(1));
}

// --- return codes ----------------------------------------------------------

struct CodeCase {
  int32_t code;
  const char* expect;  // "done", "requeue", "failAll", "failOne", "reconnect"
  bool disconnects;
  // 0 means that no reconnect is expected.
  int32_t reconnectReason;
};

class ReturnCodeTest : public PacketModuleTest, public ::testing::WithParamInterface<CodeCase> {};

// Puts one request in each of three places: awaiting its reply, queued, and waiting for
// signatures. Only the first is answered, so the other two show whether a code reaches beyond its
// own request.
TEST_P(ReturnCodeTest, ActsOnTheCode) {
  const CodeCase c = GetParam();
  link_.connected = true;
  Send(Request(Seq(1)));
  ASSERT_TRUE(Write());
  Send(Request(Seq(2)));                        // queued
  Send(Request(Seq(3), kCmd, 30, "40004"));     // waiting for signatures
  Receive(Reply(Seq(1), c.code, "payload", kCmd, "server says"));
  const auto first = States(Seq(1));
  const std::string expect = c.expect;
  if (expect == "done") {
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]["state"], "3");
    EXPECT_EQ(first[0]["recvData"], "payload");
    EXPECT_EQ(first[0]["recvUin"], kAccount);
  } else if (expect == "requeue") {
    EXPECT_TRUE(first.empty());
    OnDrxThread([&] {
      const auto queued = packets_->queuedRequests();
      ASSERT_FALSE(queued.empty());
      // The request returns to the front of the queue under its old sequence, now marked to go out
      // with the full head. Nothing is reported, because it is not finished.
      EXPECT_EQ(queued[0]->seq, Seq(1));
      EXPECT_EQ(queued[0]->sendPriority, kDrxPriorityResend);
      EXPECT_TRUE(queued[0]->needFullHead);
    });
  } else if (expect == "failAll" || expect == "failOne") {
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]["state"], "4");
    EXPECT_EQ(first[0]["failReason"], "4");
  } else {
    // For this outcome the test accepts both a request that is still pending and one that has
    // failed.
    EXPECT_TRUE(first.empty() || first[0]["state"] == "4");
  }
  const bool all = expect == "failAll";
  for (int n : {2, 3}) {
    const auto states = States(Seq(n));
    if (all) {
      ASSERT_EQ(states.size(), 1u) << n;
      EXPECT_EQ(states[0]["failReason"], "4");
    } else {
      EXPECT_TRUE(states.empty()) << n;
    }
  }
  if (all) {
    OnDrxThread([&] {
      // The sum covers all four places that can hold a request, so none may survive in any of
      // them.
      EXPECT_EQ(packets_->sendQueueSize() + packets_->waitRespQueueSize() +
                    packets_->waitSigListSize() + packets_->resendListSize(),
                0u);
    });
  }
  // The return code is reported on the main loop, which has to run before the entries are read.
  plat::MainLoop::main().runUntilIdle();
  const auto sso = callback_.entries("ssoReturn");
  const bool reported = all || expect == "failOne";
  // One report per reply, even where three requests fail because of it. Codes that end in "done",
  // "requeue" or "reconnect" give none.
  ASSERT_EQ(sso.size(), reported ? 1u : 0u);
  if (reported) {
    EXPECT_EQ(sso[0].info["errCode"], std::to_string(c.code));
    EXPECT_EQ(sso[0].info["errStr"], "server says");
    EXPECT_EQ(sso[0].info["uin"], kAccount);
    EXPECT_EQ(sso[0].thread, "main");
  }
  EXPECT_EQ(link_.disconnects, c.disconnects ? 1 : 0);
  if (c.reconnectReason) {
    EXPECT_EQ(link_.reconnects, (std::vector<int32_t>{c.reconnectReason}));
  } else {
    EXPECT_TRUE(link_.reconnects.empty());
  }
}

// Some non-zero codes, -10000 and -10007, still deliver the payload as a success. -10102 does two
// things: it fails its own request and reconnects with reason 35. -302 reconnects with reason 33
// and reports no code. Only -10104 and -10105 also drop the connection.
INSTANTIATE_TEST_SUITE_P(
    Codes, ReturnCodeTest,
    ::testing::Values(CodeCase{0, "done", false, 0}, CodeCase{-10000, "done", false, 0},
                      CodeCase{-10007, "done", false, 0}, CodeCase{-10008, "requeue", false, 0},
                      CodeCase{-10101, "failOne", false, 0}, CodeCase{-10103, "failAll", false, 0},
                      CodeCase{-10106, "failAll", false, 0}, CodeCase{-10009, "failAll", false, 0},
                      CodeCase{-10006, "failAll", false, 0}, CodeCase{-10005, "failAll", false, 0},
                      CodeCase{-10004, "failAll", false, 0}, CodeCase{-10003, "failAll", false, 0},
                      CodeCase{-10001, "failAll", false, 0}, CodeCase{-10104, "failAll", true, 0},
                      CodeCase{-10105, "failAll", true, 0}, CodeCase{-302, "reconnect", false, 33},
                      CodeCase{-10102, "failOne", false, 35}, CodeCase{-1, "failOne", false, 0}));

TEST_F(PacketModuleTest, UnmatchedReplyIsAPushOverTcpAndDroppedOverHttp) {
  // No request carries this number, so the frame cannot be matched to one.
  const int32_t pushSeq = 424242;
  Receive(ReplyFrame(pushSeq, "im_open_push.msg_push", 0, "pushed", 2, pathtest::DefaultKeyBytes()));
  auto states = States(pushSeq);
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0]["serviceCmd"], "im_open_push.msg_push");
  EXPECT_EQ(states[0]["recvData"], "pushed");
  // Receive still names the TCP link, so it is the link's mode 2 that gets the push dropped. The
  // next sequence number keeps the first push out of the result.
  link_.connMode = 2;
  Receive(ReplyFrame(pushSeq + 1, "im_open_push.msg_push", 0, "pushed", 2, pathtest::DefaultKeyBytes()));
  EXPECT_TRUE(States(pushSeq + 1).empty());
}

TEST_F(PacketModuleTest, PushesOfTheTransportsOwnCommands) {
  struct Case {
    const char* cmd;
    bool delivered;
  };
  // The pending configuration module consumes no configuration push, so
  // that one is delivered; hello pushes never are.
  const Case cases[] = {{"SSO.HelloPush", false},
                        {"ConfigPushSvc.PushReq", true},
                        {"QualityTestNew.iPhonePushList", false},
                        {"CliLogSvc.YorUpload", false}};
  // Each push gets its own number, so States counts that push alone.
  int32_t seq = 515151;
  for (const Case& c : cases) {
    Receive(ReplyFrame(++seq, c.cmd, 0, "x", 2, pathtest::DefaultKeyBytes()));
    EXPECT_EQ(States(seq).size(), c.delivered ? 1u : 0u) << c.cmd;
  }
}

TEST_F(PacketModuleTest, AnsweredRequestsAreReportedUntilTheUploadReplyEmptiesTheReport) {
  // The reporter is shared by the whole process and its reports outlast a test, so the counts
  // below are right only after both are cleared.
  OnDrxThread([] {
    DRXRDMEventReporter::instance().resetForTesting();
    DRXRDMEventReporter::ClearConnReports();
  });
  link_.connected = true;
  // An ASSERT in here leaves only this lambda; the test itself goes on.
  auto answered = [&](int n) {
    Send(Request(Seq(n)));
    ASSERT_TRUE(Write());
    Receive(Reply(Seq(n), 0));
  };
  answered(1);
  answered(2);
  // The first two answers are stored at once, while the third is held in memory. The upload reply
  // then empties the store.
  EXPECT_EQ(DRXRDMEventReporter::ReadConnReports().size(), 2u);
  answered(3);  // waits in memory
  EXPECT_EQ(DRXRDMEventReporter::instance().waitingRecords(), 1u);
  Receive(ReplyFrame(616161, "CliLogSvc.YorUpload", 0, "", 2, pathtest::DefaultKeyBytes()));
  EXPECT_TRUE(DRXRDMEventReporter::ReadConnReports().empty());
  // The third record may still be waiting in memory and must not leak into the counts of later
  // tests.
  OnDrxThread([] { DRXRDMEventReporter::instance().resetForTesting(); });
}

TEST_F(PacketModuleTest, CancelAndClear) {
  link_.connected = true;
  Send(Request(Seq(1)));
  ASSERT_TRUE(Write());                          // waiting for its reply
  Send(Request(Seq(2)));                         // queued
  Send(Request(Seq(3), kCmd, 30, "50005"));      // waiting for signatures
  Send(Request(Seq(4)));
  DrxLogCapture log;
  // Cancelling searches the queue and the signature list. Seq(1) has been written and stays where
  // it waits for its reply.
  for (int n : {1, 2, 3}) OnDrxThread([&] { packets_->DrxCancelPacket(Seq(n)); });
  EXPECT_EQ(log.count("drx cancel packet,seq:" + std::to_string(Seq(2))), 1u);
  OnDrxThread([&] {
    EXPECT_EQ(packets_->waitRespQueueSize(), 1u);  // not searched
    EXPECT_EQ(packets_->waitSigListSize(), 0u);
    // What is left is Seq(4). Clearing the queue fails it with reason 3, whereas cancelled
    // requests disappear without a report.
    EXPECT_EQ(packets_->sendQueueSize(), 1u);
    packets_->ClearSendQueue();
  });
  for (int n : {1, 2, 3}) EXPECT_TRUE(States(Seq(n)).empty()) << n;
  const auto states = States(Seq(4));
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0]["failReason"], "3");
}

TEST_F(PacketModuleTest, SameCommandFlagTurnsAnotherCommandIntoAPush) {
  link_.connected = true;
  CNetworkRequestSO r = Request(Seq(1));
  // With the second flag a matching sequence is not enough; the command must match as well. The
  // reply to "other.cmd" is therefore delivered as a push, and the request goes on waiting for its
  // own answer.
  r.answerFlag = CNetworkRequestSO::kAnswerExpected | CNetworkRequestSO::kAnswerSameCommand;
  Send(r);
  ASSERT_TRUE(Write());
  Receive(Reply(Seq(1), 0, "other", "other.cmd"));
  auto states = States(Seq(1));
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0]["serviceCmd"], "other.cmd");
  OnDrxThread([&] { EXPECT_EQ(packets_->waitRespQueueSize(), 1u); });
  Receive(Reply(Seq(1), 0, "mine"));
  states = States(Seq(1));
  // The callback keeps earlier entries, so the real answer is the second one, at index 1.
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[1]["serviceCmd"], kCmd);
}

TEST_F(PacketModuleTest, HeartbeatReplyStaysInTheTransport) {
  link_.connected = true;
  // Queues a heartbeat probe, which the next Write picks up. Its reply ends the check, setting
  // checkSeq to 0, and is not reported.
  OnDrxThread([&] { packets_->StartBlockCheck(); });
  const auto sent = Write();
  ASSERT_TRUE(sent);
  Receive(ReplyFrame(sent->seq, "Heartbeat.Alive", 0, "", 0, ""));
  EXPECT_TRUE(States(sent->seq).empty());
  OnDrxThread([&] { EXPECT_EQ(packets_->blockChecker().checkSeq(), 0); });
}

TEST_F(PacketModuleTest, DisconnectFailsOneShotRequestsAndResendsTheRestFirst) {
  link_.connected = true;
  CNetworkRequestSO once = Request(Seq(1));
  // Forbids a second sending. Seq(1) was already written when the connection drops, so it can only
  // fail, with reason 2.
  once.isNotResend = 1;
  Send(once);
  ASSERT_TRUE(Write());
  Send(Request(Seq(2)));
  OnDrxThread([&] { packets_->NotifyDisConnect(); });
  const auto states = States(Seq(1));
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0]["failReason"], "2");
  CNetworkRequestSO newer = Request(Seq(3));
  // The highest priority a caller can get, yet the request kept from before the disconnect still
  // goes ahead of it.
  newer.sendPriority = 100;
  Send(newer);
  OnDrxThread([&] { packets_->NotifyPreSendData(); });
  EXPECT_EQ(QueuedSeqs(), (std::vector<int32_t>{Seq(2), Seq(3)}));
}

TEST_F(PacketModuleTest, ReplySealedUnderTheOldKeyIsStillRead) {
  link_.connected = true;
  Send(Request(Seq(1)));
  ASSERT_TRUE(Write());
  // The key changes while the request is in flight. Its reply, sealed under the first key, must
  // still be opened.
  OnDrxThread([&] { auth_->NotifyLoginSuccess(kAccount, "a2", "new-d2", "fedcba9876543210", ""); });
  Receive(Reply(Seq(1), 0, "late"));  // sealed under the first key
  const auto states = States(Seq(1));
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0]["recvData"], "late");
}

TEST_F(PacketModuleTest, CredentialBodiesNeverReachTheLog) {
  DrxLogCapture log;
  link_.connected = true;
  CNetworkRequestSO r = Request(Seq(1), "nalvo64.login");
  r.event.data = "secret-credential";
  Send(r);
  ASSERT_TRUE(Write());
  Receive(ReplyFrame(Seq(1), "nalvo64.login", 0, "secret-ticket", 2, pathtest::DefaultKeyBytes()));
  // States also settles the thread, so the lines read next cover the whole exchange.
  ASSERT_EQ(States(Seq(1)).size(), 1u);
  for (const auto& line : log.lines()) {
    // The bodies are searched for as text and as hex, because a dump of a frame's bytes would show
    // them only in the second form.
    for (const std::string& secret : {std::string("secret-credential"), std::string("secret-ticket"),
                                      plat::Crypto::hex(std::string("secret-credential")),
                                      plat::Crypto::hex(std::string("secret-ticket")), kSessionKey}) {
      EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
    }
  }
}

// "Client.CorrectTime" leaves plain: its frame is checked byte by byte
// against the frame and content tables.
TEST_F(PacketModuleTest, PlainFrameIsByteExact) {
  // A fixed value, so that the expected bytes can be written down; it is cleared again after the
  // write.
  DRXDeviceInfo::setExternalIMEI("imei-1");
  link_.connected = true;
  OnDrxThread([] {
    DrxGlobals::shared().openAppId = 7;
    DrxGlobals::shared().netEnv = nullptr;  // type -1, written as 0xff
  });
  CNetworkRequestSO r = Request(Seq(1), "Client.CorrectTime");
  // The length 4 is needed because the literal starts with a zero byte and would otherwise make an
  // empty string.
  r.event = CNetworkEvent("Client.CorrectTime", CAccountUin(20, "0"), std::string("\0\0\0\4", 4));
  Send(r);
  const auto sent = Write();
  ASSERT_TRUE(sent);
  DRXDeviceInfo::setExternalIMEI("");
  // Highest byte first: 2000 becomes 00 00 07 d0.
  auto be32 = [](uint32_t v) {
    std::string s;
    for (int i = 3; i >= 0; --i) s.push_back(char((v >> (8 * i)) & 0xff));
    return s;
  };
  // The length counts its own four bytes, so "" is written as 00 00 00 04 and "imei-1" has length
  // 10.
  auto str32 = [&](const std::string& s) { return be32(uint32_t(s.size() + 4)) + s; };
  const std::string extra =
      "|" + DRXDeviceInfo::GetCarrierCode() + "|I" + DRXDeviceInfo::GetBundleVersion();
  const std::string cmd = "Client.CorrectTime";
  const std::string imei = "imei-1";
  // The 50 is the header's fixed part: four 4-byte numbers, 1 + 11 single bytes, five 4-byte
  // string lengths and the 2-byte length of extra, 16 + 12 + 20 + 2. With an 18-byte command and a
  // 6-byte IMEI the total is 74 plus extra. The four body bytes are not counted.
  std::string content = be32(uint32_t(50 + cmd.size() + imei.size() + extra.size())) +
                        be32(uint32_t(Seq(1))) + be32(1400012345) + be32(7) + std::string(1, '\xff') +
                        std::string(11, '\0') + str32("") + str32(cmd) + str32("") + str32(imei) +
                        str32("");
  // This prefix has two bytes and counts itself, so 2 is added here where str32 adds 4.
  content += std::string(1, char((extra.size() + 2) >> 8)) + std::string(1, char((extra.size() + 2) & 0xff)) +
             extra + std::string("\0\0\0\4", 4);
  // A request of account "0" goes out with the signed-in account's number.
  const std::string account = kAccount;
  // Version 2000, encryption type 0, an empty string, account type 20 and the account come before
  // the content. The frame's own length, added below, again includes its four bytes.
  const std::string frameTail = be32(2000) + std::string(1, '\0') + str32("") + std::string(1, char(20)) +
                                str32(account) + content;
  EXPECT_EQ(plat::Crypto::hex(sent->frame), plat::Crypto::hex(be32(uint32_t(frameTail.size() + 4)) + frameTail));
}

}  // namespace
