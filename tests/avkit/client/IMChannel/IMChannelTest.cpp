// The IM channel without a signed-in bridge: request numbers, the answers
// before initialisation (on the main thread, after the call returned),
// initialisation, the reply adapters' hop from a worker, the process-wide
// holder and the identifier cache.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/client/IMChannel/AVIdentifierMap.h"
#include "avkit/client/IMChannel/IMChannel.h"
#include "avkit/client/IMChannel/IMChannelReplies.h"
#include "imkit/Vossa/source/VossaInt.h"
#include "imkit/Vossa/source/ZELGlobalConfig.h"
#include "platform/CrashReportKit.h"
#include "platform/LocalCrashReportKit.h"
#include "platform/MainLoop.h"
#include "tests/avkit/client/ClientTestSupport.h"

namespace avclienttest {
namespace {

// The length comes from GetSize(), so a body containing zero bytes is compared whole and not cut
// at the first of them.
std::string BytesOf(const CBIBuffer& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.GetNativeBuf()), buffer.GetSize());
}

CBIBuffer Body(const std::string& bytes) {
  CBIBuffer body;
  body.SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return body;
}

// One record serves all the sinks. Fields that a callback does not supply stay neutral: a success
// has code 0 and no text, an error has no body, and an init answer has id 0.
struct Answer {
  int32_t id = 0;
  int32_t code = 0;
  std::string text;
  std::string body;
  bool onMain = false;
};

// The thread is noted inside the callback, since afterwards it can no longer be told. The vectors
// have no lock, so the tests rely on delivery on the main thread, where they also read them.
class RelaySink : public MultiVideoCsCmdCallback {
 public:
  void OnSuccess(int32_t id, const CBIBuffer& body) override {
    successes.push_back({id, 0, "", BytesOf(body), plat::isMainThread()});
  }
  void OnError(int32_t id, int32_t code, const std::string& text) override {
    errors.push_back({id, code, text, "", plat::isMainThread()});
  }
  std::vector<Answer> successes;
  std::vector<Answer> errors;
};

class IdSink : public IdToIdCallback {
 public:
  void OnSuccess(uint32_t id, const AVIdPairList& got) override {
    successes.push_back(static_cast<int32_t>(id));
    // Only the latest list is kept, while successes gains an entry for each call.
    pairs = got;
  }
  void OnError(uint32_t id, int32_t code, const std::string& text) override {
    errors.push_back({static_cast<int32_t>(id), code, text, "", plat::isMainThread()});
  }
  std::vector<int32_t> successes;
  std::vector<Answer> errors;
  AVIdPairList pairs;
};

class InitSink : public InitCallback {
 public:
  void Callback(int32_t code, const std::string& text) override {
    calls.push_back({0, code, text, "", plat::isMainThread()});
  }
  std::vector<Answer> calls;
};

// Each test gets its own channel.
class IMChannelTest : public MainThreadTest {
 protected:
  void SetUp() override {
    MainThreadTest::SetUp();
    // The channel and the sinks are reference counted. Each new leaves the test with one
    // reference, which TearDown gives back with Release() rather than delete.
    channel_ = new CIMChannel();
    relay_ = new RelaySink();
    ids_ = new IdSink();
    init_ = new InitSink();
  }
  void TearDown() override {
    // The base fixture is torn down first, while the test's references still keep the channel and
    // the sinks alive; only then are they dropped, in the reverse order of their creation.
    MainThreadTest::TearDown();
    init_->Release();
    ids_->Release();
    relay_->Release();
    channel_->Release();
  }
  // Posted answers are delivered only while the loop runs, so a test can check that nothing has
  // arrived, call this, and then check what did.
  static void RunLoop() { plat::MainLoop::main().runUntilIdle(); }

  CIMChannel* channel_ = nullptr;
  RelaySink* relay_ = nullptr;
  IdSink* ids_ = nullptr;
  InitSink* init_ = nullptr;
};

