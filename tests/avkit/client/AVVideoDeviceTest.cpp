// The video devices over a started context in a room on a loopback AV
// room server (entered through a test channel that answers the
// application commands from it): the camera capture driver over the
// synthetic cameras, the camera devices, the video device manager, the
// video control and the remote renderers; and the rules they follow
// (device types, presets, rotation, beauty) on their own.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "avkit/XPlatform/xputil/xpnet.h"
#include "avkit/XPlatform/xputil/xpnetstack.h"
#include "avkit/client/AVCameraDeviceIOS.h"
#include "avkit/client/AVCameraDeviceImpl.h"
#include "avkit/client/AVContextIOS.h"
#include "avkit/client/AVError.h"
#include "avkit/client/AVExternalCaptureImpl.h"
#include "avkit/client/AVRemoteVideoDeviceImpl.h"
#include "avkit/client/AVRoomMultiImpl.h"
#include "avkit/client/AVVideoCtrlImpl.h"
#include "avkit/client/AVVideoDeviceMgrImpl.h"
#include "avkit/client/Config/AVControlConfig.h"
#include "avkit/client/IMChannel/AVIdentifierMap.h"
#include "avkit/client/time_comsuming_statistics/AVTimeRecord.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x11B_0x11C.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/VideoQosParam.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/AVGQualityStatistics.h"
#include "avkit/platform_client/Mobile/Common/ConfigSystem/ConfigPBProtocol.h"
#include "avkit/platform_client/Mobile/Common/VideoFilter/SkinBeautyFilter.h"
#include "platform/AppPaths.h"
#include "platform/BuildSettings.h"
#include "platform/CaptureSession.h"
#include "platform/Device.h"
#include "platform/MainLoop.h"
#include "platform/ui/CaptureVideoPreviewLayer.h"
#include "tests/avkit/client/AppLogic/Multi/MultiAppTestSupport.h"
#include "tests/avkit/client/ClientTestSupport.h"
#include "tests/avkit/client/ContextTestSupport.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/RoomLogic/RoomLogicTestSupport.h"
#include "testnet/appserver/AppServer.h"
#include "testnet/avserver/AvServer.h"
#include "testnet/localcontent/LocalContent.h"

namespace avvideodevicetest {

using avclienttest::Pump;
using corvane::av::AVCameraDeviceImpl;
using corvane::av::AVCameraDeviceIOS;
using corvane::av::AVCameraDeviceIOSImp;
using corvane::av::AVCaptureCtrl;
using corvane::av::AVContext;
using corvane::av::AVDevice;
using corvane::av::AVDeviceMgr;
using corvane::av::AVRemoteScreenVideoDeviceImpl;
using corvane::av::AVRemoteVideoDeviceImpl;
using corvane::av::AVVideoCtrlImpl;
using corvane::av::AVVideoDeviceMgrImpl;
using corvane::av::VideoFrame;

// The manager finds its devices by these ids. In these tests camera0 is the front camera and
// camera1 the back one, matching the camera ids 0 and 1 that the video control takes.
constexpr const char* kCamera0 = "\\video\\camera0";
constexpr const char* kCamera1 = "\\video\\camera1";
constexpr const char* kExternal = "\\video\\external_capture";
constexpr const char* kRemote = "\\video\\remote_video";
constexpr const char* kScreen = "\\video\\remote_screen_video";
// The first id is the member the test's context enters as, and marks its packets in the server's
// records. The second stands for another member whose pictures are rendered.
constexpr uint64_t kOwnTinyId = 10002;
constexpr uint64_t kBobTinyId = 20001;

// What the completions and frame callbacks heard.
struct Heard {
  struct Enable {
    bool is_enable;
    int32_t result;
    bool on_main;
  };
  std::vector<Enable> enables;
  std::vector<std::pair<int32_t, int32_t>> switches;
  std::vector<VideoFrame> previews;
  std::vector<bool> preview_on_main;
  // These two are atomic because the pre-process callback writes them on the capture queue while
  // the test reads them on the main thread. The other fields are filled by callbacks that run on
  // the main thread.
  std::atomic<int> pre_processed{0};
  std::atomic<bool> pre_process_on_capture_queue{true};
  std::vector<std::pair<int32_t, std::string>> operations;
  std::vector<int32_t> operation_kinds;
};

// The thread is noted at the moment of the call, so a test can check afterwards that the
// completion came on the main thread.
void OnEnable(bool is_enable, int32_t result, void* data) {
  static_cast<Heard*>(data)->enables.push_back({is_enable, result, plat::isMainThread()});
}
void OnSwitch(int32_t camera_id, int32_t result, void* data) {
  static_cast<Heard*>(data)->switches.push_back({camera_id, result});
}
void OnPreview(VideoFrame* frame, void* data) {
  auto* heard = static_cast<Heard*>(data);
  heard->previews.push_back(*frame);
  heard->preview_on_main.push_back(plat::isMainThread());
}
void OnPreProcess(VideoFrame*, void* data) {
  auto* heard = static_cast<Heard*>(data);
  char name[32] = {};
  pthread_getname_np(pthread_self(), name, sizeof(name));
  // A Linux thread name holds at most 15 characters and a terminator, so the queue's name is cut
  // to 15 before the comparison.
  if (std::string(name) != std::string(VideoCapture::kQueueName).substr(0, 15)) {
    // The flag goes from true to false and not back, so a single call on a wrong thread stays
    // visible however many right ones follow.
    heard->pre_process_on_capture_queue.store(false);
  }
  heard->pre_processed.fetch_add(1);
}
void OnOperation(AVDeviceMgr*, AVDevice::DeviceOperation operation, const std::string& id, int32_t result,
                 void* data) {
  // The result and the kind go into two lists at the same index, so operations[0] and
  // operation_kinds[0] describe the same event.
  static_cast<Heard*>(data)->operations.push_back({result, id});
  static_cast<Heard*>(data)->operation_kinds.push_back(static_cast<int32_t>(operation));
}

// The position is read from the capture session itself and not from the driver's own notes, so the
// tests see which camera is really attached. Unspecified means that there is no driver, no capture
// object or no input.
plat::CaptureDevicePosition InputPosition() {
  std::shared_ptr<AVCameraDeviceIOSImp> shared = AVCameraDeviceIOSImp::existing();
  std::shared_ptr<VideoCapture> capture = shared ? shared->videoCapture() : nullptr;
  if (!capture || capture->captureSession()->inputs().empty()) return plat::CaptureDevicePosition::Unspecified;
  return capture->captureSession()->inputs().back()->device()->position();
}

class VideoDeviceTest : public avclienttest::MainThreadTest {
 protected:
  void SetUp() override {
    // The shared state left by an earlier test is reset before the context is made, since the
    // camera rig, the device type and the time record belong to the process and not to the
    // fixture.
    MainThreadTest::SetUp();
    avclienttest::ResetContextShared();
    corvane::av::AVTimeRecord::DestroyInstance();
    plat::CameraRig::shared().resetForTesting();
    AVCameraDeviceIOSImp::ResetDeviceTypeForTesting();
    channel_ = new avclienttest::ReadyRoomChannel(kOwnTinyId);
    avclienttest::ServeRoomAndConfig(channel_, room_server_, config_server_);
    // A fatal assertion inside the helper returns from the helper alone. Without this check the
    // setup would go on and build a context without working servers; TearDown accepts a null
    // context for this reason.
    if (HasFatalFailure()) return;
    context_ = std::make_unique<corvane::av::AVContextIOS>(avclienttest::ContextConfig("carla"));
    // The count of pending changes is static and not tied to this context. The value before the
    // test's first change is therefore the one that later means that nothing of ours is pending.
    av_state_base_ = corvane::av::AVRoomMultiImpl::PendingAVStateChanges();
  }
  // The teardown goes backwards through the setup: leave the room, stop the context, destroy it,
  // and then stop the servers. Leaving and stopping need answers, so the servers and the channel
  // must still be there while the loop is pumped.
  void TearDown() override {
    if (context_ && context_->GetRoomState() == corvane::av::ROOM_STATE_ENTERED) {
      context_->ExitRoom();
      Pump([&] { return context_->GetRoomState() == corvane::av::ROOM_STATE_NONE; });
    }
    if (context_ && context_->GetContextState() == corvane::av::CONTEXT_STATE_STARTED) {
      if (context_->StopContext(&avclienttest::OnStopped, &done_) == AV_OK) Pump([&] { return done_.stops > 0; });
    }
    context_.reset();
    // Tasks queued on the main loop may outlive the context. They are run here, before the servers
    // and the channel they might touch go away.
    plat::MainLoop::main().runUntilIdle();
    room_server_.stop();
    config_server_.stop();
    avclienttest::LeaveChannel(channel_);
    plat::CameraRig::shared().resetForTesting();
    AVCameraDeviceIOSImp::ResetDeviceTypeForTesting();
    // The orientation belongs to the process and one test turns the device. Left as it was, it
    // would change the rotation that later tests see.
    plat::Device::current().setOrientation(plat::DeviceOrientation::portrait);
    MainThreadTest::TearDown();
    avclienttest::ResetContextShared();
    plat::BuildSettings::shared().resetForTesting();
  }
  void Start() {
    // AV_OK here says just that the start was accepted. The outcome comes later through the
    // completion, which needs the main loop to be pumped.
    ASSERT_EQ(context_->StartContext(&avclienttest::OnStarted, &done_), AV_OK);
    ASSERT_TRUE(Pump([&] { return !done_.starts.empty(); }));
    ASSERT_EQ(done_.starts.back(), AV_OK);
  }
  void Enter() {
    // A test that first checks behaviour outside a room has already started the context, and
    // starting it again is skipped.
    if (context_->GetContextState() != corvane::av::CONTEXT_STATE_STARTED) Start();
    AVContext::EnterRoomParam param;
    param.relation_id = 4321;
    param.auth_bits = 0xFFFFFFFFFFFFFFFFull;
    ASSERT_EQ(context_->EnterRoom(&delegate_, &param), AV_OK);
    ASSERT_TRUE(Pump([&] { return !delegate_.enters.empty(); }));
    ASSERT_EQ(delegate_.enters, std::vector<int32_t>{AV_OK});
    // The manager is fetched after the entry has completed, since it belongs to the room. The raw
    // pointer does not own it and is not to be used after the room is left.
    mgr_ = context_->ExistingVideoDeviceMgr();
    ASSERT_NE(mgr_, nullptr);
    ctrl_ = static_cast<AVVideoCtrlImpl*>(context_->GetVideoCtrl());
    ASSERT_NE(ctrl_, nullptr);
  }
  // EnableCamera through the control, waiting for its completion.
  void Camera(int32_t id, bool on, int32_t expected = AV_OK) {
    // Completions pile up over a test, so the wait looks for one more than before. Waiting for a
    // list that is not empty would end at once from the second call on.
    const size_t before = heard_.enables.size();
    // The call itself must be accepted even when a failure is expected: the expected code is
    // compared with the completion's result and not with this return value.
    ASSERT_EQ(ctrl_->EnableCamera(id, on, &OnEnable, &heard_), AV_OK);
    ASSERT_TRUE(Pump([&] { return heard_.enables.size() > before; }));
    EXPECT_EQ(heard_.enables.back().result, expected);
    // The room takes one AV state change at a time: its answer first.
    ASSERT_TRUE(Pump([&] { return corvane::av::AVRoomMultiImpl::PendingAVStateChanges() == av_state_base_; }));
  }
  AVCameraDeviceImpl* CameraDevice(const char* id) {
    // The result is null both for an id the manager does not know and for a device that is not a
    // camera.
    return dynamic_cast<AVCameraDeviceImpl*>(mgr_->GetDeviceById(id));
  }
  // The flow control the room would push for the main stream (the
  // loopback server sends none): H.264 at 640 x 480.
  void PushMainFlowControl() {
    // Just the first view is filled in; the other view pointers stay null. The record goes
    // straight to the room's video logic, without passing through the server or the network.
    Sc0x11B_0x11C::tagVideoControl video;
    video.pView[0] = std::make_unique<Sc0x11B_0x11C::tagViewRecord>();
    uint32_t* v = video.pView[0]->dwValue;
    v[Sc0x11B_0x11C::kViewCodec] = tagVideoQosParam::kCodecH264;
    // The size matches the 640 x 480 pictures that the end-to-end tests send, from the camera as
    // well as from the application.
    v[Sc0x11B_0x11C::kViewWidth] = 640;
    v[Sc0x11B_0x11C::kViewHeight] = 480;
    v[Sc0x11B_0x11C::kViewFps] = 15;
    v[Sc0x11B_0x11C::kViewBitRate] = 400;
    v[Sc0x11B_0x11C::kViewGop] = 2;
    v[Sc0x11B_0x11C::kViewIMtu] = 1200;
    v[Sc0x11B_0x11C::kViewSPMtu] = 1200;
    v[Sc0x11B_0x11C::kViewPMtu] = 1200;
    v[Sc0x11B_0x11C::kViewMinQP] = 20;
    v[Sc0x11B_0x11C::kViewMaxQP] = 40;
    corvane::av::GetRoomVideoLogic(context_.get())->OnRecvVidQosPush(&video);
  }
  // Our video packets the room server has recorded from record `from` on.
  size_t VideoPacketsSince(size_t from) {
    size_t n = 0;
    // The server hands out its records by value, so the loop works on a fixed list even while more
    // packets arrive. A start beyond the end gives 0.
    const std::vector<testnet::AvFrameRecord> frames = room_server_.frames();
    for (size_t i = from; i < frames.size(); ++i) {
      const testnet::AvFrameRecord& f = frames[i];
      // Packets from the server, packets under another id and other commands do not count, so a
      // result above 0 means that our own video left the client.
      if (f.direction == testnet::AvDirection::ToServer && f.uin == kOwnTinyId &&
          (f.subCmd == 0x17 || f.subCmd == 0xA1 || f.subCmd == 0x1A1)) {
        ++n;
      }
    }
    return n;
  }
  corvane::av::AVExternalCaptureImpl* ExternalDevice() {
    return dynamic_cast<corvane::av::AVExternalCaptureImpl*>(mgr_->GetDeviceById(kExternal));
  }
  std::vector<std::string> InputIds() {
    std::vector<std::string> ids;
    // The ids are kept in the manager's order, because the enumeration test compares the order as
    // well as the content.
    for (int32_t i = 0; i < mgr_->GetInputDeviceCount(); ++i) ids.push_back(mgr_->GetInputDevice(i)->GetId());
    return ids;
  }

