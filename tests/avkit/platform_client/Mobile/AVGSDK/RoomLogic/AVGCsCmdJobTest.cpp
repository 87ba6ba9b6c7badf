#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdJobT.h"

#include <gtest/gtest.h>

#include <vector>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x1B9_0x1BA.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/RoomLogic/RoomLogicTestSupport.h"

namespace cmdjob_test {

// A command processor that keeps what it is asked and delivers outcomes
// when the test says so.
class TestProcessor : public IAVGCsProcessor {
 public:
  struct Pending {
    tagCsCmdDataSend* send;
    CBICmdCodec* codec;
    int32_t safe;
    IAVGCsCmdCallback* callback;
  };
  struct PushReply {
    uint32_t pushSeq;
    uint16_t subCmd;
    uint32_t result;
    roomtest::Bytes body;
  };

  ~TestProcessor() override {
    for (Pending& p : pending) drop(p);
  }

  bool SendCsCmd(tagCsCmdDataSend* send, CBICmdCodec* codec, int32_t safe,
                 IAVGCsCmdCallback* callback) override {
    ++sendCalls;
    return take(send, codec, safe, callback);
  }
  bool SendPBCsCmd(tagCsCmdDataSend* send, CBICmdCodec* codec, int32_t safe,
                   IAVGCsCmdCallback* callback) override {
    ++pbSendCalls;
    return take(send, codec, safe, callback);
  }
  bool take(tagCsCmdDataSend* send, CBICmdCodec* codec, int32_t safe, IAVGCsCmdCallback* callback) {
    if (refuse) return false;
    if (answerAtOnce) {
      // As a processor on another thread may: the outcome before the
      // send has returned.
      delete codec;
      callback->OnCallback(kCsCmdResultTimeout, send, nullptr);
      return true;
    }
    send->AddRef();
    callback->AddRef();
    pending.push_back({send, codec, safe, callback});
    return true;
  }
  void CancelCsCmd(IAVGCsCmdCallback* callback) override {
    cancelled.push_back(callback);
    for (auto it = pending.begin(); it != pending.end();) {
      if (it->callback == callback) {
        // Kept alive so the test can try a late outcome.
        late.push_back(*it);
        it = pending.erase(it);
      } else {
        ++it;
      }
    }
  }
  bool SendScPushReply(tagScPushPacketRecv* push, tagScPushDataReply* reply,
                       CBICmdCodec* codec) override {
    CBIBuffer body;
    if (codec) codec->EncodeRecord(reply, body);
    pushReplies.push_back({push->dwSeq, reply->wSubCmdReply, reply->nResult, roomtest::bytesOf(body)});
    return true;
  }

  // Delivers the outcome of the oldest pending request and forgets it.
  void complete(int32_t result, tagCsCmdDataReply* reply) {
    Pending p = pending.front();
    pending.erase(pending.begin());
    p.callback->OnCallback(result, p.send, reply);
    drop(p);
  }
  static void drop(Pending& p) {
    delete p.codec;
    p.callback->Release();
    p.send->Release();
  }

  bool refuse = false;
  bool answerAtOnce = false;
  int sendCalls = 0;
  int pbSendCalls = 0;
  std::vector<Pending> pending;
  std::vector<Pending> late;
  std::vector<IAVGCsCmdCallback*> cancelled;
  std::vector<PushReply> pushReplies;
};

class TestCallback : public CRefCountSafe {
 public:
  std::vector<int32_t> results;
};

class TestJob : public CAVGCsCmdJobT<roomtest::TestSend, roomtest::TestReply, roomtest::TestCodec,
                                     TestCallback> {
 public:
  explicit TestJob(bool reusable) { m_cReusable = reusable ? 1 : 0; }
  // The start operation of the family: keeps the callback when the send
  // was taken.
  bool Start(uint32_t value, TestCallback* callback) {
    roomtest::TestSend* send = new roomtest::TestSend();
    send->dwValue = value;
    const bool sent = SendCmdData(send, 1);
    if (sent) SetCallback(callback);
    send->Release();
    return sent;
  }
  // The same through the template's own start form.
  bool StartWith(uint32_t value, TestCallback* callback) {
    roomtest::TestSend* send = new roomtest::TestSend();
    send->dwValue = value;
    const bool sent = SendCmdData(send, 0, callback);
    send->Release();
    return sent;
  }
  int handleCalls = 0;

 protected:
  void HandleReplyData(int32_t& result, roomtest::TestSend* send,
                       roomtest::TestReply* reply) override {
    ++handleCalls;
    CAVGCsCmdJobT::HandleReplyData(result, send, reply);
  }
  void Callback(int32_t result, roomtest::TestSend*, roomtest::TestReply*) override {
    if (GetCallback()) GetCallback()->results.push_back(result);
  }
};

class CmdJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pProcessor = new TestProcessor();
    m_pProxy = new CRefObjectProxy<IAVGCsProcessor>();
    m_pProxy->SetRefObject(m_pProcessor);
    m_pCallback = new TestCallback();
  }
  void TearDown() override {
    m_pCallback->Release();
    m_pProxy->Release();
    for (TestProcessor::Pending& p : m_pProcessor->late) TestProcessor::drop(p);
    m_pProcessor->late.clear();
    m_pProcessor->Release();
  }
  TestJob* newJob(bool reusable) {
    TestJob* job = new TestJob(reusable);
    job->SetProcessorProxy(m_pProxy);
    return job;
  }

  roomtest::WriterLines m_lines;
  TestProcessor* m_pProcessor = nullptr;
  CRefObjectProxy<IAVGCsProcessor>* m_pProxy = nullptr;
  TestCallback* m_pCallback = nullptr;
};

