// The command-job pattern end to end: a family declared here (request
// 0x61 / reply 0x62 with a u8 and a u32 each way, push 0x5B / reply 0x5C)
// sent through a real command processor to the loopback room server, whose
// answers are scripted per sub-command, on the manual clock. Retries and
// the time-out, matching on the low 16 bits of the sequence, refused
// replies, duplicates, short frames, the job's pending and reusable flags,
// destroying a job with a result on its way, the thread results come on,
// and push handlers made once and answering once.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "CsProcessorTestSupport.h"
#include "RoomLogicTestSupport.h"
#include "tests/avkit/XPlatform/xputil/XPLogCapture.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdJobT.h"

namespace csjobloop {

using csproctest::kProcUin;
using csproctest::ProcRoom;
using testnet::AvDirection;

// Log lines print this number in decimal, which is why the tests look for SubCmdSend=97.
inline constexpr uint16_t kSubSend = 0x61;
inline constexpr uint16_t kSubReply = 0x62;
inline constexpr uint16_t kSubPush = 0x5B;
inline constexpr uint16_t kSubPushReply = 0x5C;

// ---- the family --------------------------------------------------------------

namespace Cs0x61_0x62 {

// Sets no retry count or interval, so the timing tests below run on what the base record provides.
struct tagDataSend : public tagCsCmdDataSend {
  tagDataSend() : tagCsCmdDataSend(kSubSend, kSubReply) {}
  uint8_t cChangeType = 0;
  uint32_t dwZero = 0;
};

// Both values start at 0 and stay 0 when the body is too short to hold them.
struct tagDataReply : public tagCsCmdDataReply {
  tagDataReply() : tagCsCmdDataReply(kSubReply) {}
  uint32_t dwChangeResult = 0;
  uint32_t dwSecond = 0;
};

// Handles the body alone; the frame head is written and read elsewhere. Encoding stops at the
// first append that fails and reports it, while decoding reports nothing and leaves unread fields
// at their defaults.
class CCmdCodec : public CBICmdCodecBase<tagDataSend, tagDataReply> {
 protected:
  bool EncodeBody() override {
    return m_pEncPack->AddByte(m_pSend->cChangeType) && m_pEncPack->AddDWord(m_pSend->dwZero, true);
  }
  void DecodeBody(tag_st_obj*) override {
    Read(m_pReply->dwChangeResult);
    Read(m_pReply->dwSecond);
  }
};

// One recorded callback, with the values copied out of the reply so that it can be checked after
// the reply is gone. The result starts at 99, which is none of the codes the tests expect (0, -1,
// -2).
struct Report {
  int32_t result = 99;
  bool hasReply = false;
  uint32_t retCode = 0;
  std::u16string text;
  uint8_t changeType = 0;
  uint32_t changeResult = 0;
  uint32_t second = 0;
  std::thread::id thread;
};

// Collects results that may arrive on the main thread or on the processor's thread, so the list is
// used under the lock. The signal is borrowed and must outlive this object.
class IChangeCallback : public CRefCountSafe {
 public:
  explicit IChangeCallback(csproctest::Signal* signal) : m_signal(signal) {}
  void OnChange(int32_t result, tagDataReply* reply, uint8_t changeType, uint32_t changeResult) {
    Report r;
    r.result = result;
    r.changeType = changeType;
    r.changeResult = changeResult;
    r.thread = std::this_thread::get_id();
    if (reply) {
      r.hasReply = true;
      r.retCode = reply->nResult;
      r.text.assign(reply->strRetMsg.GetStr(), reply->strRetMsg.GetLength());
      r.second = reply->dwSecond;
    }
    {
      std::lock_guard<std::mutex> lock(m_lock);
      m_reports.push_back(r);
    }
    // Notified after the lock is dropped, so a waiter that wakes up and calls count() does not run
    // into it.
    m_signal->notify();
  }
  // Returns a copy, so the caller can index it while another thread adds a report.
  std::vector<Report> reports() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_reports;
  }
  size_t count() { return reports().size(); }

 private:
  csproctest::Signal* m_signal;
  std::mutex m_lock;
  std::vector<Report> m_reports;
};

// The smallest job of a family: it fills a send record, hands it to the template and turns the
// outcome into one OnChange call. The safe flag picks the thread, 1 for the main thread and 0 for
// the processor's own, and the reusable flag allows a new start while one is pending.
class CCsCmdJob : public CAVGCsCmdJobT<tagDataSend, tagDataReply, CCmdCodec, IChangeCallback> {
 public:
  CCsCmdJob(int32_t safe, bool reusable) : m_safe(safe) { m_cReusable = reusable ? 1 : 0; }

