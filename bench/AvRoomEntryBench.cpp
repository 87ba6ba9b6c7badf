// Benchmark: entering an AV room on the loopback peers, from the context's
// EnterRoom to its delegate's OnEnterRoomComplete 0 (the enter-room command
// through an IM channel that a loopback AV room server answers, the room
// object, the device enumerations, the encoding parameters, the room
// request), against its floor measured in the same run: the enter-room
// command alone (CAVMultiAppLogic::EnterRoom) followed by the session's
// room request until the room logic is in the room. Beside it the entry
// with the devices opened against the same floor: the microphone asked for
// before the entry (kept until it), camera 0 opened once entered, timed
// until the camera's completion and the microphone's selection. Each entry
// is left again before the next. Prints the medians and their ratios.
// Decides nothing.
//
//   av_room_entry_bench [rounds (15)]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/XPlatform/xputil/bi_fields.h"
#include "avkit/XPlatform/xputil/xpasyncall.h"
#include "avkit/XPlatform/xputil/xpnet.h"
#include "avkit/XPlatform/xputil/xpnetstack.h"
#include "avkit/client/AVAudioCtrl.h"
#include "avkit/client/AVAudioDeviceMgrImpl.h"
#include "avkit/client/AVContextIOS.h"
#include "avkit/client/AVError.h"
#include "avkit/client/AVVideoCtrlImpl.h"
#include "avkit/client/AppLogic/Multi/AVMultiAppCallbacks.h"
#include "avkit/client/AppLogic/Multi/AVMultiAppLogic.h"
#include "avkit/client/Config/AVMultiAppInfo.h"
#include "avkit/client/HVXUILoopProxy.h"
#include "avkit/client/IMChannel/IMChannel.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAccessCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsProcessor.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/ICoreRoomLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/AVGSession.h"
#include "bench/AvBenchChannel.h"
#include "bench/BenchTiming.h"
#include "platform/AppPaths.h"
#include "platform/MainLoop.h"
#include "testnet/avserver/AvServer.h"