TEST_F(CmdJobTest, SecondSendWhilePendingIsRefusedUntilTheOutcome) {
  TestJob* job = newJob(false);
  ASSERT_TRUE(job->Start(1, m_pCallback));
  EXPECT_TRUE(job->IsPending());
  EXPECT_EQ(m_pProcessor->pending[0].safe, 1);
  EXPECT_FALSE(job->Start(2, m_pCallback));
  EXPECT_EQ(m_pProcessor->sendCalls, 1);

  roomtest::TestReply* reply = new roomtest::TestReply();
  reply->nResult = 0;
  m_pProcessor->complete(kCsCmdResultOk, reply);
  reply->Release();
  EXPECT_EQ(m_pCallback->results, (std::vector<int32_t>{0}));
  EXPECT_FALSE(job->IsPending());
  // An ordinary job reports each request once: its callback is dropped.
  EXPECT_EQ(job->GetCallback(), nullptr);
  EXPECT_TRUE(job->Start(3, m_pCallback));
  EXPECT_EQ(m_pProcessor->sendCalls, 2);
  job->Release();
}

// A family whose codec is protobuf-framed.
class TestPBJob : public CAVGCsCmdJobT<Cs0x1B9_0x1BA::tagDataSend, Cs0x1B9_0x1BA::tagDataReply,
                                       Cs0x1B9_0x1BA::CCmdCodec, TestCallback> {
 protected:
  void Callback(int32_t, Cs0x1B9_0x1BA::tagDataSend*, Cs0x1B9_0x1BA::tagDataReply*) override {}
};

TEST_F(CmdJobTest, AProtobufFramedFamilyGoesOutAsAProtobufPacket) {
  static_assert(kAVGProtobufFramed<Cs0x1B9_0x1BA::CCmdCodec>);
  static_assert(!kAVGProtobufFramed<roomtest::TestCodec>);
  TestPBJob* job = new TestPBJob();
  job->SetProcessorProxy(m_pProxy);
  auto* send = new Cs0x1B9_0x1BA::tagDataSend();
  ASSERT_TRUE(job->SendCmdData(send, 1));
  EXPECT_EQ(m_pProcessor->pbSendCalls, 1);
  EXPECT_EQ(m_pProcessor->sendCalls, 0);
  send->Release();
  job->Release();
  TestJob* plain = newJob(false);
  ASSERT_TRUE(plain->Start(1, m_pCallback));
  EXPECT_EQ(m_pProcessor->pbSendCalls, 1);
  EXPECT_EQ(m_pProcessor->sendCalls, 1);
  plain->Release();
}

TEST_F(CmdJobTest, ReusableJobSendsWhilePendingAndKeepsItsCallback) {
  TestJob* job = newJob(true);
  ASSERT_TRUE(job->Start(1, m_pCallback));
  ASSERT_TRUE(job->Start(2, m_pCallback));
  EXPECT_EQ(m_pProcessor->pending.size(), 2u);
  m_pProcessor->complete(kCsCmdResultTimeout, nullptr);
  EXPECT_EQ(job->GetCallback(), m_pCallback);
  job->Release();
}