TEST_F(IMChannelTest, RequestNumbersStartAt1AndSkip0WhenTheCounterWraps) {
  const CBIBuffer body = Body("req");
  int32_t id = 0;
  // The number is written to the out-parameter before the call returns, although the answer comes
  // later. All four kinds of request tested here draw from the same counter.
  channel_->MultiVideoAppRequest(body, relay_, &id);
  EXPECT_EQ(id, 1);
  channel_->MultiVideoInfoRequest(body, relay_, &id);
  EXPECT_EQ(id, 2);
  channel_->TinyIdToIdentifier({1}, ids_, &id);
  EXPECT_EQ(id, 3);
  channel_->IdentifierToTinyId("0", "1400", {"anna"}, ids_, &id);
  EXPECT_EQ(id, 4);
  // This request takes number 5 without reporting it, which is why the next one reports 6.
  channel_->MultiVideoAppRequest(body, relay_, nullptr);
  channel_->MultiVideoAppRequest(body, relay_, &id);
  EXPECT_EQ(id, 6) << "a request without an out-parameter takes a number too";

  // The counter holds the last number used, and the next is one higher. From -1 that would be 0,
  // which is skipped, giving 1. From INT32_MAX it wraps to INT32_MIN, so negative numbers are
  // valid and only 0 is left out.
  const struct {
    int32_t counter;
    int32_t next;
  } wraps[] = {{-1, 1}, {INT32_MAX, INT32_MIN}, {-2, -1}, {0, 1}};
  for (const auto& w : wraps) {
    channel_->SetRequestCounterForTesting(w.counter);
    channel_->MultiVideoAppRequest(body, relay_, &id);
    EXPECT_EQ(id, w.next) << "counter " << w.counter;
  }
  // The refusals queued above are delivered here, while the sinks are still alive, instead of
  // being left for a later test's loop.
  RunLoop();
}

TEST_F(IMChannelTest, RequestsBeforeInitAreAnsweredNotInitOnTheMainThreadAfterTheCallReturned) {
  const CBIBuffer body = Body("req");
  int32_t app = 0;
  int32_t info = 0;
  int32_t tiny = 0;
  int32_t ident = 0;
  channel_->MultiVideoAppRequest(body, relay_, &app);
  channel_->MultiVideoInfoRequest(body, relay_, &info);
  channel_->TinyIdToIdentifier({10001}, ids_, &tiny);
  channel_->IdentifierToTinyId("0", "1400", {"anna"}, ids_, &ident);
  // The quality report answers through an InitCallback and has no request number, so its answer is
  // counted in init_->calls.
  channel_->QualityReportRequest(body, init_);
  channel_->QualityReportRequest(body, nullptr);
  EXPECT_TRUE(relay_->errors.empty()) << "answered later, never inside the call";
  EXPECT_TRUE(ids_->errors.empty());
  RunLoop();
  // The errors arrive in the order of the requests, so index 0 belongs to the app request and
  // index 1 to the info request. The same holds for the two conversions below.
  ASSERT_EQ(relay_->errors.size(), 2u);
  EXPECT_EQ(relay_->errors[0].id, app);
  EXPECT_EQ(relay_->errors[0].id, 1);
  EXPECT_EQ(relay_->errors[1].id, info);
  ASSERT_EQ(ids_->errors.size(), 2u);
  EXPECT_EQ(ids_->errors[0].id, tiny);
  EXPECT_EQ(ids_->errors[1].id, ident);
  ASSERT_EQ(init_->calls.size(), 1u) << "the report without a callback tells nobody";
  // Gathers the 2 relay, 2 conversion and 1 report answers, since all five must carry the same
  // code and text and arrive on the main thread.
  std::vector<Answer> all = relay_->errors;
  all.insert(all.end(), ids_->errors.begin(), ids_->errors.end());
  all.insert(all.end(), init_->calls.begin(), init_->calls.end());
  for (const Answer& a : all) {
    EXPECT_EQ(a.code, 1);
    EXPECT_EQ(a.text, "IMChannel is not init");
    EXPECT_TRUE(a.onMain);
  }
  EXPECT_TRUE(relay_->successes.empty());
  EXPECT_TRUE(ids_->successes.empty());
}