namespace {

constexpr uint64_t kTinyId = 10001;
constexpr uint32_t kRelationId = 4343;
constexpr int kDefaultRounds = 15;
constexpr auto kLimit = std::chrono::seconds(10);

using Clock = std::chrono::steady_clock;

class BenchDelegate : public corvane::av::AVRoomMulti::Delegate {
 public:
  void OnEnterRoomComplete(int32_t result) override { entered = result; }
  void OnExitRoomComplete(int32_t result) override { exited = result; }
  int entered = -1;
  int exited = -1;
};

// The floor's enter-room answer: the servers and the key.
struct FloorEnter : public AVMulti::App::IEnterRoomCallback {
  void OnCompelete(uint32_t result, tag_bi_buf* signature, uint8_t count,
                   AVMulti::App::tagRoomServerEntry* servers) override {
    code = static_cast<int>(result);
    for (uint8_t i = 0; i < count && servers; ++i) {
      tagAVGServerAddr addr;
      addr.dwIP = servers[i].dwIp;
      addr.wPort = servers[i].wPort;
      addr.cTcp = servers[i].cIsTcp != 0 ? 1 : 0;
      list.push_back(addr);
    }
    if (signature) key.assign(reinterpret_cast<const char*>(signature->GetBuf()), signature->GetSize());
    done = true;
  }
  bool done = false;
  int code = -1;
  std::vector<tagAVGServerAddr> list;
  std::string key;
};

struct FloorQuit : public IAVGRoomQuitCallback {
  void OnCallback(int32_t, tagCsCmdDataReply*, uint32_t) override { done = true; }
  bool done = false;
};

bool Pump(const std::function<bool()>& done) { return plat::MainLoop::main().runUntil(done, kLimit); }

uint32_t RoomState(CAVGSession* session) {
  ICoreRoomLogic* room = nullptr;
  if (!session->GetRoomLogic(&room) || !room) return kRoomStateIdle;
  const uint32_t state = room->GetRoomState();
  room->Release();
  return state;
}

// One floor round: the command, then the room request until in the room;
// the room is left again (not timed). Microseconds, or a negative value.
double FloorRound(CAVMultiAppInfo* app_info) {
  auto* logic = new CAVMultiAppLogic(app_info);
  auto* enter = new FloorEnter();
  CAVGSession* session = nullptr;
  CAVGSDK::GetInstance()->CreateSession(nullptr, &session);
  auto* sink = new IAVGSessionSink();
  session->Create(sink);
  // As the room object readies the session before its request.
  session->SetAudioCategory(0, 0);
  session->InitMediaEngine();
  tag_bi_buf auth;
  tag_bi_buf extra;
  auto* request_done = new IAVGRoomRequestCallback();
  const auto start = Clock::now();
  double micros = -1;
  const bool sent = logic->EnterRoom(~0ull, auth, extra, true, enter);
  const bool answered = sent && Pump([&] { return enter->done; });
  if (!sent || !answered || enter->list.empty()) {
    std::fprintf(stderr, "error: floor round: sent %d, answered %d, code %d, servers %zu\n", sent, answered, enter->code, enter->list.size());
  }
  if (answered && !enter->list.empty()) {
    auto* ability = new tagAVGAbilityOption();
    ability->dwFlag |= EAOF_PEER;
    const bool requested =
        session->Request(0, enter->list.data(), static_cast<uint32_t>(enter->list.size()), ability,
                         reinterpret_cast<const uint8_t*>(enter->key.data()), static_cast<uint32_t>(enter->key.size()),
                         request_done, 0);
    ability->Release();
    const bool in_room = requested && Pump([&] { return RoomState(session) == kRoomStateInRoom; });
    if (!in_room) std::fprintf(stderr, "error: floor round: requested %d, state %u\n", requested, RoomState(session));
    if (in_room) {
      micros = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    }
  }
  auto* quit = new FloorQuit();
  session->Close(0, quit);
  Pump([&] { return quit->done; });
  quit->Release();
  session->Release();
  sink->Release();
  request_done->Release();
  enter->Release();
  logic->Release();
  plat::MainLoop::main().runUntilIdle();
  return micros;
}

// One measured round through the context; the room is left again (not
// timed).
double ContextRound(corvane::av::AVContextIOS* context) {
  BenchDelegate delegate;
  corvane::av::AVContext::EnterRoomParam param;
  param.relation_id = kRelationId;
  param.auth_bits = ~0ull;
  const auto start = Clock::now();
  double micros = -1;
  if (context->EnterRoom(&delegate, &param) == AV_OK && Pump([&] { return delegate.entered != -1; }) &&
      delegate.entered == AV_OK) {
    micros = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  }
  if (context->GetRoomState() == corvane::av::ROOM_STATE_ENTERED && context->ExitRoom() == AV_OK) {
    Pump([&] { return delegate.exited != -1; });
  }
  Pump([&] { return context->GetRoomState() == corvane::av::ROOM_STATE_NONE; });
  return micros;
}

struct CameraDone {
  int result = -1;
};
void OnCamera(bool, int32_t result, void* data) { static_cast<CameraDone*>(data)->result = result; }

// One measured round with the devices: the microphone asked for before the
// entry, camera 0 opened once entered; from EnterRoom until the camera's
// completion and the microphone's selection. The camera is closed and the
// room left again (not timed).
double DevicesRound(corvane::av::AVContextIOS* context) {
  corvane::av::AVAudioCtrl* audio = context->GetAudioCtrl();
  if (!audio || !audio->EnableMic(true)) return -1;
  BenchDelegate delegate;
  corvane::av::AVContext::EnterRoomParam param;
  param.relation_id = kRelationId;
  param.auth_bits = ~0ull;
  CameraDone camera;
  const auto start = Clock::now();
  double micros = -1;
  if (context->EnterRoom(&delegate, &param) == AV_OK && Pump([&] { return delegate.entered != -1; }) &&
      delegate.entered == AV_OK) {
    corvane::av::AVVideoCtrl* video = context->GetVideoCtrl();
    corvane::av::AVAudioDeviceMgrImpl* mics = context->ExistingAudioDeviceMgr();
    auto mic_open = [&] { return mics && mics->GetSelectedInputDeviceCount() > 0 && !mics->IsMicOperating(); };
    if (video && video->EnableCamera(0, true, &OnCamera, &camera) == AV_OK &&
        Pump([&] { return camera.result != -1 && mic_open(); }) && camera.result == AV_OK) {
      micros = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    } else {
      std::fprintf(stderr, "error: devices round: camera %d, microphone %d\n", camera.result, mic_open() ? 1 : 0);
    }
    CameraDone closed;
    if (video && camera.result == AV_OK && video->EnableCamera(0, false, &OnCamera, &closed) == AV_OK) {
      Pump([&] { return closed.result != -1; });
    }
  }
  if (context->GetRoomState() == corvane::av::ROOM_STATE_ENTERED && context->ExitRoom() == AV_OK) {
    Pump([&] { return delegate.exited != -1; });
  }
  Pump([&] { return context->GetRoomState() == corvane::av::ROOM_STATE_NONE; });
  if ((audio = context->GetAudioCtrl()) != nullptr) audio->EnableMic(false);
  return micros;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int roundCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
  benchtiming::printFloor("the enter-room command and the session's room request to the room (same peers)");
  plat::MainLoop::main().bindToCurrentThread();
  HVXBase::GetUILoopProxy();
  GetMainThreadHelp()->Init();
  xpnet_setstacktypefortesting(XPNET_STACK_IPV4);

  testnet::AvServer server;
  std::string error;
  if (!server.start({}, &error)) {
    std::fprintf(stderr, "error: room server: %s\n", error.c_str());
    return 1;
  }
  auto* channel = new avbench::BenchChannel(&server, kTinyId);
  CIMChannel::SetInstanceForTesting(channel);

  corvane::av::AVContext::Config config;
  config.sdk_app_id = 1400;
  config.account_type = "884";
  config.app_id_at3rd = "1400";
  config.identifier = "bench";
  auto* context = new corvane::av::AVContextIOS(config);
  struct Started {
    int code = -1;
  } started;
  context->StartContext([](int32_t code, void* data) { static_cast<Started*>(data)->code = code; }, &started);
  if (!Pump([&] { return started.code != -1; }) || started.code != AV_OK) {
    std::fprintf(stderr, "error: the context did not start (%d)\n", started.code);
    return 1;
  }
  // The floor's commands use the context's own record (tiny id, room).
  CAVMultiAppInfo* app_info = context->GetAppInfo();
  app_info->SetRelationId(kRelationId);
  app_info->SetServiceType(7);

  std::vector<double> floor;
  std::vector<double> measured;
  std::vector<double> with_devices;
  int failed = 0;
  // The two take turns, so that the machine's other work disturbs them
  // alike; the first round of each warms up and is not counted.
  for (int round = 0; round <= roundCount; ++round) {
    const double f = FloorRound(app_info);
    const double m = ContextRound(context);
    const double d = DevicesRound(context);
    if (round == 0) continue;
    if (f < 0 || m < 0 || d < 0) {
      if (failed == 0) {
        std::fprintf(stderr, "error: round %d: floor %s, context %s, devices %s\n", round, f < 0 ? "failed" : "ok",
                     m < 0 ? "failed" : "ok", d < 0 ? "failed" : "ok");
      }
      ++failed;
      continue;
    }
    floor.push_back(f);
    measured.push_back(m);
    with_devices.push_back(d);
  }
  const double floor_median = Median(floor);
  const double measured_median = Median(measured);
  std::printf("rounds %zu (failed %d)\n", measured.size(), failed);
  std::printf("%-34s %10.1f us  floor %10.1f us  ratio %6.2f\n", "enterRoom to OnEnterRoomComplete 0", measured_median,
              floor_median, floor_median > 0 ? measured_median / floor_median : 0.0);
  const double devices_median = Median(with_devices);
  std::printf("%-34s %10.1f us  floor %10.1f us  ratio %6.2f\n", "with microphone and camera opened", devices_median,
              floor_median, floor_median > 0 ? devices_median / floor_median : 0.0);

  struct Stopped {
    bool done = false;
  } stopped;
  if (context->StopContext([](void* data) { static_cast<Stopped*>(data)->done = true; }, &stopped) == AV_OK) {
    Pump([&] { return stopped.done; });
  }
  delete context;
  CIMChannel::SetInstanceForTesting(nullptr);
  channel->Release();
  server.stop();
  return 0;
}