  // Returns false when the job cannot start, for example while an earlier request of a job that is
  // not reusable is pending. True means accepted and not yet sent: a request that cannot be
  // encoded still ends in a callback.
  bool Change(uint8_t changeType, IChangeCallback* callback) {
    tagDataSend* send = new tagDataSend();
    send->cChangeType = changeType;
    const bool sent = SendCmdData(send, m_safe, callback);
    if (sent)
      LogWriter::Print(LogWriter::Instance(), 5, "AVGSDK", __FILE__, __LINE__, "Change",
                       "Change Start(eChangeType=%u)", static_cast<unsigned>(changeType));
    else
      LogWriter::Print(LogWriter::Instance(), 4, "AVGSDK", __FILE__, __LINE__, "Change",
                       "Change Error");
    // Drops the reference from new on both paths. After a successful start the record lives on
    // with the request and comes back in Callback.
    send->Release();
    return sent;
  }

 protected:
  // On a time-out there is no reply record, so both pointers are tested before use. The change
  // type is taken from the send record of the request that ended, which keeps it right when a
  // reusable job has several under way.
  void Callback(int32_t result, tagDataSend* send, tagDataReply* reply) override {
    const uint8_t changeType = send ? send->cChangeType : 0;
    const uint32_t changeResult = reply ? reply->dwChangeResult : 0;
    LogWriter::Print(LogWriter::Instance(), 5, "AVGSDK", __FILE__, __LINE__, "Callback",
                     "Change Callback(eResult=%ld, nRetCode=%ld, eChangeType=%u, eChangeResult=%lu)",
                     static_cast<long>(result), static_cast<long>(CallbackRetCode(reply)),
                     static_cast<unsigned>(changeType), static_cast<unsigned long>(changeResult));
    if (IChangeCallback* callback = GetCallback()) {
      // The extra reference keeps the callback object alive through OnChange, even if that call
      // makes the job let go of it.
      callback->AddRef();
      callback->OnChange(result, reply, changeType, changeResult);
      callback->Release();
    }
  }

 private:
  int32_t m_safe;
};

}  // namespace Cs0x61_0x62

// ---- the push family -------------------------------------------------------

namespace Sc0x5B_0x5C {

struct tagDataRecv : public tagScPushDataRecv {
  uint32_t dwValue = 0;
};
struct tagDataReply : public tagScPushDataReply {
  tagDataReply() : tagScPushDataReply(kSubPushReply) {}
};
// The template's first type is what gets encoded and its second what gets decoded. For a push the
// roles are turned round, so the reply record stands first.
class CCmdCodec : public CBICmdCodecBase<tagDataReply, tagDataRecv> {
 protected:
  bool EncodeBody() override { return m_pEncPack->AddDWord(m_pSend->dwReplyValue, true); }
  void DecodeBody(tag_st_obj*) override { Read(m_pReply->dwValue); }
};

// Shared by the handler and the test. The answer flag is atomic because a test flips it while the
// room is running; the two lists are guarded by the lock.
class ISink : public CRefCountSafe {
 public:
  std::atomic<bool> answer{true};
  std::mutex lock;
  std::vector<uint32_t> values;
  std::vector<uint8_t> marks;
};

// Lives as long as the process, so SetUp sets it back to 0 for each test.
std::atomic<int> g_handlersMade{0};

class CScPushHandler : public CAVGScPushHandlerT<tagDataRecv, tagDataReply, CCmdCodec, ISink> {
 public:
  CScPushHandler() { ++g_handlersMade; }

 protected:
  // The return value decides whether a reply is sent. The reply record is left untouched, so an
  // answer goes out with its default values.
  bool HandleRecvData(tagDataRecv* push, tagDataReply*) override {
    std::lock_guard<std::mutex> guard(GetSink()->lock);
    GetSink()->values.push_back(push->dwValue);
    GetSink()->marks.push_back(push->cChannelMark);
    return GetSink()->answer;
  }
};

}  // namespace Sc0x5B_0x5C

