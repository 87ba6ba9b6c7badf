// One party of an AV room in a process of its own, as on one device: the
// IM kit and the AV kit are process-wide, so two parties need two
// processes. Its data folder, the loopback IM access point's ports and the
// control configuration's port come on the command line; line commands on
// standard input drive the kits' public interfaces on the main loop, and
// every answer or event is written to standard output as one line. The
// two-party room test runs two of these.
//
//   av_peer <data folder> <access point TCP port> <access point HTTP port>
//           <configuration port>
//
// The device reports an iOS 7 system, so both sides use the software
// codecs from the first frame.
//
// Commands (answers in brackets; "X:" lines come later, on completion):
//   start <sdk app id>         [start <code>] (the IM kit)
//   login <identifier> <sig>   [login ok | login fail <code> <text>]
//   context <identifier>       [startContext <code>] then [startContext: <result>]
//   wav <input> <output>       [wav ok | wav fail] (the headless microphone's
//                              tone and the file the speaker's samples go to)
//   tap <wav> <stamps>         [tap ok | tap fail] (what the speaker played so
//                              far to a WAV file, if anything; when the
//                              microphone's and
//                              the speaker's samples passed the device, one
//                              line each: "in|out <monotonic ns> <first
//                              sample> <samples>")
//   mic <0|1>                  [enableMic <0|1>]
//   enter <room id>            [enterRoom <code>] then [OnEnterRoomComplete: <result>]
//   camera <0|1>               [enableCamera <code>] then [enableCamera: <result>]
//   shoot                      [shoot <interval ms> <width>x<height>] (the
//                              synthetic camera shoots at the capture rate
//                              from now on)
//   shots                      [shots <pictures shot>]
//   view <identifier>          [requestView <code>] then [requestView: <result>]
//   cancelall                  [cancelAllview <code>] then [cancelAllview: <result>]
//   exit                       [exitRoom <code>] then [OnExitRoomComplete: <result>]
//   stop                       [stopContext <code>] then [stopContext: <result>]
//   quit                       [quit]
// Events: "OnEndpointsUpdateInfo: <event> <identifier>" for each member an
// endpoint event names; "OnVideoPreview: id=<identifier> n=<index>
// fmt=<colour format> w=<width> h=<height> size=<bytes> src=<source type>"
// for each remote camera frame (index counted from 0 per sender), with
// " file=<path>" when its pixels were kept (every 10th frame, at most 12
// per sender) in the data folder.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "avkit/XPlatform/xputil/xpasyncall.h"
#include "avkit/client/AVError.h"
#include "avkit/client/HVXUILoopProxy.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXAudioCtrl.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXContext.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXEndpoint.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXMultiParam.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXRoom.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXVideoCtrl.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXVideoFrame.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "platform/AppPaths.h"
#include "platform/AudioUnit.h"
#include "platform/BuildSettings.h"
#include "platform/CaptureSession.h"
#include "platform/Json.h"
#include "platform/MainLoop.h"
#include "platform/WavFile.h"

namespace {

std::mutex outMutex;
// The answers' stream: the process's standard output as it was given. The
// kits' own printed logs go to standard error instead.
FILE* answers = stdout;

void say(const std::string& line) {
  std::lock_guard<std::mutex> lock(outMutex);
  std::fwrite(line.data(), 1, line.size(), answers);
  std::fputc('\n', answers);
  std::fflush(answers);
}

ZELManager& im() { return ZELManager::sharedInstance(); }

std::string dataFolder;
int32_t sdkAppId = 0;
std::shared_ptr<HVXContext> context;
plat::TimerId shootTimer = 0;
int64_t shots = 0;

constexpr int kKeepEvery = 10;
constexpr int kKeepMost = 12;

class RemoteFrames : public HVXRemoteVideoDelegate {
 public:
  void OnVideoPreview(const std::shared_ptr<HVXVideoFrame>& frame) override {
    const int64_t n = counts_[frame->identifier]++;
    const HVXFrameDesc& d = frame->frameDesc;
    std::string line = "OnVideoPreview: id=" + frame->identifier + " n=" + std::to_string(n) +
                       " fmt=" + std::to_string(d.color_format) + " w=" + std::to_string(d.width) +
                       " h=" + std::to_string(d.height) + " size=" + std::to_string(frame->dataSize) +
                       " src=" + std::to_string(d.srcType);
    if (n % kKeepEvery == 0 && n / kKeepEvery < kKeepMost && frame->data != nullptr) {
      const std::string path =
          dataFolder + "/frame-" + frame->identifier + "-" + std::to_string(n) + ".yuv";
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(frame->data), frame->dataSize);
      if (out) line += " file=" + path;
    }
    say(line);
  }

 private:
  std::map<std::string, int64_t> counts_;
};