  // Members are destroyed in reverse order, so the home directory, declared first, is still there
  // while the servers and the context are taken down.
  plat::ScopedTestHome home_;
  testnet::AvServer room_server_;
  testnet::AppServer config_server_;
  avclienttest::ReadyRoomChannel* channel_ = nullptr;
  std::unique_ptr<corvane::av::AVContextIOS> context_;
  avclienttest::Completions done_;
  avclienttest::RoomEntries delegate_;
  // Both pointers are borrowed from the context and set by Enter. They are null in tests that have
  // not entered a room through it.
  AVVideoDeviceMgrImpl* mgr_ = nullptr;
  AVVideoCtrlImpl* ctrl_ = nullptr;
  Heard heard_;
  // Camera() waits for the pending count to come back to this value before it returns.
  uint32_t av_state_base_ = 0;
};

// --- the driver's rules ------------------------------------------------------------

TEST(CameraDriverRules, DeviceTypesAndTheirDefaults) {
  // The machine names are mapped through a static function, so no device is needed. The numbers
  // follow no formula: iPhone7,2 is 9 while iPhone7,1 is 10. An unknown name gives 0, and type 0
  // still allows beauty.
  const struct {
    const char* machine;
    int32_t type;
  } machines[] = {
      {"iPhone1,1", 1},  {"iPhone2,1", 3},  {"iPhone3,3", 4},  {"iPhone4,1", 5},  {"iPhone5,4", 7},
      {"iPhone6,2", 8},  {"iPhone7,2", 9},  {"iPhone7,1", 10}, {"iPhone9,1", 20}, {"iPod4,1", 24},
      {"iPod7,1", 39},   {"iPad1,1", 40},   {"iPad2,2", 41},   {"iPad3,4", 42},   {"iPad4,1", 43},
      {"iPad6,3", 59},   {"x86_64", 301},   {"Pixel", 0},
  };
  for (const auto& m : machines) EXPECT_EQ(AVCameraDeviceIOSImp::DeviceTypeOfMachine(m.machine), m.type) << m.machine;
  // The second iPad: 15 fps, "medium", beauty; the first: 10 fps, no beauty.
  EXPECT_EQ(AVCameraDeviceIOSImp::InitFpsOf(41), 15);
  // Type 41 gets the medium preset, as 43 does, while the phones 8 and 20 start at 640 x 480.
  EXPECT_EQ(AVCameraDeviceIOSImp::InitPresetOf(41), plat::kCaptureSessionPresetMedium);
  EXPECT_TRUE(AVCameraDeviceIOSImp::BeautyAllowedOf(41));
  EXPECT_EQ(AVCameraDeviceIOSImp::InitFpsOf(40), 10);
  EXPECT_FALSE(AVCameraDeviceIOSImp::BeautyAllowedOf(40));
  EXPECT_EQ(AVCameraDeviceIOSImp::InitPresetOf(8), plat::kCaptureSessionPreset640x480);
  EXPECT_EQ(AVCameraDeviceIOSImp::InitPresetOf(20), plat::kCaptureSessionPreset640x480);
  EXPECT_EQ(AVCameraDeviceIOSImp::InitPresetOf(43), plat::kCaptureSessionPresetMedium);
  EXPECT_TRUE(AVCameraDeviceIOSImp::BeautyAllowedOf(0));

  // The machine comes from the device; the first known code is kept.
  plat::BuildSettings::shared().overrideForTesting("device.model", "iPad1,1");
  AVCameraDeviceIOSImp::ResetDeviceTypeForTesting();
  // The type is worked out at the first request and then kept, so the second override has no
  // effect until the stored type is reset. That is also why both the type and the settings are
  // reset at the end: later tests would otherwise run as a first iPad.
  EXPECT_EQ(AVCameraDeviceIOSImp::getDeviceType(), 40);
  EXPECT_FALSE(AVCameraDeviceIOSImp::isEnableBeauty());
  plat::BuildSettings::shared().overrideForTesting("device.model", "iPad2,1");
  EXPECT_EQ(AVCameraDeviceIOSImp::getDeviceType(), 40) << "kept for the process";
  AVCameraDeviceIOSImp::ResetDeviceTypeForTesting();
  plat::BuildSettings::shared().resetForTesting();
}

TEST(CameraDriverRules, RotationFollowsTheOrientationAndTheCamera) {
  // The front and the back camera differ just for orientations 3 and 4, where their values are
  // swapped: 2 and 0 become 0 and 2. Values without a rule of their own, such as 0, 5 and 6, give
  // the same rotation as 1.
  const struct {
    int32_t orientation;
    int32_t front;
    int32_t back;
  } cases[] = {{0, 1, 1}, {1, 1, 1}, {2, 3, 3}, {3, 2, 0}, {4, 0, 2}, {5, 1, 1}, {6, 1, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(AVCameraDeviceIOSImp::RotateAngleOf(c.orientation, true), c.front) << c.orientation;
    EXPECT_EQ(AVCameraDeviceIOSImp::RotateAngleOf(c.orientation, false), c.back) << c.orientation;
  }
}

TEST(CameraDriverRules, PresetsOnlyGrowExceptVgaAndRatesOnlyGrow) {
  AVCaptureCtrl policy;
  // Constructing the object registers it as the current capture control, so the static getter
  // returns this local one.
  EXPECT_EQ(AVCaptureCtrl::GetCaptureCtrl(), &policy);
  EXPECT_EQ(policy.preset_index(), 2);
  // The control starts at index 2, and a lower or equal index is refused with 0. From 5 the step
  // down to 4 is refused as well, but the step down to 3 is accepted, as 640 x 480 is the
  // exception.
  EXPECT_EQ(policy.SetPreset(1), 0) << "1 after 2";
  EXPECT_EQ(policy.SetPreset(2), 0) << "the same";
  EXPECT_EQ(policy.SetPreset(5), 1);
  EXPECT_EQ(policy.SetPreset(4), 0);
  EXPECT_EQ(policy.SetPreset(3), 1) << "640 x 480 after 1280 x 720";
  EXPECT_EQ(policy.preset_index(), 3);
  EXPECT_EQ(policy.SetFps(15), 1);
  // A lower rate is refused, but an equal one is accepted again on the next line. The preset rule
  // differs, as setting the same preset returns 0.
  EXPECT_EQ(policy.SetFps(12), 0) << "12 after 15";
  EXPECT_EQ(policy.SetFps(15), 1);
  EXPECT_EQ(policy.fps(), 15);
  EXPECT_EQ(AVCaptureCtrl::GetPresetIndexByWidth(960), 4);
  // The width has to match a preset exactly; 500 lies between two presets and gives -1 instead of
  // the nearest one.
  EXPECT_EQ(AVCaptureCtrl::GetPresetIndexByWidth(500), -1);
  EXPECT_EQ(AVCaptureCtrl::GetPresetSize(0), (std::pair<int32_t, int32_t>{192, 144}));
  // Index 6 is past the last preset, and the size comes back as 0 x 0 instead of reading beyond
  // the table.
  EXPECT_EQ(AVCaptureCtrl::GetPresetSize(6), (std::pair<int32_t, int32_t>{0, 0}));
  policy.CountFrame();
  policy.CountFrame();
  // Two frames were counted, but the second may turn between them, so the check can rely on one
  // frame at least.
  EXPECT_GE(policy.GetFramesThisSecond(), 1);
}

// The driver is made without a room and without a camera opened. Setting a preset or a rate then
// returns 0 and leaves the index at 2 and the rate at 10, whereas the preset for the next open is
// taken at once.
TEST(CameraDriverRules, WithoutACaptureObjectPresetAndRateChangeNothing) {
  AVCameraDeviceIOS* driver = AVCameraDeviceIOS::CreateInstance(nullptr);
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(AVCameraDeviceIOS::CreateInstance(nullptr), driver) << "one driver";
  EXPECT_EQ(driver->SetPreset(5), 0);
  EXPECT_EQ(driver->preset_index(), 2) << "no capture object: nothing changes";
  EXPECT_EQ(driver->SetFps(30), 0);
  EXPECT_EQ(driver->fps(), 10);
  EXPECT_TRUE(driver->SetPresetBeforeOpen(5));
  EXPECT_EQ(driver->preset_width_before_open(), 1280);
  EXPECT_EQ(driver->EnableCamera(0, true), AV_ERR_ROOM_NOT_EXIST) << "no room";
  // The driver is one per process. Leaving it would hand a driver without a room to whatever test
  // runs next.
  AVCameraDeviceIOS::DestroyInstance();
  EXPECT_EQ(AVCameraDeviceIOS::GetInstance(), nullptr);
}

// --- the camera device's frame path (no room) --------------------------------------------

struct FramePath {
  std::vector<std::vector<uint8_t>> encoded;
  static void Encode(VideoFrame* frame, void* data) {
    // The bytes are copied during the call, because the tests reuse or drop the picture's buffer
    // once OnCaptureFrame has returned.
    static_cast<FramePath*>(data)->encoded.emplace_back(frame->data, frame->data + frame->data_size);
  }
};

// A 64 x 48 NV12 picture with skin-toned chroma and a ramp of luma.
std::vector<uint8_t> Picture(uint32_t width = 64, uint32_t height = 48) {
  // NV12 has one luma byte per pixel and half as many chroma bytes: 64 x 48 gives 3072 + 1536 =
  // 4608 bytes.
  std::vector<uint8_t> bytes(width * height * 3 / 2);
  for (uint32_t y = 0; y < height; ++y) {
    // The luma runs from 30 to 229 and changes from pixel to pixel; at x = 1, y = 1 it is 7 + 13 +
    // 30 = 50. A flat picture would give a smoothing filter nothing to change.
    for (uint32_t x = 0; x < width; ++x) bytes[y * width + x] = static_cast<uint8_t>((x * 7 + y * 13) % 200 + 30);
  }
  for (size_t i = width * height; i < bytes.size(); i += 2) {
    bytes[i] = 110;
    bytes[i + 1] = 150;
  }
  return bytes;
}

// The frame points into the caller's vector, which must outlive it. The vector is taken by a
// non-const reference because the frame path may change the picture in place.
VideoFrame FrameOf(std::vector<uint8_t>& bytes, uint32_t width = 64, uint32_t height = 48) {
  VideoFrame frame;
  frame.desc.color_format = corvane::av::COLOR_FORMAT_NV12;
  frame.desc.width = width;
  frame.desc.height = height;
  frame.data_size = static_cast<uint32_t>(bytes.size());
  frame.data = bytes.data();
  return frame;
}

// The same picture through the skin filter at `level`.
std::vector<uint8_t> Filtered(unsigned level) {
  std::vector<uint8_t> bytes = Picture();
  CSkinBeautyFilter filter;
  // The filter gets the picture's size before it processes anything. The result is the reference
  // that the camera's own output is compared with, byte for byte.
  filter.Prepare(64, 48);
  filter.SetLevel(level);
  filter.Process(bytes.data(), CSkinBeautyFilter::kFormatNV12);
  return bytes;
}

class CameraFramePathTest : public avclienttest::MainThreadTest {};

TEST_F(CameraFramePathTest, TheBeautyLevelIsClampedAndTruncated) {
  // If the filter left this picture alone, treated and untreated output would be equal and the
  // cases below would prove nothing.
  ASSERT_NE(Filtered(3), Picture()) << "the picture is one the filter changes";
  // The level is clamped to 9 when it is stored and cut to a whole number when it is applied: 9.5
  // is stored as 9 and applied as 9, 3.7 is stored as 3.7 and applied as 3. A level below 1, such
  // as 0.0000001, is stored but leaves the picture untouched, and so does any level while beauty
  // is off.
  const struct {
    bool on;
    float level;
    float stored;
    int applied;  // -1: untouched
  } cases[] = {{true, 9.5f, 9.0f, 9}, {true, 3.7f, 3.7f, 3}, {true, 0.0f, 0.0f, -1},
               {true, 0.0000001f, 0.0000001f, -1}, {false, 5.0f, 5.0f, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    // A new camera for each case keeps the level and the switch of the previous case out of it. It
    // has no context, so the frame path is exercised without a room.
    CScopePtr<AVCameraDeviceImpl> camera(new AVCameraDeviceImpl(nullptr, AVDevice::Info(kCamera0, kCamera0, kCamera0)));
    FramePath path;
    camera->SetFrameDataCallback(&FramePath::Encode, &path);
    camera->SetBeauty(c.on, c.level);
    std::vector<uint8_t> bytes = Picture();
    VideoFrame frame = FrameOf(bytes);
    camera->OnCaptureFrame(frame);
    // The encoder callback runs inside OnCaptureFrame, so the frame is already there when the call
    // returns, with no pumping.
    ASSERT_EQ(path.encoded.size(), 1u);
    EXPECT_FLOAT_EQ(camera->beauty_level(), c.stored);
    EXPECT_EQ(path.encoded[0], c.applied < 0 ? Picture() : Filtered(static_cast<unsigned>(c.applied)));
  }
}

TEST_F(CameraFramePathTest, WithTheMainThreadBlockedFramesKeepReachingTheEncoderAndOnePreviewWaits) {
  CScopePtr<AVCameraDeviceImpl> camera(new AVCameraDeviceImpl(nullptr, AVDevice::Info(kCamera0, kCamera0, kCamera0)));
  FramePath path;
  Heard heard;
  camera->SetFrameDataCallback(&FramePath::Encode, &path);
  camera->SetPreviewCallback(&OnPreview, &heard);
  // The capture queue's frames while the main loop does not run.
  std::thread capture([&] {
    // The first byte carries the frame's number, so the preview that is delivered later can be
    // traced back to its frame.
    for (int n = 0; n < 5; ++n) {
      std::vector<uint8_t> bytes = Picture();
      bytes[0] = static_cast<uint8_t>(n);
      VideoFrame frame = FrameOf(bytes);
      camera->OnCaptureFrame(frame);
    }
  });
  // The join blocks the main thread, so no queued preview can run while the five frames pass. All
  // five reach the encoder, but the first one takes the single preview place and the other four
  // find it occupied.
  capture.join();
  EXPECT_EQ(path.encoded.size(), 5u);
  EXPECT_TRUE(heard.previews.empty());
  EXPECT_TRUE(camera->preview_occupied());
  plat::MainLoop::main().runUntilIdle();
  ASSERT_EQ(heard.previews.size(), 1u) << "one preview waited";
  // The marker is 0, so the preview shows frame 0 and not the newest frame. The picture vectors
  // are gone by now, so the device must have kept bytes of its own.
  EXPECT_EQ(heard.previews[0].data[0], 0) << "the first frame's copy";
  EXPECT_EQ(heard.previews[0].desc.color_format, corvane::av::COLOR_FORMAT_NV12);
  EXPECT_TRUE(heard.preview_on_main[0]);
  // Delivering the preview frees the place again; otherwise no later frame could be previewed.
  EXPECT_FALSE(camera->preview_occupied());
  // A preview still queued when the device goes does nothing.
  std::thread again([&] {
    std::vector<uint8_t> bytes = Picture();
    VideoFrame frame = FrameOf(bytes);
    camera->OnCaptureFrame(frame);
  });
  again.join();
  // The device is released while its preview is still queued on the main loop. The queued task
  // must then find no device to deliver for, and the count stays at one.
  camera = nullptr;
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(heard.previews.size(), 1u);
}

// The video control replaces the pre-treatment callback under a lock of its
// own that the callback takes: while the callback runs, replacing it must
// not wait for it. The replacing thread is joined once the frame is done,
// so that a replacement that does wait ends the test instead of hanging it.
struct ReplacedWhileRunning {
  AVCameraDeviceImpl* camera = nullptr;
  int calls = 0;
  bool replacedMeanwhile = false;
  // The thread is a member and not a local, because it may still be waiting when the callback
  // returns. The test joins it after the frame is done.
  std::thread replacer;
  static void OnPreTreatment(VideoFrame*, void* data) {
    auto* self = static_cast<ReplacedWhileRunning*>(data);
    ++self->calls;
    // The promise is shared between the callback and the thread. If the wait below runs out, the
    // callback returns first and the thread can still set the value.
    auto replaced = std::make_shared<std::promise<void>>();
    std::future<void> done = replaced->get_future();
    self->replacer = std::thread([self, replaced] {
      self->camera->SetPreTreatmentCallback(nullptr, nullptr);
      replaced->set_value();
    });
    // The result is ready in time only if the replacement finished while this callback was still
    // running. If the device held its lock across the callback, the replacement would wait and the
    // five seconds would pass.
    self->replacedMeanwhile = done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  }
};

TEST_F(CameraFramePathTest, ThePreTreatmentCallbackIsReplacedWhileItRuns) {
  CScopePtr<AVCameraDeviceImpl> camera(new AVCameraDeviceImpl(nullptr, AVDevice::Info(kCamera0, kCamera0, kCamera0)));
  FramePath path;
  ReplacedWhileRunning replace;
  replace.camera = camera.get();
  camera->SetFrameDataCallback(&FramePath::Encode, &path);
  camera->SetPreTreatmentCallback(&ReplacedWhileRunning::OnPreTreatment, &replace);
  std::thread capture([&] {
    for (int n = 0; n < 2; ++n) {
      std::vector<uint8_t> bytes = Picture();
      VideoFrame frame = FrameOf(bytes);
      camera->OnCaptureFrame(frame);
      // The second frame starts no thread, as the callback has been replaced with null by then, so
      // the join is made only when there is a thread to join.
      if (replace.replacer.joinable()) replace.replacer.join();
    }
  });
  capture.join();
  EXPECT_TRUE(replace.replacedMeanwhile);
  EXPECT_EQ(replace.calls, 1) << "the second frame finds no callback";
  // Both frames reach the encoder: the missing callback on the second one skips the pre-treatment
  // and not the frame.
  EXPECT_EQ(path.encoded.size(), 2u);
}

// --- in a room ----------------------------------------------------------------------------

TEST_F(VideoDeviceTest, TheEnumerationFollowsTheCameras) {
  // The external capture comes first, then camera1, then camera0, and it exists even without
  // cameras. Three cameras still give two camera devices, as there is one for each position.
  const struct {
    std::vector<plat::CaptureDevicePosition> cameras;
    std::vector<std::string> inputs;
  } cases[] = {
      {{plat::CaptureDevicePosition::Front}, {kExternal, kCamera0}},
      {{plat::CaptureDevicePosition::Back, plat::CaptureDevicePosition::Front}, {kExternal, kCamera1, kCamera0}},
      {{plat::CaptureDevicePosition::Back, plat::CaptureDevicePosition::Front, plat::CaptureDevicePosition::Back},
       {kExternal, kCamera1, kCamera0}},
      {{}, {kExternal}},
  };
  Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cameras.size());
    plat::CameraRig::shared().setCameras(c.cameras);
    // The entries of the previous round are cleared, since the wait below would otherwise be
    // satisfied before this round's entry has completed.
    delegate_.enters.clear();
    AVContext::EnterRoomParam param;
    param.relation_id = 4321;
    param.auth_bits = 0xFFFFFFFFFFFFFFFFull;
    ASSERT_EQ(context_->EnterRoom(&delegate_, &param), AV_OK);
    ASSERT_TRUE(Pump([&] { return !delegate_.enters.empty(); }));
    ASSERT_EQ(delegate_.enters, std::vector<int32_t>{AV_OK}) << "the enumeration completes";
    // The manager is fetched again in each round, because entering a room makes the enumeration
    // anew and the previous manager went with its room.
    mgr_ = context_->ExistingVideoDeviceMgr();
    EXPECT_EQ(InputIds(), c.inputs);
    ASSERT_EQ(mgr_->GetOutputDeviceCount(), 2);
    EXPECT_EQ(mgr_->GetOutputDevice(0)->GetId(), kScreen);
    EXPECT_EQ(mgr_->GetOutputDevice(1)->GetId(), kRemote);
    EXPECT_EQ(AVCameraDeviceIOS::GetInstance() != nullptr, !c.cameras.empty()) << "a driver only with cameras";
    if (!c.cameras.empty()) {
      // The driver counts every camera of the rig, 3 in the third case, while the video control
      // below reports no more than 2.
      EXPECT_EQ(AVCameraDeviceIOS::CameraCount(), static_cast<int32_t>(c.cameras.size()));
    }
    auto* ctrl = static_cast<AVVideoCtrlImpl*>(context_->GetVideoCtrl());
    EXPECT_EQ(ctrl->GetCameraNum(), c.cameras.size() >= 2 ? 2 : static_cast<int32_t>(c.cameras.size()));
    if (c.cameras.empty()) {
      // Setting the callback succeeds without any camera, but opening one is refused at once by
      // the return value.
      EXPECT_TRUE(ctrl->SetLocalVideoPreviewCallback(&OnPreview, &heard_)) << "no camera: still true";
      EXPECT_EQ(ctrl->EnableCamera(0, true, &OnEnable, &heard_), AV_ERR_DEVICE_NOT_EXIST);
    }
    delegate_.exits.clear();
    ASSERT_EQ(context_->ExitRoom(), AV_OK);
    ASSERT_TRUE(Pump([&] { return !delegate_.exits.empty(); }));
    // The driver must be gone before the next round; one that stayed would carry the old set of
    // cameras into it.
    EXPECT_EQ(AVCameraDeviceIOS::GetInstance(), nullptr) << "the driver goes with the manager";
  }
}

TEST_F(VideoDeviceTest, TheCameraOpensAtItsPositionAndSwapsWhileOpen) {
  Enter();
  // The lines are counted from here on, so the totals checked further down cover the opening as
  // well as the swap.
  roomtest::WriterLines lines;
  Camera(-1, true);
  EXPECT_TRUE(heard_.enables.back().is_enable);
  EXPECT_TRUE(heard_.enables.back().on_main);
  EXPECT_EQ(ctrl_->current_camera_id(), 0) << "-1 opens camera 0";
  // The control's idea of the current camera and the input of the capture session are checked
  // separately, since either could change without the other.
  EXPECT_EQ(InputPosition(), plat::CaptureDevicePosition::Front);
  EXPECT_TRUE(CameraDevice(kCamera0)->IsSelected());
  EXPECT_TRUE(ctrl_->IsFrontCamera());
  AVCameraDeviceIOS* driver = AVCameraDeviceIOS::GetInstance();
  EXPECT_TRUE(driver->IsCameraOpen(0));

  // Opening camera 1 while camera 0 is open swaps, and reports the select
  // of camera 1; camera 0 is marked unselected without its Enable.
  Camera(1, true);
  EXPECT_EQ(InputPosition(), plat::CaptureDevicePosition::Back);
  EXPECT_EQ(ctrl_->current_camera_id(), 1);
  EXPECT_TRUE(CameraDevice(kCamera1)->IsSelected());
  EXPECT_FALSE(CameraDevice(kCamera0)->IsSelected());
  EXPECT_TRUE(driver->IsCameraOpen(1));
  EXPECT_FALSE(driver->IsCameraOpen(0));
  // The two selects are the opening of camera 0 and the swap to camera 1. No unselect is logged,
  // because the swap does not close camera 0 through its own Enable.
  EXPECT_EQ(lines.count("Enable. is_select = 1."), 2);
  EXPECT_EQ(lines.count("Enable. is_select = 0."), 0);
  EXPECT_FALSE(ctrl_->IsFrontCamera());

  // Closing acts on the current camera; the index stays.
  Camera(7, false);
  // The id 7 names no camera, yet the close succeeds: for a close the id is not used and the
  // current camera is shut.
  EXPECT_FALSE(heard_.enables.back().is_enable);
  EXPECT_FALSE(driver->IsCameraOpen(1));
  EXPECT_EQ(driver->current_camera_index(), 1);
  EXPECT_FALSE(CameraDevice(kCamera1)->IsSelected());
  // Opening camera 1 again (the capture is on the back camera): back.
  Camera(1, true);
  EXPECT_EQ(InputPosition(), plat::CaptureDevicePosition::Back);
  // Camera 0 is next asked for while everything is closed but the session still has the back
  // camera, so the open has to change the input and not just start the capture again.
  Camera(1, false);
  // A front request while the capture is on the back camera swaps.
  Camera(0, true);
  EXPECT_EQ(InputPosition(), plat::CaptureDevicePosition::Front);

  // The driver refuses a camera id equal to the camera count.
  EXPECT_EQ(driver->EnableCamera(AVCameraDeviceIOS::CameraCount(), true), AV_ERR_INVALID_ARGUMENT);
  // The preview layer shows the capture session.
  auto layer = std::dynamic_pointer_cast<plat::ui::CaptureVideoPreviewLayer>(CameraDevice(kCamera0)->GetPreviewLayer());
  // The cast gives null if the device returned some other kind of layer, which ends the test
  // before the session is compared.
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->session(), CameraDevice(kCamera0)->GetCaptureSession());
}