// The room logic's part: every 0x5B push goes to the one handler, made on
// the first.
class DispatchSink : public csproctest::RecordingSink {
 public:
  // Takes its own references on the holder and the sink, so both last until this object is gone,
  // whatever the fixture releases first.
  DispatchSink(csproctest::Signal* signal, CRefObjectProxy<IAVGCsProcessor>* proxy,
               Sc0x5B_0x5C::ISink* sink)
      : RecordingSink(signal), m_proxy(proxy), m_sink(sink) {
    m_proxy->AddRef();
    m_sink->AddRef();
  }
  ~DispatchSink() override {
    // No handler exists if no 0x5B push ever came. The handler works with the sink and the holder,
    // so it is released before them.
    if (m_handler) m_handler->Release();
    m_sink->Release();
    m_proxy->Release();
  }
  // The handler runs before the push is recorded. A test that sees the recorded count go up can
  // therefore rely on the handler having stored its value already.
  void OnRecvScPush(tagScPushPacketRecv* push) override {
    if (push->wSubCmd == kSubPush)
      AVGObtainPushHandler(m_handler, m_proxy, m_sink)->OnRecvScPush(push);
    RecordingSink::OnRecvScPush(push);
  }
  Sc0x5B_0x5C::CScPushHandler* handler() const { return m_handler; }

 private:
  CRefObjectProxy<IAVGCsProcessor>* m_proxy;
  Sc0x5B_0x5C::ISink* m_sink;
  Sc0x5B_0x5C::CScPushHandler* m_handler = nullptr;
};

// ---- fixture -------------------------------------------------------------------

class CsCmdJobLoopbackTest : public csproctest::ProcessorTest {
 protected:
  // The holder and the push sink must exist before a room is opened, because newSink passes them
  // to a DispatchSink that adds references at once.
  void SetUp() override {
    ProcessorTest::SetUp();
    m_proxy = new CRefObjectProxy<IAVGCsProcessor>();
    m_pushSink = new Sc0x5B_0x5C::ISink();
    m_callback = new Cs0x61_0x62::IChangeCallback(&signal_);
    Sc0x5B_0x5C::g_handlersMade = 0;
    // The families' start and callback lines are of level 5.
    LogWriter::GetInstance()->SetLogLevel(5);
  }
  // The base is torn down while the holder and the push sink still exist. After that the holder is
  // emptied, so that anyone who still has it no longer reaches the processor.
  void TearDown() override {
    m_callback->Release();
    ProcessorTest::TearDown();
    m_proxy->SetRefObject(nullptr);
    m_proxy->Release();
    m_pushSink->Release();
  }
  // m_dispatch is a plain pointer for looking at the handler and holds no reference, so it is of
  // use just while the room is open.
  csproctest::RecordingSink* newSink() override {
    auto* sink = new DispatchSink(&signal_, m_proxy, m_pushSink);
    m_dispatch = sink;
    return sink;
  }
  // A room whose processor the jobs find through the holder.
  ProcRoom& open() {
    ProcRoom& room = openRoom(true);
    m_proxy->SetRefObject(room.proc);
    return room;
  }
  // The job reaches the processor through the holder, so open() must come before a Change that is
  // meant to succeed.
  Cs0x61_0x62::CCsCmdJob* newJob(int32_t safe, bool reusable = false) {
    auto* job = new Cs0x61_0x62::CCsCmdJob(safe, reusable);
    job->SetProcessorProxy(m_proxy);
    return job;
  }
  void script(uint32_t result, const std::string& body, const std::string& text = "",
              uint16_t seqHigh = 0) {
    // The body is given without head or end byte. A seqHigh of 1 makes the server answer sequence
    // n with 0x10000 + n.
    testnet::AvScript s;
    s.result = result;
    s.body = body;
    s.text = text;
    s.seqHigh = seqHigh;
    server_.setScript(kSubSend, s);
  }
  void silence() {
    testnet::AvFaults silent;
    // Far more than the ten tries a request gets, so no try is answered.
    silent.unansweredFirst = 100;
    server_.setFaults(kProcUin, AvDirection::ToServer, silent);
  }
  // Counts frames and not requests, so each retry adds one.
  size_t requestsSeen() { return framesOf(kSubSend, AvDirection::ToServer).size(); }
  // Waits without running the main loop's work (bounded, real time).
  bool waitOffMain(const std::function<bool()>& done) {
    // Measured on the real clock, because the manual one stands still until a test moves it and
    // would never reach the limit.
    const auto limit = std::chrono::steady_clock::now() + csproctest::kBound;
    while (!done()) {
      if (std::chrono::steady_clock::now() >= limit) return false;
      std::unique_lock<std::mutex> lock(signal_.mutex);
      // The wait ends after 5 ms even without a notification, since some conditions, such as a
      // drop in the pending count, may change without one. The condition is called with the mutex
      // free.
      signal_.cv.wait_for(lock, std::chrono::milliseconds(5));
    }
    return true;
  }
  std::thread::id workThread(ProcRoom& room) {
    std::thread::id id;
    // Relies on onWork returning after the call has run, both for the captured id and for the test
    // that uses this as a barrier behind earlier work.
    onWork(room, [&] { id = std::this_thread::get_id(); });
    return id;
  }
  // Manual clock time, so the gaps measured with it do not depend on how fast the machine is.
  int64_t nowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock_->monotonicNow()).count();
  }

  roomtest::WriterLines m_lines;
  CRefObjectProxy<IAVGCsProcessor>* m_proxy = nullptr;
  Sc0x5B_0x5C::ISink* m_pushSink = nullptr;
  Cs0x61_0x62::IChangeCallback* m_callback = nullptr;
  DispatchSink* m_dispatch = nullptr;
};