TEST_F(IMChannelTest, ARequestFromAWorkerIsAnsweredOnTheMainThread) {
  int32_t id = 0;
  std::thread worker([&] { channel_->MultiVideoAppRequest(Body("w"), relay_, &id); });
  // The join orders the worker's write to id before the read below. It does not run the main loop,
  // so the refusal is still waiting at that point.
  worker.join();
  EXPECT_EQ(id, 1);
  EXPECT_TRUE(relay_->errors.empty());
  RunLoop();
  ASSERT_EQ(relay_->errors.size(), 1u);
  EXPECT_EQ(relay_->errors[0].id, 1);
  EXPECT_TRUE(relay_->errors[0].onMain);
}

TEST_F(IMChannelTest, TheConfigurationRequestCarries0AndTakesNoNumber) {
  // The number 0 is free for this request because the counter never hands it out. The app request
  // that follows still gets 1, which shows that the counter was not moved.
  channel_->MultiVideoConfigRequest(Body("cfg"), relay_);
  int32_t id = 0;
  channel_->MultiVideoAppRequest(Body("req"), relay_, &id);
  EXPECT_EQ(id, 1);
  RunLoop();
  ASSERT_EQ(relay_->errors.size(), 2u);
  EXPECT_EQ(relay_->errors[0].id, 0);
  EXPECT_EQ(relay_->errors[0].code, 1);
  EXPECT_EQ(relay_->errors[1].id, 1);
}

TEST_F(IMChannelTest, InitCompletesWith0OnTheMainThreadAndTwiceInARowCompletesBoth) {
  EXPECT_EQ(channel_->GetState(), kIMChannelStateIdle);
  channel_->Init(init_);
  // The second Init is made before the first has completed. Both name the same sink, so two
  // entries in calls mean that neither was dropped or merged with the other.
  channel_->Init(init_);
  EXPECT_TRUE(init_->calls.empty());
  EXPECT_EQ(channel_->GetState(), kIMChannelStateIdle) << "nothing before the main thread's turn";
  RunLoop();
  ASSERT_EQ(init_->calls.size(), 2u);
  for (const Answer& a : init_->calls) {
    EXPECT_EQ(a.code, 0);
    EXPECT_EQ(a.text, "");
    EXPECT_TRUE(a.onMain);
  }
  EXPECT_EQ(channel_->GetState(), kIMChannelStateReady);
  // Init on a channel that is already ready completes as well, and the state does not fall back on
  // the way.
  channel_->Init(init_);
  RunLoop();
  EXPECT_EQ(init_->calls.size(), 3u);
  EXPECT_EQ(channel_->GetState(), kIMChannelStateReady);
}

TEST_F(IMChannelTest, TheChannelIsReadyBeforeItsCallerHearsOfTheInit) {
  class Probe : public InitCallback {
   public:
    explicit Probe(CIMChannel* channel) : channel_(channel) {}
    // Reading the state inside the callback is the point of the test: checked after RunLoop(), the
    // order of the state change and the callback could no longer be seen.
    void Callback(int32_t, const std::string&) override { state = channel_->GetState(); }
    CIMChannel* channel_;
    // Stays -1 if the callback never runs, so a missing call fails the check too.
    int32_t state = -1;
  };
  auto* probe = new Probe(channel_);
  channel_->Init(probe);
  RunLoop();
  EXPECT_EQ(probe->state, kIMChannelStateReady);
  probe->Release();
}

TEST_F(IMChannelTest, UninitActsAtOnceAndRequestsAreRefusedAgain) {
  // A null callback is accepted: nobody is told, but the channel still becomes ready once the loop
  // has run.
  channel_->Init(nullptr);
  RunLoop();
  ASSERT_EQ(channel_->GetState(), kIMChannelStateReady);
  // Unlike Init, this changes the state inside the call, so it is checked without running the
  // loop.
  channel_->Uninit();
  EXPECT_EQ(channel_->GetState(), kIMChannelStateIdle);
  channel_->MultiVideoInfoRequest(Body("x"), relay_, nullptr);
  RunLoop();
  ASSERT_EQ(relay_->errors.size(), 1u);
  EXPECT_EQ(relay_->errors[0].text, "IMChannel is not init");
  // A second Uninit on an idle channel leaves it idle.
  channel_->Uninit();
  EXPECT_EQ(channel_->GetState(), kIMChannelStateIdle);
}

