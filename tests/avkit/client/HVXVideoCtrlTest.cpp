// The public video control: the camera switch and its one completion, the
// frame delegates on the camera's frames, external frames, the beauty
// rule, and a control without a native one.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "avkit/client/AVContextIOS.h"
#include "avkit/client/AVError.h"
#include "avkit/client/AVRemoteVideoDeviceImpl.h"
#include "avkit/client/AVVideoDeviceMgrImpl.h"
#include "avkit/client/AVVideoFrame.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXContext.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXVideoCtrl.h"
#include "platform/BuildSettings.h"
#include "platform/CaptureSession.h"
#include "platform/MainLoop.h"
#include "tests/avkit/client/PublicRoomTestSupport.h"

namespace hvxvideoctrltest {
namespace {

using publicroomtest::Await;

// A local delegate without the pre-processing method.
class PreviewOnly : public HVXLocalVideoDelegate {
 public:
  void OnLocalVideoPreview(const std::shared_ptr<HVXVideoFrame>& frame) override {
    // Each call adds one entry to both vectors, so their lengths stay equal and frames.size()
    // counts the calls. The frame object is copied; the checks later read only its description and
    // size.
    frames.push_back(*frame);
    on_main.push_back(plat::MainLoop::main().isMainThread());
  }
  std::vector<HVXVideoFrame> frames;
  std::vector<bool> on_main;
};

class WithPreProcess : public PreviewOnly {
 public:
  // The counter is atomic because the test polls it while the camera may still be delivering,
  // whichever thread makes this call. Returning true leaves the frame as it came.
  bool OnLocalVideoPreProcess(const std::shared_ptr<HVXVideoFrame>&) override {
    ++processed;
    return true;
  }
  std::atomic<int> processed{0};
};

class Remote : public HVXRemoteVideoDelegate {
 public:
  void OnVideoPreview(const std::shared_ptr<HVXVideoFrame>& frame) override { frames.push_back(*frame); }
  std::vector<HVXVideoFrame> frames;
};

class HVXVideoCtrlTest : public publicroomtest::PublicRoomTest {
 protected:
  void TearDown() override {
    // BuildSettings is one object for the whole process, so an override left by a test would
    // otherwise reach the next one.
    plat::BuildSettings::shared().resetForTesting();
    PublicRoomTest::TearDown();
  }
  // The cast gives null when the context holds no control of this type. Most tests dereference the
  // result directly, so they call this only once the context has been started.
  std::shared_ptr<HVXVideoCtrlImpl> Ctrl() { return std::dynamic_pointer_cast<HVXVideoCtrlImpl>(public_->videoCtrl()); }
};

TEST_F(HVXVideoCtrlTest, WithoutANativeControlTheCameraAnswersRoomNotExist) {
  // SetUp creates the public context but starts nothing, so a control built on it here finds no
  // native control to pass its calls to.
  auto control = HVXVideoCtrlImpl::initWithContext(static_cast<HVXContextImpl*>(public_.get()));
  int blocks = 0;
  EXPECT_EQ(control->enableCamera(0, true, [&](int) { ++blocks; }), AV_ERR_ROOM_NOT_EXIST);
  EXPECT_EQ(control->switchCamera(1, [&](int) { ++blocks; }), AV_OK) << "always 0";
  // The size is filled in so that a missing description, which gives the same AV_ERR_FAILED,
  // cannot be what refuses this frame.
  HVXVideoFrame frame;
  frame.frameDesc.width = 4;
  frame.frameDesc.height = 4;
  EXPECT_EQ(control->fillExternalCaptureFrame(&frame), AV_ERR_FAILED);
  EXPECT_EQ(control->getQualityTips(), "");
  EXPECT_EQ(control->getPreviewLayer(), nullptr);
  EXPECT_FALSE(control->isFrontcamera());
  control->setIsEnableExternalCapture(true);
  EXPECT_TRUE(control->isEnableExternalCapture()) << "kept whatever the result";
  // Completions are posted to the main loop, so the count of 0 proves something only after the
  // loop has been drained.
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(blocks, 0);
}

TEST_F(HVXVideoCtrlTest, TheCameraSwitchCompletesOnce) {
  Enter();
  auto control = Ctrl();
  ASSERT_NE(control, nullptr);
  std::vector<int> first;
  std::vector<int> second;
  // No loop turn runs between this call and the next, so the first camera operation is still
  // pending when the second one asks to switch the camera off.
  ASSERT_EQ(control->enableCamera(0, true, [&](int r) { first.push_back(r); }), AV_OK);
  // Refused while the camera operation runs: the block once, after the
  // return, with the refusal; the first block is not disturbed.
  EXPECT_EQ(control->enableCamera(0, false, [&](int r) { second.push_back(r); }), AV_ERR_EXCLUSIVE_OPERATION);
  EXPECT_TRUE(second.empty());
  ASSERT_TRUE(Await([&] { return !first.empty() && !second.empty(); }));
  // Await stops as soon as both vectors have an entry. This extra drain gives a second completion
  // the chance to show up as a second element.
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(first, std::vector<int>{AV_OK}) << "the camera operation's result, once";
  EXPECT_EQ(second, std::vector<int>{AV_ERR_EXCLUSIVE_OPERATION});
  EXPECT_NE(control->getCaptureSession(), nullptr);

  // switchCamera answers 0 also when refused (the camera is on already);
  // the block carries the code.
  std::vector<int> refused;
  EXPECT_EQ(control->switchCamera(0, [&](int r) { refused.push_back(r); }), AV_OK);
  EXPECT_TRUE(refused.empty());
  ASSERT_TRUE(Await([&] { return !refused.empty(); }));
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(refused, std::vector<int>{AV_ERR_HAS_IN_THE_STATE});
}

TEST_F(HVXVideoCtrlTest, TheLocalDelegateHearsTheCameraAndPreProcessingIsOptional) {
  // A delegate set before the room registers nothing.
  std::vector<int> starts;
  // The steps of Enter() are written out here because the delegate has to be set between the start
  // of the context and the entry into the room.
  ASSERT_EQ(public_->startContext([&](int r) { starts.push_back(r); }), AV_OK);
  ASSERT_TRUE(Await([&] { return !starts.empty(); }));
  auto remote = std::make_shared<Remote>();
  Ctrl()->setRemoteVideoDelegate(remote);
  auto param = std::make_shared<HVXMultiParam>();
  param->roomID = 4321;
  ASSERT_EQ(public_->enterRoom(param, room_delegate_), AV_OK);
  ASSERT_TRUE(Await([&] { return !room_delegate_->enters.empty(); }));
  corvane::av::AVVideoDeviceMgrImpl* mgr = public_->nativeContext()->ExistingVideoDeviceMgr();
  ASSERT_NE(mgr, nullptr);
  // The delegate set before the entry was not carried over to the native remote video device; only
  // a call made inside the room installs the callback.
  EXPECT_EQ(mgr->GetRemoteVideo()->GetPreviewCallback(), nullptr);
  Ctrl()->setRemoteVideoDelegate(remote);
  EXPECT_NE(mgr->GetRemoteVideo()->GetPreviewCallback(), nullptr) << "set again in the room";

  auto local = std::make_shared<PreviewOnly>();
  Ctrl()->setLocalVideoDelegate(local);
  std::vector<int> opened;
  ASSERT_EQ(Ctrl()->enableCamera(0, true, [&](int r) { opened.push_back(r); }), AV_OK);
  ASSERT_TRUE(Await([&] { return !opened.empty(); }));
  // Each poll shoots one more frame, because frames shot before the delegate is being served may
  // never reach it. Two are required, so one stray delivery is not enough.
  ASSERT_TRUE(Await([&] {
    plat::CameraRig::shared().shoot(1);
    return local->frames.size() >= 2;
  }));
  EXPECT_EQ(local->frames[0].frameDesc.srcType, 1);
  EXPECT_GT(local->frames[0].frameDesc.width, 0);
  EXPECT_GT(local->frames[0].dataSize, 0u);
  for (bool on_main : local->on_main) EXPECT_TRUE(on_main);

  auto processing = std::make_shared<WithPreProcess>();
  Ctrl()->setLocalVideoDelegate(processing);
  // Both counts must grow: the delegate that overrides the pre-processing method still gets its
  // previews, and PreviewOnly above got them without overriding it.
  ASSERT_TRUE(Await([&] {
    plat::CameraRig::shared().shoot(1);
    return processing->frames.size() >= 2 && processing->processed.load() >= 2;
  }));
  // The count is taken only after the new delegate has received frames, which gives those under
  // way to the old one at the swap time to land first.
  const size_t before = local->frames.size();
  plat::CameraRig::shared().shoot(2);
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(local->frames.size(), before) << "the replaced delegate hears no more";
}

TEST_F(HVXVideoCtrlTest, ExternalFramesNeedADescriptionAndGetTheContextsIdentifier) {
  Enter();
  HVXVideoFrame frame;
  // A 16 by 16 picture with 12 bits per pixel takes 16 * 16 * 3 / 2 = 384 bytes, which is also the
  // dataSize given below.
  std::vector<uint8_t> pixels(16 * 16 * 3 / 2, 7);
  frame.data = pixels.data();
  frame.dataSize = static_cast<uint32_t>(pixels.size());
  // Width and height are still unset, so the frame is refused, yet the identifier has been written
  // by then: filling it in does not depend on the frame being accepted.
  EXPECT_EQ(Ctrl()->fillExternalCaptureFrame(&frame), AV_ERR_FAILED) << "no description";
  EXPECT_EQ(frame.identifier, "carla") << "filled in on the caller's frame";
  EXPECT_EQ(Ctrl()->fillExternalCaptureFrame(nullptr), AV_ERR_FAILED);
  frame.identifier = "other";
  frame.frameDesc.width = 16;
  frame.frameDesc.height = 16;
  // The result is left unchecked on purpose of scope: this step is only about an identifier that
  // is already set and must not be replaced by the context's own.
  Ctrl()->fillExternalCaptureFrame(&frame);
  EXPECT_EQ(frame.identifier, "other");
}

TEST(HVXVideoBeautyTest, TheMachineNameOrdersAgainstTheModelsThreshold) {
  struct Case {
    const char* machine;
    bool expected;
  };
  // The expected answers follow text order, not numeric order: iPhone10,1 is false because its '1'
  // sorts before the '4' of iPhone4,1. The phone boundary lies between iPhone4,0 (false) and
  // iPhone4,1 (true), and the iPod boundary between iPod4,1 and iPod5,1.
  const Case cases[] = {{"iPhone10,1", false}, {"iPhone6,1", true}, {"iPhone4,1", true}, {"iPhone3,1", false},
                        {"iPod4,1", false},    {"iPod5,1", true},   {"iPad1,1", true},   {"iPhone4,0", false}};
  for (const Case& c : cases) {
    plat::BuildSettings::shared().overrideForTesting("device.model", c.machine);
    EXPECT_EQ(HVXVideoCtrl::isEnableBeauty(), c.expected) << c.machine;
  }
  // This test has no fixture and so no TearDown that would drop the override for it.
  plat::BuildSettings::shared().resetForTesting();
}

}  // namespace
}  // namespace hvxvideoctrltest