// Gives four characters even when some are zero, as the list constructor does not stop at them:
// be32(7) is 00 00 00 07.
std::string be32(uint32_t v) {
  return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                     static_cast<char>(v)};
}

// A reply frame (no text) and a push frame as the server writes them.
std::string replyFrame(uint32_t seq, uint16_t sub, uint64_t uin, const std::string& body) {
  // 24 fixed bytes: 23 up to the text length and 1 end byte. Result and text length are 0, so this
  // is a success without text; with two values as body the length field says 32.
  std::string out = avtest::Writer()
                        .u8(0x02)
                        .u16(static_cast<uint16_t>(24 + body.size()))
                        .u32(seq)
                        .u16(sub)
                        .u64(uin)
                        .u32(0)
                        .u16(0)
                        .take();
  return out + body + "\x03";
}
std::string pushFrame(uint32_t seq, uint16_t sub, uint64_t uin, uint32_t roomId, const std::string& body) {
  // 22 fixed bytes, 21 up to the room id and 1 at the end, so a 4-byte body gives 26. The user and
  // room id must be the receiver's, or the push is refused.
  std::string out = avtest::Writer()
                        .u8(0x02)
                        .u16(static_cast<uint16_t>(22 + body.size()))
                        .u32(seq)
                        .u16(sub)
                        .u64(uin)
                        .u32(roomId)
                        .take();
  return out + body + "\x03";
}

// ---- retries, time-out and late replies --------------------------------------

TEST_F(CsCmdJobLoopbackTest, AnUnansweredRequestGoesOutTenTimesASecondApartThenEndsInMinusTwo) {
  ProcRoom& room = open();
  // Silence is set before the job starts, so that the first try is lost too.
  silence();
  Cs0x61_0x62::CCsCmdJob* job = newJob(1);
  const int64_t start = nowMs();
  ASSERT_TRUE(job->Change(3, m_callback));
  std::vector<int64_t> sentAt;
  for (size_t i = 1; i <= 10; ++i) {
    // The clock moves in small steps so that each send can be dated closely. A send is noticed a
    // little late, which the tolerance of 200 ms per gap allows for.
    ASSERT_TRUE(tickUntil([&] { return requestsSeen() >= i; }, 100, 30)) << "try " << i;
    sentAt.push_back(nowMs() - start);
  }
  ASSERT_TRUE(tickUntil([&] { return m_callback->count() == 1; }, 100, 30));
  const int64_t endedAt = nowMs() - start;
  EXPECT_EQ(sentAt[0], 0);
  for (size_t i = 1; i < sentAt.size(); ++i)
    EXPECT_NEAR(static_cast<double>(sentAt[i] - sentAt[i - 1]), 1000.0, 1000.0 * 0.2) << "gap " << i;
  // With a first send at 0 and gaps of 1000 ms, the tenth goes out near 9000 and the time-out is
  // found one interval later, near 10000.
  EXPECT_NEAR(static_cast<double>(endedAt), 10000.0, 1000.0) << "the check after the tenth try";
  EXPECT_GT(endedAt, sentAt[9]);
  EXPECT_EQ(requestsSeen(), 10u);
  const Cs0x61_0x62::Report r = m_callback->reports()[0];
  EXPECT_EQ(r.result, kCsCmdResultTimeout);
  EXPECT_FALSE(r.hasReply);
  EXPECT_EQ(m_lines.count("ERROR!!! CsCmd(SubCmdSend=97) Timeout"), 1);
  EXPECT_EQ(m_lines.count("Change Callback(eResult=-2, nRetCode=1, eChangeType=3, eChangeResult=0)"), 1);
  // A job that is not reusable lets go of its callback once the result is in.
  EXPECT_EQ(job->GetCallback(), nullptr);

  // The reply comes after all: taken for a repeat, it reaches nobody.
  const uint32_t seq = framesOf(kSubSend, AvDirection::ToServer).back().seq;
  // The drop counter shows that the late frame has arrived and been dealt with; without it, an
  // unchanged callback count could just mean that the frame was still on its way.
  const uint64_t dropped = room.proc->DroppedCount();
  ASSERT_TRUE(server_.sendRaw(kProcUin, replyFrame(seq, kSubReply, kProcUin, be32(7) + be32(8))));
  ASSERT_TRUE(wait([&] { return room.proc->DroppedCount() == dropped + 1; }));
  EXPECT_EQ(m_callback->count(), 1u);
  EXPECT_EQ(room.sink->locked([&] { return room.sink->pushes.size(); }), 0u);
  job->Release();
}

