// The room's members over a scripted session: endpoints and their events,
// the parking of members whose identifiers are not cached and their
// replay, the speaking list, the queries, the conversion jobs and the
// room's session events.
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "avkit/XPlatform/xputil/bi_container.h"
#include "avkit/client/AVContextIOS.h"
#include "avkit/client/AVContextImpl.h"
#include "avkit/client/AVEndpointImpl.h"
#include "avkit/client/AVError.h"
#include "avkit/client/AVRoomMultiImpl.h"
#include "avkit/client/Config/AVMultiAppInfo.h"
#include "avkit/client/IMChannel/AVIdentifierMap.h"
#include "avkit/client/IMChannel/IMChannel.h"
#include "avkit/client/OpenLogic/IdToIdJob.h"
#include "avkit/platform_client/Mobile/AVGSDK/AudioLogic/AVGAudioLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/AVGQualityStatistics.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGUserInfo.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x109_0x10A.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/ICoreRoomLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/AVGSession.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"
#include "platform/MainLoop.h"
#include "tests/avkit/client/ClientTestSupport.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/RoomLogic/IdleRoomLogic.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/RoomLogic/RoomLogicTestSupport.h"

namespace avclienttest {
namespace {

using corvane::av::AVEndpoint;
using corvane::av::AVRoom;
using corvane::av::AVRoomMulti;
using corvane::av::AVRoomMultiImpl;
using corvane::av::InfoForEnterRoom;
using corvane::av::RoomInfoInternal;

// The state is a plain field that tests write directly, so moving the room to another state runs
// no room code and raises no event by itself.
class MembersRoomLogic : public roomtest::IdleRoomLogic {
 public:
  uint32_t GetRoomState() override { return state; }
  uint32_t state = kRoomStateInRoom;
};

// A session in the room whose closes are noted (and answered a turn later
// with the mode as the code).
class MembersSession : public CAVGSession {
 public:
  // The session owns the room logic's first reference and drops it in the destructor. Tests reach
  // the logic through the raw pointer, so they may use it only while the session lives.
  MembersSession() : room(new MembersRoomLogic()) {}
  void InitMediaEngine() override {}
  ~MembersSession() override;
  // Keeps the callback and answers nothing: a test plays the server by calling request->OnCallback
  // itself. The new callback gains its reference before the old one loses its own, so passing the
  // same callback twice cannot destroy it in between. A null callback simply clears the slot.
  bool Request(uint32_t, const tagAVGServerAddr*, uint32_t, tagAVGAbilityOption*, const uint8_t*, uint32_t,
               IAVGRoomRequestCallback* callback, uint32_t) override {
    if (callback) callback->AddRef();
    if (request) request->Release();
    request = callback;
    return true;
  }
  IAVGRoomRequestCallback* request = nullptr;
  bool GetRoomLogic(ICoreRoomLogic** out) override {
    // The caller gets a reference of its own and has to release it.
    room->AddRef();
    *out = room;
    return true;
  }
  bool QueryCoreAudioLogic(CAVGAudioLogic** out) override { return GetCoreAudioLogic(out); }
  bool QueryCoreVideoLogic(CAVGVideoLogic** out) override { return GetCoreVideoLogic(out); }
  // The mode is noted before the null check, so a close without a callback still counts. The
  // answer passes 0, null and 0 whatever the mode was.
  void Close(uint32_t mode, IAVGRoomQuitCallback* callback) override {
    closes.push_back(mode);
    if (!callback) return;
    // The scoped pointer is copied into the posted lambda and keeps the callback alive until the
    // main loop has run it, even if the closer lets go earlier.
    CScopePtr<IAVGRoomQuitCallback> held(callback);
    plat::MainLoop::main().post([held] { held->OnCallback(0, nullptr, 0); });
  }
  MembersRoomLogic* room;
  std::vector<uint32_t> closes;
};

MembersSession::~MembersSession() {
  if (request) request->Release();
  room->Release();
}

// A channel that keeps each conversion request; the test answers them.
class ConversionChannel : public CIMChannel {
 public:
  // Numbers are counted up before use, so the first request is 1 and 0 never names a request. The
  // request number may be left out by passing null, but the callback is used without a check and
  // must exist.
  void TinyIdToIdentifier(const std::vector<uint64_t>& tiny_ids, IdToIdCallback* callback,
                          int32_t* request_id) override {
    const int32_t id = ++counter;
    if (request_id) *request_id = id;
    callback->AddRef();
    requests.push_back({tiny_ids, callback, id});
  }
  // Holds one counted reference to the callback, which only Forget gives back. An answered request
  // stays in the list, so a test can answer it again to imitate a late reply.
  struct Pending {
    std::vector<uint64_t> tiny_ids;
    IdToIdCallback* callback;
    int32_t id;
  };
  // Takes the index into requests, not the request number, and does not check its range. The two
  // differ: on a new channel index 0 carries number 1, and after Forget the gap grows.
  void Succeed(size_t i, const AVIdPairList& pairs) {
    requests[i].callback->OnSuccess(static_cast<uint32_t>(requests[i].id), pairs);
  }
  void Fail(size_t i, int32_t code) {
    requests[i].callback->OnError(static_cast<uint32_t>(requests[i].id), code, "tips");
  }
  // Drops the kept callbacks but leaves the counter running, so numbers stay unique over the
  // channel's life while indexes start again at 0.
  void Forget() {
    for (Pending& p : requests) p.callback->Release();
    requests.clear();
  }
  ~ConversionChannel() override { Forget(); }
  int32_t counter = 0;
  std::vector<Pending> requests;
};

using Event = std::pair<int32_t, std::vector<std::string>>;
using Events = std::vector<Event>;

class MembersDelegate : public AVRoomMulti::Delegate {
 public:
  void OnEnterRoomComplete(int32_t result) override { enters.push_back(result); }
  void OnExitRoomComplete(int32_t result) override { exits.push_back(result); }
  void OnEndpointsUpdateInfo(AVRoom::EndpointEventId event, const std::vector<std::string>& ids) override {
    events.emplace_back(static_cast<int32_t>(event), ids);
  }
  void OnSemiAutoRecvCameraVideo(const std::vector<std::string>& ids) override { semi_auto.push_back(ids); }
  std::vector<int32_t> enters;
  std::vector<int32_t> exits;
  // Events in order of arrival, with the numbers the expectations use: 1 and 2 go with entering
  // and leaving, 3 and 4 with camera video on and off, 5 and 6 with audio on and off, 7 and 8 with
  // screen share on and off.
  Events events;
  std::vector<std::vector<std::string>> semi_auto;
};

constexpr uint64_t kOwnTinyId = 500;
constexpr uint8_t kCamera = 0x01;        // audio and video
constexpr uint8_t kScreen = 0x12;        // audio only, screen share
constexpr uint8_t kAudioOnly = 0x02;
constexpr uint8_t kQuited = 0x05;

struct Member {
  uint64_t tiny_id;
  uint8_t flag;
};

// Builds the kind of array the room's handlers receive, in the order of the given list. An empty
// list gives an empty array, not a null one, which the video-state test relies on.
CScopePtr<bi_array> ArrayOfMembers(const std::vector<Member>& members) {
  bi_array* array = nullptr;
  EXPECT_TRUE(bi_create_array(&array));
  for (const Member& m : members) {
    auto* user = new tagAVGUserInfo();
    user->u64Uin = m.tiny_id;
    user->cFlag = m.flag;
    // The Queries test reads this 9 back as the endpoint's member_attribute.
    user->cClientType = 9;
    array->InsertObject(-1, user);
    // The array keeps its own reference to the user, so the one from new is given up here.
    user->Release();
  }
  CScopePtr<bi_array> held(array);
  // The scoped pointer has added its reference by now, so dropping the creation reference leaves
  // it as the sole owner. Releasing before that would destroy the array.
  array->Release();
  return held;
}

// Gives each test a room that has already been entered, with four cached identifiers. Any other
// tiny id, such as the 900s used below, is unknown to the cache and forces a conversion through
// the channel.
class MembersTest : public MainThreadTest {
 protected:
  void SetUp() override {
    MainThreadTest::SetUp();
    // The identifier map and the statistics are process-wide singletons, so leftovers of an
    // earlier test would change which members get parked and what the member totals show.
    CAVIdentifierMap::GetInstance()->Clear();
    CAVIdentifierMap::GetInstance()->Add({{101, "amy"}, {102, "ben"}, {103, "cat"}, {kOwnTinyId, "me"}});
    AVGQualityStatistics::GetInstance()->EntryFields().strMembers.clear();
    AVGQualityStatistics::GetInstance()->EntryFields().dwMemberCount = 0;
    channel_ = new ConversionChannel();
    // Installed before the room exists, so its conversions land in this fake. The fixture keeps
    // its own reference until TearDown.
    CIMChannel::SetInstanceForTesting(channel_);
    CreateAVMultiAppInfo(&app_info_);
    app_info_->SetTinyId(kOwnTinyId);
    session_ = new MembersSession();
    corvane::av::AVContext::Config config;
    config.sdk_app_id = 1400;
    config.identifier = "me";
    context_ = std::make_unique<corvane::av::AVContextIOS>(config);
    room_ = std::make_unique<AVRoomMultiImpl>(app_info_, context_.get());
    ASSERT_TRUE(room_->Init(InfoForEnterRoom(), session_));
    // Entered as the room core enters: the request answered well.
    RoomInfoInternal info;
    // The state is moved by hand around the call because the fake logic never changes it: idle
    // while EnterRoom runs, in the room afterwards. The request itself stays unanswered in
    // session_->request.
    session_->room->state = kRoomStateIdle;
    ASSERT_EQ(room_->EnterRoom(&delegate_, &info), AV_OK);
    session_->room->state = kRoomStateInRoom;
  }
  void TearDown() override {
    // The room goes first, since it was built on the context, the app info and the session. The
    // loop is then drained while the session and the channel still exist, so posted work such as a
    // close answer finds them alive.
    room_.reset();
    context_.reset();
    plat::MainLoop::main().runUntilIdle();
    CIMChannel::SetInstanceForTesting(nullptr);
    channel_->Release();
    session_->Release();
    app_info_->Release();
    CAVIdentifierMap::GetInstance()->Clear();
    MainThreadTest::TearDown();
  }
  // Calls the handler on the test's own main thread, so the resulting events are recorded before
  // this returns.
  void Join(const std::vector<Member>& m) { room_->RoomLogic_OnUserJoinInternal(ArrayOfMembers(m)); }
  void VideoState(const std::vector<Member>& m) {
    room_->RoomLogic_OnUserVideoStateChangedInternal(ArrayOfMembers(m));
  }
  ConversionChannel* channel_ = nullptr;
  CAVMultiAppInfo* app_info_ = nullptr;
  MembersSession* session_ = nullptr;
  MembersDelegate delegate_;
  std::unique_ptr<corvane::av::AVContextIOS> context_;
  std::unique_ptr<AVRoomMultiImpl> room_;
};


TEST_F(MembersTest, AJoinOfCachedMembersEntersThemAtOnce) {
  Join({{103, kScreen}, {101, kCamera}, {102, kAudioOnly}});
  // The enter event keeps the order of the report, cat before amy. Ben sends audio only and
  // therefore shows up in no video event.
  EXPECT_EQ(delegate_.events, (Events{{1, {"cat", "amy", "ben"}}, {3, {"amy"}}, {7, {"cat"}}}));
  EXPECT_TRUE(channel_->requests.empty()) << "no conversion";
  EXPECT_EQ(room_->GetEndpointCount(), 3);
  EXPECT_EQ(AVGQualityStatistics::GetInstance()->EntryFields().strMembers, "") << "only resolved joins count";
  // A second report of the same members enters nobody again.
  delegate_.events.clear();
  Join({{101, kCamera}});
  EXPECT_TRUE(delegate_.events.empty());
}

TEST_F(MembersTest, AnUncachedMemberEntersWhenItsIdentifierArrives) {
  roomtest::WriterLines lines;
  // Amy is cached and enters at once; only 900 is sent for conversion. The whole report is kept
  // for the replay all the same, which is why amy turns up again when the answer comes.
  Join({{101, kCamera}, {900, kScreen}});
  EXPECT_EQ(delegate_.events, (Events{{1, {"amy"}}, {3, {"amy"}}}));
  ASSERT_EQ(channel_->requests.size(), 1u);
  EXPECT_EQ(channel_->requests[0].tiny_ids, std::vector<uint64_t>{900});
  EXPECT_EQ(room_->IdentifierJobCount(), 1u);
  delegate_.events.clear();
  // The answer fills the cache and then replays the parked join. Amy already has an endpoint, so
  // the replay logs her and enters only zed.
  channel_->Succeed(0, {{900, "zed"}});
  EXPECT_EQ(delegate_.events, (Events{{1, {"zed"}}, {7, {"zed"}}}));
  EXPECT_EQ(lines.count("endpoint != NULL, identifier = amy, tiny id = 101."), 1) << "the cached one is replayed";
  EXPECT_EQ(room_->IdentifierJobCount(), 0u);
  EXPECT_EQ(CAVIdentifierMap::GetInstance()->GetIdentifierByTinyId(900), "zed");
  tagAVGRoomEntryFields& stats = AVGQualityStatistics::GetInstance()->EntryFields();
  // Each name is followed by a bar. Both members are counted during the replay, so amy appears
  // although she had entered earlier.
  EXPECT_EQ(stats.strMembers, "amy|zed|");
  EXPECT_EQ(stats.dwMemberCount, 2u);

  delegate_.events.clear();
  room_->RoomLogic_OnUserDeleteInternal(ArrayOfMembers({{900, kScreen}}));
  // The screen share is switched off before the exit is told, so a listener still knows the
  // endpoint when its video ends.
  EXPECT_EQ(delegate_.events, (Events{{8, {"zed"}}, {2, {"zed"}}}));
  EXPECT_EQ(stats.strMembers, "amy|");
  EXPECT_EQ(stats.dwMemberCount, 1u);
}

TEST_F(MembersTest, ExitAndUpdateListsComeInTheirOrder) {
  Join({{101, kCamera}, {103, kScreen}});
  // Turns the audio on for both, without which the leave below would have no audio event to
  // report.
  room_->UpdateSpeakingEndpointList({101, 103}, {});
  delegate_.events.clear();
  // A leave through an info update reports every flag that was on.
  room_->RoomLogic_OnUserInfoUpdateInternal(ArrayOfMembers({{101, kQuited}, {103, 0}}));
  EXPECT_EQ(delegate_.events, (Events{{4, {"amy"}}, {8, {"cat"}}, {6, {"amy", "cat"}}, {2, {"amy", "cat"}}}));
  EXPECT_EQ(room_->GetEndpointCount(), 0);

  // Updates (here through a parked video-state report) come off first, then on.
  Join({{101, kCamera}, {102, kAudioOnly}});
  room_->UpdateSpeakingEndpointList({102}, {});
  delegate_.events.clear();
  // Amy swaps her camera for a screen share and so appears under both 7 and 4, ben gains a camera,
  // and 901 is unknown, so the report is parked as well as applied to the known members.
  VideoState({{101, kScreen}, {102, kCamera}, {901, kCamera}});
  EXPECT_EQ(delegate_.events, (Events{{3, {"ben"}}, {7, {"amy"}}, {4, {"amy"}}}));
  delegate_.events.clear();
  channel_->Succeed(0, {{901, "kim"}});
  EXPECT_EQ(delegate_.events, (Events{{3, {"kim"}}})) << "replayed: only the new member changes";
  EXPECT_TRUE(room_->FindEndpoint(102)->HasAudio()) << "a replayed video state leaves the audio on";

  // Deleting a member not in the map gives nothing.
  delegate_.events.clear();
  room_->RoomLogic_OnUserDeleteInternal(ArrayOfMembers({{103, 0}}));
  EXPECT_TRUE(delegate_.events.empty());
}

TEST_F(MembersTest, VideoStateReportsSwitchVideoForEveryEndpoint) {
  Join({{101, kCamera}, {103, kScreen}});
  delegate_.events.clear();
  // A video-state report is the complete list of senders, not a change set. Cat is already sharing
  // and causes no event; amy is missing from it and loses her camera.
  VideoState({{103, kScreen}});
  EXPECT_EQ(delegate_.events, (Events{{4, {"amy"}}})) << "an omitted camera sender loses its video";
  delegate_.events.clear();
  // By the same rule an empty report switches off whatever video is left.
  VideoState({});
  EXPECT_EQ(delegate_.events, (Events{{8, {"cat"}}}));
  delegate_.events.clear();
  VideoState({{102, kCamera}});
  EXPECT_EQ(delegate_.events, (Events{{3, {"ben"}}})) << "an endpoint made by the report does not enter";
  EXPECT_NE(room_->FindEndpoint(102), nullptr);
}

TEST_F(MembersTest, TheSpeakingList) {
  // Ben never joined, yet his audio event comes without an enter event. The own id is held back
  // until the room logic reports the own audio as selected, and gets no endpoint.
  room_->UpdateSpeakingEndpointList({kOwnTinyId, 102}, {});
  EXPECT_EQ(delegate_.events, (Events{{5, {"ben"}}})) << "the own audio is not selected yet";
  EXPECT_EQ(room_->FindEndpoint(kOwnTinyId), nullptr);
  delegate_.events.clear();
  room_->RoomLogic_OnSelfAudioBeSelected(true);
  EXPECT_EQ(delegate_.events, (Events{{5, {"me"}}}));
  delegate_.events.clear();
  room_->RoomLogic_OnSelfAudioBeSelected(false);
  EXPECT_EQ(delegate_.events, (Events{{6, {"me"}}})) << "a stop of the own audio always counts";
  EXPECT_FALSE(room_->SelfAudioSelected());

  // A speaker whose identifier is unknown waits for it.
  delegate_.events.clear();
  // Both ids are unknown, but the events wait for the answer. It names only 902, so lee starts to
  // speak and nothing is told of 903.
  room_->UpdateSpeakingEndpointList({902}, {903});
  EXPECT_TRUE(delegate_.events.empty());
  ASSERT_EQ(channel_->requests.size(), 1u);
  channel_->Succeed(0, {{902, "lee"}});
  EXPECT_EQ(delegate_.events, (Events{{5, {"lee"}}}));
}

TEST_F(MembersTest, Queries) {
  // Starts as a non-null junk pointer, never dereferenced, so that the check below proves an empty
  // room sets the list to null.
  AVEndpoint** list = reinterpret_cast<AVEndpoint**>(&delegate_);
  EXPECT_EQ(room_->GetEndpointList(&list), 0);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(room_->GetEndpointList(nullptr), 0);
  Join({{103, kScreen}, {101, kCamera}, {102, kScreen}});
  EXPECT_EQ(room_->GetEndpointByVideoSrcType(1), nullptr);
  ASSERT_NE(room_->GetEndpointByVideoSrcType(2), nullptr);
  // Two members share a screen. Ben is found although cat joined first; the list below likewise
  // runs by tiny id, 101, 102, 103, not by order of joining.
  EXPECT_EQ(room_->GetEndpointByVideoSrcType(2)->GetId(), "ben");
  ASSERT_EQ(room_->GetEndpointList(&list), 3);
  EXPECT_EQ(list[0]->GetId(), "amy");
  EXPECT_EQ(list[2]->GetId(), "cat");
  // The caller owns the array only. The endpoints stay with the room and are queried again just
  // below.
  delete[] list;
  ASSERT_NE(room_->GetEndpointById("cat"), nullptr);
  EXPECT_EQ(room_->GetEndpointById("cat")->GetInfo().member_attribute, 9u);
  EXPECT_EQ(room_->GetEndpointById("nobody"), nullptr);
  EXPECT_FALSE(room_->GetEndpointById("amy")->MuteAudio(true));
  // The endpoints have not been removed; the count is 0 purely because the room state is no longer
  // in the room.
  session_->room->state = kRoomStateQuitting;
  EXPECT_EQ(room_->GetEndpointCount(), 0) << "not in the room";
}

TEST_F(MembersTest, LateAnswersAndParkedMembersThatLeft) {
  Join({{904, kCamera}, {905, kCamera}});
  ASSERT_EQ(channel_->requests.size(), 1u);
  // The member leaves while parked, so it has to be taken out of the parked join too, or the
  // answer below would enter someone who is gone.
  room_->RoomLogic_OnUserDeleteInternal(ArrayOfMembers({{904, 0}}));
  channel_->Succeed(0, {{904, "gone"}, {905, "stay"}});
  EXPECT_EQ(delegate_.events, (Events{{1, {"stay"}}, {3, {"stay"}}})) << "the member who left is not entered";

  Join({{906, kCamera}});
  ASSERT_EQ(channel_->requests.size(), 2u);
  // The room goes away with a request still open. The channel's reference keeps the callback
  // object valid, so the late answer can be delivered and must have no effect.
  room_.reset();
  channel_->Succeed(1, {{906, "late"}});
  EXPECT_EQ(CAVIdentifierMap::GetInstance()->GetIdentifierByTinyId(906), "") << "no cache entry after the room";
}

TEST_F(MembersTest, AFailedConversionKeepsMembersParkedForTheNextSuccess) {
  roomtest::WriterLines lines;
  Join({{907, kCamera}});
  ASSERT_EQ(channel_->requests.size(), 1u);
  channel_->Fail(0, 7);
  EXPECT_EQ(lines.count("ToIdentifierError:code=7, desc=tips"), 1);
  // List 1 holds the tiny ids parked by joins. The failure leaves 907 in it and tells the delegate
  // nothing.
  EXPECT_EQ(room_->PendingTinyIds(1), std::vector<uint64_t>{907});
  VideoState({{908, kCamera}});
  ASSERT_EQ(channel_->requests.size(), 2u);
  // The second answer resolves both ids and each parked report is replayed in its own way: the
  // join of 907 gives an enter and a camera event, the video state of 908 only a camera event.
  channel_->Succeed(1, {{907, "ann"}, {908, "bob"}});
  EXPECT_EQ(delegate_.events, (Events{{1, {"ann"}}, {3, {"ann"}}, {3, {"bob"}}}));
  EXPECT_TRUE(room_->PendingTinyIds(1).empty());
}

TEST_F(MembersTest, AReportFromAnotherThreadIsHandledOnTheMainThread) {
  // The lambda captures the test by reference, so the worker is joined before anything is checked.
  // The main loop has not run by then, which makes the empty event list certain.
  std::thread worker([&] { room_->RoomLogic_OnUserJoinInternal(ArrayOfMembers({{101, kCamera}})); });
  worker.join();
  EXPECT_TRUE(delegate_.events.empty()) << "posted, not handled there";
  ASSERT_TRUE(Pump([&] { return !delegate_.events.empty(); }));
  EXPECT_EQ(delegate_.events, (Events{{1, {"amy"}}, {3, {"amy"}}}));
}

// --- conversion jobs ------------------------------------------------------------

class RecordingIdCallback : public IdToIdCallback {
 public:
  void OnSuccess(uint32_t id, const AVIdPairList& pairs) override { successes.emplace_back(id, pairs); }
  void OnError(uint32_t id, int32_t code, const std::string& text) override {
    errors.push_back({id, code, text});
  }
  struct Error {
    uint32_t id;
    int32_t code;
    std::string text;
  };
  std::vector<std::pair<uint32_t, AVIdPairList>> successes;
  std::vector<Error> errors;
};

// Code 6012 is tried again up to two times, so three such failures end the job after three
// attempts. Any success in between ends it well, while code 70 is passed on after the first
// attempt.
TEST_F(MembersTest, ConversionJobsRetryTheImTimeOutTwice) {
  const struct {
    std::vector<int32_t> failures;
    bool success;
    int32_t error;
    size_t attempts;
  } cases[] = {{{6012, 6012}, true, 0, 3}, {{6012, 6012, 6012}, false, 6012, 3}, {{70}, false, 70, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attempts);
    // Empties the list so that indexes in this case start at 0 again.
    channel_->Forget();
    auto* callback = new RecordingIdCallback();
    auto* job = new CTinyIdToIdentifierJob();
    uint32_t key = 0;
    ASSERT_TRUE(job->Request({950}, callback, &key));
    // Retries get new numbers from the channel, but the caller knows only this one, so the final
    // answer must carry it.
    const uint32_t first = key;
    EXPECT_NE(first, 0u);
    roomtest::WriterLines lines;
    // A busy job refuses a second request and carries on with the first; the check on tiny_ids
    // below shows that 951 was never sent.
    EXPECT_FALSE(job->Request({951}, callback, nullptr));
    EXPECT_EQ(lines.count("id2id. ERROR. key != 0, key = " + std::to_string(first) + "."), 1);
    // Each retry is sent from inside Fail, so the next index exists when the loop reaches it. In
    // the first case requests 0 and 1 fail and request 2 gets the success.
    for (size_t i = 0; i < c.failures.size(); ++i) channel_->Fail(i, c.failures[i]);
    if (c.success) channel_->Succeed(channel_->requests.size() - 1, {{950, "ivy"}});
    EXPECT_EQ(channel_->requests.size(), c.attempts);
    for (const auto& r : channel_->requests) EXPECT_EQ(r.tiny_ids, std::vector<uint64_t>{950});
    if (c.success) {
      ASSERT_EQ(callback->successes.size(), 1u);
      EXPECT_EQ(callback->successes[0].first, first) << "the first attempt's number";
      EXPECT_TRUE(callback->errors.empty());
    } else {
      ASSERT_EQ(callback->errors.size(), 1u);
      EXPECT_EQ(callback->errors[0].code, c.error);
      EXPECT_EQ(callback->errors[0].id, first);
      EXPECT_TRUE(callback->successes.empty());
    }
    EXPECT_EQ(job->RequestId(), 0u) << "idle again";
    // Answers after the job has gone do nothing.
    job->Release();
    // The channel still holds what the job handed it, so the answer can be delivered after the
    // job's release. The test keeps its own reference to the callback until the counts have been
    // compared.
    channel_->Succeed(0, {{950, "ivy"}});
    EXPECT_EQ(callback->successes.size(), c.success ? 1u : 0u);
    callback->Release();
  }
}

// --- room events ----------------------------------------------------------------

TEST_F(MembersTest, AKickOutOnAWorkerThreadEndsTheRoomOnce) {
  roomtest::WriterLines lines;
  std::thread worker([&] { room_->RoomLogic_OnServerKickOut(1); });
  worker.join();
  EXPECT_TRUE(session_->closes.empty());
  // Set by hand so that the exiting state checked below is a real change.
  context_->SetRoomState(corvane::av::ROOM_STATE_ENTERED);
  ASSERT_TRUE(Pump([&] { return !delegate_.exits.empty(); }));
  EXPECT_EQ(session_->closes, std::vector<uint32_t>{2});
  EXPECT_EQ(delegate_.exits, std::vector<int32_t>{AV_ERR_SERVER_NO_PERMISSION});
  EXPECT_EQ(lines.count("ERROR. AV_ERR_SERVER_NO_PERMISSION."), 1);
  EXPECT_EQ(context_->GetRoomState(), corvane::av::ROOM_STATE_EXITING);
  // Drains what is still queued, to catch a second exit that would come after the first.
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(delegate_.exits.size(), 1u) << "once";
}

TEST_F(MembersTest, TheConnectionLossAndARefusalWhileRequesting) {
  room_->RoomLogic_OnConnectBreakup();
  ASSERT_TRUE(Pump([&] { return !delegate_.exits.empty(); }));
  EXPECT_EQ(delegate_.exits, std::vector<int32_t>{AV_ERR_TIMEOUT});
  EXPECT_EQ(session_->closes, std::vector<uint32_t>{2});

  session_->room->state = kRoomStateRequesting;
  roomtest::WriterLines lines;
  context_->SetRoomState(corvane::av::ROOM_STATE_ENTERING);
  // The room is still requesting, so no second close is made and the count stays at the 1 from the
  // connection loss. The context is moved to exiting all the same.
  room_->RoomLogic_OnServerRefused(0x10, 3);
  EXPECT_EQ(session_->closes.size(), 1u) << "not in the room: ExitRoom refuses";
  EXPECT_EQ(lines.count("ERROR. AV_ERR_ROOM_NOT_EXIST."), 1);
  EXPECT_EQ(context_->GetRoomState(), corvane::av::ROOM_STATE_EXITING);
}

TEST_F(MembersTest, AConnectionLostWithTheRoomLogicAlreadyIdleStillEndsTheRoomOnce) {
  // The room logic leaves the room when its channel breaks, before the
  // loss is reported.
  session_->room->state = kRoomStateIdle;
  room_->RoomLogic_OnConnectBreakup();
  // The close is made before the call returns; the exit is told only once the session's posted
  // answer has run.
  EXPECT_EQ(session_->closes, std::vector<uint32_t>{2});
  ASSERT_TRUE(Pump([&] { return !delegate_.exits.empty(); }));
  EXPECT_EQ(delegate_.exits, std::vector<int32_t>{AV_ERR_TIMEOUT});
  // A second report finds the exit told: nothing more.
  room_->RoomLogic_OnConnectBreakup();
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(session_->closes.size(), 1u);
  EXPECT_EQ(delegate_.exits.size(), 1u);
}

TEST_F(MembersTest, TheMembersOfASemiAutomaticEntryEnterWithTheirIdentifiers) {
  session_->room->state = kRoomStateIdle;
  RoomInfoInternal info;
  info.video_recv_mode = 1;
  // This second entry replaces the request kept from SetUp, so the answer below belongs to the
  // semi-automatic entry.
  ASSERT_EQ(room_->EnterRoom(&delegate_, &info), AV_OK);
  session_->room->state = kRoomStateInRoom;
  ASSERT_NE(session_->request, nullptr);
  std::vector<Cs0x109_0x10A::tagUserEntry> entries(2);
  entries[0].u64Uin = 101;
  entries[0].dwValue2 = kCamera;
  entries[1].u64Uin = 909;
  entries[1].dwValue2 = kCamera;
  // Only the low byte becomes the member attribute: 0x107 & 0xFF is 7.
  entries[1].dwValue3 = 0x107;
  session_->request->OnCallback(0, nullptr, 77, false, 0, entries);
  EXPECT_EQ(delegate_.enters, std::vector<int32_t>{AV_OK});
  EXPECT_TRUE(delegate_.events.empty()) << "they wait for the conversion";
  ASSERT_EQ(channel_->requests.size(), 1u);
  // Here the cached 101 is asked for as well, unlike in a join, where only unknown ids are sent.
  EXPECT_EQ(channel_->requests[0].tiny_ids, (std::vector<uint64_t>{101, 909}));
  // The answer leaves out 101, whose name comes from the cache, and both members enter together in
  // the order of the reply.
  channel_->Succeed(0, {{909, "sue"}});
  EXPECT_EQ(delegate_.events, (Events{{1, {"amy", "sue"}}, {3, {"amy", "sue"}}}));
  EXPECT_EQ(delegate_.semi_auto, (std::vector<std::vector<std::string>>{{"amy", "sue"}}));
  ASSERT_NE(room_->FindEndpoint(909), nullptr);
  EXPECT_EQ(room_->FindEndpoint(909)->GetInfo().member_attribute, 7u) << "the value's low byte";
  EXPECT_TRUE(room_->PendingTinyIds(4).empty());

  // Without the semi-automatic mode the reply's members are not looked at.
  delegate_.events.clear();
  session_->room->state = kRoomStateIdle;
  RoomInfoInternal plain;
  ASSERT_EQ(room_->EnterRoom(&delegate_, &plain), AV_OK);
  session_->room->state = kRoomStateInRoom;
  // The same entries are handed over again; the request count staying at 1 shows that no
  // conversion was started for them.
  session_->request->OnCallback(0, nullptr, 78, false, 0, entries);
  EXPECT_EQ(channel_->requests.size(), 1u);
}

float FixedLoads(bool process) { return process ? 85.0f : 40.0f; }

TEST_F(MembersTest, TheHelloCarriesTheLoads) {
  // The reader is static and outlives the test, so it is put back to null right after the call,
  // before any check.
  AVRoomMultiImpl::SetCpuLoadReaderForTesting(&FixedLoads);
  uint32_t clock = 0;
  // Starts at 1, not 0, so an output that was left alone would fail the check.
  uint16_t app = 1;
  uint16_t system = 1;
  room_->RoomLogic_OnHelloBegin(&clock, &app, &system);
  AVRoomMultiImpl::SetCpuLoadReaderForTesting(nullptr);
  // Loads are carried in hundredths: 40.0, the reader's figure for false, becomes 4000, and both
  // outputs are expected to hold it.
  EXPECT_EQ(app, 4000);
  EXPECT_EQ(system, 4000);
  EXPECT_NE(clock, 0u);
}

}  // namespace
}  // namespace avclienttest
