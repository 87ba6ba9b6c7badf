// The full member list 0x0B / 0x0C against byte vectors worked out from its
// field tables (a whole list, a short one, a missing count), and its job
// over a processor that keeps the request: the body, the start, error and
// callback lines, what the caller's callback hears for each outcome, and
// the refusal of a second fetch while one is pending.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RoomCmdTestSupport.h"
#include "RoomLogicTestSupport.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x0B_0x0C.h"

namespace fetchall_test {

using roomtest::Bytes;
using roomtest::hex;

constexpr uint64_t kSelf = 0x2711;  // 10001

// Hands the decoded reply to the caller, who must release it. EXPECT is used because the fatal
// ASSERT form does not compile in a function that returns a value.
Cs0x0B_0x0C::tagDataReply* decode(const Bytes& body) {
  Cs0x0B_0x0C::CCmdCodec codec;
  Cs0x0B_0x0C::tagDataReply* reply = nullptr;
  EXPECT_TRUE(codec.Decode(body.data(), static_cast<uint32_t>(body.size()), &reply, nullptr));
  return reply;
}

// Covers both directions of the codec. The request is nothing but the 32-bit sequence, high byte
// first.
TEST(FetchAllCodecTest, TheRequestIsTheSequenceAndTheReplyReadsEveryField) {
  auto* send = new Cs0x0B_0x0C::tagDataSend();
  EXPECT_EQ(send->wSubCmdSend, 0x0B);
  EXPECT_EQ(send->wSubCmdReply, 0x0C);
  EXPECT_EQ(send->dwTryCount, 10u);
  EXPECT_EQ(send->dwRetryInterval, 1000u);
  send->dwSeq = 0x01020304;
  Cs0x0B_0x0C::CCmdCodec codec;
  CBIBuffer body;
  ASSERT_TRUE(codec.Encode(send, body));
  EXPECT_EQ(roomtest::bytesOf(body), hex("01020304"));
  send->Release();

  // Capturing starts before the decode, so a report of a broken body would be counted below.
  xptest::LogCapture capture;
  // Two 32-bit values and a 16-bit count come first, then 10 bytes per entry (8 of id, one flag,
  // one client type), then a last 32-bit value.
  Cs0x0B_0x0C::tagDataReply* reply = decode(hex(
      "0000000A 00000007 0002 "
      "0000000000002711 02 01 "
      "00000000FFFF2712 13 00 "
      "DEADBEEF"));
  EXPECT_EQ(reply->dwFirstValue, 10u);
  EXPECT_EQ(reply->dwUpdateSeq, 7u);
  ASSERT_EQ(reply->users.size(), 2u);
  EXPECT_EQ(reply->users[0].u64Uin, kSelf);
  EXPECT_EQ(reply->users[0].cFlag, 0x02);
  EXPECT_EQ(reply->users[0].cClientType, 0x01);
  // The id has the top bit of its low half set, so reading it through a signed 32-bit value would
  // fill the upper half with ones and fail here.
  EXPECT_EQ(reply->users[1].u64Uin, 0xFFFF2712u);
  EXPECT_EQ(reply->users[1].cFlag, 0x13);
  EXPECT_EQ(reply->dwLastValue, 0xDEADBEEFu);
  EXPECT_EQ(roomtest::brokenCodecLines(capture), 0);
  reply->Release();
}

// The announced count alone decides how many entries the reply holds. Entries the body no longer
// covers are zeroed instead of left out, and decoding still returns true.
TEST(FetchAllCodecTest, ABrokenListKeepsEveryAnnouncedEntryAndIsReportedOnce) {
  struct Case {
    // entries is the size the list must have, goodEntries how many of them, from the front, carry
    // data. brokenLines is the number of log lines: one report counts as 5, wherever the body
    // ends, and a whole body gives 0.
    const char* name;
    const char* body;
    size_t entries;
    size_t goodEntries;
    int brokenLines;
  };
  const Case cases[] = {
      // Five announced, three there: the last two zeroed, one report.
      {"ends after the third entry",
       "00000000 00000007 0005 0000000000002711 02 00 0000000000002712 02 00 0000000000002713 02 00", 5, 3, 5},
      // The fourth entry stops inside its user id.
      {"ends inside the fourth entry",
       "00000000 00000007 0005 0000000000002711 02 00 0000000000002712 02 00 0000000000002713 02 00 00000000",
       5, 3, 5},
      // No count: no list, the count's report only.
      {"ends before the count", "00000000 00000007", 0, 0, 5},
      // An empty list is read whole, the last value with it.
      {"empty list", "00000000 00000007 0000 00000001", 0, 0, 0},
  };
  for (const Case& c : cases) {
    // A new capture for each case keeps the lines of earlier cases out of the count.
    xptest::LogCapture capture;
    Cs0x0B_0x0C::tagDataReply* reply = decode(hex(c.body));
    EXPECT_EQ(reply->dwUpdateSeq, 7u) << c.name;
    // Fatal, because the loop below indexes up to c.entries.
    ASSERT_EQ(reply->users.size(), c.entries) << c.name;
    for (size_t i = 0; i < c.entries; ++i) {
      if (i < c.goodEntries) {
        // The ids in the bodies are consecutive, so entry 2 must be 0x2711 + 2 = 0x2713.
        EXPECT_EQ(reply->users[i].u64Uin, 0x2711 + i) << c.name << " entry " << i;
        EXPECT_EQ(reply->users[i].cFlag, 0x02) << c.name << " entry " << i;
      } else {
        EXPECT_EQ(reply->users[i].u64Uin, 0u) << c.name << " entry " << i;
        EXPECT_EQ(reply->users[i].cFlag, 0u) << c.name << " entry " << i;
      }
    }
    EXPECT_EQ(roomtest::brokenCodecLines(capture), c.brokenLines) << c.name;
    reply->Release();
  }
}

// Notes the result and update sequence of each callback. A missing reply is noted as -1; the
// sequence is unsigned 32-bit and stored in 64 bits, so no real one can be mistaken for it.
class FetchHeard : public Cs0x0B_0x0C::IFetchAllCallback {
 public:
  void OnCallback(int32_t result, Cs0x0B_0x0C::tagDataReply* reply) override {
    results.push_back(result);
    seqs.push_back(reply ? static_cast<int64_t>(reply->dwUpdateSeq) : -1);
  }
  std::vector<int32_t> results;
  std::vector<int64_t> seqs;
};

// Gives each test a fresh job on a processor that keeps requests until the test answers them, plus
// one callback. The fixture owns a reference to the job and to the callback and releases both in
// TearDown.
class FetchAllJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // kSelf becomes the client's own id, the one the job looks for in a received list.
    AVGAPI_SetSDKEnv(kSelf, 14, 0x010203, tag_bi_stru16(u"/data"));
    LogWriter::GetInstance()->SetLogLevel(5);
    job_ = new Cs0x0B_0x0C::CCsCmdJob();
    job_->SetProcessorProxy(held_.proxy);
    heard_ = new FetchHeard();
  }
  void TearDown() override {
    job_->Release();
    heard_->Release();
  }
  roomcmdtest::CapturingProcessor& processor() { return *held_.processor; }

  // As the first member it is built before the processor and destroyed after it. It gathers lines
  // for the whole test, so the counts below are running totals.
  roomtest::WriterLines lines_;
  roomcmdtest::HeldProcessor held_;
  Cs0x0B_0x0C::CCsCmdJob* job_ = nullptr;
  FetchHeard* heard_ = nullptr;
};