TEST_F(VideoDeviceTest, TheVideoControlRefusesWhatItCannotDo) {
  Start();
  auto* ctrl = static_cast<AVVideoCtrlImpl*>(context_->GetVideoCtrl());
  EXPECT_EQ(ctrl->GetCameraNum(), 0) << "outside a room";
  EXPECT_EQ(ctrl->EnableCamera(0, true, &OnEnable, &heard_), AV_ERR_ROOM_NOT_EXIST);
  EXPECT_FALSE(ctrl->SetLocalVideoPreviewCallback(&OnPreview, &heard_));
  corvane::av::ExternalCaptureAbility ability;
  // The ability is kept by the context and not by a room, so it can be set before entering. The
  // control accepts it here and the context returns it with the same width.
  ability.device_id = "app";
  ability.width = 640;
  EXPECT_TRUE(ctrl->SetExternalCapAbility(&ability)) << "no room needed";
  ASSERT_NE(context_->GetExternalCapAbility(), nullptr);
  EXPECT_EQ(context_->GetExternalCapAbility()->width, 640u);
  EXPECT_FALSE(ctrl->SetExternalCapAbility(nullptr));
  bool refused_elsewhere = false;
  // The refusal is the return value of the call itself, so no completion has to be awaited. The
  // join makes the result visible to this thread.
  std::thread other([&] { refused_elsewhere = ctrl->EnableCamera(0, true, &OnEnable, &heard_) == AV_ERR_NOT_IN_MAIN_THREAD; });
  other.join();
  EXPECT_TRUE(refused_elsewhere);

  Enter();
  // A close acts on the current camera and there is none yet, so it is refused instead of being
  // completed as a success.
  EXPECT_EQ(ctrl_->EnableCamera(0, false, &OnEnable, &heard_), AV_ERR_DEVICE_NOT_EXIST) << "nothing opened yet";
  EXPECT_EQ(ctrl_->InputBeautyParam(5.0f), 0) << "before any camera success";
  EXPECT_FALSE(CameraDevice(kCamera0)->beauty_on());
  EXPECT_EQ(ctrl_->EnableCamera(2, true, &OnEnable, &heard_), AV_ERR_DEVICE_NOT_EXIST) << "id = camera count";
  // An id below the range is refused like one above it, but the special value -1, which opens
  // camera 0, is not among the refused ones when enabling.
  EXPECT_EQ(ctrl_->SwitchCamera(-3, &OnSwitch, &heard_), AV_ERR_DEVICE_NOT_EXIST);
  // A control left busy after a refusal would answer every later camera call with an
  // exclusive-operation error.
  EXPECT_FALSE(ctrl_->busy()) << "a refusal clears busy";
  EXPECT_EQ(ctrl_->GetQualityTips(), "") << "nobody sends or receives";

  // A second camera operation before the first's result.
  ASSERT_EQ(ctrl_->EnableCamera(0, true, &OnEnable, &heard_), AV_OK);
  EXPECT_EQ(ctrl_->EnableCamera(1, true, &OnEnable, &heard_), AV_ERR_EXCLUSIVE_OPERATION);
  // The main loop has not run since the first call, so that operation is certain to be pending for
  // all three refused calls.
  EXPECT_EQ(ctrl_->SwitchCamera(1, &OnSwitch, &heard_), AV_ERR_EXCLUSIVE_OPERATION);
  EXPECT_EQ(ctrl_->EnableExternalCapture(true, &OnEnable, &heard_), AV_ERR_EXCLUSIVE_OPERATION);
  ASSERT_TRUE(Pump([&] { return !heard_.enables.empty(); }));
  // A refused call reports through its return value alone. One completion shows that the refusals
  // neither called back nor replaced the callback of the running operation.
  EXPECT_EQ(heard_.enables.size(), 1u) << "the first operation untouched";
  EXPECT_EQ(heard_.enables[0].result, AV_OK);

  // The switch completes through its own completion, with the requested id.
  ASSERT_TRUE(Pump([&] { return corvane::av::AVRoomMultiImpl::PendingAVStateChanges() == av_state_base_; }));
  ASSERT_EQ(ctrl_->SwitchCamera(1, &OnSwitch, &heard_), AV_OK);
  ASSERT_TRUE(Pump([&] { return !heard_.switches.empty(); }));
  EXPECT_EQ(heard_.switches[0], (std::pair<int32_t, int32_t>{1, AV_OK}));
  // The switch reports to its own callback, so the list of enable results does not grow.
  EXPECT_EQ(heard_.enables.size(), 1u);

  // Beauty once a camera is open: every camera takes the level.
  EXPECT_EQ(ctrl_->InputBeautyParam(6.5f), 1);
  EXPECT_TRUE(CameraDevice(kCamera0)->beauty_on());
  // Both devices take the level, although just one of them is open, so a later swap keeps the same
  // beauty setting.
  EXPECT_FLOAT_EQ(CameraDevice(kCamera1)->beauty_level(), 6.5f);

  // The external capture gets source type 1 whatever the caller set.
  std::vector<uint8_t> bytes(640 * 480 * 3 / 2);
  // The external capture is not selected here, so the return value is left aside. What counts is
  // that the control overwrites the caller's source type 2 before handing the frame on.
  VideoFrame frame = FrameOf(bytes, 640, 480);
  frame.desc.color_format = corvane::av::COLOR_FORMAT_I420;
  frame.desc.src_type = 2;
  ctrl_->FillExternalCaptureFrame(&frame);
  EXPECT_EQ(frame.desc.src_type, corvane::av::VIDEO_SRC_TYPE_CAMERA);
  // The remote callbacks find their devices.
  EXPECT_TRUE(ctrl_->SetRemoteVideoPreviewCallback(&OnPreview, &heard_));
  EXPECT_TRUE(ctrl_->SetRemoteScreenVideoPreviewCallback(&OnPreview, &heard_));
  // The control stores the callback in the manager's remote device, which is where the renderer
  // takes it from.
  EXPECT_EQ(mgr_->GetRemoteVideo()->GetPreviewCallback(), &OnPreview);
}