// The server sets bit 16 in the reply's sequence, so the full 32-bit numbers differ while the low
// halves agree.
TEST_F(CsCmdJobLoopbackTest, AReplyIsMatchedOnTheLowSixteenBitsOfItsSequence) {
  open();
  script(0, be32(0x44) + be32(0x55), "", 0x0001);
  Cs0x61_0x62::CCsCmdJob* job = newJob(1);
  ASSERT_TRUE(job->Change(1, m_callback));
  ASSERT_TRUE(wait([&] { return m_callback->count() == 1; }));
  const auto requests = framesOf(kSubSend, AvDirection::ToServer);
  const auto replies = framesOf(kSubReply, AvDirection::ToClient);
  ASSERT_EQ(requests.size(), 1u);
  ASSERT_EQ(replies.size(), 1u);
  // The request must lie below 0x10000, or the OR in the next check could leave the number
  // unchanged.
  EXPECT_LT(requests[0].seq, 0x10000u);
  EXPECT_EQ(replies[0].seq, requests[0].seq | 0x10000u);
  const Cs0x61_0x62::Report r = m_callback->reports()[0];
  EXPECT_EQ(r.result, kCsCmdResultOk);
  EXPECT_EQ(r.changeResult, 0x44u);
  EXPECT_EQ(r.second, 0x55u);
  job->Release();
}

// The reply has result 0 and a whole body, so the foreign user number is what fails it. Decoding
// fails, and the caller gets a fresh record whose nResult is still at its starting value 1.
TEST_F(CsCmdJobLoopbackTest, AReplyForAnotherUserEndsInMinusOneWithTheFamilysRecordAtResultOne) {
  open();
  script(0, be32(0) + be32(0));
  testnet::AvFaults misaddress;
  misaddress.misaddressReplies = true;
  server_.setFaults(kProcUin, AvDirection::ToClient, misaddress);
  Cs0x61_0x62::CCsCmdJob* job = newJob(1);
  ASSERT_TRUE(job->Change(1, m_callback));
  ASSERT_TRUE(wait([&] { return m_callback->count() == 1; }));
  const Cs0x61_0x62::Report r = m_callback->reports()[0];
  EXPECT_EQ(r.result, kCsCmdResultFail);
  EXPECT_TRUE(r.hasReply) << "the caller still gets a reply record";
  EXPECT_EQ(r.retCode, 1u);
  // The line holds the record's address, which changes from run to run, so the parts before and
  // after it are searched for separately.
  int failLines = 0;
  for (const std::string& line : m_lines.all())
    if (line.find("ERROR!!! CsCmd(SubCmdSend=97) Fail, eResult = -1 pDataReply = 0x") != std::string::npos &&
        line.find("RetCode=1") != std::string::npos)
      ++failLines;
  EXPECT_EQ(failLines, 1);
  job->Release();
}