// The client stands second in this list, so finding it takes a search past the first entry.
TEST_F(FetchAllJobTest, AListWithTheClientIsAcceptedOnTheProcessorsThread) {
  ASSERT_TRUE(job_->FetchAll(4, heard_));
  ASSERT_EQ(processor().requests.size(), 1u);
  EXPECT_EQ(processor().requests[0].safe, 0) << "the outcome stays on the processor's thread";
  EXPECT_EQ(processor().requests[0].body, hex("00000004"));
  EXPECT_EQ(lines_.count("FetchAll Start(dwSeq=4)"), 1);
  // The job stays busy from the accepted fetch until the answer has been delivered.
  EXPECT_TRUE(job_->IsBusy());

  const Bytes list = hex("00000000 00000007 0002 0000000000002712 02 00 0000000000002711 02 00 00000000");
  processor().answer(0, &list, 0);
  EXPECT_EQ(heard_->results, std::vector<int32_t>{0});
  EXPECT_EQ(heard_->seqs, std::vector<int64_t>{7});
  EXPECT_EQ(lines_.count("FetchAll Callback(eResult=0, nRetCode=0)"), 1);
  EXPECT_EQ(lines_.count("SelfUin is not found in Cs0x0B_0x0C ReplyData"), 0);
  EXPECT_FALSE(job_->IsBusy());
  EXPECT_EQ(job_->GetCallback(), nullptr) << "the callback was taken out of the job";
}