TEST_F(VideoDeviceTest, TheManagerKeepsCameraAndExternalCaptureApart) {
  Enter();
  mgr_->SetDeviceOperationCallback(&OnOperation, &heard_);
  EXPECT_EQ(mgr_->SelectOutputDevice(kCamera0, true), AV_ERR_DEVICE_NOT_EXIST) << "a camera as an output";
  ASSERT_EQ(mgr_->SelectInputDevice(kCamera0, true), AV_OK);
  // The selection above has been accepted but not completed, as the main loop has not run. The
  // manager allows one camera operation at a time.
  EXPECT_EQ(mgr_->SelectInputDevice(kCamera1, true), AV_ERR_EXCLUSIVE_OPERATION) << "a camera selection runs";
  ASSERT_TRUE(Pump([&] { return !heard_.operations.empty(); }));
  EXPECT_EQ(heard_.operations[0], (std::pair<int32_t, std::string>{AV_OK, kCamera0}));
  // The camera operation is over by now; what refuses the external capture is that a camera is
  // selected. The room has one video source at a time.
  EXPECT_EQ(mgr_->SelectInputDevice(kExternal, true), AV_ERR_EXCLUSIVE_OPERATION) << "camera0 is selected";
  ASSERT_EQ(mgr_->SelectOutputDevice(kRemote, true), AV_OK);
  ASSERT_TRUE(Pump([&] { return heard_.operations.size() == 2; }));
  EXPECT_EQ(heard_.operations[1], (std::pair<int32_t, std::string>{AV_OK, kRemote}));
  // Selecting a selected output is refused with a code of its own, so callers can tell it from a
  // failure.
  EXPECT_EQ(mgr_->SelectOutputDevice(kRemote, true), AV_ERR_HAS_IN_THE_STATE) << "already selected";
  EXPECT_TRUE(mgr_->GetRemoteVideo()->is_enable());
  heard_.operations.clear();

  // A camera result of 1: the AV state goes back to 1 and the camera is
  // shown unselected; the callback hears 1.
  roomtest::WriterLines lines;
  // The result is reported by hand, as a camera device would do when its operation fails. The
  // callback is called within this very call, so no pumping is needed before the checks.
  mgr_->OnDeviceOperation(AVDevice::DEVICE_OPERATION_SELECT, kCamera0, AV_ERR_FAILED);
  ASSERT_EQ(heard_.operations.size(), 1u);
  EXPECT_EQ(heard_.operations[0], (std::pair<int32_t, std::string>{AV_ERR_FAILED, kCamera0}));
  EXPECT_FALSE(CameraDevice(kCamera0)->IsSelected());
  EXPECT_EQ(mgr_->GetSelectedInputDeviceCount(), 0);
  EXPECT_EQ(lines.count("ChangeAVState. av_state = 1."), 1);
  // A failed operation must end the operating state too, or the manager would refuse each camera
  // selection after it.
  EXPECT_FALSE(mgr_->IsCameraOperating());
}

