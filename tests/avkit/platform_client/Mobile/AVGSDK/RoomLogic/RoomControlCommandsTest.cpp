// The room controls (option, administrator, AV state, ability in both
// forms), the view request and the ban notice against byte vectors worked
// out from their field tables, and their jobs over a processor that keeps
// their requests: start and callback lines, refusals and what each caller
// callback hears.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RoomCmdTestSupport.h"
#include "RoomLogicTestSupport.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x13_0x14.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x1B9_0x1BA.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x25_0x26.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x2B_0x2C.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x71_0x72.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0xB9_0xBA.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x29_0x2A.h"

namespace roomcontrol_test {

using roomtest::Bytes;
using roomtest::hex;

// An option whose TLV form is one item: tag 1, length 1, the client type.
tagAVGAbilityOption* clientTypeOption(uint8_t clientType) {
  // The flag and the field are set together, as the flag marks which part of the option is filled.
  // The caller holds the returned reference and must Release it.
  auto* option = new tagAVGAbilityOption();
  option->dwFlag = EAOF_CLIENTTYPE;
  option->general.cClientType = clientType;
  return option;
}

// Jobs made here share one proxy to a processor that stores requests instead of sending them. A
// test starts a job, inspects requests[0], then plays the server by calling answer(), which runs
// the job's callback before it returns.
class RoomControlJobTest : public ::testing::Test {
 protected:
  // The tests count log lines as part of the expected behaviour, so the level is set before any
  // job runs.
  void SetUp() override { LogWriter::GetInstance()->SetLogLevel(5); }
  // The test owns the returned reference and has to Release it. Since the proxy is shared,
  // clearing it cuts off every job made this way.
  template <class TJob>
  TJob* newJob() {
    auto* job = new TJob();
    job->SetProcessorProxy(held_.proxy);
    return job;
  }
  roomcmdtest::CapturingProcessor& processor() { return *held_.processor; }

