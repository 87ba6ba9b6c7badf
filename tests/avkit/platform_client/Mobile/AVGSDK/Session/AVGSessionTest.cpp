/*
 * Drives CAVGSession through its public calls and its sinks, from room entry and quit to stream
 * routing, hello contents and the QoS push. The fixture makes the session with a recording context
 * and a recording media engine, and gets the room signature from a loopback server. Events reach
 * the context sink, which wakes the tests' waits; other tests call the room or audio sink directly
 * and read the result. The quality statistics record belongs to the process, so the session tests
 * compare it before and after instead of expecting absolute counts. The factory for the engine
 * must be chosen before InitMediaEngine, since a second InitMediaEngine keeps the engine it finds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../RoomLogic/AVGRoomLogicTestSupport.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/AVGQualityStatistics.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAccessCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCmdPackets.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomLogicProxy.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x15_0x16.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/AVGSession.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x115_0x116.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x11B_0x11C.h"
#include "platform/AppPaths.h"
#include "platform/AudioSession.h"
#include "platform/AudioUnit.h"
#include "platform/WavFile.h"
#include "tests/avkit/comp/libKAVO/EngineTestSupport.h"
#include "avkit/platform_client/Mobile/AVGSDK/AudioLogic/AVGAudioLogic.h"
#include "avkit/platform_client/Mobile/Common/TerminalInfo/TerminalInfo.h"
#include "platform/MainLoop.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

// POSIX leaves it to the program to declare this. PeerProcess copies it, so that the child gets
// this process's environment plus one variable.
extern char** environ;

namespace avgsession_test {

using roomlogictest::loopbackServer;

// What the context hears, with the thread each event came on.
struct SinkEvent {
  std::string name;
  std::string text;
  // The two numbers depend on the event: old and new state, sub-command and code, or sender and
  // sequence. Events with one number leave b at 0.
  int64_t a = 0;
  int64_t b = 0;
  bool onMain = false;
};

// Plays the context of the session. Ordinary events go through add, which stores them under the
// lock and wakes the waiting test; the QoS push and the hello call have fields of their own,
// because tests compare their contents in more detail.
class RecordingSessionSink : public IAVGSessionSink {
 public:
  explicit RecordingSessionSink(csproctest::Signal* signal) : m_signal(signal) {}
  void RoomLogic_OnStateChanged(uint32_t oldState, uint32_t newState) override {
    add({"StateChanged", "", oldState, newState});
  }
  void RoomLogic_OnServerRefused(uint16_t subCmd, int32_t code) override { add({"ServerRefused", "", subCmd, code}); }
  void RoomLogic_OnGroupVideoSecuritySet(uint8_t value) override { add({"Security", "", value, 0}); }
  void RoomLogic_OnRecvStream6(uint64_t sender, uint32_t seq, const uint8_t* body, uint32_t length) override {
    add({"Stream6", std::string(reinterpret_cast<const char*>(body), length), static_cast<int64_t>(sender), seq});
  }
  void RoomLogic_OnRecvStream9(uint64_t sender, uint32_t seq, const uint8_t* body, uint32_t length) override {
    add({"Stream9", std::string(reinterpret_cast<const char*>(body), length), static_cast<int64_t>(sender), seq});
  }
  // The reply is allocated here and handed out through the pointer without being released, so the
  // caller takes over its reference. Its sub-command is the one of the push plus 1.
  void RoomLogic_OnRecvOtherScPush(uint16_t subCmd, uint8_t, const uint8_t*, uint32_t,
                                   tagScPushDataReply** reply) override {
    add({"OtherPush", "", subCmd, 0});
    *reply = new tagScPushDataReply(static_cast<uint16_t>(subCmd + 1));
  }
  // A null user list is recorded as -1, which keeps it apart from an empty list with count 0.
  void RoomLogic_OnUserJoin(bi_array* users) override { add({"UserJoin", "", users ? users->GetCount() : -1, 0}); }
  // Answers the figures the hello tests look for: 123456 unless a test sets helloClock, and the
  // CPU values 500 and 900. The peer process sets another clock, which lets the server's frames be
  // told apart by session.
  void RoomLogic_OnHelloBegin(uint32_t* clock, uint16_t* processCpu, uint16_t* totalCpu) override {
    *clock = helloClock;
    ++helloBegins;
    *processCpu = 500;
    *totalCpu = 900;
  }
  void AudioLogic_OnDeviceStart(const char* deviceId, int32_t retCode) override {
    add({"AudioDeviceStart", deviceId, retCode, 0});
  }
  // Keeps the first user who started speaking, or 0 if nobody did, and the number who stopped. The
  // last two lists are not recorded.
  void AudioLogic_OnUserSwitch(const std::vector<uint64_t>& started, const std::vector<uint64_t>& stopped,
                               const std::vector<uint64_t>&, const std::vector<uint64_t>&) override {
    add({"UserSwitch", "", started.empty() ? 0 : static_cast<int64_t>(started[0]),
         static_cast<int64_t>(stopped.size())});
  }

  // The QoS push as the context saw it: the audio record and the first
  // view's width and height.
  void RoomLogic_OnRecvQosPush(ICoreRoomLogic*, const Sc0x11B_0x11C::tagAudioControl* audio,
                               const Sc0x11B_0x11C::tagVideoControl* video) override {
    const Sc0x11B_0x11C::tagViewRecord* view = video ? video->pView[0].get() : nullptr;
    std::lock_guard<std::mutex> lock(m_lock);
    // Only the address of the audio record is kept, as proof that the very same record was handed
    // through. The view's words are copied, because tests compare them after the call is over.
    // Nothing is notified here, so the tests read the result once the call has returned.
    qosAudio = audio;
    qosView = view ? std::vector<uint32_t>(view->dwValue, view->dwValue + 8) : std::vector<uint32_t>();
    qosViewAll = view ? std::vector<uint32_t>(std::begin(view->dwValue), std::end(view->dwValue))
                      : std::vector<uint32_t>();
    qosOnMain = plat::isMainThread();
    ++qosPushes;
  }
  std::atomic<uint32_t> helloClock{123456};
  std::atomic<int> helloBegins{0};
  // The tests read these fields directly, without m_lock. That works because they do so after the
  // push has returned on their own thread or after the pushing thread was joined.
  const Sc0x11B_0x11C::tagAudioControl* qosAudio = nullptr;
  std::vector<uint32_t> qosView;
  std::vector<uint32_t> qosViewAll;
  bool qosOnMain = false;
  int qosPushes = 0;

  // Hands out a copy, so a test can walk the events while other threads add more. countOf goes
  // through it and must not hold m_lock itself, since a std::mutex cannot be locked twice by one
  // thread.
  std::vector<SinkEvent> events() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_events;
  }
  size_t countOf(const std::string& name) {
    size_t n = 0;
    for (const SinkEvent& e : events()) n += e.name == name ? 1 : 0;
    return n;
  }

 private:
  void add(SinkEvent e) {
    // The thread is noted before anything else, on the thread that delivers the event; this is
    // what the onMain checks rest on. The lock is given up before notify, so a woken waiter can
    // read the events at once.
    e.onMain = plat::isMainThread();
    {
      std::lock_guard<std::mutex> lock(m_lock);
      m_events.push_back(std::move(e));
    }
    m_signal->notify();
  }
  // Borrowed from the fixture. The session can deliver events until it is gone, so the signal has
  // to outlive the session as well as this sink.
  csproctest::Signal* m_signal;
  std::mutex m_lock;
  std::vector<SinkEvent> m_events;
};

// The engine the session makes in these tests: the real one, except that
// it records the packets it is handed and reports a set quality word.
class RecordingEngine : public CMultiMediaEngine {
 public:
  struct Received {
    int32_t index;
    uint64_t sender;
    uint32_t seq;
    size_t length;
  };
  RecordingEngine() : CMultiMediaEngine(tag_bi_stru16()) {}
  // Notes the packet's address data and length but not its bytes, and does not pass it to the real
  // engine, so made-up bodies are never decoded. The lock is there because tests read the list
  // while packets may come in on another thread.
  int32_t ReceiveNetData(int32_t index, uint64_t uin, uint32_t seq, const uint8_t*, int32_t length) override {
    std::lock_guard<std::mutex> lock(m_lock);
    m_received.push_back({index, uin, seq, static_cast<size_t>(length)});
    return 1;
  }
  int32_t GetAudioQualityHistogram(uint64_t* out) override {
    if (!out) return 0;
    // A word of 0 stands for "not set": the caller's value is then left alone, although the answer
    // is still 1.
    if (m_word) *out = m_word;
    return 1;
  }
  // With set audio figures, the engine answers them (and notes each
  // refresh flag it was asked with) instead of its own.
  int32_t GetAudioStat(void* out, int32_t refresh) override {
    {
      std::lock_guard<std::mutex> lock(m_lock);
      // The set figures are answered under the lock together with the note of the refresh flag.
      // Without them the block ends first, so the real engine is called with m_lock free.
      if (m_audio) {
        m_refreshes.push_back(refresh);
        *static_cast<tagAudioStat*>(out) = *m_audio;
        return 1;
      }
    }
    return CMultiMediaEngine::GetAudioStat(out, refresh);
  }
  // With a set capture state, the audio encode stream answers it.
  int32_t IsStreamStarted(int32_t type) override {
    // Read once, so the check and the answer use the same value even if a test changes it in
    // between. The starting value -1 means no state was set, and the real engine then answers for
    // the audio encode stream as it does for other types.
    const int32_t capture = m_capture;
    if (type == enMEStream_AudioEnc && capture >= 0) return capture;
    return CMultiMediaEngine::IsStreamStarted(type);
  }
  std::vector<Received> received() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_received;
  }
  void setQualityWord(uint64_t word) { m_word = word; }
  void setAudioStat(const tagAudioStat& stat) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_audio = stat;
  }
  std::vector<int32_t> refreshes() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_refreshes;
  }
  void setCapture(bool running) { m_capture = running ? 1 : 0; }

  // Has the form the session's factory hook expects. The engine is built with an empty string
  // whatever string comes in, and the reference made by new goes to the caller.
  static int32_t create(const tag_bi_stru16&, IMultiMediaEngine** out, int32_t category) {
    if (!out) return 0;
    s_category = category;
    *out = new RecordingEngine();
    return 1;
  }
  static int32_t s_category;

 private:
  std::mutex m_lock;
  std::vector<Received> m_received;
  std::atomic<uint64_t> m_word{0};
  std::optional<tagAudioStat> m_audio;
  std::vector<int32_t> m_refreshes;
  std::atomic<int32_t> m_capture{-1};
};
int32_t RecordingEngine::s_category = -1;

// Gives a test one session, one recording sink, one ability option and a signature for the user
// kProcUin. The test may let the session go itself; it must then set session_ to null, or TearDown
// would release it a second time.
class SessionTest : public csproctest::ProcessorTest {
 protected:
  void SetUp() override {
    ProcessorTest::SetUp();
    // Installed before any test can call InitMediaEngine. A test that wants the real engine sets
    // the factory to null first and must then not use engine(), which casts to RecordingEngine.
    CAVGSession::SetMediaEngineFactoryForTesting(&RecordingEngine::create);
    sink_ = new RecordingSessionSink(&signal_);
    session_ = new CAVGSession();
    session_->Create(sink_);
    option_ = new tagAVGAbilityOption();
    // The signature comes from the server's answer to an enter-room command for this user. The
    // later room request presents it to the same server.
    signature_ = avtest::readEnterAnswer(
                     server_.appCommand(avtest::enterRoomPacket(csproctest::kProcUin, csproctest::kRelation)))
                     .signature;
  }
  // The session goes first, because it can still call the sink and the callbacks while it winds
  // down; their references are dropped after that. The factory is reset last, so the next user of
  // CAVGSession in this process does not inherit the recording engine.
  void TearDown() override {
    if (session_) release();
    option_->Release();
    sink_->Release();
    for (CRefCountSafe* c : callbacks_) c->Release();
    CAVGSession::SetMediaEngineFactoryForTesting(nullptr);
    ProcessorTest::TearDown();
  }
  void release() {
    // The task pointer is fetched while the session is still ours, as session_ may no longer be
    // touched after Release. Settling the task lets the work already queued on it finish before
    // the test gives up its sink.
    CXPTaskBase* task = session_->GetWorkTask();
    session_->Release();
    session_ = nullptr;
    ASSERT_TRUE(xptasktest::settle(task));
    ASSERT_TRUE(wait([] { return true; }));
  }
  // Sends the request to the fixture's server with a fresh recorder, and returns the session's own
  // answer. The recorder goes on callbacks_ even if the request is refused, so TearDown releases
  // it in both cases. A null option is allowed and is used on purpose by some tests.
  bool request(CAVGSession* session, tagAVGAbilityOption* option) {
    const tagAVGServerAddr server = loopbackServer(server_.tcpPort());
    auto* callback = new roomlogictest::RequestRecorder(&steps_);
    callbacks_.push_back(callback);
    return session->Request(0, &server, 1, option, reinterpret_cast<const uint8_t*>(signature_.data()),
                            static_cast<uint32_t>(signature_.size()), callback, 0);
  }
  // The binary road into the room over the fixture's server, with an
  // engine: the context has heard the room state 3.
  void enterRoom() {
    session_->SetUsePBProtocol(0);
    session_->InitMediaEngine();
    ASSERT_TRUE(request(session_, option_));
    // Waits for the state event and not for the answer to the request. The answer can still be
    // outstanding when this returns, so a test that counts outcomes must wait for that first one
    // itself.
    ASSERT_TRUE(wait([&] {
      for (const SinkEvent& e : sink_->events())
        if (e.name == "StateChanged" && e.b == kRoomStateInRoom) return true;
      return false;
    }));
  }
  // The binary road into the room, its request answered with success.
  void enterAnswered() {
    // Unlike enterRoom, this waits for the answer, so afterwards exactly one outcome is recorded
    // and a quit becomes outcome number two. A failed ASSERT leaves just this helper, which is why
    // callers wrap it in ASSERT_NO_FATAL_FAILURE.
    session_->SetUsePBProtocol(0);
    session_->InitMediaEngine();
    ASSERT_TRUE(request(session_, option_));
    ASSERT_TRUE(wait([&] { return steps_.outcomes().size() == 1; }));
    ASSERT_EQ(steps_.outcomes()[0].result, 0);
  }
  // A quit callback that records into the steps (the fixture releases it).
  roomlogictest::QuitRecorder* quitRecorder() {
    auto* quit = new roomlogictest::QuitRecorder(&steps_);
    callbacks_.push_back(quit);
    return quit;
  }
  // GetMediaEngine hands out a counted reference, which is given back at once. The returned
  // pointer is thus borrowed and good only while the session keeps its engine; Close ends that.
  // Without an engine the answer is null.
  RecordingEngine* engine() {
    IMultiMediaEngine* engine = nullptr;
    if (!session_->GetMediaEngine(&engine)) return nullptr;
    engine->Release();
    return static_cast<RecordingEngine*>(engine);
  }
  // Works like engine(): a borrowed pointer, or null when there is no logic. The query does not
  // create one, so tests can use it to check that nothing was made, and that Close dropped what
  // there was.
  CAVGAudioLogic* audio() {
    CAVGAudioLogic* audio = nullptr;
    if (!session_->QueryCoreAudioLogic(&audio)) return nullptr;
    audio->Release();
    return audio;
  }
  CAVGVideoLogic* video() {
    CAVGVideoLogic* video = nullptr;
    if (!session_->QueryCoreVideoLogic(&video)) return nullptr;
    video->Release();
    return video;
  }
  // Whether the test holds the last reference to the recording sink.
  bool sinkIsOnlyOurs() {
    // AddRef returns the new count. If the test is the last holder, its own reference and the one
    // just taken make 2; a session or a queued event that still holds the sink would make it more.
    const int32_t count = sink_->AddRef();
    sink_->Release();
    return count == 2;
  }
  // The receive counter's total once its window is closed.
  int32_t countedBytes() {
    // Closing the window takes time, so each call moves the manual clock on by 1000 ms. Callers
    // take the difference of two calls, because the total keeps growing.
    advanceMs(1000);
    session_->ReceiveCounter().Update();
    return session_->ReceiveCounter().GetTotalBytes();
  }
  // A received stream frame from `sender` whose body starts with the
  // counter value 0x11223344 and has `type` at byte 4.
  static tagStreamPacket* streamPacket(uint64_t sender, uint32_t length, uint8_t type) {
    auto* packet = new tagStreamPacket();
    packet->u64Uin = sender;
    packet->dwSeq = 77;
    std::string body(length, '\x5a');
    // The counter is stored low byte first: 44 33 22 11 reads back as 0x11223344. Byte 4, right
    // behind it, carries the type, so a body of up to four bytes would have no type at all. The
    // caller owns the packet and releases it.
    const char counter[4] = {'\x44', '\x33', '\x22', '\x11'};
    for (uint32_t i = 0; i < 4 && i < length; ++i) body[i] = counter[i];
    if (length > 4) body[4] = static_cast<char>(type);
    packet->bufBody.SetBuf(body.data(), length);
    return packet;
  }

  RecordingSessionSink* sink_ = nullptr;
  CAVGSession* session_ = nullptr;
  tagAVGAbilityOption* option_ = nullptr;
  std::string signature_;
  roomlogictest::StepRecorder steps_{&signal_};
  // One reference per recorder, kept until TearDown. A quit or request answer can come long after
  // the call that took the recorder, so a test must not release it early.
  std::vector<CRefCountSafe*> callbacks_;
};

TEST_F(SessionTest, AudioCategoryAnswersThreeOnlyForCategoryAndFlagOne) {
  struct Case {
    int32_t category, flag, answer;
  };
  // The pair (1, 1) becomes 3, while (1, 0) and (2, 1) answer their category unchanged: neither
  // value alone is enough.
  for (const Case& c : {Case{1, 1, 3}, Case{1, 0, 1}, Case{2, 1, 2}, Case{0, 0, 0}}) {
    session_->SetAudioCategory(c.category, c.flag);
    EXPECT_EQ(session_->GetAudioCategory(), c.answer) << c.category << "," << c.flag;
  }
}

TEST_F(SessionTest, InitMediaEngineMakesOneEngineWithItsLogicAndTheSessionAsSink) {
  // Back to the session's own factory, so this test sees a real engine. The category is set before
  // the engine is made, and the pair (1, 1) shows up in it as 3.
  CAVGSession::SetMediaEngineFactoryForTesting(nullptr);
  session_->SetAudioCategory(1, 1);
  session_->InitMediaEngine();
  IMultiMediaEngine* made = nullptr;
  ASSERT_TRUE(session_->GetMediaEngine(&made));
  made->Release();
  auto* first = static_cast<CMultiMediaEngine*>(made);
  EXPECT_EQ(CMultiMediaEngine::AudioCategory(), 3);
  EXPECT_EQ(first->SelfUin(), csproctest::kProcUin);
  EXPECT_EQ(first->Sink(), static_cast<IMediaEngineSink*>(session_));
  EXPECT_NE(audio(), nullptr);
  EXPECT_NE(video(), nullptr);
  // A second call must find the engine and keep it. Were it replaced, the audio and video logic
  // made along with the first engine would be left with the old one.
  session_->InitMediaEngine();
  IMultiMediaEngine* again = nullptr;
  ASSERT_TRUE(session_->GetMediaEngine(&again));
  again->Release();
  EXPECT_EQ(again, made);
}

TEST_F(SessionTest, LogicGettersWithoutOutCreateNothing) {
  // With no place to put the result the getters refuse and build nothing, which the two queries
  // after them confirm.
  EXPECT_FALSE(session_->GetCoreAudioLogic(nullptr));
  EXPECT_FALSE(session_->GetCoreVideoLogic(nullptr));
  EXPECT_EQ(audio(), nullptr);
  EXPECT_EQ(video(), nullptr);
  EXPECT_FALSE(session_->GetAudioLogic(static_cast<void**>(nullptr)));
  // Without an engine the engine figures answer 0 and leave outs alone.
  uint32_t a = 5, b = 6;
  session_->GetSpeechBreakState(&a, &b);
  EXPECT_EQ(a, 5u);
  EXPECT_EQ(b, 6u);
  EXPECT_EQ(session_->GetEngineQTVersion(), 0u);
}

TEST_F(SessionTest, AudioQualityWordFillsSevenRatesFromTheHighByteDown) {
  session_->InitMediaEngine();
  ASSERT_NE(engine(), nullptr);
  // Each byte of the word is one figure. The top byte, 01, is not among the rates; rate 0 is the
  // next byte, 02, and so on down to rate 6 in the lowest byte, 08.
  engine()->setQualityWord(0x0102030405060708ull);
  tagAVGQualityStatisticsRecord* record = AVGQualityStatistics::GetInstance()->GetRecord();
  session_->FillEngineAudioQualityRate();
  const uint32_t expected[7] = {2, 3, 4, 5, 6, 7, 8};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(record->audio.dwQualityRate[i], expected[i]) << i;
}

TEST_F(SessionTest, SecondRequestOrAcceptIsRefusedAndCreatesNothing) {
  session_->SetUsePBProtocol(0);
  session_->InitMediaEngine();
  ASSERT_TRUE(request(session_, option_));
  CAVGRoomLogicProxy* proxy = session_->Proxy();
  ASSERT_NE(proxy, nullptr);
  // The session holds one proxy, and its presence is what turns down a further Request or Accept.
  // The pointer is compared at the end to show that the first room was neither replaced nor
  // dropped by the refused calls.
  EXPECT_FALSE(request(session_, option_));
  const tagAVGServerAddr server = loopbackServer(server_.tcpPort());
  EXPECT_FALSE(session_->Accept(0, &server, 1, option_, reinterpret_cast<const uint8_t*>(signature_.data()),
                                static_cast<uint32_t>(signature_.size()), nullptr));
  EXPECT_EQ(session_->Proxy(), proxy);
}

TEST_F(SessionTest, RequestWithoutAbilityOptionKeepsTheProxyAndSendsNoRequest) {
  // The refusal comes after the proxy was made, so the session keeps an idle one. Other tests use
  // this call as a quick way to a proxy without entering a room.
  EXPECT_FALSE(request(session_, nullptr));
  ASSERT_NE(session_->Proxy(), nullptr);
  ASSERT_TRUE(xptasktest::settle(session_->GetWorkTask()));
  EXPECT_EQ(session_->Proxy()->GetRoomState(), kRoomStateIdle);
  EXPECT_TRUE(framesOf(testnet::kAvRoomRequest, testnet::AvDirection::ToServer).empty());
  // A valid option does not help any more, since the proxy left by the first try blocks the
  // second. Neither refusal reaches the request callback; the return value is the one sign of it.
  EXPECT_FALSE(request(session_, option_));
  EXPECT_TRUE(steps_.outcomes().empty());
}

TEST_F(SessionTest, ReceivedStreamsAreRoutedAndCountedByType) {
  session_->InitMediaEngine();
  ASSERT_NE(engine(), nullptr);
  ASSERT_NE(audio(), nullptr);
  ASSERT_NE(video(), nullptr);
  constexpr uint64_t kListed = 501;
  // Listed before the cases run, so the same kind of audio packet can be compared for a plain and
  // a listed sender.
  audio()->Blacklist_Add(kListed);
  // `toEngine` is how many packets the engine gets, `counted` how many bytes the receive counter
  // gains, and `toContext` the name of the sink event, or null if there is none.
  struct Case {
    const char* what;
    uint64_t sender;
    uint32_t length;
    uint8_t type;
    uint8_t forwarding;
    size_t toEngine;
    int32_t counted;
    const char* toContext;
  };
  // A body of 6 bytes is dropped and not counted, while 7 bytes are enough. Types 5, 8 and 10 are
  // dropped the same way. Types 6 and 9 go to the context. Blacklisted audio, camera video without
  // forwarding and screen video of type 7 do not reach the engine, yet their bytes count as
  // received.
  const Case cases[] = {
      {"6-byte body", 300, 6, 1, 1, 0, 0, nullptr},
      {"type 5", 300, 7, 5, 1, 0, 0, nullptr},
      {"type 8", 300, 7, 8, 1, 0, 0, nullptr},
      {"type 10", 300, 7, 10, 1, 0, 0, nullptr},
      {"type 6", 300, 7, 6, 1, 0, 7, "Stream6"},
      {"type 9", 300, 9, 9, 1, 0, 9, "Stream9"},
      {"audio", 300, 20, 1, 1, 1, 20, nullptr},
      {"blacklisted audio", kListed, 20, 1, 1, 0, 20, nullptr},
      {"camera video", 302, 30, 2, 1, 1, 30, nullptr},
      {"camera video, no forwarding", 303, 30, 3, 0, 0, 30, nullptr},
      {"screen video", 304, 12, 7, 1, 0, 12, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    session_->SetVideoForwarding(c.forwarding);
    // Engine packets, bytes and events pile up over the cases, so each case is judged by what it
    // adds.
    const size_t engineBefore = engine()->received().size();
    const int32_t bytesBefore = countedBytes();
    const size_t contextBefore = sink_->events().size();
    tagStreamPacket* packet = streamPacket(c.sender, c.length, c.type);
    session_->RoomSink()->OnRecvStream(nullptr, packet);
    packet->Release();
    EXPECT_EQ(engine()->received().size() - engineBefore, c.toEngine);
    EXPECT_EQ(countedBytes() - bytesBefore, c.counted);
    const std::vector<SinkEvent> events = sink_->events();
    ASSERT_EQ(events.size() - contextBefore, c.toContext ? 1u : 0u);
    if (c.toContext) {
      EXPECT_EQ(events.back().name, c.toContext);
      EXPECT_EQ(events.back().a, 300);
      EXPECT_EQ(events.back().b, 77);
      EXPECT_EQ(events.back().text.size(), c.length);
    }
    if (c.toEngine == 1) {
      const RecordingEngine::Received got = engine()->received().back();
      EXPECT_EQ(got.sender, c.sender);
      EXPECT_EQ(got.seq, 77u);
      EXPECT_EQ(got.length, c.length);
      // Audio goes to index 0, whereas camera video goes to the view index the video logic gave
      // its sender.
      EXPECT_EQ(got.index, c.type == 1 ? 0 : static_cast<int32_t>(video()->GetViewIndex(c.sender)));
    }
  }
  // The counter values went to the logic; video senders got view indexes.
  uint64_t counter = 0;
  // Being kept from the engine does not stop the bookkeeping: the blacklisted sender's counter is
  // stored, and sender 303 has a sequence and a view index although forwarding was off.
  EXPECT_TRUE(audio()->GetUserValue(kListed, &counter, true));
  EXPECT_EQ(counter, 0x11223344u);
  EXPECT_EQ(video()->GetUserVideoSeq(303), 0x11223344u);
  EXPECT_NE(video()->GetViewIndex(303), 0u);
  EXPECT_EQ(video()->GetUserVideoSeq(304), 0x11223344u);
}

TEST_F(SessionTest, SendDataNeedsSixBytesAndAProxy) {
  const uint8_t data[8] = {0, 0, 0, 1, 1, 0, 0, 0};
  EXPECT_EQ(session_->SendPacket(data, 8), 0);  // no proxy yet
  // Makes the proxy, so the two refusals that follow are due to the length alone. The first call
  // above had enough bytes but no proxy.
  ASSERT_FALSE(request(session_, nullptr));
  EXPECT_EQ(session_->SendPacket(data, 5), 0);
  EXPECT_EQ(session_->SendPacket(data, -1), 0);
  int32_t format = 9;
  // The format is overwritten with 0 and the call answers 1, with the other two pointers null.
  // Without a place for the format it answers 0.
  EXPECT_EQ(session_->GetRenderFormat(&format, nullptr, nullptr, 0), 1);
  EXPECT_EQ(format, 0);
  EXPECT_EQ(session_->GetRenderFormat(nullptr, nullptr, nullptr, 0), 0);
}

TEST_F(SessionTest, SpeakingEventsRunTheCheckOnTheSessionTask) {
  session_->InitMediaEngine();
  ASSERT_NE(audio(), nullptr);
  audio()->SetSpeakingCheck(1000, 3);
  uint64_t member = 4242;
  // Event 16 is accepted with 1 like the others, but does not mark the member as speaking. It is
  // settled and checked before the next event, so that a later mark cannot be put down to it.
  EXPECT_EQ(session_->OnEvent(0, 16, 0, &member), 1);
  ASSERT_TRUE(xptasktest::settle(session_->GetWorkTask()));
  EXPECT_FALSE(audio()->IsSpeaking(member));
  EXPECT_EQ(session_->OnEvent(0, kMediaEventChannelActivity, 0, &member), 1);
  // The voice event carries no user and stands for the session's own user, whereas the channel
  // event names its member through the pointer. That makes two speakers, and so two UserSwitch
  // events further down.
  EXPECT_EQ(session_->OnEvent(0, kMediaEventVoiceActivity, 0, nullptr), 1);
  ASSERT_TRUE(xptasktest::settle(session_->GetWorkTask()));
  EXPECT_TRUE(audio()->IsSpeaking(member));
  ASSERT_TRUE(wait([&] { return audio()->IsSpeaking(csproctest::kProcUin); }));
  // The speaker change reached the context on the main thread.
  ASSERT_TRUE(wait([&] { return sink_->countOf("UserSwitch") == 2; }));
  for (const SinkEvent& e : sink_->events()) {
    if (e.name == "UserSwitch") {
      EXPECT_TRUE(e.onMain);
    }
  }
}

TEST_F(SessionTest, WorkerEventsReachTheContextOnTheMainThreadAfterTheWorker) {
  IAudioSink* audioSink = session_->AudioSink();
  IAVGRoomSink* roomSink = session_->RoomSink();
  std::thread worker([&] {
    audioSink->OnDeviceStart("mic-1", 7);
    roomSink->OnServerRefused(nullptr, 0x9, -3);
    roomSink->OnGroupVideoSecuritySet(nullptr, 1);
  });
  worker.join();
  // The worker has finished its calls, but the main loop has not run since. An event found here
  // would have been delivered directly on the worker thread.
  EXPECT_TRUE(sink_->events().empty());
  // The context lets go of the session before the main thread runs.
  session_->Release();
  // From here the queued events are what keeps the session alive. Clearing the pointer also tells
  // TearDown that there is nothing left to release.
  session_ = nullptr;
  ASSERT_TRUE(wait([&] { return sink_->events().size() == 3; }));
  const std::vector<SinkEvent> events = sink_->events();
  // The three events arrive in the order the worker raised them, although they came in through two
  // different sinks.
  EXPECT_EQ(events[0].name, "AudioDeviceStart");
  EXPECT_EQ(events[0].text, "mic-1");
  EXPECT_EQ(events[0].a, 7);
  EXPECT_EQ(events[1].name, "ServerRefused");
  EXPECT_EQ(events[1].a, 0x9);
  EXPECT_EQ(events[1].b, -3);
  EXPECT_EQ(events[2].name, "Security");
  EXPECT_EQ(events[2].a, 1);
  for (const SinkEvent& e : events) {
    EXPECT_TRUE(e.onMain) << e.name;
  }
  // The last record let the session go, and with it its sink reference.
  EXPECT_TRUE(wait([&] { return sinkIsOnlyOurs(); }));
}

TEST_F(SessionTest, OtherPushOutsideTheRoomIsNotHandedOn) {
  // Leaves a proxy whose room is still idle. The push below is thus stopped by the room state and
  // not by the lack of a proxy.
  ASSERT_FALSE(request(session_, nullptr));
  auto* push = new tagScPushPacketRecv();
  push->wSubCmd = 0x70;
  session_->RoomSink()->OnRecvOtherScPush(nullptr, push);
  push->Release();
  EXPECT_EQ(sink_->countOf("OtherPush"), 0u);
}

TEST_F(SessionTest, CloseWithoutAProxyDropsAudioVideoAndEngineAndAnswersAtOnce) {
  session_->InitMediaEngine();
  ASSERT_NE(engine(), nullptr);
  auto* quit = new roomlogictest::QuitRecorder(&steps_);
  callbacks_.push_back(quit);
  // There is no room to leave, so the answer comes inside the call and the outcomes can be read
  // without waiting. The 5 passed in comes back as the result, and the room id is 0.
  session_->Close(5, quit);
  EXPECT_EQ(engine(), nullptr);
  EXPECT_EQ(audio(), nullptr);
  EXPECT_EQ(video(), nullptr);
  const auto outcomes = steps_.outcomes();
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].result, 5);
  EXPECT_EQ(outcomes[0].roomId, 0u);
  EXPECT_TRUE(outcomes[0].onMainThread);
}

TEST_F(SessionTest, EntersTheRoomAndQuitsWithOneQuitAnswer) {
  enterRoom();
  for (const SinkEvent& e : sink_->events()) {
    if (e.name == "StateChanged") {
      EXPECT_TRUE(e.onMain);
    }
  }
  // The state event that ended enterRoom may come before this answer. Waiting for it here makes
  // sure the quit below is outcome number two.
  ASSERT_TRUE(wait([&] { return steps_.outcomes().size() == 1; }));
  EXPECT_EQ(steps_.outcomes()[0].result, 0);
  // The completed option went out with the client's fields.
  EXPECT_EQ(option_->general.dwDevice, 1u);
  // The session fills in the caller's own option object, so the values can be read from option_.
  // rfind with position 0 tests whether the system name starts with "ios ".
  EXPECT_NE(option_->dwFlag & 1u, 0u);
  EXPECT_EQ(std::string(option_->general.strOS.GetStr()).rfind("ios ", 0), 0u);
  const uint8_t audioPacket[12] = {1, 0, 0, 0, 1, 9, 9, 9, 9, 9, 9, 9};
  EXPECT_NE(session_->SendPacket(audioPacket, sizeof audioPacket), 0);

  auto* quit = new roomlogictest::QuitRecorder(&steps_);
  callbacks_.push_back(quit);
  session_->Close(0, quit);
  // The engine is gone as soon as Close returns, but the proxy stays until the server has answered
  // the quit, hence the wait for it below.
  EXPECT_EQ(engine(), nullptr);
  ASSERT_TRUE(wait([&] { return steps_.outcomes().size() == 2; }));
  ASSERT_TRUE(wait([&] { return session_->Proxy() == nullptr; }));
  const auto outcomes = steps_.outcomes();
  EXPECT_EQ(outcomes[1].step, 'Q');
  EXPECT_TRUE(outcomes[1].onMainThread);
  // The task and the main loop get another turn, so that a second quit answer would have time to
  // show up before the count is checked.
  ASSERT_TRUE(xptasktest::settle(session_->GetWorkTask()));
  ASSERT_TRUE(wait([] { return true; }));
  EXPECT_EQ(steps_.outcomes().size(), 2u);
}

TEST_F(SessionTest, TheServersSecurityPushReachesTheContextOnTheMainThread) {
  enterRoom();
  // The AND of the three flags: (3, 3, 1) is on, (1, 2, 1) off.
  ASSERT_TRUE(server_.pushSecuritySet(csproctest::kProcUin, 3, 3, 1, "on", 0));
  ASSERT_TRUE(wait([&] { return sink_->countOf("Security") == 1; }));
  // Sent after the first push was heard, so the order of the values is certain. 1 & 2 is already
  // 0, whatever the third flag says.
  ASSERT_TRUE(server_.pushSecuritySet(csproctest::kProcUin, 1, 2, 1, "", 0));
  ASSERT_TRUE(wait([&] { return sink_->countOf("Security") == 2; }));
  std::vector<int64_t> values;
  for (const SinkEvent& e : sink_->events()) {
    if (e.name != "Security") continue;
    values.push_back(e.a);
    EXPECT_TRUE(e.onMain);
  }
  EXPECT_EQ(values, (std::vector<int64_t>{1, 0}));
  // Both pushes are answered to the server, including the one that switches security off.
  ASSERT_TRUE(wait([&] { return framesOf(testnet::kAvSecurityPushReply, testnet::AvDirection::ToServer).size() == 2; }));
}

TEST_F(SessionTest, AContextThatLetsGoAtCloseStillHearsTheQuitOnceAndTheSessionGoes) {
  ASSERT_NO_FATAL_FAILURE(enterAnswered());
  // The kit object is one for the process and may already hold other objects, so its count is
  // noted here and compared at the end. It is back at this value once the quitting session has
  // been let go.
  const size_t kept = CAVGSDK::GetInstance()->ObjectCount();
  roomlogictest::QuitRecorder* quit = quitRecorder();
  // Fetched before Release, because the test must not reach through session_ once it has given up
  // its reference.
  CXPTaskBase* task = session_->GetWorkTask();
  session_->Close(0, quit);
  session_->Release();
  session_ = nullptr;
  // The kit object holds the quitting session; the quit answer comes once,
  // on the main thread, and then the session is gone with its sink hold.
  ASSERT_TRUE(wait([&] { return steps_.outcomes().size() == 2; }));
  EXPECT_EQ(steps_.outcomes()[1].step, 'Q');
  EXPECT_TRUE(steps_.outcomes()[1].onMainThread);
  ASSERT_TRUE(xptasktest::settle(task));
  EXPECT_TRUE(wait([&] { return sinkIsOnlyOurs(); }));
  EXPECT_EQ(CAVGSDK::GetInstance()->ObjectCount(), kept);
  ASSERT_TRUE(wait([] { return true; }));
  EXPECT_EQ(steps_.outcomes().size(), 2u);
}

// A close that does not wait (a kick-out, a lost link) is heard inside the
// call, and the context lets the session go at once; the room is still left
// on the server, and the kit object does not keep the session.
TEST_F(SessionTest, ACloseThatDoesNotWaitIsHeardAtOnceAndStillQuitsOnTheServer) {
  ASSERT_NO_FATAL_FAILURE(enterAnswered());
  const size_t kept = CAVGSDK::GetInstance()->ObjectCount();
  roomlogictest::QuitRecorder* quit = quitRecorder();
  // In this mode the answer is given before Close returns. Since no server answer was awaited, the
  // result is the timeout code, and it does not mean that something failed.
  session_->Close(kRoomQuitModeNoWait, quit);
  const auto outcomes = steps_.outcomes();
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_EQ(outcomes[1].step, 'Q');
  EXPECT_EQ(outcomes[1].result, kCsCmdResultTimeout);
  EXPECT_EQ(session_->Proxy(), nullptr) << "the room is retired with the answer";
  session_->Release();
  session_ = nullptr;
  // The quit frame goes out after the caller was told and after it let go of the session, so the
  // sending cannot depend on the test's reference.
  ASSERT_TRUE(wait([&] { return framesOf(testnet::kAvQuit, testnet::AvDirection::ToServer).size() == 1; }))
      << "the quit never reached the room server";
  // Leaving without asking the server to end the room.
  EXPECT_EQ(roomlogictest::frameBodyWord(framesOf(testnet::kAvQuit, testnet::AvDirection::ToServer)[0].bytes, 0), 0u);
  EXPECT_TRUE(wait([&] { return sinkIsOnlyOurs(); })) << "the session is gone";
  EXPECT_EQ(CAVGSDK::GetInstance()->ObjectCount(), kept);
  EXPECT_EQ(steps_.outcomes().size(), 2u);
}

// Two sessions in one room take two users, and the SDK environment (the
// user id) is the process's: the second session runs in a child process
// of this test binary (the test below), told the server's port and its
// signature through the environment; it reports on its standard output.
constexpr uint64_t kPeerUin = 10002;
// Differs from the 123456 of the recording sink, so a hello that carried the other session's clock
// would be noticed.
constexpr uint32_t kPeerHelloClock = 654321;
// Holds the port, a space and the signature in hex. Its presence also marks the child process: the
// peer test skips itself without it, and the parent test skips itself with it.
constexpr const char* kPeerVariable = "TAVOLEN_SESSION_PEER";

// The signature is raw bytes, and an environment string ends at its first zero byte, so it travels
// as hex. The loop takes unsigned chars: byte E3 gives index 14 and then 3, where a negative char
// would index outside the digits.
std::string hexOf(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}
// The reverse of hexOf, two digits to a byte. A single digit left over at the end is ignored, and
// an empty string gives an empty result.
std::string bytesOf(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// The PEER mark separates these lines from what the test framework prints on the same output. The
// flush is needed because stdout is a pipe in the child and would otherwise hold the line back in
// its buffer.
void report(const std::string& line) {
  std::printf("PEER %s\n", line.c_str());
  std::fflush(stdout);
}

TEST_F(SessionTest, PeerSideOfTwoSessions) {
  // In an ordinary run the variable is not set and the test skips itself. It does its work in the
  // child that PeerProcess starts.
  const char* peer = std::getenv(kPeerVariable);
  if (!peer) GTEST_SKIP() << "run by TwoSessionsSeeEachOtherAndRelayMedia";
  const std::string peerLine(peer);
  const size_t space = peerLine.find(' ');
  const uint16_t port = static_cast<uint16_t>(std::stoi(peerLine.substr(0, space)));
  const std::string signature = bytesOf(peerLine.substr(space + 1));
  // Replaces the user id for the whole child process, before the engine is made and the room
  // requested. The parent keeps its own id, which is why the second session needs a process of its
  // own.
  AVGAPI_SetSDKEnv(kPeerUin, 14, 0x010203, tag_bi_stru16(u"/data"));
  sink_->helloClock = kPeerHelloClock;
  session_->SetUsePBProtocol(0);
  session_->InitMediaEngine();
  // This is the port of the parent's server and not of the one this process's own fixture started.
  // The signature was likewise fetched there for kPeerUin, so the fixture's signature_ is not
  // used.
  const tagAVGServerAddr server = loopbackServer(port);
  auto* callback = new roomlogictest::RequestRecorder(&steps_);
  callbacks_.push_back(callback);
  ASSERT_TRUE(session_->Request(0, &server, 1, option_, reinterpret_cast<const uint8_t*>(signature.data()),
                                static_cast<uint32_t>(signature.size()), callback, 0));
  ASSERT_TRUE(wait([&] { return steps_.outcomes().size() == 1; }));
  ASSERT_EQ(steps_.outcomes()[0].result, 0);
  // Tells the parent that it may go on. The parent sends its audio packet after this line, so the
  // wait for received data below cannot end before both are in the room.
  report("IN");
  // Hello periods until a hello went out with this session's clock.
  ASSERT_TRUE(tickUntil([&] { return sink_->helloBegins > 0; }, 2000, 10));
  ASSERT_TRUE(wait([&] { return !engine()->received().empty(); }, std::chrono::seconds(20)));
  const RecordingEngine::Received got = engine()->received()[0];
  // Sender, length and index in this order; the parent compares the line as text, for example with
  // 12 as length and 0 as the audio index.
  report("GOT " + std::to_string(got.sender) + " " + std::to_string(got.length) + " " + std::to_string(got.index));
  auto* quit = new roomlogictest::QuitRecorder(&steps_);
  callbacks_.push_back(quit);
  session_->Close(0, quit);
  ASSERT_TRUE(wait([&] { return steps_.outcomes().size() == 2; }));
  report("QUIT " + std::to_string(steps_.outcomes()[1].onMainThread));
}

// The child's reports, read as they come while the main loop runs.
class PeerProcess {
 public:
  // Starts this same test binary again with a filter for the peer test, its standard output tied
  // to a pipe. On failure both pipe ends are closed and m_pid is left without a child to wait for.
  bool start(const std::string& peerLine) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back(std::string(kPeerVariable) + "=" + peerLine);
    std::vector<char*> envp;
    // The pointers are collected after the last string was added. Adding one later could move the
    // strings and leave the earlier pointers dangling. The list ends with a null, as posix_spawn
    // requires.
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::string filter = "--gtest_filter=SessionTest.PeerSideOfTwoSessions";
    char* args[] = {self.data(), filter.data(), nullptr};
    const int spawned = posix_spawn(&m_pid, self.c_str(), &actions, nullptr, args, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up its copy of the write end. As long as it held one, reading could not
    // reach end of file after the child is gone.
    close(fds[1]);
    if (spawned != 0) {
      close(fds[0]);
      return false;
    }
    m_fd = fds[0];
    // line() is called again and again from a wait while the main loop runs. A read that blocked
    // would stop that loop, and with it the parent's half of the exchange.
    fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    return true;
  }
  // The report that starts with `prefix`, once it came.
  std::optional<std::string> line(const std::string& prefix) {
    // Takes in whatever the pipe has at the moment and then searches everything received so far.
    // Nothing is removed from m_pending, so the same report can be asked for twice. A line without
    // its newline yet is left for a later call.
    char buffer[4096];
    ssize_t n;
    while (m_fd >= 0 && (n = read(m_fd, buffer, sizeof buffer)) > 0) m_pending.append(buffer, static_cast<size_t>(n));
    size_t at = 0;
    for (size_t end; (end = m_pending.find('\n', at)) != std::string::npos; at = end + 1) {
      const std::string text = m_pending.substr(at, end - at);
      // The match is on the beginning of the report, and the five characters "PEER " are cut off:
      // "PEER QUIT 1" comes back as "QUIT 1".
      if (text.rfind("PEER " + prefix, 0) == 0) return text.substr(5);
    }
    return std::nullopt;
  }
  std::string output() const { return m_pending; }
  // The child's exit status (waits for it).
  int finish() {
    // After the first call m_pid is -1, so another call answers -1 without waiting for a process
    // that is no longer ours. A child ended by a signal also gives -1, which cannot be taken for a
    // clean exit of 0.
    if (m_pid <= 0) return -1;
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // If an ASSERT left the test early, the child may still be running. It is killed and then waited
  // for, so that it neither lives on nor stays behind as a zombie. After a normal finish both
  // steps do nothing.
  ~PeerProcess() {
    if (m_pid > 0) kill(m_pid, SIGKILL);
    finish();
  }

 private:
  pid_t m_pid = -1;
  int m_fd = -1;
  std::string m_pending;
};

TEST_F(SessionTest, TwoSessionsSeeEachOtherAndRelayMedia) {
  // The child inherits the filter for the other test, but if this one were run there it must not
  // start a further child.
  if (std::getenv(kPeerVariable)) GTEST_SKIP();
  // The parent fetches the peer's signature from its own server, with the same relation as for its
  // own user, so that both end up in one room.
  const std::string peerSignature =
      avtest::readEnterAnswer(server_.appCommand(avtest::enterRoomPacket(kPeerUin, csproctest::kRelation)))
          .signature;
  ASSERT_FALSE(peerSignature.empty());
  session_->SetUsePBProtocol(0);
  session_->InitMediaEngine();
  ASSERT_TRUE(request(session_, option_));
  ASSERT_TRUE(wait([&] { return steps_.outcomes().size() == 1; }));
  ASSERT_EQ(steps_.outcomes()[0].result, 0);

  PeerProcess peer;
  ASSERT_TRUE(peer.start(std::to_string(server_.tcpPort()) + " " + hexOf(peerSignature)));
  constexpr std::chrono::seconds kPeerBound{30};
  ASSERT_TRUE(wait([&] { return peer.line("IN").has_value(); }, kPeerBound)) << peer.output();
  // Both are members of one room, and the server told this session of the
  // other's arrival (the member table takes it in once it has fetched the
  // member list).
  uint32_t roomId = 0;
  // The room id is taken from a frame of this session's user; the check for a nonzero value passes
  // over frames that carry no room id.
  for (const auto& f : server_.frames())
    if (f.uin == csproctest::kProcUin && f.roomId) roomId = f.roomId;
  ASSERT_NE(roomId, 0u);
  ASSERT_TRUE(wait([&] { return server_.members(roomId).size() == 2; }, kPeerBound));
  ASSERT_TRUE(wait([&] {
    for (const auto& f : framesOf(testnet::kAvMemberPush, testnet::AvDirection::ToClient))
      if (f.uin == csproctest::kProcUin) return true;
    return false;
  }, kPeerBound));

  // An audio packet handed to this session's engine sink reaches the other
  // session's engine through the server's relay.
  const uint8_t audioPacket[12] = {1, 0, 0, 0, 1, 9, 9, 9, 9, 9, 9, 9};
  // Sent after the peer reported IN and the server lists two members, as the relay needs someone
  // to pass the packet on to.
  ASSERT_NE(session_->SendPacket(audioPacket, sizeof audioPacket), 0);
  ASSERT_TRUE(wait([&] { return peer.line("GOT").has_value(); }, kPeerBound)) << peer.output();
  // Twelve bytes went in and twelve arrived, under the sender's user id. Index 0 is the one audio
  // is handed over with.
  EXPECT_EQ(*peer.line("GOT"), "GOT " + std::to_string(csproctest::kProcUin) + " 12 0");

  // Each hello carries its own session's client clock.
  ASSERT_TRUE(tickUntil([&] { return sink_->helloBegins > 0; }, 2000, 10));
  // Collects the clocks of one user's hellos from the frames the server received; the clock is
  // word 2 of the body.
  auto hellosOf = [&](uint64_t uin) {
    std::vector<uint32_t> clocks;
    for (const auto& f : framesOf(testnet::kAvHello, testnet::AvDirection::ToServer))
      if (f.uin == uin) clocks.push_back(roomlogictest::frameBodyWord(f.bytes, 2));
    return clocks;
  };
  ASSERT_TRUE(wait([&] { return !hellosOf(csproctest::kProcUin).empty() && !hellosOf(kPeerUin).empty(); },
                   kPeerBound))
      << hellosOf(csproctest::kProcUin).size() << " " << hellosOf(kPeerUin).size();
  for (uint32_t clock : hellosOf(csproctest::kProcUin)) EXPECT_EQ(clock, 123456u);
  for (uint32_t clock : hellosOf(kPeerUin)) EXPECT_EQ(clock, kPeerHelloClock);

  ASSERT_TRUE(wait([&] { return peer.line("QUIT").has_value(); }, kPeerBound)) << peer.output();
  EXPECT_EQ(*peer.line("QUIT"), "QUIT 1");
  // The child's exit status is 0 only if its own checks held as well. Its output is shown if not,
  // as the parent has no other view of what went wrong there.
  EXPECT_EQ(peer.finish(), 0) << peer.output();
}

// The bucket of a distribution that a sample falls in.
size_t bucketOf(const tagAVGQualityDist8& d, uint32_t v) {
  // A bound belongs to the bucket it closes: with bounds 10 and 20, a sample of 10 falls in bucket
  // 0, 11 in bucket 1 and 25 in bucket 2, the one after the last bound.
  size_t bucket = 0;
  while (bucket < d.dwBoundCount && d.dwBound[bucket] < v) ++bucket;
  return bucket;
}

TEST_F(SessionTest, HelloWithoutLogicGetsTheContextValuesAndTheNoMicFlag) {
  tagAVGQualityStatisticsRecord* record = AVGQualityStatistics::GetInstance()->GetRecord();
  // Earlier tests may have added samples to the shared record, so the starting values are noted
  // first.
  const uint32_t audioSamples = record->audio.dwBasicCount;
  const uint32_t members = record->roomMemberCount.dwTotal;
  const uint32_t noMembers = record->roomMemberCount.dwCount[bucketOf(record->roomMemberCount, 0)];
  const uint32_t cpu = record->sysCpuUsage.dwTotal;
  auto* hello = new tagHelloSend();
  session_->RoomSink()->OnHelloBegin(nullptr, hello);
  EXPECT_EQ(hello->dwClientClock, 123456u);
  EXPECT_EQ(hello->wCpuUsage, 500u);
  EXPECT_EQ(hello->wTotalCpuUsage, 900u);
  // The microphone flag stands alone: without video logic neither camera bit is set. No audio
  // sample is counted either, as the check on dwBasicCount shows.
  EXPECT_EQ(hello->cSessionFlags, 0x04);
  EXPECT_EQ(hello->dwStat[0], 0u);
  EXPECT_EQ(record->audio.dwBasicCount, audioSamples);
  // The member count (0 without a room) and the CPU use are still sampled.
  EXPECT_EQ(record->roomMemberCount.dwTotal, members + 1);
  EXPECT_EQ(record->roomMemberCount.dwCount[bucketOf(record->roomMemberCount, 0)], noMembers + 1);
  EXPECT_EQ(record->sysCpuUsage.dwTotal, cpu + 1);
  hello->Release();
}

TEST_F(SessionTest, TheNewerHelloCarriesTheVideoLogicsReport) {
  session_->InitMediaEngine();
  ASSERT_NE(video(), nullptr);
  video()->OnHelloEnd(70, 250);
  // The type of this record is what selects the newer hello; the older one is a tagHelloSend
  // passed to a function of the same name.
  auto* hello = new Cs0x115_0x116::tagDataSend();
  session_->RoomSink()->OnHelloBegin(nullptr, hello);
  // The main, small and screen encoders; the last hello values.
  EXPECT_EQ(hello->oVideoReportState.dwEncCount, 3u);
  ASSERT_NE(hello->oVideoReportState.pEncStates, nullptr);
  // The encoder states are in the order main, small, screen, and the screen entry carries its own
  // position, 2, as its type.
  EXPECT_EQ(hello->oVideoReportState.pEncStates[2].video_strtype, 2u);
  EXPECT_EQ(hello->oVideoReportState.uint32_video_delay, 70u);
  EXPECT_EQ(hello->oVideoReportState.uint32_up_lost, 250u);
  hello->Release();
}

// Audio figures with a different value in every field, and two streams
// whose every word differs, so a field taken from the wrong place shows.
tagAudioStat distinctAudioStat() {
  tagAudioStat stat;
  stat.uiRecvExpected = 101;
  stat.uiRecv = 102;
  stat.uiLossTime = 103;
  stat.uiRecvKbps = 104;
  stat.uiJitter = 105;
  stat.uiQuality0 = 106;
  stat.uiQuality1 = 107;
  stat.bQualityValid = 1;
  for (uint32_t i = 0; i < 8; ++i) stat.uiThresholds[i] = 200 + i;
  stat.uiDelay = 108;
  stat.bAlert = 1;
  stat.uiEncBitrate = 109;
  stat.uiEncPacketBitrate = 110;
  for (uint32_t n = 0; n < 2; ++n) {
    tagAudioStreamStat entry;
    // The 22 words of a stream are numbered through: 1000 to 1007 for stream, 1008 and 1009 for
    // quality, 1010 to 1016 for jitter and 1017 to 1021 for reserved. The second stream has the
    // same from 2000 on.
    const uint32_t base = 1000 * (n + 1);
    for (uint32_t i = 0; i < 8; ++i) entry.stream[i] = base + i;
    for (uint32_t i = 0; i < 2; ++i) entry.quality[i] = base + 8 + i;
    for (uint32_t i = 0; i < 7; ++i) entry.jitter[i] = static_cast<int32_t>(base + 10 + i);
    for (uint32_t i = 0; i < 5; ++i) entry.reserved[i] = base + 17 + i;
    stat.channels.push_back(entry);
  }
  return stat;
}

// The report state's scalar fields in the order the access coder writes
// them (mic status apart).
std::vector<uint32_t> reportFigures(const tagAudioReportState& r) {
  return {r.dwRecvExpect, r.dwRecved, r.dwLossTime, r.dwLossModel, r.dwDelay, r.dwBytes,
          r.dwJitter,     r.dwQuality0, r.dwQuality1, r.dwEncBr,   r.dwEncPktBr};
}

// A channel record's 22 words in record order.
std::vector<int64_t> channelWords(const tagAudioChannelInfo& c) {
  // Signed 64-bit values hold both the unsigned words and the signed millisecond figures without
  // change, so one comparison covers the whole record.
  return {c.dwValue1,     c.dwValue2,         c.nJitterms,    c.dwUnsent[0],  c.dwUnsent[1],   c.dwUnsent[2],
          c.ucLossCnt,    c.ucLossTimes,      c.audio_quality, c.audio_qualityeva, c.nEstJitterMs, c.nTgtJitterMs,
          c.nCurBufferMs, c.nAcceRate,        c.nPreemRate,   c.nPlcRate,     c.nLossRate,     c.nFECOkRate,
          c.nFECUseRate,  c.nFECLossRate,     c.dwUnsentTail[0], c.dwUnsentTail[1]};
}

void expectReportOf(const tagAudioStat& stat, const tagAudioReportState& report) {
  // Expected, received, loss time, no loss model, delay, received kbit/s,
  // jitter, the two score parts and the two encoder rates.
  EXPECT_EQ(reportFigures(report), (std::vector<uint32_t>{stat.uiRecvExpected, stat.uiRecv, stat.uiLossTime, 0,
                                                          stat.uiDelay, stat.uiRecvKbps, stat.uiJitter,
                                                          stat.uiQuality0, stat.uiQuality1, stat.uiEncBitrate,
                                                          stat.uiEncPacketBitrate}));
  // Count and pointer are asserted before the loop, because the loop reads pChannels by index and
  // must not run past the records that are there.
  ASSERT_EQ(report.dwChannelCount, stat.channels.size());
  ASSERT_NE(report.pChannels, nullptr);
  for (size_t n = 0; n < stat.channels.size(); ++n) {
    // The stream entry is laid out as the channel record: word n of the
    // one is word n of the other.
    std::vector<int64_t> expected;
    const tagAudioStreamStat& e = stat.channels[n];
    for (uint32_t w : e.stream) expected.push_back(w);
    for (uint32_t w : e.quality) expected.push_back(w);
    for (int32_t w : e.jitter) expected.push_back(w);
    for (uint32_t w : e.reserved) expected.push_back(w);
    EXPECT_EQ(channelWords(report.pChannels[n]), expected) << "channel " << n;
  }
}

TEST(HelloAudioTest, ReportStateTakesEachAudioFigureAndCopiesEveryChannel) {
  const tagAudioStat stat = distinctAudioStat();
  struct Case {
    bool capturing;
    uint32_t micStatus;
  };
  // Capturing changes the microphone status, 1 or 3, and nothing else in the report; the full
  // comparison runs for both.
  for (const Case c : {Case{true, 1}, Case{false, 3}}) {
    tagAudioReportState report;
    CAVGSession::FillAudioReportState(stat, c.capturing, &report);
    EXPECT_EQ(report.dwMicStatus, c.micStatus) << c.capturing;
    expectReportOf(stat, report);
  }
  // The report keeps copies: the figures may go away.
  tagAudioReportState report;
  {
    tagAudioStat passing = distinctAudioStat();
    CAVGSession::FillAudioReportState(passing, true, &report);
    // The source entries are overwritten here and destroyed at the end of the block. A report that
    // kept a pointer to them would no longer match in the comparison that follows.
    passing.channels.assign(2, tagAudioStreamStat());
  }
  expectReportOf(stat, report);
  // Figures without streams leave no channel records behind.
  tagAudioStat quiet = distinctAudioStat();
  quiet.channels.clear();
  // The report still holds two channels from the call before, so this also shows that a filled
  // report can be used again and its old count does not stay.
  CAVGSession::FillAudioReportState(quiet, true, &report);
  EXPECT_EQ(report.dwChannelCount, 0u);
}

TEST_F(SessionTest, TheNewerHelloCarriesTheEnginesAudioFiguresAndTheMicStatus) {
  session_->InitMediaEngine();
  ASSERT_NE(audio(), nullptr);
  const tagAudioStat stat = distinctAudioStat();
  // Set on the engine first, so the hello takes these figures instead of those of an engine that
  // has had no traffic.
  engine()->setAudioStat(stat);
  tagAVGQualityStatisticsRecord* record = AVGQualityStatistics::GetInstance()->GetRecord();
  const uint32_t delays = record->audio.linkDelay.dwTotal;
  struct Case {
    bool capturing;
    uint32_t micStatus;
    uint8_t noMic;
  };
  for (const Case c : {Case{true, 1, 0}, Case{false, 3, 0x04}}) {
    // Goes through IsStreamStarted for the audio encode stream, which is how the session learns
    // whether the microphone runs. The same answer decides the status in the report and the 0x04
    // flag, so the two have to agree.
    engine()->setCapture(c.capturing);
    auto* hello = new Cs0x115_0x116::tagDataSend();
    session_->RoomSink()->OnHelloBegin(nullptr, hello);
    EXPECT_EQ(hello->oAudioReportState.dwMicStatus, c.micStatus) << c.capturing;
    EXPECT_EQ(hello->cSessionFlags & 0x04, c.noMic) << c.capturing;
    expectReportOf(stat, hello->oAudioReportState);
    hello->Release();
  }
  // Every hello asked for freshly built figures.
  EXPECT_EQ(engine()->refreshes(), (std::vector<int32_t>{1, 1}));
  // Two hellos, two link delay samples. The older hello further down asks the engine a third time,
  // since it takes the same samples.
  EXPECT_EQ(record->audio.linkDelay.dwTotal, delays + 2);
  // The older hello samples the same figures but has no report to fill.
  auto* older = new tagHelloSend();
  session_->RoomSink()->OnHelloBegin(nullptr, older);
  EXPECT_EQ(older->cSessionFlags & 0x04, 0x04);
  older->Release();
  EXPECT_EQ(engine()->refreshes().size(), 3u);
}

TEST_F(SessionTest, TheNewerHelloCarriesTheDevicesCpuFrequency) {
  // stoul reads the leading digits and throws if there are none, so a frequency text that does not
  // begin with a number fails the test here.
  const uint32_t mhz = static_cast<uint32_t>(std::stoul(CTerminalInfo::GetCpuFrequency()));
  ASSERT_GT(mhz, 0u);
  auto* hello = new Cs0x115_0x116::tagDataSend();
  session_->RoomSink()->OnHelloBegin(nullptr, hello);
  EXPECT_EQ(hello->dwCpuFrequency, mhz);
  hello->Release();
}

TEST_F(SessionTest, TheShareValueGoesOutOnlyWhileTheRoomHoldsTheShareRight) {
  enterRoom();
  ASSERT_NE(video(), nullptr);
  ICoreRoomLogic* room = nullptr;
  // GetRoomLogic hands out a counted reference, given back at the end of the test.
  ASSERT_TRUE(session_->GetRoomLogic(&room));
  uint32_t videoShare = 77;
  video()->FillShareValue(&videoShare);
  auto shareOfHello = [&] {
    auto* hello = new Cs0x115_0x116::tagDataSend();
    hello->dwScreenShareStat = 2;  // stale: every hello writes its own
    // The real room is passed in, because the share right is asked of the room that comes with the
    // hello. The other hello tests pass null here.
    session_->RoomSink()->OnHelloBegin(room, hello);
    const uint32_t share = hello->dwScreenShareStat;
    hello->Release();
    return share;
  };
  ASSERT_EQ(room->GetShareRightFlag(), 0);
  EXPECT_EQ(shareOfHello(), 0u);
  // The right is flagged inside the call, with no callback given, so the next hello can be checked
  // without waiting. Giving the right back takes effect in the same way.
  ASSERT_TRUE(room->RequestShareRight(3, nullptr));
  ASSERT_EQ(room->GetShareRightFlag(), 1);
  EXPECT_EQ(shareOfHello(), videoShare);
  ASSERT_TRUE(room->ReleaseShareRight(3, nullptr));
  EXPECT_EQ(shareOfHello(), 0u);
  room->Release();
}

TEST_F(SessionTest, HelloWithAnIdleCameraKeepsOnlyBitsOutsideTheResolutionByte) {
  session_->InitMediaEngine();
  ASSERT_NE(video(), nullptr);
  ASSERT_NE(audio(), nullptr);
  tagAVGQualityStatisticsRecord* record = AVGQualityStatistics::GetInstance()->GetRecord();
  const uint32_t audioSamples = record->audio.dwBasicCount;
  // Field 15 is the time field of size class 1, the class an idle main stream reports here.
  const uint32_t classTime = record->connect.dwValue[15];
  auto* hello = new tagHelloSend();
  hello->dwStat[0] = 0x00010003;
  session_->RoomSink()->OnHelloBegin(nullptr, hello);
  // Video logic present, camera not sending, no capture stream.
  EXPECT_EQ(hello->cSessionFlags, 0x07);
  // The main class bit (0x800) was set, then cleared with bits 8 to 15.
  EXPECT_EQ(hello->dwStat[0], 0x00010003u);
  // The second stream's class 1 keeps its bit.
  EXPECT_EQ(hello->dwStat[kHelloStatWords - 1], 0x800u);
  EXPECT_EQ(record->audio.dwBasicCount, audioSamples + 1);
  // No time is counted for a camera that does not send.
  EXPECT_EQ(record->connect.dwValue[15], classTime);
  hello->Release();
}

TEST_F(SessionTest, HelloSamplesTheReceiveRateAndTheConnectionSums) {
  session_->InitMediaEngine();
  ASSERT_FALSE(request(session_, nullptr));
  ASSERT_NE(session_->Proxy(), nullptr);
  tagAVGQualityStatisticsRecord* record = AVGQualityStatistics::GetInstance()->GetRecord();
  // 250000 bytes in a window that closes after 2000 ms: 1000 kbit/s.
  advanceMs(1000);
  // Closes the window that was open until now, so the bytes added next are measured over the
  // following 2000 ms alone: 250000 * 8 / 2000 = 1000 bits per millisecond.
  session_->ReceiveCounter().Update();
  session_->ReceiveCounter().Add(250000);
  advanceMs(2000);
  // This is a copy, whereas `after` below refers to the live record. Were both references, the
  // difference would come out as 0.
  const tagAVGQualityDist8 before = record->audioVideo.recvBitRate;
  const uint32_t sum34 = record->connect.dwValue[34];
  const uint32_t samples = record->connect.dwSampleCount;
  const uint32_t delays = record->intServerDelay.dwTotal;
  auto* hello = new tagHelloSend();
  session_->RoomSink()->OnHelloBegin(nullptr, hello);
  hello->Release();
  const tagAVGQualityDist8& after = record->audioVideo.recvBitRate;
  ASSERT_EQ(after.dwTotal, before.dwTotal + 1);
  const size_t bucket = bucketOf(after, 1000);
  // Guards the check that follows. If 1000 shared its bucket with 0 or 8000, an empty window or a
  // figure eight times too large would pass unnoticed.
  ASSERT_NE(bucket, bucketOf(after, 0));
  ASSERT_NE(bucket, bucketOf(after, 8000));
  EXPECT_EQ(after.dwCount[bucket], before.dwCount[bucket] + 1);
  // A room with no packets either way adds 0 to the loss sum but counts.
  EXPECT_EQ(record->connect.dwValue[34], sum34);
  EXPECT_EQ(record->connect.dwSampleCount, samples + 1);
  EXPECT_EQ(record->intServerDelay.dwTotal, delays + 1);
}

TEST_F(SessionTest, QosPushReachesTheContextWithTheOverriddenViewsOnlyWithBothLogics) {
  plat::ScopedTestHome home;
  Sc0x11B_0x11C::tagAudioControl audioControl;
  audioControl.dwValue[0] = 16000;
  Sc0x11B_0x11C::tagVideoControl videoControl;
  videoControl.pView[0] = std::make_unique<Sc0x11B_0x11C::tagViewRecord>();
  // The words run from 10 to 17, so a word that was replaced or moved can be seen by its value.
  for (uint32_t i = 0; i < 8; ++i) videoControl.pView[0]->dwValue[i] = 10 + i;
  // Without the audio and video logic the push goes nowhere.
  session_->RoomSink()->OnRecvQosPush(nullptr, &audioControl, &videoControl);
  EXPECT_EQ(sink_->qosPushes, 0);
  session_->InitMediaEngine();
  ASSERT_NE(audio(), nullptr);
  ASSERT_NE(video(), nullptr);
  // Both records are needed: a push with either one null is dropped before it gets to the context.
  session_->RoomSink()->OnRecvQosPush(nullptr, nullptr, &videoControl);
  session_->RoomSink()->OnRecvQosPush(nullptr, &audioControl, nullptr);
  EXPECT_EQ(sink_->qosPushes, 0);
  {
    // The inner block closes the stream, which writes the text out to disk before the push makes
    // the session read the file.
    std::ofstream file(plat::AppPaths::documents() + "/aConfig.txt");
    file << "Width=640\nHeight=480\n";
  }
  // Handed on directly, on the calling thread (here the main one), with the
  // developer file's width and height in the first view.
  session_->RoomSink()->OnRecvQosPush(nullptr, &audioControl, &videoControl);
  ASSERT_EQ(sink_->qosPushes, 1);
  EXPECT_TRUE(sink_->qosOnMain);
  EXPECT_EQ(sink_->qosAudio, &audioControl);
  // Width replaces word 1 and height word 2; the words around them keep their values. The session
  // changes a copy, which the check on the pushed record below confirms.
  EXPECT_EQ(sink_->qosView, (std::vector<uint32_t>{10, 640, 480, 13, 14, 15, 16, 17}));
  // The push itself is left as it came.
  EXPECT_EQ(videoControl.pView[0]->dwValue[1], 11u);
  // The handoff to the logic happens on a worker thread just the same.
  std::thread worker([&] { session_->RoomSink()->OnRecvQosPush(nullptr, &audioControl, &videoControl); });
  // After the join the sink's plain fields can be read from this thread. The push was delivered on
  // the worker itself, unlike the events that are queued for the main thread.
  worker.join();
  EXPECT_EQ(sink_->qosPushes, 2);
  EXPECT_FALSE(sink_->qosOnMain);
}

TEST_F(SessionTest, TheOverrideFileSetsTheViewsQuantisersAndGopDurationInTheirOwnPlaces) {
  plat::ScopedTestHome home;
  Sc0x11B_0x11C::tagAudioControl audioControl;
  Sc0x11B_0x11C::tagVideoControl videoControl;
  videoControl.pView[0] = std::make_unique<Sc0x11B_0x11C::tagViewRecord>();
  // 32 different words, 10 to 41. Since the whole view is compared later, an override written to
  // the wrong place shows twice: once where it landed and once where it is lacking.
  for (uint32_t i = 0; i < 32; ++i) videoControl.pView[0]->dwValue[i] = 10 + i;
  session_->InitMediaEngine();
  ASSERT_NE(video(), nullptr);
  {
    std::ofstream file(plat::AppPaths::documents() + "/aConfig.txt");
    // The order of the lines has nothing to do with the order of the words: MINQP goes to word 11,
    // GOP to word 6, Revuz to word 24 and RcVbvRate to word 26.
    file << "MINQP=18\nMAXQP=44\nGOP=9\nHwEnc=1\nRcVbvRate=25\nRevuz=3\n";
  }
  session_->RoomSink()->OnRecvQosPush(nullptr, &audioControl, &videoControl);
  ASSERT_EQ(sink_->qosPushes, 1);
  std::vector<uint32_t> expected;
  for (uint32_t i = 0; i < 32; ++i) expected.push_back(10 + i);
  expected[11] = 18;  // minimum quantiser
  expected[12] = 44;  // maximum quantiser
  expected[6] = 9;    // GOP duration
  expected[14] = 1;   // hardware acceleration
  expected[24] = 3;   // the feature switch
  expected[26] = 25;  // rate-control buffer
  EXPECT_EQ(sink_->qosViewAll, expected);
}

// The audio stand-ins for one test: the stand-in unit, hardware and audio
// session back to their start, a wide-band phone as the machine, and a
// 1 kHz tone in the stand-in microphone.
class AudioStandIns {
 public:
  // The machine is replaced before the audio session table is refreshed, and the destructor keeps
  // the same order for the way back. The tone file goes into the documents folder, so a test makes
  // its ScopedTestHome first.
  AudioStandIns() {
    Reset();
    machine_ = engine_test::WideBandPhone();
    SetKavoDeviceMachineInfoForTesting(&machine_);
    KavoRefreshAudioSessionTableForTesting();
    const std::string input = plat::AppPaths::documents() + "/tone.wav";
    // Five seconds at 16000 samples a second. At 1000 Hz one wave takes 16 samples, and the peak
    // of 8000 stays well inside the 16-bit range.
    std::vector<int16_t> tone(5 * 16000);
    for (size_t i = 0; i < tone.size(); ++i)
      tone[i] = static_cast<int16_t>(8000.0 * std::sin(2 * 3.14159265358979 * 1000.0 * static_cast<double>(i) / 16000));
    EXPECT_TRUE(plat::writeWavFile(input, plat::WavData{16000, 1, tone}));
    EXPECT_TRUE(plat::AudioHardware::sharedInstance().setInputWavFile(input));
  }
  ~AudioStandIns() {
    Reset();
    // The hook was given the address of machine_, a member of this object, so it must be cleared
    // before the object is gone.
    SetKavoDeviceMachineInfoForTesting(nullptr);
    KavoRefreshAudioSessionTableForTesting();
  }

 private:
  static void Reset() {
    AudioUnitGenericImpl::sharedInstance().ResetForTesting();
    plat::AudioHardware::sharedInstance().resetForTesting();
    plat::AudioSession::sharedInstance().resetForTesting();
    KavoResetDeviceErrorFlagsForTesting();
    SetKavoEngineMode(0);
  }
  LocalMachineInfo machine_;
};

TEST_F(SessionTest, APcmQosRecordAndRecordingSendTheCapturedToneIntoTheRoom) {
  plat::ScopedTestHome home;
  AudioStandIns standIns;
  // The real media and audio engines.
  CAVGSession::SetMediaEngineFactoryForTesting(nullptr);
  session_->SetUsePBProtocol(0);
  session_->InitMediaEngine();
  ASSERT_NE(audio(), nullptr);
  ASSERT_TRUE(request(session_, option_));
  ASSERT_TRUE(wait([&] { return steps_.outcomes().size() == 1; }));
  ASSERT_EQ(steps_.outcomes()[0].result, 0);

  Sc0x11B_0x11C::tagAudioControl audioControl;
  // Word 1 is the codec type and word 3 the bit rate, as the parameters read back below show: 4097
  // and 128000.
  const uint32_t values[Sc0x11B_0x11C::tagAudioControl::kValues] = {8000, 4097, 1, 128000, 20, 0, 0, 0, 0, 0};
  std::copy(std::begin(values), std::end(values), audioControl.dwValue);
  audioControl.cSwitch[2] = 1;  // noise suppression
  Sc0x11B_0x11C::tagVideoControl videoControl;
  videoControl.pView[0] = std::make_unique<Sc0x11B_0x11C::tagViewRecord>();
  session_->RoomSink()->OnRecvQosPush(nullptr, &audioControl, &videoControl);
  AudioParam param;
  ASSERT_TRUE(audio()->GetAudParam(&param));
  EXPECT_EQ(param.uiCodecType, 4097u);
  EXPECT_EQ(param.uiBitRate, 128000u);
  EXPECT_EQ(param.bNS, 1);

  // Counts this user's stream frames at the server; a comparison adds 1 when it is true and 0 when
  // not.
  auto sent = [&] {
    size_t n = 0;
    for (const auto& f : framesOf(testnet::kAvStreamUp, testnet::AvDirection::ToServer))
      n += f.uin == csproctest::kProcUin;
    return n;
  };
  const size_t before = sent();
  audio()->StartRecord();
  // Running an empty function on the audio task returns once the task has got to it, so work that
  // StartRecord queued before is done when IsRecording is asked.
  ASSERT_TRUE(xptasktest::runOn(audio()->GetWorkTask(), [] {}));
  ASSERT_TRUE(audio()->IsRecording());
  // The stand-in unit cycles as the clock moves: the tone goes out.
  ASSERT_TRUE(tickUntil([&] { return sent() >= before + 10; }, 20, 500)) << sent() - before;

  audio()->StopRecord();
  ASSERT_TRUE(xptasktest::runOn(audio()->GetWorkTask(), [] {}));
  EXPECT_FALSE(audio()->IsRecording());
  // Cycles of the unit let what was in flight go out; fifty more bring
  // nothing.
  plat::AudioHardware& hw = plat::AudioHardware::sharedInstance();
  // Runs until the unit has made `count` more cycles than now, with ten times as many ticks as the
  // limit. Counting cycles ties the wait to the audio unit and not to elapsed time.
  auto cycle = [&](int count) {
    const int64_t until = hw.cycles() + count;
    return tickUntil([&] { return hw.cycles() >= until; }, 20, count * 10);
  };
  ASSERT_TRUE(cycle(50));
  const size_t stopped = sent();
  // The first fifty cycles emptied the pipeline, so a frame sent during these would mean that
  // capturing goes on after StopRecord.
  ASSERT_TRUE(cycle(50));
  EXPECT_EQ(sent(), stopped);
}

TEST(HelloVideoTest, SizeClassesSetTheirBitsAndCameraStateClearsTheResolutionByte) {
  struct Case {
    bool sending;
    uint32_t mainClass, subClass;
    uint32_t first, second;
    uint8_t flags;
  };
  // For a sending main stream, classes 1 and 5 set 0x800, 2 sets 0x200, 3 sets 0x400, 4 sets
  // 0x1000 and 6 sets nothing. The second stream has its own word, where class 5 sets nothing. The
  // last case shows that a stopped camera clears just the main stream's byte: the second stream
  // keeps 0x200, and the flags become 0x03.
  const Case cases[] = {
      {true, 1, 1, 0x800, 0x800, 0x01},   {true, 5, 5, 0x800, 0, 0x01},       {true, 2, 3, 0x200, 0x400, 0x01},
      {true, 3, 4, 0x400, 0x1000, 0x01},  {true, 4, 2, 0x1000, 0x200, 0x01},  {true, 6, 0, 0, 0, 0x01},
      {false, 5, 2, 0x0, 0x200, 0x03},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sending << " " << c.mainClass << " " << c.subClass);
    auto* hello = new tagHelloSend();
    // Bits outside the resolution byte survive a stopped camera.
    hello->dwStat[0] = 0x00010003;
    CAVGSession::FillHelloVideo({c.sending, c.mainClass, c.subClass}, hello);
    EXPECT_EQ(hello->dwStat[0], 0x00010003u | c.first);
    EXPECT_EQ(hello->dwStat[kHelloStatWords - 1], c.second);
    EXPECT_EQ(hello->cSessionFlags, c.flags);
    hello->Release();
  }
}

TEST(HelloVideoTest, ClassTimesCountEachDistinctClassOnceWhileSending) {
  struct Case {
    bool sending;
    uint32_t mainClass, subClass;
    std::vector<std::pair<int, uint32_t>> added;
  };
  // A sending class adds 2000 to its field, and two equal classes add it once. Class 2 uses field
  // 17, class 4 field 19 and class 3 field 20, so the fields do not follow the class numbers; the
  // case (4, 7) shows which of the two is 19. Class 7 has no field.
  const Case cases[] = {
      {true, 2, 2, {{17, 2000}}},
      // 5 and 1 share their field but are different classes.
      {true, 5, 1, {{15, 4000}}},
      {true, 1, 5, {{15, 4000}}},
      {true, 3, 4, {{19, 2000}, {20, 2000}}},
      {true, 4, 7, {{19, 2000}}},
      {false, 2, 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sending << " " << c.mainClass << " " << c.subClass);
    auto record = std::make_unique<tagAVGQualityStatisticsRecord>();
    CAVGSession::AddVideoClassTimes({c.sending, c.mainClass, c.subClass}, record.get());
    std::vector<std::pair<int, uint32_t>> added;
    // Goes over the whole array and lists what is not 0, so time added to a wrong field fails the
    // comparison too.
    for (int f = 0; f < static_cast<int>(sizeof record->connect.dwValue / sizeof record->connect.dwValue[0]); ++f)
      if (record->connect.dwValue[f]) added.emplace_back(f, record->connect.dwValue[f]);
    EXPECT_EQ(added, c.added);
  }
}

TEST(HelloVideoTest, VideoStatisticsGoIntoTheirSections) {
  auto record = std::make_unique<tagAVGQualityStatisticsRecord>();
  tagAVGQualityVideo& v = record->video;
  tagVideoSendStat send;
  send.uiBigWidth = 640;
  send.uiBigEncFps = 15;
  send.uiBigBitRate = 400;
  send.uiQuality = 55;
  tagVideoRecvStat recv;
  recv.fLoss = 3.9f;
  tagSubVideoSendStat subSend;
  tagVideoRecvStat subRecv;
  CAVGSession::SampleVideoStat(true, send, recv, subSend, subRecv, record.get());
  // A quality above 50 adds to the sum and the count but to no counter.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(v.audioQualityInAV.dwCount[i], 0u) << i;
  // Slot 6 of this distribution holds the sum of the values and not a number of samples, while
  // dwTotal counts the samples.
  EXPECT_EQ(v.audioQualityInAV.dwCount[6], 55u);
  EXPECT_EQ(v.audioQualityInAV.dwTotal, 1u);
  // Only the big view is sent: the third counter; its width is the
  // resolution; the encode rate is counted in tenths.
  EXPECT_EQ(v.sendMainViewCount.dwCount[2], 1u);
  EXPECT_EQ(v.encodeResolution.dwTotal, 1u);
  EXPECT_EQ(v.encodeResolution.dwCount[bucketOf(v.encodeResolution, 640)], 1u);
  // 15 frames a second are counted as 150. Two lines up, the bucket is likewise looked up from the
  // distribution's own bounds and not written as a fixed index.
  EXPECT_EQ(v.sendBigEncodeFps.dwCount[bucketOf(v.sendBigEncodeFps, 150)], 1u);
  EXPECT_EQ(v.recvLossRate.dwCount[bucketOf(v.recvLossRate, 3)], 1u);
  EXPECT_EQ(v.sendMainBigBitRate.dwCount[bucketOf(v.sendMainBigBitRate, 400)], 1u);

  // Quality values by their counter; a camera that does not send counts
  // its send rates as absent (the eighth bucket).
  struct Quality {
    uint32_t value;
    int counter;
  };
  // Counter 0 is for the value 0 alone. After it come steps of ten: 1 and 10 both belong to
  // counter 1, 11 to counter 2 and 50 to counter 5.
  for (const Quality& q : {Quality{0, 0}, Quality{1, 1}, Quality{10, 1}, Quality{11, 2}, Quality{50, 5}}) {
    send.uiQuality = q.value;
    const uint32_t before = v.audioQualityInAV.dwCount[q.counter];
    CAVGSession::SampleVideoStat(false, send, recv, subSend, subRecv, record.get());
    EXPECT_EQ(v.audioQualityInAV.dwCount[q.counter], before + 1) << q.value;
  }
  // The five calls of the loop had a camera that does not send, so each added one here. The first
  // call of the test was sending and put its rate of 400 in an ordinary bucket.
  EXPECT_EQ(v.sendMainBigBitRate.dwCount[7], 5u);
  EXPECT_EQ(v.sendSubBitRate.dwCount[7], 5u);
  EXPECT_EQ(v.audioQualityInAV.dwCount[6], 55u + 0 + 1 + 10 + 11 + 50);
}

TEST(HelloConnectionTest, LossIsWeightedByThePacketRates) {
  struct Case {
    uint32_t sendRate, upLoss, recvRate, downLoss, rtt, added;
  };
  // The sum grows by (send rate * up loss + receive rate * down loss) / (both rates): (100 * 300 +
  // 300 * 100) / 400 = 150. In the third case the down loss of 99 has no weight, as nothing was
  // received, and 10 remains. With both rates 0 there is nothing to divide by, and 0 is added.
  for (const Case& c : {Case{0, 500, 0, 900, 40, 0}, Case{100, 300, 300, 100, 20, 150}, Case{7, 10, 0, 99, 5, 10}}) {
    auto record = std::make_unique<tagAVGQualityStatisticsRecord>();
    tagAVGRoomQualityParam quality;
    quality.dwSendPacketRate = c.sendRate;
    quality.wUplinkLoss = static_cast<uint16_t>(c.upLoss);
    quality.dwRecvPacketRate = c.recvRate;
    quality.wDownlinkLoss = static_cast<uint16_t>(c.downLoss);
    quality.dwRtt = c.rtt;
    CAVGSession::AddConnectionSample(quality, record.get());
    EXPECT_EQ(record->connect.dwValue[34], c.added) << c.sendRate << "/" << c.recvRate;
    // The round trip and the sample count grow even when no packets were seen, so a mean taken
    // over the samples includes the idle ones.
    EXPECT_EQ(record->connect.dwValue[35], c.rtt);
    EXPECT_EQ(record->connect.dwSampleCount, 1u);
  }
}

TEST(SessionFactoryTest, CreateSessionHandsOutOneReference) {
  // Without a place for the session the call answers 0.
  EXPECT_EQ(CAVGSDK::GetInstance()->CreateSession(nullptr, nullptr), 0);
  CAVGSession* session = nullptr;
  ASSERT_EQ(CAVGSDK::GetInstance()->CreateSession(nullptr, &session), 1);
  ASSERT_NE(session, nullptr);
  // A new session starts with the PB protocol on, which is why the tests that enter by the binary
  // road switch it off before their request. Forwarding of camera video is on from the start as
  // well.
  EXPECT_EQ(session->IsUsePBProtocol(), 1);
  EXPECT_EQ(session->VideoForwarding(), 1);
  EXPECT_EQ(session->Release(), 1);
}

}  // namespace avgsession_test