TEST_F(VideoDeviceTest, AnOpenTheRoomRefusesLeavesTheCaptureClosedAndACloseGoesOn) {
  Enter();
  // The room logic holds one AV state change at a time: one left
  // unanswered makes the next one refused.
  testnet::AvFaults faults;
  // The server leaves the first command without an answer, so the change to state 1 stays pending
  // and the next one is refused by the client itself.
  faults.unansweredFirst = 1;
  room_server_.setFaults(kOwnTinyId, testnet::AvDirection::ToServer, faults);
  ASSERT_EQ(context_->GetRoomMulti()->ChangeAVState(1), AV_OK);
  ASSERT_NE(context_->GetRoomMulti()->ChangeAVState(3), AV_OK) << "the room logic refuses while one is pending";
  AVCameraDeviceImpl* camera = CameraDevice(kCamera0);
  // The open asks for the state change before it touches the camera. When that is refused, it
  // stops there, with no capture object made and nothing to undo.
  EXPECT_EQ(camera->Enable(true), AV_ERR_FAILED);
  EXPECT_EQ(InputPosition(), plat::CaptureDevicePosition::Unspecified) << "no capture was made";
  EXPECT_FALSE(AVCameraDeviceIOS::GetInstance()->IsCameraOpen(0));
  // A close ignores the refused state change, so the camera can be shut even when the room does
  // not respond.
  EXPECT_EQ(camera->Enable(false), AV_OK) << "a close goes on";
  room_server_.clearFaults();
}