class RoomEvents : public HVXRoomDelegate {
 public:
  void OnEnterRoomComplete(int result) override {
    // The remote frames' receiver is registered with the room's video
    // device, which exists once inside.
    if (result == AV_OK && context && context->videoCtrl()) {
      context->videoCtrl()->setRemoteVideoDelegate(std::make_shared<RemoteFrames>());
    }
    say("OnEnterRoomComplete: " + std::to_string(result));
  }
  void OnExitRoomComplete(int result) override { say("OnExitRoomComplete: " + std::to_string(result)); }
  void OnEndpointsUpdateInfo(int eventId, const std::vector<std::shared_ptr<HVXEndpointImpl>>& endpoints) override {
    for (const auto& endpoint : endpoints) {
      say("OnEndpointsUpdateInfo: " + std::to_string(eventId) + " " + endpoint->identifier());
    }
  }
};

std::shared_ptr<RoomEvents> roomEvents = std::make_shared<RoomEvents>();

ZELLoginParam paramFor(const std::string& identifier, const std::string& sig) {
  ZELLoginParam p;
  p.accountType = "0";
  p.identifier = identifier;
  p.userSig = sig;
  p.appidAt3rd = std::to_string(sdkAppId);
  p.sdkAppId = sdkAppId;
  return p;
}

// The capture connection's frame interval in milliseconds (15 frames a
// second when it names none) and the session's picture size.
std::pair<int64_t, std::pair<int, int>> captureRate() {
  int64_t interval = 1000 / 15;
  std::pair<int, int> size{0, 0};
  std::shared_ptr<plat::CaptureSession> session = context && context->videoCtrl()
                                                      ? context->videoCtrl()->getCaptureSession()
                                                      : nullptr;
  if (session) {
    size = plat::CaptureSession::presetSize(session->sessionPreset());
    for (const auto& output : session->outputs()) {
      plat::CaptureConnection* connection = output->connectionWithMediaTypeVideo();
      if (connection && connection->videoMinFrameDuration().valid()) {
        interval = static_cast<int64_t>(connection->videoMinFrameDuration().seconds() * 1000.0);
        break;
      }
    }
  }
  return {interval > 0 ? interval : 1, size};
}

void run(const std::string& line) {
  std::istringstream words(line);
  std::string command;
  words >> command;
  if (command == "start") {
    words >> sdkAppId;
    say("start " + std::to_string(im().initSdk(sdkAppId, "0")));
  } else if (command == "login") {
    std::string identifier, sig;
    words >> identifier >> sig;
    im().login(paramFor(identifier, sig), [] { say("login ok"); },
               [](int32_t code, const std::string& text) {
                 say("login fail " + std::to_string(code) + " " + text);
               });
  } else if (command == "context") {
    std::string identifier;
    words >> identifier;
    HVXContextConfig config;
    config.sdk_app_id = std::to_string(sdkAppId);
    config.app_id_at3rd = std::to_string(sdkAppId);
    config.identifier = identifier;
    config.account_type = "0";
    context = HVXContext::CreateContext(config);
    const int code = context->startContext([](int result) { say("startContext: " + std::to_string(result)); });
    say("startContext " + std::to_string(code));
  } else if (command == "wav") {
    std::string input, output;
    words >> input >> output;
    plat::AudioHardware& hardware = plat::AudioHardware::sharedInstance();
    const bool read = hardware.setInputWavFile(input);
    hardware.setOutputWavFile(output);
    say(read ? "wav ok" : "wav fail");
  } else if (command == "tap") {
    std::string wav, stampsPath;
    words >> wav >> stampsPath;
    plat::AudioHardware& hardware = plat::AudioHardware::sharedInstance();
    const plat::WavData played = hardware.played();
    // Nothing played yet writes no WAV file.
    bool done = played.sampleRate == 0 || plat::writeWavFile(wav, played);
    std::ofstream stamps(stampsPath, std::ios::trunc);
    for (const auto& [name, list] : {std::pair{"in", hardware.inputStamps()}, std::pair{"out", hardware.outputStamps()}}) {
      for (const plat::AudioIoStamp& s : list) {
        stamps << name << ' ' << s.monoNs << ' ' << s.firstSample << ' ' << s.samples << '\n';
      }
    }
    done = done && static_cast<bool>(stamps);
    say(done ? "tap ok" : "tap fail");
  } else if (command == "mic") {
    int on = 0;
    words >> on;
    const bool done = context && context->audioCtrl() && context->audioCtrl()->enableMic(on != 0);
    say(std::string("enableMic ") + (done ? "1" : "0"));
  } else if (command == "enter") {
    uint32_t roomId = 0;
    words >> roomId;
    auto param = std::make_shared<HVXMultiParam>();
    param->roomID = roomId;
    const int code = context ? context->enterRoom(param, roomEvents) : AV_ERR_FAILED;
    say("enterRoom " + std::to_string(code));
  } else if (command == "camera") {
    int on = 0;
    words >> on;
    std::shared_ptr<HVXVideoCtrl> video = context ? context->videoCtrl() : nullptr;
    const int code = video ? video->enableCamera(0, on != 0, [](int result) {
      say("enableCamera: " + std::to_string(result));
    })
                           : AV_ERR_FAILED;
    say("enableCamera " + std::to_string(code));
  } else if (command == "shoot") {
    const auto [interval, size] = captureRate();
    if (shootTimer != 0) plat::MainLoop::main().cancel(shootTimer);
    shootTimer = plat::MainLoop::main().addTimer(std::chrono::milliseconds(interval), true, [] {
      plat::CameraRig::shared().shoot(1);
      ++shots;
    });
    say("shoot " + std::to_string(interval) + " " + std::to_string(size.first) + "x" +
        std::to_string(size.second));
  } else if (command == "shots") {
    say("shots " + std::to_string(shots));
  } else if (command == "view") {
    std::string identifier;
    words >> identifier;
    std::shared_ptr<HVXMultiRoomimpl> room = context ? context->room() : nullptr;
    std::shared_ptr<HVXEndpointImpl> endpoint = room ? room->GetEndpointById(identifier) : nullptr;
    const int code = endpoint ? endpoint->requestView([](int result) {
      say("requestView: " + std::to_string(result));
    })
                              : AV_ERR_FAILED;
    say("requestView " + std::to_string(code));
  } else if (command == "cancelall") {
    const int code =
        HVXEndpoint::cancelAllview(context, [](int result) { say("cancelAllview: " + std::to_string(result)); });
    say("cancelAllview " + std::to_string(code));
  } else if (command == "exit") {
    say("exitRoom " + std::to_string(context ? context->exitRoom() : AV_ERR_FAILED));
  } else if (command == "stop") {
    if (shootTimer != 0) plat::MainLoop::main().cancel(shootTimer);
    shootTimer = 0;
    const int code = context ? context->stopContext([](int result) {
      say("stopContext: " + std::to_string(result));
    })
                             : AV_ERR_FAILED;
    say("stopContext " + std::to_string(code));
  } else if (command == "quit") {
    if (shootTimer != 0) plat::MainLoop::main().cancel(shootTimer);
    shootTimer = 0;
    say("quit");
    plat::MainLoop::main().quit();
  } else {
    say("unknown " + command);
  }
}