TEST_F(IMChannelTest, AChannelGoneBeforeItsPostedWorkRanStillAnswers) {
  // The posted record holds the channel: it runs although the test's
  // reference went first.
  auto* channel = new CIMChannel();
  channel->MultiVideoAppRequest(Body("x"), relay_, nullptr);
  // This drops the test's only reference while the answer is still queued. The id checked below is
  // 1 because the new channel counts from its own start.
  channel->Release();
  RunLoop();
  ASSERT_EQ(relay_->errors.size(), 1u);
  EXPECT_EQ(relay_->errors[0].id, 1);
}

// --- reply adapters ------------------------------------------------------------

using ReplyAdapterTest = IMChannelTest;

TEST_F(ReplyAdapterTest, AWorkerThreadReplyReachesTheCallbackOnTheMainThreadAfterTheWorkerReturned) {
  auto reply = std::make_shared<CMultiVideoCsCmdCallback>(relay_, 9);
  std::thread worker([reply] {
    // The length is passed explicitly: two control bytes and the five letters of \"reply\" make 7.
    reply->OnSuccess("\x01\x02reply", 7);
    // The first reply has been accepted but not yet delivered, and this one is dropped all the
    // same: what settles the adapter is the reply itself, not its delivery.
    reply->OnError(5, "late");
  });
  worker.join();
  EXPECT_TRUE(relay_->successes.empty());
  // With the worker finished, this is the test's last reference to the adapter, so the posted work
  // has to keep alive whatever it needs for the delivery.
  reply.reset();
  RunLoop();
  ASSERT_EQ(relay_->successes.size(), 1u);
  EXPECT_EQ(relay_->successes[0].id, 9);
  EXPECT_EQ(relay_->successes[0].body, std::string("\x01\x02reply", 7));
  EXPECT_TRUE(relay_->successes[0].onMain);
  EXPECT_TRUE(relay_->errors.empty()) << "one answer only";
}

TEST_F(ReplyAdapterTest, OnTheMainThreadAReplyIsDeliveredAtOnceAndOnce) {
  auto reply = std::make_shared<CMultiVideoCsCmdCallback>(relay_, 4);
  // On the main thread the adapter calls the sink directly, so the error is there without any turn
  // of the loop.
  reply->OnError(6001, "parse response package fail");
  ASSERT_EQ(relay_->errors.size(), 1u);
  EXPECT_EQ(relay_->errors[0].id, 4);
  EXPECT_EQ(relay_->errors[0].code, 6001);
  EXPECT_EQ(relay_->errors[0].text, "parse response package fail");
  reply->OnSuccess("x", 1);
  EXPECT_TRUE(relay_->successes.empty());
  // An adapter without a callback takes a reply and tells nobody; the test only needs this to
  // return normally.
  auto silent = std::make_shared<CMultiVideoCsCmdCallback>(nullptr, 5);
  silent->OnSuccess("x", 1);
}

TEST_F(ReplyAdapterTest, ConversionRepliesBecomePairsAndAnEmptyListIsError1) {
  OMUserIdResp response;
  IMUserId anna;
  anna.userid = "anna";
  anna.tinyid = 10001;
  IMUserId ben;
  ben.userid = "ben";
  ben.tinyid = 10002;
  response.userList = {anna, ben};
  auto reply = std::make_shared<CIdToIdCallback>(ids_, 3);
  // The pointer refers to the thread's own copy of the response, which is gone once the thread has
  // ended. The pairs must therefore be taken out inside OnResponse, before the hop to the main
  // thread.
  std::thread([reply, response] { reply->OnResponse(&response); }).join();
  EXPECT_TRUE(ids_->successes.empty());
  RunLoop();
  ASSERT_EQ(ids_->successes, std::vector<int32_t>{3});
  EXPECT_EQ(ids_->pairs, (AVIdPairList{{10001, "anna"}, {10002, "ben"}}));

  auto empty = std::make_shared<CIdToIdCallback>(ids_, 4);
  OMUserIdResp none;
  // This runs on the main thread, so the error arrives at once. An empty list counts as a failure
  // with code 1 and no text, not as a success without pairs.
  empty->OnResponse(&none);
  ASSERT_EQ(ids_->errors.size(), 1u);
  EXPECT_EQ(ids_->errors[0].id, 4);
  EXPECT_EQ(ids_->errors[0].code, 1);
  EXPECT_EQ(ids_->errors[0].text, "");
}