// --- the remote renderers ------------------------------------------------------------------

struct Rendered {
  // The bytes are copied during the callback and kept next to the frames, so the checks do not
  // depend on the device's buffer staying as it was.
  std::vector<VideoFrame> frames;
  std::vector<std::vector<uint8_t>> bytes;
  static void Keep(VideoFrame* frame, void* data) {
    auto* rendered = static_cast<Rendered*>(data);
    rendered->frames.push_back(*frame);
    rendered->bytes.emplace_back(frame->data, frame->data + frame->data_size);
  }
};

void RenderFrom(corvane::av::AVRemoteVideoDeviceImpl* device, uint64_t tiny_id, uint32_t width, uint32_t height,
                uint8_t mark) {
  // The whole picture is filled with the mark, so its first byte is enough to tell which frame was
  // delivered.
  std::vector<uint8_t> pixels(width * height * 3 / 2, mark);
  tagAVGRenderFrameDesc desc;
  desc.uiWidth = width;
  desc.uiHeight = height;
  // The frame is rendered from another thread, like a decoder's output. The pixels are gone when
  // this function returns, while the delivery waits for the main loop, so the device has to copy
  // them.
  std::thread decode([&] { device->DoRender(tiny_id, 1, pixels.data(), static_cast<uint32_t>(pixels.size()), desc, 1, 0); });
  decode.join();
}

TEST_F(VideoDeviceTest, RemoteFramesWaitOneAtATimeAndNeedAnIdentifier) {
  Enter();
  AVRemoteVideoDeviceImpl* remote = mgr_->GetRemoteVideo();
  Rendered rendered;
  remote->SetPreviewCallback(&Rendered::Keep, &rendered);
  roomtest::WriterLines lines;
  // A member has to be registered before its frames are accepted; a frame from the unregistered id
  // 999 is dropped further down.
  ASSERT_TRUE(remote->AddRenderTinyId(kBobTinyId));
  // An unknown identifier: dropped, the slot stays ready.
  RenderFrom(remote, kBobTinyId, 16, 8, 1);
  // The member is registered, but the map has no identifier for it yet. The frame is dropped
  // without taking the waiting place, as the delivery of the next frame shows.
  EXPECT_EQ(lines.count("ERROR. identifier == NULL, tiny id = 20001."), 1);
  plat::MainLoop::main().runUntilIdle();
  EXPECT_TRUE(rendered.frames.empty());
  CAVIdentifierMap::GetInstance()->Add({{kBobTinyId, "bob"}});
  // Two frames before the main thread runs: the second is dropped.
  RenderFrom(remote, kBobTinyId, 1280, 720, 2);
  // The first frame still waits for the main thread, so this one finds the place taken. The mark 2
  // checked below shows that the older frame is kept and not overwritten.
  RenderFrom(remote, kBobTinyId, 1280, 720, 3);
  plat::MainLoop::main().runUntilIdle();
  ASSERT_EQ(rendered.frames.size(), 1u);
  EXPECT_EQ(rendered.frames[0].identifier, "bob");
  // 1280 x 720 x 3 / 2 = 1382400 bytes: the full luma plane and two chroma planes of a quarter
  // each.
  EXPECT_EQ(rendered.frames[0].data_size, 1382400u);
  EXPECT_EQ(rendered.frames[0].desc.color_format, corvane::av::COLOR_FORMAT_I420);
  EXPECT_EQ(rendered.frames[0].desc.src_type, 1);
  EXPECT_EQ(rendered.frames[0].desc.width, 1280u);
  EXPECT_EQ(rendered.frames[0].desc.rotate, 1);
  EXPECT_EQ(rendered.bytes[0][0], 2);
  // After the callback the next frame is delivered.
  RenderFrom(remote, kBobTinyId, 1280, 720, 4);
  plat::MainLoop::main().runUntilIdle();
  ASSERT_EQ(rendered.frames.size(), 2u);
  EXPECT_EQ(rendered.bytes[1][0], 4);
  ASSERT_EQ(remote->RenderCounts().size(), 1u);
  // The count covers the delivered frames with marks 2 and 4. The one without an identifier and
  // the one that found the place taken are not in it.
  EXPECT_EQ(remote->RenderCounts()[0].count, 2u);
  // A member never added, and delivery switched off: dropped.
  RenderFrom(remote, 999, 16, 8, 5);
  // Switching delivery off drops frames at the entrance and also empties the counts. Switching it
  // on again lets the registered member through without adding it a second time.
  remote->Enable(false);
  RenderFrom(remote, kBobTinyId, 16, 8, 6);
  EXPECT_EQ(lines.count("ERROR. DoRender failed. is_enable_ == false."), 1);
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(rendered.frames.size(), 2u);
  EXPECT_TRUE(remote->RenderCounts().empty()) << "a change of Enable empties the counts";
  remote->Enable(true);
  RenderFrom(remote, kBobTinyId, 16, 8, 7);
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(rendered.frames.size(), 3u);
  // Enabling an enabled device is no change, so the count made since the last switch survives.
  remote->Enable(true);
  EXPECT_EQ(remote->RenderCounts().size(), 1u) << "no change: the counts stay";
}

TEST_F(VideoDeviceTest, SlotsAreReusedAndRegisteredOnce) {
  Enter();
  AVRemoteVideoDeviceImpl* remote = mgr_->GetRemoteVideo();
  roomtest::WriterLines lines;
  // Removing an unknown member counts as success, so callers need not know whether it was ever
  // added.
  EXPECT_TRUE(remote->RemoveRenderTinyId(kBobTinyId)) << "never added";
  EXPECT_TRUE(remote->AddRenderTinyId(kBobTinyId));
  EXPECT_TRUE(remote->AddRenderTinyId(kBobTinyId));
  EXPECT_EQ(lines.count("AddRenderTinyId OK. tiny id is exist."), 1);
  EXPECT_EQ(remote->SlotCount(), 1u);
  EXPECT_TRUE(remote->RemoveRenderTinyId(kBobTinyId));
  // Removal marks the slot and does not delete it. Adding the same member again clears the mark,
  // which is why the number of slots stays at one.
  EXPECT_TRUE(remote->IsSlotRemoved(kBobTinyId));
  EXPECT_TRUE(remote->AddRenderTinyId(kBobTinyId));
  EXPECT_FALSE(remote->IsSlotRemoved(kBobTinyId));
  EXPECT_EQ(remote->SlotCount(), 1u) << "the slot is reused";
  remote->ClearRenderTinyId();
  // Clearing works through the same mark, so the slot is still known but no longer rendered.
  EXPECT_TRUE(remote->IsSlotRemoved(kBobTinyId));
  EXPECT_EQ(lines.count("ClearRenderTinyId OK."), 1);

  // The screen device renders one member, as source type 2.
  CAVIdentifierMap::GetInstance()->Add({{kBobTinyId, "bob"}});
  AVRemoteScreenVideoDeviceImpl* screen = mgr_->GetRemoteScreenVideo();
  Rendered rendered;
  screen->SetPreviewCallback(&Rendered::Keep, &rendered);
  screen->SetRenderTinyId(kBobTinyId);
  std::vector<uint8_t> pixels(1280 * 720 * 3 / 2, 9);
  tagAVGRenderFrameDesc desc;
  desc.uiWidth = 1280;
  desc.uiHeight = 720;
  std::thread decode([&] {
    // The first frame comes from a member the screen device is not set to. If it were accepted, it
    // would take the waiting place and the second frame would be lost.
    screen->DoRender(kOwnTinyId, 2, pixels.data(), static_cast<uint32_t>(pixels.size()), desc, 0, 2);
    screen->DoRender(kBobTinyId, 2, pixels.data(), static_cast<uint32_t>(pixels.size()), desc, 0, 2);
  });
  decode.join();
  plat::MainLoop::main().runUntilIdle();
  ASSERT_EQ(rendered.frames.size(), 1u) << "only the rendered member's frames";
  EXPECT_EQ(rendered.frames[0].data_size, 1382400u);
  EXPECT_EQ(rendered.frames[0].desc.src_type, 2);
  EXPECT_EQ(rendered.frames[0].desc.color_format, 0);
}