TEST_F(CmdJobTest, TheStartFormsCallbackHearsAnOutcomeThatComesBeforeTheSendReturns) {
  TestJob* job = newJob(false);
  m_pProcessor->answerAtOnce = true;
  ASSERT_TRUE(job->StartWith(1, m_pCallback));
  EXPECT_EQ(m_pCallback->results, (std::vector<int32_t>{kCsCmdResultTimeout}));
  // Reported once: the callback is not kept past its outcome.
  EXPECT_EQ(job->GetCallback(), nullptr);
  // A refused send keeps the callback held before.
  m_pProcessor->answerAtOnce = false;
  auto* other = new TestCallback();
  job->SetCallback(m_pCallback);
  m_pProcessor->refuse = true;
  EXPECT_FALSE(job->StartWith(2, other));
  EXPECT_EQ(job->GetCallback(), m_pCallback);
  job->Release();
  other->Release();
}

TEST_F(CmdJobTest, RefusedOrMissingProcessorSendsNothing) {
  TestJob* job = newJob(false);
  m_pProcessor->refuse = true;
  EXPECT_FALSE(job->Start(1, m_pCallback));
  EXPECT_FALSE(job->IsPending());
  m_pProcessor->refuse = false;
  m_pProxy->SetRefObject(nullptr);
  EXPECT_FALSE(job->Start(1, m_pCallback));
  EXPECT_EQ(m_pProcessor->sendCalls, 1);
  job->Release();
}

TEST_F(CmdJobTest, DestroyingAPendingJobCancelsItAndALateOutcomeReachesNobody) {
  TestJob* job = newJob(false);
  ASSERT_TRUE(job->Start(1, m_pCallback));
  IAVGCsCmdCallback* proxy = job->GetResultProxy();
  job->Release();
  ASSERT_EQ(m_pProcessor->cancelled.size(), 1u);
  EXPECT_EQ(m_pProcessor->cancelled[0], proxy);
  ASSERT_EQ(m_pProcessor->late.size(), 1u);

  roomtest::TestReply* reply = new roomtest::TestReply();
  reply->nResult = 0;
  m_pProcessor->late[0].callback->OnCallback(kCsCmdResultOk, m_pProcessor->late[0].send, reply);
  reply->Release();
  EXPECT_TRUE(m_pCallback->results.empty());
}

TEST_F(CmdJobTest, TimeoutIsLoggedAndSkipsTheReplyCheck) {
  TestJob* job = newJob(false);
  ASSERT_TRUE(job->Start(1, m_pCallback));
  m_pProcessor->complete(kCsCmdResultTimeout, nullptr);
  EXPECT_EQ(job->handleCalls, 0);
  EXPECT_EQ(m_pCallback->results, (std::vector<int32_t>{-2}));
  EXPECT_EQ(m_lines.count("ERROR!!! CsCmd(SubCmdSend=37) Timeout"), 1);
  job->Release();
}

TEST_F(CmdJobTest, NonZeroResultCodeIsRejectedAndLogged) {
  TestJob* job = newJob(false);
  ASSERT_TRUE(job->Start(1, m_pCallback));
  roomtest::TestReply* reply = new roomtest::TestReply();
  reply->nResult = 9;
  m_pProcessor->complete(kCsCmdResultOk, reply);
  EXPECT_EQ(job->handleCalls, 1);
  EXPECT_EQ(m_pCallback->results, (std::vector<int32_t>{-1}));
  int failLines = 0;
  for (const std::string& line : m_lines.all())
    if (line.find("ERROR!!! CsCmd(SubCmdSend=37) Fail, eResult = -1 pDataReply = 0x") !=
            std::string::npos &&
        line.find("RetCode=9") != std::string::npos)
      ++failLines;
  EXPECT_EQ(failLines, 1);
  reply->Release();

  // No reply at all: rejected, and RetCode reads 0.
  ASSERT_TRUE(job->Start(1, m_pCallback));
  m_pProcessor->complete(kCsCmdResultFail, nullptr);
  EXPECT_EQ(m_pCallback->results, (std::vector<int32_t>{-1, -1}));
  EXPECT_EQ(m_lines.count("RetCode=0"), 1);
  job->Release();
}

// A codec that tells when it is destroyed.
class DyingCodec : public roomtest::TestCodec {
 public:
  explicit DyingCodec(bool* gone) : m_gone(gone) {}
  ~DyingCodec() override { *m_gone = true; }

 private:
  bool* m_gone;
};