TEST_F(CsCmdJobLoopbackTest, AShortFrameAndARepeatedPushAreDroppedUnread) {
  ProcRoom& room = open();
  // 21 bytes that start like a command frame: too short to peek.
  const std::string shortFrame = std::string("\x02\x00\x15", 3) + std::string(17, '\x01') + "\x03";
  ASSERT_EQ(shortFrame.size(), 21u);
  // The counter runs on for the life of the processor, so later checks compare with this starting
  // value.
  const uint64_t dropped = room.proc->DroppedCount();
  ASSERT_TRUE(server_.sendRaw(kProcUin, shortFrame));
  ASSERT_TRUE(wait([&] { return room.proc->DroppedCount() == dropped + 1; }));
  EXPECT_EQ(room.sink->locked([&] { return room.sink->pushes.size(); }), 0u);
  // A frame that cannot be read is thrown away without ending the connection.
  EXPECT_EQ(room.proc->GetCsState(), kCsStateConnected);

  // One push written twice: handled and answered once.
  ASSERT_TRUE(server_.pushRepeated(kProcUin, kSubPush, be32(9), 2));
  // Two drops since the start: the short frame and the second copy of the push.
  ASSERT_TRUE(wait([&] { return room.proc->DroppedCount() == dropped + 2; }));
  ASSERT_TRUE(wait([&] { return framesOf(kSubPushReply, AvDirection::ToServer).size() == 1; }));
  EXPECT_EQ(room.sink->locked([&] { return room.sink->pushes.size(); }), 1u);
  // Locked because the handler fills the list from its own side.
  std::lock_guard<std::mutex> lock(m_pushSink->lock);
  EXPECT_EQ(m_pushSink->values, (std::vector<uint32_t>{9}));
}

// ---- the job pattern ----------------------------------------------------------

TEST_F(CsCmdJobLoopbackTest, ASecondStartWhilePendingIsRefusedAndDestroyingThePendingJobCallsNothing) {
  ProcRoom& room = open();
  silence();
  Cs0x61_0x62::CCsCmdJob* job = newJob(1);
  ASSERT_TRUE(job->Change(1, m_callback));
  // Waits until the first try is out, so the request is really under way when the second start and
  // the release are tried.
  ASSERT_TRUE(wait([&] { return requestsSeen() == 1; }));
  EXPECT_TRUE(job->IsPending());
  EXPECT_FALSE(job->Change(2, m_callback));
  EXPECT_EQ(m_lines.count("Change Error"), 1);
  // Still 1: the refused start left nothing behind in the processor.
  EXPECT_EQ(room.proc->PendingCount(), 1u);
  // Releases the last reference. Destroying the job takes its request out of the processor, which
  // the count of 0 shows.
  job->Release();
  EXPECT_EQ(room.proc->PendingCount(), 0u);
  // Past every try: no resend, no time-out, no call.
  for (int i = 0; i < 12; ++i) {
    // Twelve steps of a second go past the ten tries and the time-out near 10 s. The wait that
    // cannot succeed gives the other threads and the main loop 5 ms after each step to do whatever
    // they would do.
    advanceMs(1000);
    wait([] { return false; }, std::chrono::milliseconds(5));
  }
  EXPECT_EQ(requestsSeen(), 1u);
  EXPECT_EQ(m_callback->count(), 0u);
  EXPECT_EQ(m_lines.count("ERROR!!! CsCmd(SubCmdSend=97) Timeout"), 0);
}

TEST_F(CsCmdJobLoopbackTest, AReusableJobSendsWhilePendingAndKeepsItsCallbackAfterTheReply) {
  open();
  script(0, be32(1) + be32(2));
  testnet::AvFaults firstUnanswered;
  // Just the first request is lost. The second, sent while the first is pending, is answered at
  // once, so the results come in the order 2, 1.
  firstUnanswered.unansweredFirst = 1;
  server_.setFaults(kProcUin, AvDirection::ToServer, firstUnanswered);
  Cs0x61_0x62::CCsCmdJob* job = newJob(1, true);
  ASSERT_TRUE(job->Change(1, m_callback));
  ASSERT_TRUE(wait([&] { return requestsSeen() == 1; }));
  ASSERT_TRUE(job->Change(2, m_callback));
  ASSERT_TRUE(wait([&] { return m_callback->count() == 1; }));
  EXPECT_EQ(m_callback->reports()[0].changeType, 2);
  EXPECT_EQ(job->GetCallback(), m_callback);
  // The first one's retry is answered a second later.
  ASSERT_TRUE(tickUntil([&] { return m_callback->count() == 2; }, 1000, 5));
  EXPECT_EQ(m_callback->reports()[1].changeType, 1);
  EXPECT_EQ(m_callback->reports()[1].result, kCsCmdResultOk);
  // Unlike a job that is used once, a reusable one keeps its callback after its results, ready for
  // the next start.
  EXPECT_EQ(job->GetCallback(), m_callback);
  job->Release();
}