TEST(RenderStatistics, IntervalsCountInTheirHistogramCounters) {
  AVGQualityStatistics* statistics = AVGQualityStatistics::GetInstance();
  statistics->Reset();
  const uint32_t t = 50000;
  // The first frame of a member and kind has no predecessor and gives no interval. The next three
  // are 100, 101 and 1001 ms after the one before, and they fall into counters 0, 1 and 7.
  statistics->RecordRenderedFrame("bob", 1, t, false);
  statistics->RecordRenderedFrame("bob", 1, t + 100, false);
  statistics->RecordRenderedFrame("bob", 1, t + 201, false);
  statistics->RecordRenderedFrame("bob", 1, t + 1202, false);
  // Kind 3 is tracked apart from kind 1, so this frame does not count as 98 ms after the camera's
  // last one.
  statistics->RecordRenderedFrame("bob", 3, t + 1300, false);
  const tagAVGQualityDist8& camera = statistics->GetRecord()->video.cameraRenderInterval;
  EXPECT_EQ(camera.dwCount[0], 1u) << "100 ms";
  EXPECT_EQ(camera.dwCount[1], 1u) << "101 ms";
  EXPECT_EQ(camera.dwCount[7], 1u) << "1001 ms";
  EXPECT_EQ(camera.dwTotal, 3u);
  EXPECT_EQ(statistics->GetRecord()->video.subRenderInterval.dwTotal, 0u) << "the screen's first frame";
  // The awaited view completes once, with its delay.
  statistics->EntryFields().strAwaitedViewId = "bob";
  // The awaited view is described by the member, the kind and the start time. A frame has to match
  // both member and kind: the kind 3 frame leaves the delay at 0, the kind 1 frame sets it to 450,
  // and the one at 900 does not change it again.
  statistics->EntryFields().dwAwaitedViewKind = 1;
  statistics->EntryFields().dwAwaitedViewStartMs = t;
  statistics->RecordRenderedFrame("bob", 3, t + 400, false);
  EXPECT_EQ(statistics->EntryFields().dwFirstFrameDelayMs, 0u) << "another kind";
  statistics->RecordRenderedFrame("bob", 1, t + 450, false);
  statistics->RecordRenderedFrame("bob", 1, t + 900, false);
  EXPECT_EQ(statistics->EntryFields().dwFirstFrameDelayMs, 450u);
  // The statistics are shared by the process, so the awaited view and the counters are cleared for
  // the tests that follow.
  statistics->Reset();
}

// --- end to end ----------------------------------------------------------------------------

TEST_F(VideoDeviceTest, CameraFramesReachThePreviewAndTheRoomServer) {
  Enter();
  // Both callbacks are set before the camera is opened, so the first picture already passes
  // through them.
  ASSERT_TRUE(ctrl_->SetLocalVideoPreviewCallback(&OnPreview, &heard_));
  ASSERT_TRUE(ctrl_->SetLocalVideoPreProcessCallback(&OnPreProcess, &heard_));
  Camera(0, true);
  ASSERT_EQ(heard_.enables.size(), 1u);
  EXPECT_TRUE(heard_.enables[0].is_enable);
  EXPECT_TRUE(heard_.enables[0].on_main);
  // The loopback server sends no flow control, so the test supplies the encoder's settings before
  // it waits for packets.
  PushMainFlowControl();
  // Every picture is taken (none dropped as late), so each preview's turn
  // can shoot the next one.
  AVCameraDeviceIOSImp::existing()->videoCapture()->videoOutput()->setAlwaysDiscardsLateVideoFrames(false);
  const size_t packets_before = room_server_.frames().size();
  // Pictures until one preview arrives and packets go out.
  auto video_packets = [&] { return VideoPacketsSince(packets_before); };
  // Every look at the condition takes one picture, so the pictures keep coming as long as the loop
  // is pumped. Three previews show that the waiting place is freed each time, and a packet shows
  // that the encoder's side runs as well.
  ASSERT_TRUE(Pump([&] {
    plat::CameraRig::shared().shoot(1);
    return heard_.previews.size() >= 3 && video_packets() > 0;
  })) << "previews " << heard_.previews.size() << ", packets " << video_packets() << ", kinds " << [&] {
    std::string kinds;
    // When the wait fails, the message lists the subcommands of the packets that did reach the
    // server, which tells a silent client from one that sends no video.
    for (const testnet::AvFrameRecord& f : room_server_.frames()) {
      if (f.direction == testnet::AvDirection::ToServer) kinds += std::to_string(f.subCmd) + " ";
    }
    return kinds;
  }();
  const VideoFrame& preview = heard_.previews[0];
  EXPECT_EQ(preview.desc.color_format, corvane::av::COLOR_FORMAT_NV12);
  EXPECT_EQ(preview.desc.width, 640u);
  EXPECT_EQ(preview.desc.height, 480u);
  EXPECT_EQ(preview.data_size, 640u * 480u * 3u / 2u);
  EXPECT_EQ(preview.desc.src_type, 1);
  EXPECT_TRUE(preview.identifier.empty());
  for (bool on_main : heard_.preview_on_main) EXPECT_TRUE(on_main);
  // Each preview comes from a picture that was pre-processed before it, so there are at least as
  // many pre-processed pictures as the three previews waited for.
  EXPECT_GE(heard_.pre_processed.load(), 3);
  EXPECT_TRUE(heard_.pre_process_on_capture_queue.load()) << "pre-processing runs on the capture queue";
  // The rotation follows the device: landscape left on the front camera.
  plat::Device::current().setOrientation(plat::DeviceOrientation::landscapeLeft);
  const size_t seen = heard_.previews.size();
  ASSERT_TRUE(Pump([&] {
    plat::CameraRig::shared().shoot(1);
    // One preview taken before the turn may still be queued. Waiting for two more makes sure that
    // the last one was taken in the new orientation.
    return heard_.previews.size() > seen + 1;
  }));
  // Landscape left gives rotation 2 on the front camera and would give 0 on the back one.
  EXPECT_EQ(heard_.previews.back().desc.rotate, 2);
  // Leaving the room with the camera on stops the frames first.
  ASSERT_EQ(context_->ExitRoom(), AV_OK);
  ASSERT_TRUE(Pump([&] { return context_->GetRoomState() == corvane::av::ROOM_STATE_NONE; }));
  // Pictures taken after the exit must find no receiver. The loop is run so that anything they
  // might have queued happens within the test.
  plat::CameraRig::shared().shoot(2);
  plat::MainLoop::main().runUntilIdle();
}

// --- the external capture ------------------------------------------------------------------

struct Taken {
  // The data pointer is recorded as it arrives, so that a frame passed on can be told from a copy
  // with the same content.
  std::vector<const uint8_t*> data;
  std::vector<VideoFrame> frames;
  static void Keep(VideoFrame* frame, void* custom) {
    static_cast<Taken*>(custom)->data.push_back(frame->data);
    static_cast<Taken*>(custom)->frames.push_back(*frame);
  }
};

// The shape and the size refusals return the same error code, so the test tells them apart by the
// line each one logs.
const char* const kAspectMessage =
    "ERROR. AV_ERR_INVALID_ARGUMENT. ((frame.desc.width * 3) != (frame.desc.height * 4)) || "
    "((frame.desc.width * 9) != (frame.desc.height * 16)).";
const char* const kSizeMessage =
    "ERROR. AV_ERR_INVALID_ARGUMENT. frame.data_size != (frame.desc.width * frame.desc.height * 3 / 2).";

TEST(ExternalCaptureFrames, OnlySelectedI420FramesOfAKnownShapeAndSizeGoOnUncopied) {
  corvane::av::AVExternalCaptureImpl device(nullptr, AVDevice::Info(kExternal, kExternal, kExternal));
  EXPECT_EQ(device.GetType(), kExternal);
  Taken taken;
  device.SetFrameDataCallback(&Taken::Keep, &taken);
  // The buffer is one byte longer than the largest picture, so the frame that claims 1382401 bytes
  // still points to memory of that length.
  std::vector<uint8_t> bytes(1280 * 720 * 3 / 2 + 1, 7);
  // Rotation 3 and the identifier are fixed marks that must come out unchanged. A size of 0 goes
  // with a null pointer, so a frame that is accepted wrongly would be noticed.
  auto frame = [&](uint32_t width, uint32_t height, uint32_t size, int32_t format = corvane::av::COLOR_FORMAT_I420) {
    VideoFrame f;
    f.desc.color_format = format;
    f.desc.width = width;
    f.desc.height = height;
    f.desc.rotate = 3;
    f.identifier = "own";
    f.data_size = size;
    f.data = size == 0 ? nullptr : bytes.data();
    return f;
  };
  {
    roomtest::WriterLines lines;
    // The frame is valid in every other respect, so the refusal comes from the missing selection
    // alone.
    EXPECT_EQ(device.OnCaptureFrame(frame(640, 480, 460800)), AV_ERR_FAILED);
    EXPECT_EQ(lines.count("ERROR. !IsSelected()."), 1);
    EXPECT_TRUE(taken.frames.empty());
  }
  device.SetSelected(true);
  // A picture must be 4:3 or 16:9: for 480 x 640, 1440 differs from 2560 and 4320 from 10240. The
  // same shape with size 0 logs the shape message, so the shape is checked before the size. In the
  // last row 262144 x 196608 is 3 times 2 to the 34th, which is 0 in 32 bits and would match the
  // claimed size of 0.
  const struct {
    uint32_t width;
    uint32_t height;
    uint32_t size;
    int32_t format;
    int32_t result;
    const char* message;
  } cases[] = {
      {640, 480, 460800, corvane::av::COLOR_FORMAT_I420, AV_OK, nullptr},
      {320, 240, 115200, corvane::av::COLOR_FORMAT_I420, AV_OK, nullptr},
      {1280, 720, 1382400, corvane::av::COLOR_FORMAT_I420, AV_OK, nullptr},
      {480, 640, 460800, corvane::av::COLOR_FORMAT_I420, AV_ERR_INVALID_ARGUMENT, kAspectMessage},
      {480, 640, 0, corvane::av::COLOR_FORMAT_I420, AV_ERR_INVALID_ARGUMENT, kAspectMessage},
      {1280, 720, 1382401, corvane::av::COLOR_FORMAT_I420, AV_ERR_INVALID_ARGUMENT, kSizeMessage},
      {640, 480, 460800, corvane::av::COLOR_FORMAT_NV12, AV_ERR_INVALID_ARGUMENT, "ERROR. AV_ERR_INVALID_ARGUMENT."},
      // 4:3, and its size wraps to 0 in 32 bits: refused all the same.
      {262144, 196608, 0, corvane::av::COLOR_FORMAT_I420, AV_ERR_INVALID_ARGUMENT, kSizeMessage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", " + std::to_string(c.size));
    roomtest::WriterLines lines;
    const size_t before = taken.frames.size();
    EXPECT_EQ(device.OnCaptureFrame(frame(c.width, c.height, c.size, c.format)), c.result);
    if (c.result == AV_OK) {
      ASSERT_EQ(taken.frames.size(), before + 1);
      EXPECT_EQ(taken.data.back(), bytes.data()) << "passed on without a copy";
      EXPECT_EQ(taken.frames.back().desc.width, c.width);
      EXPECT_EQ(taken.frames.back().desc.rotate, 3);
      EXPECT_EQ(taken.frames.back().identifier, "own");
    } else {
      // A refused frame must not reach the callback at all, not even with a corrected description.
      EXPECT_EQ(taken.frames.size(), before);
      EXPECT_EQ(lines.count(c.message), 1);
    }
  }
  // Without a frame callback an accepted frame is still 0.
  device.SetFrameDataCallback(nullptr, nullptr);
  EXPECT_EQ(device.OnCaptureFrame(frame(320, 240, 115200)), AV_OK);
  // The selected flag written on one thread is read on another.
  device.SetSelected(false);
  // The variable starts as success, so the failure checked below can only come from the call on
  // the other thread.
  int32_t elsewhere = AV_OK;
  std::thread producer([&] { elsewhere = device.OnCaptureFrame(frame(320, 240, 115200)); });
  producer.join();
  EXPECT_EQ(elsewhere, AV_ERR_FAILED);
}