// The result tells only whether a reply came; the server's own code appears in the log line. The
// missing client is logged only when the code is 0 and the list is not empty.
TEST_F(FetchAllJobTest, AnyReplyIsResultZeroAndOnlyAListWithoutTheClientIsLogged) {
  struct Case {
    const char* name;
    const char* body;
    int32_t code;
    int selfLines;
  };
  const Case cases[] = {
      {"others only", "00000000 00000007 0002 0000000000002712 02 00 0000000000002713 02 00 00000000", 0, 1},
      {"no change", "00000000 00000004 0000 00000000", -15, 0},
      {"refused, others listed", "00000000 00000004 0001 0000000000002712 02 00 00000000", -8, 0},
      {"empty list", "00000000 00000004 0000 00000000", 0, 0},
  };
  // Log lines add up over the loop, so the expected count does too: 1 after the first case and
  // still 1 after the last.
  int selfLines = 0;
  for (const Case& c : cases) {
    // Cleared so that the comparison sees this case's callback alone.
    heard_->results.clear();
    // Each fetch passes the callback anew, since the job gives it up with every answer.
    ASSERT_TRUE(job_->FetchAll(4, heard_)) << c.name;
    const Bytes body = hex(c.body);
    // The code travels unsigned, -15 as 0xFFFFFFF1, and must come out of the log as -15 again.
    processor().answer(0, &body, static_cast<uint32_t>(c.code));
    EXPECT_EQ(heard_->results, std::vector<int32_t>{0}) << c.name;
    selfLines += c.selfLines;
    EXPECT_EQ(lines_.count("SelfUin is not found in Cs0x0B_0x0C ReplyData"), selfLines) << c.name;
  }
  EXPECT_EQ(lines_.count("FetchAll Callback(eResult=0, nRetCode=-15)"), 1);
}

TEST_F(FetchAllJobTest, ATimeOutOrAMissingReplyReachesTheCallerWithoutAReply) {
  ASSERT_TRUE(job_->FetchAll(4, heard_));
  processor().answer(kCsCmdResultTimeout, nullptr);
  ASSERT_TRUE(job_->FetchAll(4, heard_));
  processor().answer(kCsCmdResultFail, nullptr);
  // A timeout is -2 and a failure -1, in the order of the two fetches. The second fetch also shows
  // that the job is free again after a timeout.
  EXPECT_EQ(heard_->results, (std::vector<int32_t>{-2, -1}));
  EXPECT_EQ(heard_->seqs, (std::vector<int64_t>{-1, -1}));
  EXPECT_EQ(lines_.count("FetchAll Callback(eResult=-2, nRetCode=1)"), 1);
  EXPECT_EQ(lines_.count("FetchAll Callback(eResult=-1, nRetCode=1)"), 1);
}

TEST_F(FetchAllJobTest, ASecondFetchWhileOneIsPendingIsRefused) {
  ASSERT_TRUE(job_->FetchAll(4, heard_));
  auto* second = new FetchHeard();
  // The refusal must leave the pending fetch untouched: no new request, no change of callback,
  // just one error line.
  EXPECT_FALSE(job_->FetchAll(5, second));
  EXPECT_EQ(lines_.count("FetchAll Error"), 1);
  EXPECT_EQ(processor().requests.size(), 1u);
  EXPECT_EQ(job_->GetCallback(), heard_) << "the pending fetch keeps its callback";
  const Bytes list = hex("00000000 00000004 0000 00000000");
  processor().answer(0, &list, 0);
  // The answer belongs to the first fetch, so second must hear nothing of it.
  EXPECT_EQ(heard_->results.size(), 1u);
  EXPECT_TRUE(second->results.empty());
  second->Release();
  // Without a processor nothing is sent.
  job_->SetProcessorProxy(nullptr);
  // No fetch is pending now, so the missing processor is the reason for this refusal.
  EXPECT_FALSE(job_->FetchAll(6, heard_));
  EXPECT_EQ(lines_.count("FetchAll Error"), 2);
}

}  // namespace fetchall_test