Json::Value serverList(int port) {
  Json::Value list(Json::arrayValue), entry(Json::objectValue);
  entry["ip"] = "127.0.0.1";
  entry["port"] = port;
  list.append(entry);
  return list;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s <data folder> <tcp port> <http port> <configuration port>\n", argv[0]);
    return 2;
  }
  const int answerFd = dup(1);
  if (answerFd < 0 || dup2(2, 1) < 0 || (answers = fdopen(answerFd, "w")) == nullptr) {
    std::perror("standard output");
    return 2;
  }
  std::string error;
  dataFolder = argv[1];
  if (!plat::AppPaths::setHome(dataFolder, &error)) {
    std::fprintf(stderr, "data folder: %s\n", error.c_str());
    return 2;
  }
  const int tcp = std::atoi(argv[2]);
  const int http = std::atoi(argv[3]);
  const int configuration = std::atoi(argv[4]);
  // The kits find their servers through the server set's built-in lists,
  // as a device finds the real ones.
  plat::BuildSettings& settings = plat::BuildSettings::shared();
  const std::string set = "imServerSets." + settings.string("imServerSet") + ".";
  settings.overrideForTesting(set + "ssoTcpServers", serverList(tcp));
  settings.overrideForTesting(set + "ssoHttpServers", serverList(http));
  settings.overrideForTesting(set + "configServerHost", "127.0.0.1:" + std::to_string(http));
  settings.overrideForTesting("av.controlConfigHost", "127.0.0.1:" + std::to_string(configuration));
  settings.overrideForTesting("device.systemVersion", "7.0");

  plat::MainLoop& loop = plat::MainLoop::main();
  loop.bindToCurrentThread();
  // The AV kit's bridges to the main thread are made on it.
  HVXBase::GetUILoopProxy();
  GetMainThreadHelp()->Init();
  // Standard input is read on a thread of its own; each line runs on the
  // main loop, where the application calls the kits. The end of input ends
  // the process like "quit".
  std::thread reader([&loop] {
    std::string line;
    while (std::getline(std::cin, line)) {
      if (line.empty()) continue;
      loop.post([line] { run(line); });
      if (line == "quit") return;
    }
    loop.post([] { run("quit"); });
  });
  reader.detach();
  loop.run();
  context.reset();
  plat::MainLoop::main().runUntilIdle();
  // The kits' threads are process-wide; the process ends without running
  // their static destructors under them.
  std::fflush(answers);
  std::_Exit(0);
}