TEST_F(CsCmdJobLoopbackTest, ResultCodeZeroWithAShortBodyGivesZeroAndTheDefaults) {
  open();
  xptest::LogCapture capture;
  // The explicit length is needed because the text consists of zero bytes. Two bytes are too few
  // for the first 32-bit value, and the failed read does not use them up, so the second value
  // fails as well.
  script(0, std::string("\x00\x00", 2));
  Cs0x61_0x62::CCsCmdJob* job = newJob(1);
  ASSERT_TRUE(job->Change(1, m_callback));
  ASSERT_TRUE(wait([&] { return m_callback->count() == 1; }));
  const Cs0x61_0x62::Report r = m_callback->reports()[0];
  // The outcome follows the result code in the frame, so a short body alone does not turn a
  // success into a failure.
  EXPECT_EQ(r.result, kCsCmdResultOk);
  EXPECT_TRUE(r.hasReply);
  EXPECT_EQ(r.retCode, 0u);
  EXPECT_EQ(r.changeResult, 0u);
  EXPECT_EQ(r.second, 0u);
  EXPECT_EQ(roomtest::brokenCodecLines(capture), 10) << "two fields unread";
  EXPECT_EQ(m_lines.count("Change Callback(eResult=0, nRetCode=0, eChangeType=1, eChangeResult=0)"), 1);
  job->Release();
}

// The body is decoded although the result code is 5, so a failed request still brings its values
// and the server's text to the callback.
TEST_F(CsCmdJobLoopbackTest, ANonZeroResultCodeGivesMinusOneTheReplyRecordAndTheFailLine) {
  open();
  script(5, be32(6) + be32(7), "busy");
  Cs0x61_0x62::CCsCmdJob* job = newJob(1);
  ASSERT_TRUE(job->Change(3, m_callback));
  ASSERT_TRUE(wait([&] { return m_callback->count() == 1; }));
  const Cs0x61_0x62::Report r = m_callback->reports()[0];
  EXPECT_EQ(r.result, kCsCmdResultFail);
  ASSERT_TRUE(r.hasReply);
  EXPECT_EQ(r.retCode, 5u);
  EXPECT_EQ(r.text, u"busy");
  EXPECT_EQ(r.changeResult, 6u);
  int failLines = 0;
  for (const std::string& line : m_lines.all())
    if (line.find("ERROR!!! CsCmd(SubCmdSend=97) Fail, eResult = -1 pDataReply = 0x") != std::string::npos &&
        line.find("RetCode=5") != std::string::npos)
      ++failLines;
  EXPECT_EQ(failLines, 1);
  EXPECT_EQ(m_lines.count("Change Callback(eResult=-1, nRetCode=5, eChangeType=3, eChangeResult=6)"), 1);
  job->Release();
}

// Waits with waitOffMain throughout, since the usual wait would run the main loop and deliver the
// result before the job is gone.
TEST_F(CsCmdJobLoopbackTest, DestroyingTheJobWithItsResultAlreadyPostedToTheMainThreadCallsNothing) {
  ProcRoom& room = open();
  script(0, be32(1) + be32(2));
  Cs0x61_0x62::CCsCmdJob* job = newJob(1);
  ASSERT_TRUE(job->Change(1, m_callback));
  // The request was pending before the server saw it: once the reply is
  // out and nothing is pending, the processor has handled the reply.
  ASSERT_TRUE(waitOffMain([&] { return framesOf(kSubReply, AvDirection::ToClient).size() == 1; }));
  ASSERT_TRUE(waitOffMain([&] { return room.proc->PendingCount() == 0; }));
  // The reply was handled on the work thread: once a call queued behind it
  // has run, its result waits in the main loop.
  workThread(room);
  job->Release();
  // More than 0 tasks run shows that the posted result was really there; the unchanged count then
  // shows that it found its job gone and called nobody.
  EXPECT_GT(plat::MainLoop::main().runUntilIdle(), 0u);
  EXPECT_EQ(m_callback->count(), 0u);
}

TEST_F(CsCmdJobLoopbackTest, ResultsComeOnTheMainThreadForFlagOneAndOnTheProcessorsThreadForZero) {
  ProcRoom& room = open();
  script(0, be32(1) + be32(2));
  const std::thread::id work = workThread(room);
  Cs0x61_0x62::CCsCmdJob* safe = newJob(1);
  Cs0x61_0x62::CCsCmdJob* unsafe = newJob(0);
  ASSERT_TRUE(unsafe->Change(1, m_callback));
  // The main loop is not run here, so a report can arrive just by a direct call on the processor's
  // thread.
  ASSERT_TRUE(waitOffMain([&] { return m_callback->count() == 1; }));
  EXPECT_EQ(m_callback->reports()[0].thread, work);
  ASSERT_TRUE(safe->Change(2, m_callback));
  // This wait does run the main loop, which the posted result needs in order to be delivered.
  ASSERT_TRUE(wait([&] { return m_callback->count() == 2; }));
  EXPECT_EQ(m_callback->reports()[1].thread, std::this_thread::get_id());
  EXPECT_TRUE(plat::isMainThread());
  safe->Release();
  unsafe->Release();
}