TEST_F(ReplyAdapterTest, TheInitAdapterTellsEverySinkInListOrder) {
  std::vector<std::string> order;
  class Named : public InitCallback {
   public:
    Named(std::vector<std::string>* order, std::string name) : order_(order), name_(std::move(name)) {}
    void Callback(int32_t code, const std::string& text) override {
      order_->push_back(name_ + ":" + std::to_string(code) + ":" + text);
    }
    std::vector<std::string>* order_;
    std::string name_;
  };
  auto* first = new Named(&order, "first");
  auto* second = new Named(&order, "second");
  auto reply = std::make_shared<CInitCallback>();
  reply->AddSink(first);
  // A null sink between two real ones is passed over and does not disturb the order of the others.
  reply->AddSink(nullptr);
  reply->AddSink(second);
  // The test's references go before the reply comes, so the adapter must hold its own on each sink
  // added.
  first->Release();
  second->Release();
  std::thread([reply] { reply->Callback(7000, "Unkown Failed"); }).join();
  EXPECT_TRUE(order.empty());
  reply.reset();
  RunLoop();
  EXPECT_EQ(order, (std::vector<std::string>{"first:7000:Unkown Failed", "second:7000:Unkown Failed"}));
}

// --- the holder ---------------------------------------------------------------

class IMChannelHelpTest : public MainThreadTest {
 protected:
  void SetUp() override {
    MainThreadTest::SetUp();
    // The switch and the linked kit have to be in place before a holder creates the shared
    // channel, because that is when the version is reported.
    ZELGlobalConfig::sharedInstance().setEnableCrashReport(true);
    kit_ = std::make_shared<plat::LocalCrashReportKit>();
    plat::CrashReportKit::setLinked(kit_);
  }
  void TearDown() override {
    // The linked kit is process-wide, so it is taken out here before the next test can report to
    // it.
    plat::CrashReportKit::setLinked(nullptr);
    MainThreadTest::TearDown();
  }
  std::vector<std::string> VersionsGiven() const {
    std::vector<std::string> versions;
    for (const auto& call : kit_->recorder().callsOf("setSdkConfig")) {
      // Other configuration keys are passed over. The values keep the order of the calls, and each
      // channel created adds one.
      if (call.args["key"].asString() == kAvSdkVersionKey) versions.push_back(call.args["value"].asString());
    }
    return versions;
  }
  std::shared_ptr<plat::LocalCrashReportKit> kit_;
};

TEST_F(IMChannelHelpTest, HoldersAtTheSameTimeShareAChannelAndTheNextAfterTheLastGetsAFreshOne) {
  IMChannel* first_channel = nullptr;
  {
    IMChannelHelp first;
    ASSERT_NE(first.GetChannel(), nullptr);
    first_channel = first.GetChannel();
    EXPECT_EQ(VersionsGiven(), std::vector<std::string>{"1.8.1"});
    // Making the shared channel ready gives it a mark: the second holder must see Ready, and a
    // fresh channel later must see Idle.
    first->Init(nullptr);
    plat::MainLoop::main().runUntilIdle();
    IMChannelHelp second;
    EXPECT_EQ(second.GetChannel(), first_channel);
    EXPECT_EQ(static_cast<CIMChannel*>(second.GetChannel())->GetState(), kIMChannelStateReady);
    EXPECT_EQ(VersionsGiven().size(), 1u) << "told once while the channel lives";
  }
  IMChannelHelp again;
  ASSERT_NE(again.GetChannel(), nullptr);
  // The state is compared rather than the address, since a new channel may be allocated where the
  // old one was. Idle and a second version report show that it is a new object.
  EXPECT_EQ(static_cast<CIMChannel*>(again.GetChannel())->GetState(), kIMChannelStateIdle);
  EXPECT_EQ(VersionsGiven(), (std::vector<std::string>{"1.8.1", "1.8.1"}));
}

