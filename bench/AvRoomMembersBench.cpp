// The room's member entries: a join report of thousands of members whose
// identifiers are cached, then a video-state report naming them all with
// their cameras on, through the room's entries to its delegate. The floor
// is what the entries cannot avoid: one identifier-cache lookup per member
// and report, and one ordered-map insert per member.
//
//   av_room_members_bench [members (4000)]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/bi_container.h"
#include "avkit/client/AVRoomMultiImpl.h"
#include "avkit/client/HVXUILoopProxy.h"
#include "avkit/client/IMChannel/AVIdentifierMap.h"
#include "avkit/client/Config/AVMultiAppInfo.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGUserInfo.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/AVGSession.h"
#include "bench/BenchTiming.h"
#include "platform/MainLoop.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/RoomLogic/IdleRoomLogic.h"

namespace {

constexpr int kDefaultMembers = 4000;
constexpr uint64_t kFirstTinyId = 70000;

// Room logic whose state the benchmark sets by hand, so a room sees itself as idle or entered
// without any server.
class InRoomLogic : public roomtest::IdleRoomLogic {
 public:
  uint32_t GetRoomState() override { return state; }
  uint32_t state = kRoomStateIdle;
};

// Stands in for a real session: no media engine is started, and the room request is accepted but
// its callback is never invoked. Entry therefore cannot complete by itself; the benchmark moves
// the room on by writing room_->state.
class InRoomSession : public CAVGSession {
 public:
  InRoomSession() : room_(new InRoomLogic()) {}
  ~InRoomSession() override { room_->Release(); }
  void InitMediaEngine() override {}
  bool Request(uint32_t, const tagAVGServerAddr*, uint32_t, tagAVGAbilityOption*, const uint8_t*, uint32_t,
               IAVGRoomRequestCallback*, uint32_t) override {
    return true;
  }
  bool GetRoomLogic(ICoreRoomLogic** out) override {
    // The caller receives a reference of its own and must release it; the session's own reference
    // lasts until its destructor.
    room_->AddRef();
    *out = room_;
    return true;
  }
  bool QueryCoreAudioLogic(CAVGAudioLogic** out) override { return GetCoreAudioLogic(out); }
  bool QueryCoreVideoLogic(CAVGVideoLogic** out) override { return GetCoreVideoLogic(out); }
  InRoomLogic* room_;
};

class CountingDelegate : public corvane::av::AVRoomMulti::Delegate {
 public:
  // Adds up the identifiers of every event kind. One delegate serves all runs, so the total grows
  // across them and is not a per-run figure.
  void OnEndpointsUpdateInfo(corvane::av::AVRoom::EndpointEventId, const std::vector<std::string>& ids) override {
    heard += ids.size();
  }
  size_t heard = 0;
};

// Builds one report naming members kFirstTinyId to kFirstTinyId + members - 1, all carrying the
// same flag.
CScopePtr<bi_array> Report(int members, uint8_t flag) {
  bi_array* array = nullptr;
  bi_create_array(&array);
  for (int i = 0; i < members; ++i) {
    auto* user = new tagAVGUserInfo();
    user->u64Uin = kFirstTinyId + static_cast<uint64_t>(i);
    user->cFlag = flag;
    array->InsertObject(-1, user);
    user->Release();
  }
  // The scoped pointer must take its reference before the creation reference is released, or the
  // array would be gone before it is returned.
  CScopePtr<bi_array> held(array);
  array->Release();
  return held;
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number reads as 0 and is raised to 1, which also keeps the per-member
  // divisions below from dividing by zero.
  const int members = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultMembers;
  benchtiming::printFloor("per member: two identifier-cache lookups and one ordered-map insert");
  plat::MainLoop::main().bindToCurrentThread();
  HVXBase::GetUILoopProxy();
  LogWriter::GetInstance()->SetLogLevel(0);
  AVIdPairList pairs;
  // The ids must match those in Report: 70000 maps to "member0", 70001 to "member1". Filling the
  // cache before timing lets both steps find every identifier there.
  for (int i = 0; i < members; ++i) pairs.emplace_back(kFirstTinyId + i, "member" + std::to_string(i));
  CAVIdentifierMap::GetInstance()->Add(pairs);
  CAVMultiAppInfo* app_info = nullptr;
  CreateAVMultiAppInfo(&app_info);
  auto* session = new InRoomSession();
  // Both reports are built once, outside the timing, and reused by every run.
  const CScopePtr<bi_array> joins = Report(members, 0x02);
  const CScopePtr<bi_array> cameras = Report(members, 0x01);
  CountingDelegate delegate;

  const std::vector<double> best = benchtiming::bestMicros(5, 3, {
      [&] {
        // A fresh room per run makes every join a first entry rather than an update of a known
        // member.
        corvane::av::AVRoomMultiImpl room(app_info, nullptr);
        corvane::av::RoomInfoInternal info;
        room.Init(corvane::av::InfoForEnterRoom(), session);
        // The session is shared, and the previous run left its state at in-room, so it is set back
        // before entering.
        session->room_->state = kRoomStateIdle;
        room.EnterRoom(&delegate, &info);
        session->room_->state = kRoomStateInRoom;
        room.RoomLogic_OnUserJoinInternal(joins);
        room.RoomLogic_OnUserVideoStateChangedInternal(cameras);
        if (room.GetEndpointCount() != members) std::fprintf(stderr, "error: unexpected endpoint count\n");
        room.Uninit();
      },
      [&] {
        std::map<uint64_t, std::string*> map;
        CAVIdentifierMap* cache = CAVIdentifierMap::GetInstance();
        for (int i = 0; i < members; ++i) {
          const uint64_t tiny_id = kFirstTinyId + static_cast<uint64_t>(i);
          // The floor's time also includes allocating this string and deleting it below.
          auto* id = new std::string(cache->GetIdentifierByTinyId(tiny_id));
          map.emplace(tiny_id, id);
        }
        size_t found = 0;
        // The second lookup per member, for the video-state report. Summing the lengths gives the
        // lookups a used result.
        for (int i = 0; i < members; ++i) found += cache->GetIdentifierByTinyId(kFirstTinyId + i).size();
        if (found == 0) std::fprintf(stderr, "error: unexpected cache miss\n");
        for (auto& [k, v] : map) delete v;
      }});
  // Microseconds per run become nanoseconds per member: 2000 us over 4000 members is 500 ns.
  const double room_ns = best[0] * 1000.0 / members;
  const double floor_ns = best[1] * 1000.0 / members;
  // Every round: each member entered once and its camera switched on once.
  std::printf("members %d, identifiers heard %zu\n", members, delegate.heard);
  benchtiming::printRatio("join + video state per member", room_ns, floor_ns);
  session->Release();
  app_info->Release();
  return 0;
}