TEST_F(CsCmdJobLoopbackTest, ATicketLongerThanItsLengthByteEndsTheSendInMinusTwo) {
  ProcRoom& room = open();
  const std::string ticket(256, 'k');
  // The processor builds its frames from this same room record, so the long ticket takes effect on
  // the next send. One length byte cannot say 256.
  room.info->bufKey.SetData(ticket.data(), static_cast<uint32_t>(ticket.size()));
  Cs0x61_0x62::CCsCmdJob* job = newJob(1);
  ASSERT_TRUE(job->Change(1, m_callback)) << "taken, then not sent";
  ASSERT_TRUE(wait([&] { return m_callback->count() == 1; }));
  // The clock is not moved in this test, so the -2 comes from the failed build and not from tries
  // running out. No frame goes out and no request stays pending.
  EXPECT_EQ(m_callback->reports()[0].result, kCsCmdResultTimeout);
  EXPECT_EQ(requestsSeen(), 0u);
  EXPECT_EQ(room.proc->PendingCount(), 0u);
  job->Release();
}

// ---- pushes ---------------------------------------------------------------------

TEST_F(CsCmdJobLoopbackTest, APushHandlerIsMadeOnceTakesTheFlagByteAndAnswersOnceWhenItSaysSo) {
  ProcRoom& room = open();
  ASSERT_TRUE(server_.push(kProcUin, kSubPush, be32(1)));
  ASSERT_TRUE(wait([&] { return framesOf(kSubPushReply, AvDirection::ToServer).size() == 1; }));
  Sc0x5B_0x5C::CScPushHandler* first = m_dispatch->handler();
  ASSERT_NE(first, nullptr);
  // A reply goes out once: moving the clock past several resend periods
  // adds none.
  for (int i = 0; i < 3; ++i) {
    advanceMs(1000);
    wait([] { return false; }, std::chrono::milliseconds(5));
  }
  EXPECT_EQ(framesOf(kSubPushReply, AvDirection::ToServer).size(), 1u);
  const auto reply = framesOf(kSubPushReply, AvDirection::ToServer)[0];
  // The reply repeats the sequence of the push it answers.
  EXPECT_EQ(reply.seq, framesOf(kSubPush, AvDirection::ToClient)[0].seq);

  // Told not to answer: handled, no reply.
  m_pushSink->answer = false;
  ASSERT_TRUE(server_.push(kProcUin, kSubPush, be32(2)));
  // With no reply to wait for, the recorded pushes tell when the second one has been handled.
  ASSERT_TRUE(wait([&] { return room.sink->locked([&] { return room.sink->pushes.size(); }) == 2; }));
  // A push rebuilt from parts comes by the merge path and carries its mark.
  const std::string merged = pushFrame(0x7000, kSubPush, kProcUin, room.info->dwRoomID, be32(3));
  // Handed to the processor directly, past the network, so it gets the merged mark where the two
  // pushes before it got the channel mark.
  room.proc->RecvMergedPacket(reinterpret_cast<const uint8_t*>(merged.data()),
                              static_cast<uint32_t>(merged.size()));
  ASSERT_TRUE(wait([&] { return room.sink->locked([&] { return room.sink->pushes.size(); }) == 3; }));
  // The same pointer and a count of 1 together show that three pushes, over two paths, shared one
  // handler.
  EXPECT_EQ(m_dispatch->handler(), first);
  EXPECT_EQ(Sc0x5B_0x5C::g_handlersMade.load(), 1);
  {
    std::lock_guard<std::mutex> lock(m_pushSink->lock);
    EXPECT_EQ(m_pushSink->values, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(m_pushSink->marks, (std::vector<uint8_t>{kChannelMarkChannel, kChannelMarkChannel, kChannelMarkMerged}));
  }
  // Still the one reply to the first push, since the answer flag stayed false for the second and
  // third.
  EXPECT_EQ(framesOf(kSubPushReply, AvDirection::ToServer).size(), 1u);
}

}  // namespace csjobloop