TEST_F(VideoDeviceTest, TheExternalCaptureTakesTheRoomsVideoAndKeepsTheCameraOut) {
  Enter();
  corvane::av::AVExternalCaptureImpl* device = ExternalDevice();
  ASSERT_NE(device, nullptr);
  // The external capture feeds the same function as the cameras, so its frames take the same way
  // to the encoder.
  EXPECT_EQ(device->GetFrameDataCallback(), &AVCameraDeviceImpl::SendFrameToEnc);
  std::vector<uint8_t> bytes(320 * 240 * 3 / 2);
  VideoFrame frame;
  frame.desc.color_format = corvane::av::COLOR_FORMAT_I420;
  frame.desc.width = 320;
  frame.desc.height = 240;
  frame.data_size = static_cast<uint32_t>(bytes.size());
  frame.data = bytes.data();

  // Its own selection has returned, the manager has not marked it yet.
  ASSERT_EQ(device->Enable(true), AV_OK);
  // Enable returns before the device counts as selected, because its result reaches the manager
  // through the main loop. Until that has run, frames are still refused.
  EXPECT_FALSE(device->IsSelected());
  EXPECT_EQ(device->OnCaptureFrame(frame), AV_ERR_FAILED);
  EXPECT_EQ(corvane::av::GetRoomVideoLogic(context_.get())->GetCaptureSourceMode(), 5u);
  plat::MainLoop::main().runUntilIdle();
  // The room takes one state change at a time, so the answer to the direct Enable is awaited
  // before the control makes the next one.
  ASSERT_TRUE(Pump([&] { return corvane::av::AVRoomMultiImpl::PendingAVStateChanges() == av_state_base_; }));

  // Through the video control: completed on the main thread.
  ASSERT_EQ(ctrl_->EnableExternalCapture(true, &OnEnable, &heard_), AV_OK);
  ASSERT_TRUE(Pump([&] { return !heard_.enables.empty(); }));
  EXPECT_TRUE(heard_.enables[0].is_enable);
  EXPECT_EQ(heard_.enables[0].result, AV_OK);
  EXPECT_TRUE(heard_.enables[0].on_main);
  EXPECT_TRUE(device->IsSelected());
  // The same frame that was refused above is accepted now, with nothing changed but the selection.
  EXPECT_EQ(ctrl_->FillExternalCaptureFrame(&frame), AV_OK);
  ASSERT_TRUE(Pump([&] { return corvane::av::AVRoomMultiImpl::PendingAVStateChanges() == av_state_base_; }));
  EXPECT_EQ(ctrl_->EnableCamera(0, true, &OnEnable, &heard_), AV_ERR_EXCLUSIVE_OPERATION) << "while it is selected";
  EXPECT_EQ(mgr_->SelectInputDevice(kCamera0, true), AV_ERR_EXCLUSIVE_OPERATION);

  // The room refuses AV state changes while one is left unanswered.
  mgr_->SetDeviceOperationCallback(&OnOperation, &heard_);
  testnet::AvFaults faults;
  faults.unansweredFirst = 1;
  room_server_.setFaults(kOwnTinyId, testnet::AvDirection::ToServer, faults);
  // This change gets no answer and stays pending, so the state changes that the two Enable calls
  // below ask for are refused.
  ASSERT_EQ(context_->GetRoomMulti()->ChangeAVState(3), AV_OK);
  {
    roomtest::WriterLines lines;
    // The unselect logs the refused state change but still reports success, both here and through
    // the operation callback. An application can therefore always let go of the capture.
    EXPECT_EQ(device->Enable(false), AV_OK) << "an unselect goes on";
    EXPECT_EQ(lines.count("ERROR. ChangeAVState failed."), 1);
    ASSERT_TRUE(Pump([&] { return !heard_.operations.empty(); }));
  }
  EXPECT_EQ(heard_.operations[0], (std::pair<int32_t, std::string>{AV_OK, kExternal}));
  EXPECT_EQ(heard_.operation_kinds[0], static_cast<int32_t>(AVDevice::DEVICE_OPERATION_UNSELECT));
  heard_.operations.clear();
  {
    roomtest::WriterLines lines;
    // The select fails through its return value alone. The empty list after the loop has run shows
    // that no second report follows.
    EXPECT_EQ(device->Enable(true), AV_ERR_FAILED);
    EXPECT_EQ(lines.count("ERROR. AV_ERR_FAILED."), 1);
  }
  plat::MainLoop::main().runUntilIdle();
  EXPECT_TRUE(heard_.operations.empty()) << "a refused select posts nothing";
  room_server_.clearFaults();
}

TEST_F(VideoDeviceTest, ExternalFramesReachTheRoomServerAsVideoPackets) {
  Enter();
  ASSERT_EQ(ctrl_->EnableExternalCapture(true, &OnEnable, &heard_), AV_OK);
  ASSERT_TRUE(Pump([&] { return !heard_.enables.empty(); }));
  ASSERT_EQ(heard_.enables[0].result, AV_OK);
  ASSERT_TRUE(Pump([&] { return corvane::av::AVRoomMultiImpl::PendingAVStateChanges() == av_state_base_; }));
  // The flow control is pushed after the state change has been answered, so the encoder has its
  // settings before the first frame arrives.
  PushMainFlowControl();
  // A moving 640 x 480 I420 picture from the application's own thread,
  // which wakes the main loop after each frame so the wait looks again.
  std::vector<uint8_t> bytes(640 * 480 * 3 / 2);
  const size_t packets_before = room_server_.frames().size();
  // The three atomics are the only link between the application's thread and the waiting main
  // thread.
  std::atomic<bool> stop{false};
  std::atomic<int32_t> refused{AV_OK};
  std::atomic<uint32_t> shot{0};
  std::thread application([&] {
    std::vector<uint8_t> picture(bytes.size());
    while (!stop.load()) {
      const uint32_t n = shot.fetch_add(1);
      for (uint32_t y = 0; y < 480; ++y) {
        // The frame number shifts the luma by 9 from one picture to the next, within 16 to 235, so
        // successive pictures differ. The chroma is a constant 128, which is grey.
        for (uint32_t x = 0; x < 640; ++x) picture[y * 640 + x] = static_cast<uint8_t>((x + y + n * 9) % 220 + 16);
      }
      std::memset(picture.data() + 640 * 480, 128, 640 * 480 / 2);
      VideoFrame frame;
      frame.desc.color_format = corvane::av::COLOR_FORMAT_I420;
      frame.desc.width = 640;
      frame.desc.height = 480;
      frame.data_size = static_cast<uint32_t>(picture.size());
      frame.data = picture.data();
      // The frames are handed in off the main thread, which the control allows for this call
      // although it refuses EnableCamera there.
      const int32_t result = ctrl_->FillExternalCaptureFrame(&frame);
      // A success does not overwrite an earlier refusal, so one refused frame among many is still
      // seen at the end.
      if (result != AV_OK) refused.store(result);
      plat::MainLoop::main().post([] {});
      std::this_thread::yield();
    }
  });
  // The wait also ends on a refusal, so a failure shows its code at once instead of running into
  // the time limit.
  const bool sent = Pump([&] { return refused.load() != AV_OK || VideoPacketsSince(packets_before) > 0; });
  stop.store(true);
  // The thread is joined before the assertion. A failing assertion returns from the test, and
  // destroying a thread that is still joinable would end the whole process.
  application.join();
  ASSERT_TRUE(sent) << "frames " << shot.load();
  EXPECT_EQ(refused.load(), AV_OK);
  EXPECT_GT(VideoPacketsSince(packets_before), 0u);
  // Unselected: frames are refused again.
  ASSERT_EQ(ctrl_->EnableExternalCapture(false, &OnEnable, &heard_), AV_OK);
  // The first completion is still in the list, so the wait is for the second one.
  ASSERT_TRUE(Pump([&] { return heard_.enables.size() == 2; }));
  EXPECT_FALSE(heard_.enables[1].is_enable);
  EXPECT_FALSE(ExternalDevice()->IsSelected());
  VideoFrame frame;
  frame.desc.color_format = corvane::av::COLOR_FORMAT_I420;
  frame.desc.width = 640;
  frame.desc.height = 480;
  frame.data_size = static_cast<uint32_t>(bytes.size());
  frame.data = bytes.data();
  // The frame has a valid shape, size and format, so the refusal shows that the unselect has taken
  // effect.
  EXPECT_EQ(ctrl_->FillExternalCaptureFrame(&frame), AV_ERR_FAILED);
}

}  // namespace avvideodevicetest