TEST_F(CmdJobTest, PendingRecordOwnsItsCodecAndHoldsSendAndCallback) {
  bool gone = false;
  roomtest::TestSend* send = new roomtest::TestSend();
  TestJob* job = newJob(false);
  IAVGCsCmdCallback* proxy = job->GetResultProxy();
  proxy->AddRef();
  tagCsCmdPacketInfo* info = new tagCsCmdPacketInfo(send, new DyingCodec(&gone), 1, proxy);
  EXPECT_EQ(send->GetRefCount(), 2);
  EXPECT_EQ(info->nReplyKind, 0);
  info->Release();
  EXPECT_TRUE(gone);
  EXPECT_EQ(send->GetRefCount(), 1);
  // The proxy is back to the job's and this test's references.
  EXPECT_EQ(proxy->Release(), 0);
  job->Release();
  send->Release();
}

TEST(CmdCodecTemplateTest, DecodeIntoFillsTheCallersRecordAndShortBodiesKeepDefaults) {
  xptest::LogCapture capture;
  roomtest::TestCodec codec;
  roomtest::TestReply* reply = new roomtest::TestReply();
  reply->dwValue = 0xDEAD;
  const roomtest::Bytes body = roomtest::hex("00000009");
  ASSERT_TRUE(codec.DecodeInto(body.data(), 4, reply, nullptr));
  EXPECT_EQ(reply->dwValue, 9u);
  EXPECT_EQ(reply->GetRefCount(), 1);
  ASSERT_TRUE(codec.DecodeInto(body.data(), 3, reply, nullptr));
  EXPECT_EQ(reply->dwValue, 9u);
  EXPECT_EQ(roomtest::brokenCodecLines(capture), 5);
  reply->Release();
  EXPECT_FALSE(codec.DecodeInto(body.data(), 4, nullptr, nullptr));
  CBIBuffer out;
  EXPECT_FALSE(codec.Encode(nullptr, out));
}

// ---- push handler ----------------------------------------------------------

struct TestPush : public tagScPushDataRecv {
  uint32_t dwValue = 0;
};
struct TestPushReply : public tagScPushDataReply {};
class TestPushCodec : public CBICmdCodecBase<TestPushReply, TestPush> {
 protected:
  bool EncodeBody() override { return m_pEncPack->AddDWord(m_pSend->dwReplyValue, true); }
  void DecodeBody(tag_st_obj*) override { Read(m_pReply->dwValue); }
};
class TestSink : public CRefCountSafe {
 public:
  bool answer = false;
  std::vector<uint32_t> values;
  std::vector<uint8_t> marks;
};
class TestPushHandler
    : public CAVGScPushHandlerT<TestPush, TestPushReply, TestPushCodec, TestSink> {
 protected:
  bool HandleRecvData(TestPush* push, TestPushReply*) override {
    GetSink()->values.push_back(push->dwValue);
    GetSink()->marks.push_back(push->cChannelMark);
    return GetSink()->answer;
  }
};

TEST_F(CmdJobTest, PushIsAnsweredWithPushPlusOneOnlyWhenTheHandlerSaysSo) {
  TestSink* sink = new TestSink();
  TestPushHandler* handler = new TestPushHandler();
  handler->SetProcessorProxy(m_pProxy);
  handler->SetSink(sink);
  tagScPushPacketRecv* push = new tagScPushPacketRecv();
  push->dwSeq = 0x77;
  push->wSubCmd = 0x62;
  push->cChannelMark = kChannelMarkMerged;
  const roomtest::Bytes body = roomtest::hex("00000005");
  push->bufBody.SetBuf(body.data(), 4);

  EXPECT_TRUE(handler->OnRecvScPush(push));
  EXPECT_TRUE(m_pProcessor->pushReplies.empty());

  sink->answer = true;
  EXPECT_TRUE(handler->OnRecvScPush(push));
  ASSERT_EQ(m_pProcessor->pushReplies.size(), 1u);
  EXPECT_EQ(m_pProcessor->pushReplies[0].pushSeq, 0x77u);
  EXPECT_EQ(m_pProcessor->pushReplies[0].subCmd, 0x63);
  EXPECT_EQ(m_pProcessor->pushReplies[0].result, 1u);
  EXPECT_EQ(m_pProcessor->pushReplies[0].body, roomtest::hex("00000000"));
  EXPECT_EQ(sink->values, (std::vector<uint32_t>{5, 5}));
  EXPECT_EQ(sink->marks, (std::vector<uint8_t>{kChannelMarkMerged, kChannelMarkMerged}));

  push->Release();
  handler->Release();
  sink->Release();
}

}  // namespace cmdjob_test