  roomtest::WriterLines lines_;
  roomcmdtest::HeldProcessor held_;
};

// ---- option, administrator, AV state -------------------------------------------

class OptionHeard : public IAVGModifyOptionCallback {
 public:
  // The vectors here grow together, so index n in each describes the nth callback.
  void OnCallback(int32_t result, Cs0x2B_0x2C::tagDataReply* reply, bool security, bool video,
                  bool audio) override {
    results.push_back(result);
    replied.push_back(reply != nullptr);
    flags.push_back({security, video, audio});
  }
  std::vector<int32_t> results;
  std::vector<bool> replied;
  std::vector<std::vector<bool>> flags;
};

TEST_F(RoomControlJobTest, ModifyOptionSendsTheLowByteOfEachFlagAndReportsThemAsBooleans) {
  auto* job = newJob<Cs0x2B_0x2C::CCsCmdJob>();
  auto* heard = new OptionHeard();
  // 2 is deliberately neither 0 nor 1: it travels as 02 and appears as 2 in the log, yet the
  // callback hears it as true.
  ASSERT_TRUE(job->ModifyOption(2, 0, 1, heard));
  ASSERT_EQ(processor().requests.size(), 1u);
  EXPECT_EQ(processor().requests[0].safe, 1);
  EXPECT_EQ(processor().requests[0].send->wSubCmdSend, 0x2B);
  EXPECT_EQ(processor().requests[0].send->dwTryCount, 10u);
  EXPECT_EQ(processor().requests[0].send->dwRetryInterval, 1000u);
  // One byte for each flag in argument order, then a zero word.
  EXPECT_EQ(processor().requests[0].body, hex("02 00 01 00000000"));
  EXPECT_EQ(lines_.count("ModifyOption Start(eSecurityFlag=2, eVideoFlag=0, eAudioFlag=1)"), 1);
  // A job carries one request at a time. This second start is refused with an error line, and the
  // waiting request is left as it was.
  EXPECT_FALSE(job->ModifyOption(1, 1, 1, heard));
  EXPECT_EQ(lines_.count("ModifyOption Error"), 1);
  EXPECT_EQ(processor().requests.size(), 1u);

  const Bytes reply = hex("00000000");
  processor().answer(kCsCmdResultOk, &reply, 0);
  ASSERT_EQ(heard->results.size(), 1u);
  EXPECT_EQ(heard->results[0], kCsCmdResultOk);
  EXPECT_TRUE(heard->replied[0]);
  EXPECT_EQ(heard->flags[0], (std::vector<bool>{true, false, true}));
  EXPECT_EQ(lines_.count("ModifyOption Callback(eResult=0, nRetCode=0, eSecurityFlag=2, eVideoFlag=0, eAudioFlag=1)"),
            1);

  // Only the low byte travels: 0x100 is sent as 0 and reported false.
  ASSERT_TRUE(job->ModifyOption(0x100, 0x1FF, 0, heard));
  // The answered request is gone from the list, so index 0 is the new one. 0x100 keeps only 00 and
  // 0x1FF keeps only FF.
  EXPECT_EQ(processor().requests[0].body, hex("00 FF 00 00000000"));
  // With no reply body and no code given, the callback gets a null reply, and the log shows
  // nRetCode=1.
  processor().answer(kCsCmdResultTimeout, nullptr);
  ASSERT_EQ(heard->results.size(), 2u);
  EXPECT_EQ(heard->results[1], kCsCmdResultTimeout);
  EXPECT_FALSE(heard->replied[1]);
  // The booleans come from the narrowed bytes, not the arguments: 0x100 became 0 and is false,
  // while 0x1FF became 255 and is true.
  EXPECT_EQ(heard->flags[1], (std::vector<bool>{false, true, false}));
  EXPECT_EQ(lines_.count("ModifyOption Callback(eResult=-2, nRetCode=1, eSecurityFlag=0, eVideoFlag=255, eAudioFlag=0)"),
            1);
  job->Release();
  heard->Release();
}

class AdminHeard : public IAVGModifyGAdminCallback {
 public:
  void OnCallback(int32_t result, Cs0x71_0x72::tagDataReply* reply, uint32_t type) override {
    results.push_back(result);
    // All ones stands for a missing reply, so it can't be confused with a reply whose value is 0.
    values.push_back(reply ? reply->dwValue : 0xFFFFFFFF);
    types.push_back(type);
  }
  std::vector<int32_t> results;
  std::vector<uint32_t> values, types;
};

TEST_F(RoomControlJobTest, ModifyGAdminSendsTheTargetAndTypeAndANonZeroCodeFails) {
  auto* job = newJob<Cs0x71_0x72::CCsCmdJob>();
  auto* heard = new AdminHeard();
  ASSERT_TRUE(job->ModifyGAdmin(0x0102030405060708ull, 3, heard));
  // Eight bytes of target, high byte first, then the type in one byte and a zero word.
  EXPECT_EQ(processor().requests[0].body, hex("0102030405060708 03 00000000"));
  EXPECT_EQ(processor().requests[0].safe, 1);
  EXPECT_EQ(lines_.count("ModifyGAdmin Start(eType=3)"), 1);
  const Bytes reply = hex("0000002A");
  // The transport result is OK but the code is 9, so the job reports kCsCmdResultFail. The body is
  // still decoded, which is why the value 0x2A reaches the callback.
  processor().answer(kCsCmdResultOk, &reply, 9);
  ASSERT_EQ(heard->results.size(), 1u);
  EXPECT_EQ(heard->results[0], kCsCmdResultFail);
  EXPECT_EQ(heard->values[0], 0x2Au) << "the reply is handed over with the failure";
  EXPECT_EQ(heard->types[0], 3u);
  EXPECT_EQ(lines_.count("ModifyGAdmin Callback(eResult=-1, nRetCode=9, eType=3)"), 1);
  job->Release();
  heard->Release();
}

// Each callback adds one entry to each vector, which lets the test compare three runs of the same
// job at the end.
class StateHeard : public IAVGChangeAVStateCallback {
 public:
  void OnCallback(int32_t result, Cs0x25_0x26::tagDataReply* reply, uint32_t changeType,
                  uint32_t changeResult) override {
    results.push_back(result);
    replied.push_back(reply != nullptr);
    types.push_back(changeType);
    changeResults.push_back(changeResult);
  }
  std::vector<int32_t> results;
  std::vector<bool> replied;
  std::vector<uint32_t> types, changeResults;
};

TEST_F(RoomControlJobTest, ChangeAVStateReportsItsChangeResultAndNoneAfterATimeout) {
  auto* job = newJob<Cs0x25_0x26::CCsCmdJob>();
  auto* heard = new StateHeard();
  ASSERT_TRUE(job->ChangeAVState(3, heard));
  // The change type takes a single byte and is followed by a zero word.
  EXPECT_EQ(processor().requests[0].body, hex("03 00000000"));
  EXPECT_EQ(lines_.count("ChangeAVState Start(eChangeType=3)"), 1);
  // The first word is the change result, 5, and the second is zero.
  const Bytes reply = hex("00000005 00000000");
  processor().answer(kCsCmdResultOk, &reply, 0);

  // The same job can start again as soon as its answer has been delivered; no new job is needed.
  ASSERT_TRUE(job->ChangeAVState(1, heard));
  processor().answer(kCsCmdResultTimeout, nullptr);

  ASSERT_TRUE(job->ChangeAVState(3, heard));
  const Bytes refused = hex("00000007 00000000");
  // A refusal carries 7 both as the code and in the body. The code turns the result into a
  // failure, and the body supplies the change result.
  processor().answer(kCsCmdResultOk, &refused, 7);

  ASSERT_EQ(heard->results, (std::vector<int32_t>{kCsCmdResultOk, kCsCmdResultTimeout, kCsCmdResultFail}));
  EXPECT_EQ(heard->replied, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(heard->types, (std::vector<uint32_t>{3, 1, 3}));
  // The middle entry is 0 because a timeout has no reply to read from; the 5 of the run before is
  // not carried over.
  EXPECT_EQ(heard->changeResults, (std::vector<uint32_t>{5, 0, 7}));
  EXPECT_EQ(lines_.count("ChangeAVState Callback(eResult=0, nRetCode=0, eChangeType=3, eChangeResult=5)"), 1);
  EXPECT_EQ(lines_.count("ChangeAVState Callback(eResult=-2, nRetCode=1, eChangeType=1, eChangeResult=0)"), 1);
  EXPECT_EQ(lines_.count("ChangeAVState Callback(eResult=-1, nRetCode=7, eChangeType=3, eChangeResult=7)"), 1);
  job->Release();
  heard->Release();
}

TEST_F(RoomControlJobTest, WithoutAProcessorEveryStartFailsWithItsErrorLine) {
  auto* option = newJob<Cs0x2B_0x2C::CCsCmdJob>();
  auto* admin = newJob<Cs0x71_0x72::CCsCmdJob>();
  auto* state = newJob<Cs0x25_0x26::CCsCmdJob>();
  auto* view = newJob<Cs0x13_0x14::CCsCmdJob>();
  // Cleared after the jobs were made, because they reach the processor through this shared proxy.
  // One call therefore leaves all four without a processor.
  held_.proxy->SetRefObject(nullptr);
  EXPECT_FALSE(option->ModifyOption(1, 1, 1, nullptr));
  EXPECT_FALSE(admin->ModifyGAdmin(1, 1, nullptr));
  EXPECT_FALSE(state->ChangeAVState(1, nullptr));
  EXPECT_FALSE(view->RequestView(nullptr, 0, 1, nullptr));
  for (const char* line : {"ModifyOption Error", "ModifyGAdmin Error", "ChangeAVState Error", "RequestView Error"})
    EXPECT_EQ(lines_.count(line), 1) << line;
  // Puts the proxy back as the fixture set it up before the jobs are released.
  held_.proxy->SetRefObject(held_.processor);
  for (auto* job : std::vector<CRefCountSafe*>{option, admin, state, view}) job->Release();
}

// ---- ability, both forms -------------------------------------------------------------

class AbilityHeard : public IAVGChangeAVAbilityCallback {
 public:
  void OnCallback(int32_t result, tagCsCmdDataReply* reply) override {
    results.push_back(result);
    // No reference is taken on the reply, so after the callback these pointers are good only for a
    // null check.
    replies.push_back(reply);
    // The cast yields null for a null reply and for the TLV family's reply, and neither adds an
    // entry. A protobuf reply without a result or value is recorded as 0.
    if (auto* pb = dynamic_cast<Cs0x1B9_0x1BA::tagDataReply*>(reply))
      abilityResults.push_back(pb->pAbilityRes && pb->pAbilityRes->pValue ? *pb->pAbilityRes->pValue : 0);
  }
  std::vector<int32_t> results;
  std::vector<tagCsCmdDataReply*> replies;
  std::vector<uint32_t> abilityResults;
};

TEST_F(RoomControlJobTest, TheTLVAbilityChangeSendsTheAbilityItemsThenAWord) {
  // Held through the base class that both ability families share, so the tests drive either one
  // with the same calls.
  CChangeAVAbilityHandler* job = newJob<Cs0xB9_0xBA::CCsCmdJob>();
  auto* heard = new AbilityHeard();
  tagAVGAbilityOption* option = clientTypeOption(7);
  ASSERT_TRUE(job->ChangeAVAbility(option, heard));
  ASSERT_EQ(processor().requests.size(), 1u);
  EXPECT_FALSE(processor().requests[0].protobuf);
  EXPECT_EQ(processor().requests[0].safe, 1);
  // After a leading 0001 comes the option's only item, tag 0001, length 0001 and value 07, and
  // then a zero word.
  EXPECT_EQ(processor().requests[0].body, hex("0001 0001 0001 07 00000000"));
  EXPECT_EQ(lines_.count("ChangeAVAbility Start(dwFlags=1)"), 1);
  // Pointer equality shows that the option is not copied, so changing it while the request waits
  // would change what the request refers to.
  EXPECT_EQ(dynamic_cast<Cs0xB9_0xBA::tagDataSend*>(processor().requests[0].send)->pAbilityOption, option)
      << "the request holds the option itself";
  // The refused start logs its own error line and does not disturb the first request, which is
  // still answered below.
  EXPECT_FALSE(job->ChangeAVAbility(option, heard)) << "one at a time";
  EXPECT_EQ(lines_.count("ChangeAVAbility Error"), 1);
  processor().answer(kCsCmdResultTimeout, nullptr);
  ASSERT_EQ(heard->results, (std::vector<int32_t>{kCsCmdResultTimeout}));
  EXPECT_EQ(heard->replies[0], nullptr);
  EXPECT_EQ(lines_.count("ChangeAVAbility Callback(eResult=-2, nRetCode=1, dwFlags=1)"), 1);
  option->Release();
  job->Release();
  heard->Release();
}

// The null check comes before the job records anything. A refused call therefore leaves no pending
// state and no stored callback that could block or confuse a later start.
TEST_F(RoomControlJobTest, BothAbilityFamiliesRefuseANullOptionBeforeSendingAnything) {
  auto* tlv = newJob<Cs0xB9_0xBA::CCsCmdJob>();
  auto* pb = newJob<Cs0x1B9_0x1BA::CCsCmdJob>();
  auto* heard = new AbilityHeard();
  for (CChangeAVAbilityHandler* job : std::vector<CChangeAVAbilityHandler*>{tlv, pb})
    EXPECT_FALSE(job->ChangeAVAbility(nullptr, heard));
  // Both families write the same line, hence 2. Its wording differs from the "ChangeAVAbility
  // Error" logged when a job is already busy.
  EXPECT_EQ(lines_.count("ChangeAVAbility Param Error"), 2);
  EXPECT_TRUE(processor().requests.empty());
  EXPECT_FALSE(tlv->IsPending());
  EXPECT_FALSE(pb->IsPending());
  EXPECT_EQ(tlv->GetCallback(), nullptr);
  EXPECT_EQ(pb->GetCallback(), nullptr);
  tlv->Release();
  pb->Release();
  heard->Release();
}

TEST_F(RoomControlJobTest, TheProtobufAbilityChangeGoesOutFramedAndATimeoutNamesTheRequestsFlags) {
  CChangeAVAbilityHandler* job = newJob<Cs0x1B9_0x1BA::CCsCmdJob>();
  auto* heard = new AbilityHeard();
  tagAVGAbilityOption* option = clientTypeOption(7);
  // Adds a second flag to the client type's 1. The sum logged below is 513, so this flag is worth
  // 512.
  option->dwFlag |= EAOF_BYTE10;
  ASSERT_TRUE(job->ChangeAVAbility(option, heard));
  ASSERT_EQ(processor().requests.size(), 1u);
  EXPECT_TRUE(processor().requests[0].protobuf);
  EXPECT_EQ(processor().requests[0].safe, 1);
  EXPECT_EQ(processor().requests[0].send->wSubCmdSend, 0x1B9);
  // A protobuf key is the field number shifted left by three plus the wire type: 5 * 8 + 2 = 42,
  // or 0x2A.
  EXPECT_EQ(processor().requests[0].body[0], 0x2A) << "field 5, length-delimited";
  EXPECT_EQ(lines_.count("ChangeAVAbility Start(dwFlags=513)"), 1);
  processor().answer(kCsCmdResultTimeout, nullptr);
  // There is no reply to take flags from after a timeout, so the 513 comes from the option in the
  // request.
  EXPECT_EQ(lines_.count("ChangeAVAbility Callback(eResult=-2, nRetCode=1, dwFlags=513)"), 1);
  ASSERT_EQ(heard->results, (std::vector<int32_t>{kCsCmdResultTimeout}));
  EXPECT_EQ(heard->replies[0], nullptr);

  // A reply with the negotiation result hands it over.
  ASSERT_TRUE(job->ChangeAVAbility(option, heard));
  // Three nested messages around one number: field 5 with 6 bytes, field 1 with 4, field 1 with 2,
  // and inside it field 1 as the varint 7. Changing the innermost bytes means adjusting each
  // enclosing length.
  const Bytes withResult = hex("2A 06 0A 04 0A 02 08 07");
  processor().answer(kCsCmdResultOk, &withResult, 0);
  ASSERT_EQ(heard->results.size(), 2u);
  EXPECT_EQ(heard->results[1], kCsCmdResultOk);
  // One entry for two callbacks, since the earlier timeout had a null reply and added nothing.
  EXPECT_EQ(heard->abilityResults, (std::vector<uint32_t>{7}));
  option->Release();
  job->Release();
  heard->Release();
}

// ---- view request -------------------------------------------------------------------

class ViewHeard : public IAVGRequestViewCallback {
 public:
  // Keeps whether a reply came beside the result, so a timeout and an answered request can be told
  // apart in both.
  void OnCallback(int32_t result, tagCsCmdDataReply* reply) override {
    results.push_back(result);
    replied.push_back(reply != nullptr);
  }
  std::vector<int32_t> results;
  std::vector<bool> replied;
};

TEST_F(RoomControlJobTest, RequestViewWritesEachEntryHeightFirstThenTheFlags) {
  auto* job = newJob<Cs0x13_0x14::CCsCmdJob>();
  auto* heard = new ViewHeard();
  // Width comes before height in the entry, as the logged 320x240 shows, but the wire has them the
  // other way round.
  const Cs0x13_0x14::tagViewEntry views[2] = {{7, 320, 240, 0}, {9, 192, 144, 0}};
  ASSERT_TRUE(job->RequestView(views, 2, 1, heard));
  ASSERT_EQ(processor().requests.size(), 1u);
  EXPECT_EQ(processor().requests[0].safe, 1);
  // A two-byte count, then 17 bytes per entry: 8 for the id, 2 for height, 2 for width, 1 and 4
  // more that are zero here. The flags word ends it, giving 2 + 2 * 17 + 4 = 40. For the first
  // entry, 00F0 is 240 and 0140 is 320.
  const Bytes expected = hex("0002"
                             "0000000000000007 00F0 0140 00 00000000"
                             "0000000000000009 0090 00C0 00 00000000"
                             "00000001");
  EXPECT_EQ(expected.size(), 40u);
  EXPECT_EQ(processor().requests[0].body, expected);
  EXPECT_EQ(lines_.count("[0] 7 - 320x240"), 1);
  EXPECT_EQ(lines_.count("[1] 9 - 192x144"), 1);
  EXPECT_EQ(lines_.count("RequestView Start(dwCount=2, dwFlags = 1"), 1);
  EXPECT_FALSE(job->RequestView(views, 2, 1, heard)) << "refused while the first waits";
  EXPECT_EQ(lines_.count("RequestView Error"), 1);
  EXPECT_EQ(processor().requests.size(), 1u);
  processor().answer(kCsCmdResultTimeout, nullptr);
  EXPECT_EQ(lines_.count("RequestView Callback(eResult=-2, nRetCode=1)"), 1);

  // No views: the empty list and the flags.
  ASSERT_TRUE(job->RequestView(nullptr, 0, 3, heard));
  EXPECT_EQ(processor().requests[0].body, hex("0000 00000003"));
  const Bytes reply = hex("00000000");
  processor().answer(kCsCmdResultOk, &reply, 0);
  EXPECT_EQ(lines_.count("RequestView Callback(eResult=0, nRetCode=0)"), 1);
  EXPECT_EQ(heard->results, (std::vector<int32_t>{kCsCmdResultTimeout, kCsCmdResultOk}));
  EXPECT_EQ(heard->replied, (std::vector<bool>{false, true}));
  job->Release();
  heard->Release();
}

TEST_F(RoomControlJobTest, RequestViewRefusesANullListWithACountAndSizesBeyondSixteenBits) {
  auto* job = newJob<Cs0x13_0x14::CCsCmdJob>();
  // The same null pointer that passes with a count of 0 is refused here, because the count
  // promises an entry to read.
  EXPECT_FALSE(job->RequestView(nullptr, 1, 1, nullptr));
  // 65536 is the first width that no longer fits the two-byte field; cut to 16 bits it would read
  // as 0. The height of 70000 below would likewise turn into 4464.
  const Cs0x13_0x14::tagViewEntry wide[1] = {{7, 65536, 240, 0}};
  const Cs0x13_0x14::tagViewEntry tall[1] = {{7, 320, 70000, 0}};
  EXPECT_FALSE(job->RequestView(wide, 1, 1, nullptr));
  EXPECT_FALSE(job->RequestView(tall, 1, 1, nullptr));
  EXPECT_TRUE(processor().requests.empty());
  // A refusal on size or on the null list leaves the job idle, which lets the valid request below
  // go out on the same job.
  EXPECT_FALSE(job->IsPending());
  // The largest size the two-byte fields can hold, sent as FFFF for both height and width.
  const Cs0x13_0x14::tagViewEntry widest[1] = {{7, 65535, 65535, 0}};
  // The callback may be null; the request is still sent.
  ASSERT_TRUE(job->RequestView(widest, 1, 2, nullptr));
  EXPECT_EQ(processor().requests[0].body, hex("0001 0000000000000007 FFFF FFFF 00 00000000 00000002"));
  job->Release();
}

// ---- ban notice ---------------------------------------------------------------------

class BanHeard : public IBanSink {
 public:
  // Copies the record, so the checks made after the push has been released don't rely on the
  // handler's own object.
  void OnNotify(Sc0x29_0x2A::tagBanRecord* record) override { records.push_back(*record); }
  std::vector<Sc0x29_0x2A::tagBanRecord> records;
};

TEST_F(RoomControlJobTest, ABanNoticeOfEitherTypeReachesTheSinkAndIsAnswered) {
  auto* handler = new Sc0x29_0x2A::CScPushJob();
  handler->SetProcessorProxy(held_.proxy);
  auto* heard = new BanHeard();
  // Set before the first push, since the sink is where the handler delivers the decoded record.
  handler->SetSink(heard);
  // Type 2 goes first, so records[0] is the one with bBan false and records[1], from type 1, has
  // it true.
  for (const char* type : {"02", "01"}) {
    // The body is the type byte, an eight-byte 0x2711 and three words: 3C is 60 for the time, 1E
    // is 30 for the remaining time, and 5 is the reserve.
    tagScPushPacketRecv* push =
        roomcmdtest::newPush(0x29, hex(std::string(type) + " 0000000000002711 0000003C 0000001E 00000005"));
    EXPECT_TRUE(handler->OnRecvScPush(push));
    // The test gives up its push right after the call. The record has already reached the sink by
    // then, as nothing is waited for before the checks.
    push->Release();
  }
  ASSERT_EQ(heard->records.size(), 2u);
  EXPECT_FALSE(heard->records[0].bBan);
  EXPECT_TRUE(heard->records[1].bBan);
  for (const Sc0x29_0x2A::tagBanRecord& r : heard->records) {
    EXPECT_EQ(r.u64Uin, 0x2711u);
    EXPECT_EQ(r.dwTime, 60u);
    EXPECT_EQ(r.dwRemainTime, 30u);
    EXPECT_EQ(r.dwReserve, 5u);
  }
  EXPECT_EQ(lines_.count("HandleRecvData. type = 2, time = 60, remian time = 30, reserve = 5."), 1);
  EXPECT_EQ(lines_.count("HandleRecvData. type = 1, time = 60, remian time = 30, reserve = 5."), 1);
  ASSERT_EQ(processor().pushReplies.size(), 2u);
  // Each push gets its own reply, a single zero word under 0x2A, whichever type it carried.
  for (const auto& reply : processor().pushReplies) {
    EXPECT_EQ(reply.subCmd, 0x2A);
    EXPECT_EQ(reply.body, hex("00000000"));
  }
  handler->Release();
  heard->Release();
}

}  // namespace roomcontrol_test