TEST_F(IMChannelHelpTest, AnInstalledTestChannelIsHandedOutWithoutTouchingTheSharedOne) {
  auto* test_channel = new CIMChannel();
  CIMChannel::SetInstanceForTesting(test_channel);
  {
    IMChannelHelp help;
    EXPECT_EQ(help.GetChannel(), test_channel);
    // The version is reported when the shared channel is created, so an empty list shows that the
    // holder did not create one.
    EXPECT_TRUE(VersionsGiven().empty());
  }
  // The installed channel is taken out before the next holder asks, so that one gets the shared
  // channel. The test keeps its own reference and releases it at the end.
  CIMChannel::SetInstanceForTesting(nullptr);
  IMChannelHelp shared;
  EXPECT_NE(shared.GetChannel(), test_channel);
  EXPECT_EQ(VersionsGiven().size(), 1u);
  test_channel->Release();
}

// --- the identifier cache --------------------------------------------------------

TEST(AVIdentifierMapTest, ATinyIdAddedAgainMapsToTheNewIdentifierAndBothIdentifiersKeepIt) {
  // The map is a single instance for the process, so each test clears it before use and again at
  // the end.
  CAVIdentifierMap* map = CAVIdentifierMap::GetInstance();
  ASSERT_EQ(map, CAVIdentifierMap::GetInstance());
  map->Clear();
  map->Add({{5, "x"}});
  map->Add({{5, "y"}});
  EXPECT_EQ(map->GetIdentifierByTinyId(5), "y");
  // The two directions are kept separately: adding {5, \"y\"} overwrites what 5 maps to, but the
  // entry from \"x\" to 5 stays.
  EXPECT_EQ(map->GetTinyIdByIdentifier("x"), 5u);
  EXPECT_EQ(map->GetTinyIdByIdentifier("y"), 5u);
  map->Clear();
  EXPECT_EQ(map->GetIdentifierByTinyId(5), "");
  EXPECT_EQ(map->GetTinyIdByIdentifier("x"), 0u);
  EXPECT_EQ(map->GetTinyIdByIdentifier("y"), 0u);
}

TEST(AVIdentifierMapTest, PairsOfOneListAreAddedInOrderAndUnknownKeysGiveNothing) {
  CAVIdentifierMap* map = CAVIdentifierMap::GetInstance();
  map->Clear();
  // The name \"anna\" first maps to 7 and then to 8, while 7 and 8 each keep \"anna\", because
  // only the direction from the identifier is overwritten.
  map->Add({{7, "anna"}, {8, "anna"}, {9, "ben"}});
  EXPECT_EQ(map->GetTinyIdByIdentifier("anna"), 8u) << "the later pair wins";
  EXPECT_EQ(map->GetIdentifierByTinyId(7), "anna");
  EXPECT_EQ(map->GetIdentifierByTinyId(8), "anna");
  EXPECT_EQ(map->GetIdentifierByTinyId(9), "ben");
  EXPECT_EQ(map->GetIdentifierByTinyId(10), "");
  EXPECT_EQ(map->GetTinyIdByIdentifier("carl"), 0u);
  map->Add({});
  EXPECT_EQ(map->GetIdentifierByTinyId(9), "ben");
  map->Clear();
}

TEST(AVIdentifierMapTest, ThreadsMayAddAndLookUpAtTheSameTime) {
  CAVIdentifierMap* map = CAVIdentifierMap::GetInstance();
  map->Clear();
  std::vector<std::thread> threads;
  for (uint64_t t = 0; t < 4; ++t) {
    threads.emplace_back([map, t] {
      for (uint64_t i = 0; i < 200; ++i) {
        // The ranges do not overlap: thread 0 uses 0 to 199 and thread 3 uses 3000 to 3199. No
        // other thread writes the same key, so the lookup right after the add has one right
        // answer.
        const uint64_t tiny = t * 1000 + i;
        map->Add({{tiny, "user" + std::to_string(tiny)}});
        EXPECT_EQ(map->GetIdentifierByTinyId(tiny), "user" + std::to_string(tiny));
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // The last pair of the last thread, 3 * 1000 + 199 = 3199, is still found after all threads have
  // been joined.
  EXPECT_EQ(map->GetTinyIdByIdentifier("user3199"), 3199u);
  map->Clear();
}

}  // namespace
}  // namespace avclienttest
