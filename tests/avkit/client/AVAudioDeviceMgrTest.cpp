// The audio device manager and its devices over a started context: in a
// room on a loopback AV room server (entered through a test channel that
// answers the application commands from it), and outside one. The real
// session, audio logic and headless audio hardware carry the selections:
// the audio logic's device starts and stops come back through the
// context's session sink as the manager's finished operations.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/XPlatform/xputil/xpnet.h"
#include "avkit/XPlatform/xputil/xpnetstack.h"
#include "avkit/client/AVAccompanyDeviceImpl.h"
#include "avkit/client/AVAudioDeviceMgrImpl.h"
#include "avkit/client/AVContextIOS.h"
#include "avkit/client/AVError.h"
#include "avkit/client/AVMicDeviceImpl.h"
#include "avkit/client/AVPlayerDeviceImpl.h"
#include "avkit/client/Config/AVControlConfig.h"
#include "avkit/client/IMChannel/AVIdentifierMap.h"
#include "avkit/client/time_comsuming_statistics/AVTimeRecord.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/AudioLogic/AVGAudioLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/AVGSession.h"
#include "avkit/platform_client/Mobile/Common/ConfigSystem/ConfigPBProtocol.h"
#include "platform/AppPaths.h"
#include "platform/BuildSettings.h"
#include "platform/MainLoop.h"
#include "tests/avkit/XPlatform/xputil/XPTaskTestSupport.h"
#include "tests/avkit/client/AppLogic/Multi/MultiAppTestSupport.h"
#include "tests/avkit/client/AudioRoomTestSupport.h"
#include "tests/avkit/client/ClientTestSupport.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/RoomLogic/RoomLogicTestSupport.h"
#include "testnet/appserver/AppServer.h"
#include "testnet/avserver/AvServer.h"
#include "testnet/localcontent/LocalContent.h"

namespace avaudiodevicemgrtest {

using avclienttest::Pump;
using corvane::av::AVAudioDeviceMgrImpl;
using corvane::av::AVContext;
using corvane::av::AVDevice;
using corvane::av::AVDeviceMgr;

// The tests use these strings in three roles: as a device's id, as the accompaniment's type, and
// as the guid of a detected device, which the manager matches against its device ids.
constexpr const char* kMic = "\\audio\\mic";
constexpr const char* kPlayer = "\\audio\\player";
constexpr const char* kAccompany = "\\audio\\accompany";

// One call of the operation callback, kept whole so that a single comparison covers every
// argument. The operation is 1 for a select and 2 for an unselect.
struct Operation {
  AVDeviceMgr* manager;
  int32_t operation;
  std::string id;
  int32_t result;
  void* data;
  bool on_main;
  // The user pointer and the thread take part in the comparison, so a report with the right id and
  // result still fails if it arrives off the main thread.
  bool operator==(const Operation& o) const {
    return manager == o.manager && operation == o.operation && id == o.id && result == o.result && data == o.data &&
           on_main == o.on_main;
  }
};

void KeepOperation(AVDeviceMgr* manager, AVDevice::DeviceOperation operation, const std::string& id, int32_t result,
                   void* data) {
  // The user pointer serves twice: it is the list to append to, and it is stored in the entry so
  // that Expected can check it was passed through unchanged.
  static_cast<std::vector<Operation>*>(data)->push_back(
      {manager, static_cast<int32_t>(operation), id, result, data, plat::isMainThread()});
}

// What the detect callback was asked, and the answer it gives. A test sets allow before it has the
// queue processed.
struct Detected {
  std::vector<corvane::av::DetectedDeviceRecord> records;
  bool allow = true;
};

// Registered through a void pointer, so the compiler does not check this signature; it has to be
// kept in step with the manager's callback type by hand.
void DetectAnswer(AVDeviceMgr*, const corvane::av::DetectedDeviceRecord* record, bool* allow, void* data) {
  auto* detected = static_cast<Detected*>(data);
  // Copies the record, because the manager drops its queue entry once it is processed and the
  // tests read the record after that.
  detected->records.push_back(*record);
  *allow = detected->allow;
}

class AudioDeviceMgrTest : public audioroomtest::AudioRoomTest {
 protected:
  void TearDown() override {
    // The extra manager was built on a raw pointer to the context, so it is destroyed first, while
    // that context still exists.
    extra_.reset();
    AudioRoomTest::TearDown();
  }
  // Brings a test into the room with an idle manager. mgr_ is null before this call, so Expected
  // and the other uses of mgr_ must come after it.
  void Enter() {
    Start();
    EnterStarted();
    mgr_ = context_->ExistingAudioDeviceMgr();
    ASSERT_NE(mgr_, nullptr);
    // The entry switches the microphone to its pending state (off): that
    // selection ends first.
    ASSERT_TRUE(Pump([&] { return !mgr_->IsMicOperating(); }));
    // Registered only after the entry's own microphone selection has ended, so operations_[0] is
    // the first operation the test itself causes.
    mgr_->SetDeviceOperationCallback(&KeepOperation, &operations_);
  }
  // Builds the report a finished operation should give: from this manager, with the registered
  // pointer, on the main thread.
  Operation Expected(int32_t operation, const char* id, int32_t result) {
    return {mgr_, operation, id, result, &operations_, true};
  }
  // Waits for the next finished operation.
  bool NextOperation(size_t count) {
    // The count is the total since Enter, not the number of further reports: the list is not
    // emptied between steps, so a test waits for 1, then 2, then 3.
    return Pump([&] { return operations_.size() >= count; });
  }

  std::unique_ptr<AVAudioDeviceMgrImpl> extra_;
  // Borrowed from the context, not owned.
  AVAudioDeviceMgrImpl* mgr_ = nullptr;
  std::vector<Operation> operations_;
};

TEST_F(AudioDeviceMgrTest, TheEnumerationInARoom) {
  Enter();
  ASSERT_TRUE(mgr_->IsInited());
  ASSERT_EQ(mgr_->GetInputDeviceCount(), 2);
  // The accompaniment comes before the microphone; the checks that go by index rely on that order.
  EXPECT_EQ(mgr_->GetInputDevice(0)->GetId(), kAccompany);
  EXPECT_EQ(mgr_->GetInputDevice(1)->GetId(), kMic);
  EXPECT_EQ(mgr_->GetInputDevice(1)->GetInfo().name, "Mic");
  ASSERT_EQ(mgr_->GetOutputDeviceCount(), 1);
  EXPECT_EQ(mgr_->GetDeviceById(kPlayer), mgr_->GetOutputDevice(0));
  EXPECT_EQ(mgr_->GetDeviceById(kPlayer)->GetInfo().name, "Player");
  // The public accessor and the internal one must give the same object, not two managers with
  // separate state.
  EXPECT_EQ(static_cast<AVDeviceMgr*>(mgr_), context_->GetAudioDeviceMgr());

  // A manager of its own: Init, one turn, the callback once with 0.
  extra_ = std::make_unique<AVAudioDeviceMgrImpl>(context_.get(), context_->GetAppInfo());
  std::vector<int32_t> inits;
  ASSERT_EQ(extra_->Init([&](int32_t code) { inits.push_back(code); }), AV_OK);
  // Init reports its result through the main loop, not from inside the call, so nothing has
  // arrived until the loop is run.
  EXPECT_TRUE(inits.empty());
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(inits, std::vector<int32_t>{AV_OK});
  EXPECT_EQ(extra_->GetInputDeviceCount(), 2);
  EXPECT_EQ(extra_->GetInputDevice(0)->GetType(), kAccompany);
}

// Shows what an initialised manager hides without a room, then which checks a player device makes
// before it starts.
TEST_F(AudioDeviceMgrTest, OutsideARoomOnlyTheInputsAreHidden) {
  Start();
  AVAudioDeviceMgrImpl* mgr = context_->GetAudioDeviceMgrInternal();
  ASSERT_NE(mgr, nullptr);
  ASSERT_EQ(mgr->Init([](int32_t) {}), AV_OK);
  plat::MainLoop::main().runUntilIdle();
  ASSERT_TRUE(mgr->IsInited());
  // Only the count and the index lookup hide the inputs: GetDeviceById below still finds the
  // microphone.
  EXPECT_EQ(mgr->GetInputDeviceCount(), 0);
  EXPECT_EQ(mgr->GetInputDevice(0), nullptr);
  EXPECT_EQ(mgr->GetOutputDeviceCount(), 1);
  EXPECT_EQ(mgr->SelectInputDevice(kMic, true), AV_ERR_ROOM_NOT_EXIST);
  // The microphone's volume needs the room's manager to be initialised.
  auto* mic = dynamic_cast<corvane::av::AVAudioDevice*>(mgr->GetDeviceById(kMic));
  ASSERT_NE(mic, nullptr);
  EXPECT_EQ(mic->GetVolume(), 0u);
  // The player refuses before the context's manager is initialised ...
  extra_ = std::make_unique<AVAudioDeviceMgrImpl>(context_.get(), context_->GetAppInfo());
  // This device belongs to no manager's list. Enable returns AV_OK although extra_ was not
  // initialised, so the state that matters is that of the context's manager.
  corvane::av::AVPlayerDeviceImpl player(context_.get(), AVDevice::Info(kPlayer, "Player", "Player"));
  EXPECT_EQ(player.Enable(true), AV_OK) << "the context's manager is the initialised one";
  mgr->Uninit();
  EXPECT_EQ(player.Enable(true), AV_ERR_FAILED);
  // ... and off the main thread.
  int32_t from_worker = 0;
  // The manager is still uninitialised here, yet the result is the thread error and not
  // AV_ERR_FAILED: the thread is checked first.
  std::thread worker([&] { from_worker = player.Enable(true); });
  // The join makes the worker's write to from_worker visible before it is read.
  worker.join();
  EXPECT_EQ(from_worker, AV_ERR_NOT_IN_MAIN_THREAD);
}

TEST_F(AudioDeviceMgrTest, SelectionRefusalsAndTheMicrophonesReport) {
  Enter();
  // The id must belong to the direction asked for: a microphone is unknown as an output, though
  // the manager has it as an input.
  EXPECT_EQ(mgr_->SelectOutputDevice(kMic, true), AV_ERR_DEVICE_NOT_EXIST);
  EXPECT_EQ(mgr_->SelectInputDevice(kPlayer, true), AV_ERR_DEVICE_NOT_EXIST);
  // The player is not selected yet, so unselecting it would change nothing and is refused.
  EXPECT_EQ(mgr_->SelectOutputDevice(kPlayer, false), AV_ERR_HAS_IN_THE_STATE);
  EXPECT_EQ(mgr_->SelectInputDevice("\\audio\\nothing", true), AV_ERR_DEVICE_NOT_EXIST);

  // The accompaniment refuses; its kind stays free.
  EXPECT_EQ(mgr_->SelectInputDevice(kAccompany, true), AV_ERR_FAILED);
  // A refused selection must give up its operating mark at once, since no report will follow to
  // clear it.
  EXPECT_FALSE(mgr_->IsAccompanyOperating());

  // The microphone twice: 0, then 1002 while the first runs.
  corvane::av::AVTimeRecord* record = corvane::av::AVTimeRecord::GetInstance();
  // Plants a nonzero end time, so that the zero read after the selection proves the restart
  // cleared it and not that it was empty all along.
  record->SetTime(500, 501, 1);
  ASSERT_EQ(mgr_->SelectInputDevice(kMic, true), AV_OK);
  // The second call is refused because the first is still waiting for its report; the loop has not
  // run in between.
  EXPECT_EQ(mgr_->SelectInputDevice(kMic, true), AV_ERR_EXCLUSIVE_OPERATION);
  EXPECT_TRUE(mgr_->IsMicOperating());
  EXPECT_NE(record->GetTime(500, 500), 0u) << "path 500 restarted";
  EXPECT_EQ(record->GetTime(500, 501), 0u) << "the restart cleared the earlier run";

  // The audio logic's own report comes through the session's sink.
  ASSERT_TRUE(NextOperation(1));
  // Exactly one successful report is expected at this index; the refused second call leaves no
  // entry of its own.
  EXPECT_EQ(operations_[0], Expected(1, kMic, AV_OK));
  EXPECT_FALSE(mgr_->IsMicOperating());
  // The finished operation stamps the end of the path, which cannot lie before its start.
  EXPECT_GE(record->GetTime(500, 501), record->GetTime(500, 500));
  EXPECT_NE(record->GetTime(500, 501), 0u);

  // A report handed straight to the manager does the same.
  ASSERT_EQ(mgr_->SelectInputDevice(kMic, true), AV_OK) << "selected again: not refused";
  // Handled within the call, so it becomes the second entry. The audio logic's own report for the
  // same selection follows as the third, and is awaited before the next step so that it cannot be
  // taken for the end of the unselection.
  mgr_->OnDeviceOperation(AVDevice::DEVICE_OPERATION_SELECT, kMic, AV_OK);
  EXPECT_FALSE(mgr_->IsMicOperating());
  ASSERT_GE(operations_.size(), 2u);
  EXPECT_EQ(operations_[1], Expected(1, kMic, AV_OK));
  // A report for an id no device has frees the microphone's kind.
  ASSERT_TRUE(NextOperation(3));
  ASSERT_EQ(mgr_->SelectInputDevice(kMic, false), AV_OK);
  // The unknown id and the code 5 reach the callback unchanged. The loop is not run after this
  // call, so the last entry is this report.
  mgr_->OnDeviceOperation(AVDevice::DEVICE_OPERATION_UNSELECT, "\\audio\\gone", 5);
  EXPECT_FALSE(mgr_->IsMicOperating());
  EXPECT_EQ(operations_.back(), Expected(2, "\\audio\\gone", 5));
}

// Follows one selection all the way: manager, device, audio logic, and back as a report, first for
// the microphone and then for the player.
TEST_F(AudioDeviceMgrTest, MicrophoneAndPlayerStartAndStopInTheAudioLogic) {
  Enter();
  roomtest::WriterLines lines;
  CAVGAudioLogic* logic = corvane::av::GetRoomAudioLogic(context_.get());
  ASSERT_NE(logic, nullptr);
  AVDeviceMgr* mgr = context_->GetAudioDeviceMgr();

  ASSERT_EQ(mgr->SelectInputDevice(kMic, true), AV_OK);
  ASSERT_TRUE(NextOperation(1));
  EXPECT_EQ(operations_[0], Expected(1, kMic, AV_OK));
  EXPECT_EQ(lines.count("Start Record"), 1);
  EXPECT_TRUE(logic->IsRecording());
  EXPECT_TRUE(mgr->GetDeviceById(kMic)->IsSelected());
  EXPECT_EQ(mgr->GetSelectedInputDeviceCount(), 1);

  // Volumes go to the engine while recording.
  auto* mic = dynamic_cast<corvane::av::AVAudioDevice*>(mgr->GetDeviceById(kMic));
  ASSERT_NE(mic, nullptr);
  IMultiMediaEngine* engine = nullptr;
  ASSERT_TRUE(context_->GetSession()->GetMediaEngine(&engine));
  // Volumes of 0 to 100 are scaled to 0 to 65535 and rounded down: 50 gives 50 * 65535 / 100 =
  // 32767, and 1 gives 655. 150 is limited to 100. Reading back must give 50, where a truncating
  // conversion of 32767 would give 49.
  const struct {
    uint32_t set;
    int32_t engine;
    uint32_t read;
  } volumes[] = {{150, 65535, 100}, {50, 32767, 50}, {100, 65535, 100}, {1, 655, 1}, {0, 0, 0}};
  for (const auto& v : volumes) {
    SCOPED_TRACE(v.set);
    mic->SetVolume(v.set);
    // The logic hands the volume to the engine on its work thread: once a
    // call queued behind it has run, the engine holds it.
    ASSERT_TRUE(xptasktest::runOn(logic->GetWorkTask(), [] {}));
    // Starts at a value no row expects, so a call that writes nothing cannot pass, not even in the
    // row for 0.
    int32_t engine_volume = -1;
    EXPECT_EQ(engine->GetDeviceVolume(0, &engine_volume), 1);
    EXPECT_EQ(engine_volume, v.engine);
    EXPECT_EQ(mic->GetVolume(), v.read);
  }
  // Gives back the reference that GetMediaEngine handed out.
  engine->Release();

  ASSERT_EQ(mgr->SelectInputDevice(kMic, false), AV_OK);
  ASSERT_TRUE(NextOperation(2));
  EXPECT_EQ(operations_[1], Expected(2, kMic, AV_OK));
  EXPECT_FALSE(mgr->GetDeviceById(kMic)->IsSelected());

  ASSERT_EQ(mgr->SelectOutputDevice(kPlayer, true), AV_OK);
  ASSERT_TRUE(NextOperation(3));
  EXPECT_EQ(operations_[2], Expected(1, kPlayer, AV_OK));
  EXPECT_EQ(lines.count("Start Play"), 1);
  EXPECT_TRUE(logic->IsPlaying());
  // Unselecting is legal now because the player is selected; the same call on an idle player is
  // refused.
  ASSERT_EQ(mgr->SelectOutputDevice(kPlayer, false), AV_OK);
  ASSERT_TRUE(NextOperation(4));
  EXPECT_EQ(operations_[3], Expected(2, kPlayer, AV_OK));
  EXPECT_FALSE(logic->IsPlaying());
}

// Losing a device has two stages: it is closed and taken off the list at once, while its record
// waits in a queue until that is processed and the detect callback is asked.
TEST_F(AudioDeviceMgrTest, AnUnusableSelectedMicrophoneIsClosedAndRemoved) {
  Enter();
  Detected detected;
  mgr_->SetDeviceDetectCallback(reinterpret_cast<void*>(&DetectAnswer), &detected);
  ASSERT_EQ(mgr_->SelectInputDevice(kMic, true), AV_OK);
  ASSERT_TRUE(NextOperation(1));
  CAVGAudioLogic* logic = corvane::av::GetRoomAudioLogic(context_.get());
  ASSERT_TRUE(logic->IsRecording());

  // The three checks that follow hold without running the loop, so the removal happens within the
  // call. Only the report of the stopped recording comes later.
  mgr_->OnCurrentDeviceUnuseable(corvane::av::DETECTED_DEVICE_TYPE_MIC, "Built-in", kMic);
  EXPECT_EQ(mgr_->GetDeviceById(kMic), nullptr);
  EXPECT_EQ(mgr_->GetInputDeviceCount(), 1);
  EXPECT_EQ(mgr_->GetSelectedInputDeviceCount(), 0);
  ASSERT_EQ(mgr_->UnusableDevices().size(), 1u);
  // Remembers the selection from before the removal, since the device itself can no longer be
  // asked.
  EXPECT_TRUE(mgr_->UnusableDevices().front().was_selected);
  EXPECT_FALSE(mgr_->UnusableDevices().front().is_added);
  EXPECT_EQ(mgr_->UnusableDevices().front().name, "Built-in");
  // Its Enable (false) stopped the recording.
  ASSERT_TRUE(NextOperation(2));
  EXPECT_EQ(operations_[1].operation, 2);
  EXPECT_FALSE(logic->IsRecording());

  // The queue's processing: no microphone is left to select; the record
  // goes all the same.
  mgr_->OnEnumUnuseDevice_Int();
  EXPECT_TRUE(mgr_->UnusableDevices().empty());
  // The detect callback hears of the device once, when the queue is processed and not when the
  // record is added.
  ASSERT_EQ(detected.records.size(), 1u);
  EXPECT_EQ(detected.records[0].guid, kMic);
  // An unusable device that was not selected closes nothing.
  mgr_->OnCurrentDeviceUnuseable(corvane::av::DETECTED_DEVICE_TYPE_PLAYER, "Speaker", kPlayer);
  // The player was not selected in this test, so its record says so, but it leaves the list all
  // the same: the output count falls from 1 to 0.
  EXPECT_FALSE(mgr_->UnusableDevices().front().was_selected);
  EXPECT_EQ(mgr_->GetOutputDeviceCount(), 0);
}

TEST_F(AudioDeviceMgrTest, NewDevicesAreSelectedUnlessTheDetectCallbackSaysNo) {
  // Entries before the enumeration are ignored.
  Start();
  AVAudioDeviceMgrImpl* early = context_->GetAudioDeviceMgrInternal();
  early->OnNewDeviceAdded(corvane::av::DETECTED_DEVICE_TYPE_MIC, "Headset", kMic);
  early->OnCurrentDeviceUnuseable(corvane::av::DETECTED_DEVICE_TYPE_MIC, "Headset", kMic);
  EXPECT_TRUE(early->NewDevices().empty());
  EXPECT_TRUE(early->UnusableDevices().empty());
  // The context is stopped so that Enter can start it afresh; the manager is fetched again there,
  // and early is not used after this point.
  ASSERT_EQ(context_->StopContext(&avclienttest::OnStopped, &done_), AV_OK);
  ASSERT_TRUE(Pump([&] { return done_.stops > 0; }));
  // Clears the counts of the first run before the context is started a second time.
  done_ = avclienttest::Completions();

  Enter();
  Detected detected;
  detected.allow = false;
  mgr_->SetDeviceDetectCallback(reinterpret_cast<void*>(&DetectAnswer), &detected);
  // From another thread: it hops.
  std::thread worker([&] { mgr_->OnNewDeviceAdded(corvane::av::DETECTED_DEVICE_TYPE_MIC, "Headset", kMic); });
  // The join only ends the worker's call; the entry appears once the main loop has run the
  // forwarded work, hence the wait.
  worker.join();
  ASSERT_TRUE(Pump([&] { return mgr_->NewDevices().size() == 1; }));
  EXPECT_TRUE(mgr_->NewDevices().front().is_added);
  // Processes the queue directly, without waiting for the detection timer.
  mgr_->OnEnumNewDevice_Int();
  EXPECT_TRUE(mgr_->NewDevices().empty());
  EXPECT_FALSE(mgr_->IsMicOperating()) << "not selected";
  EXPECT_FALSE(mgr_->GetDeviceById(kMic)->IsSelected());

  // The same device again, now with consent: the only thing changed is the callback's answer, so
  // the selection depends on it.
  detected.allow = true;
  mgr_->OnNewDeviceAdded(corvane::av::DETECTED_DEVICE_TYPE_MIC, "Headset", kMic);
  mgr_->OnEnumNewDevice_Int();
  EXPECT_TRUE(mgr_->IsMicOperating());
  // The device counts as selected as soon as the operation starts, while its report is still
  // outstanding.
  EXPECT_TRUE(mgr_->GetDeviceById(kMic)->IsSelected());
  // One question for each of the two additions, the refused one included.
  EXPECT_EQ(detected.records.size(), 2u);

  // A guid no device has stays at the front; a tick of another timer
  // processes nothing.
  mgr_->OnNewDeviceAdded(corvane::av::DETECTED_DEVICE_TYPE_PLAYER, "Dock", "\\audio\\dock");
  // 7 is not the detection timer's id. The tick after it is the real one, and even that leaves the
  // dock queued, since no device carries its guid.
  mgr_->OnTimer(7);
  mgr_->OnTimer(corvane::av::kAudioDetectTimerId);
  plat::MainLoop::main().runUntilIdle();
  ASSERT_EQ(mgr_->NewDevices().size(), 1u);
  EXPECT_EQ(mgr_->NewDevices().front().guid, "\\audio\\dock");
}

TEST_F(AudioDeviceMgrTest, DevicesWithoutARoomAudioLogic) {
  // An unstarted context has no session, hence no audio logic.
  const AVDevice::Info mic_info(kMic, "Mic", "Mic");
  CScopePtr<corvane::av::AVDeviceImpl> mic = new corvane::av::AVMicDeviceImpl(context_.get(), mic_info);
  corvane::av::AVTimeRecord* record = corvane::av::AVTimeRecord::GetInstance();
  // Cleared first, so that a start time found afterwards can only come from the Enable that
  // follows.
  record->Reset(500);
  EXPECT_EQ(mic->Enable(true), AV_ERR_ROOM_NOT_EXIST);
  // Enable failed for want of a room, yet the start was stamped: the time is taken before the
  // audio logic is looked for.
  const uint32_t started = record->GetTime(500, 500);
  EXPECT_NE(started, 0u);
  record->Reset(500);
  EXPECT_EQ(mic->Enable(false), AV_ERR_ROOM_NOT_EXIST);
  EXPECT_EQ(record->GetTime(500, 500), 0u) << "not on unselecting";

  corvane::av::AVAccompanyDeviceImpl accompany(context_.get(), AVDevice::Info(kAccompany, kAccompany, ""));
  accompany.SetSource("/player", "/media/song.mp3", 2);
  EXPECT_EQ(accompany.GetPlayerPath(), "/player");
  EXPECT_EQ(accompany.GetMediaFilePath(), "/media/song.mp3");
  EXPECT_EQ(accompany.GetSourceType(), 2);
  // Source 2 gives AV_ERR_NOT_IMPLEMENTED in a room, but AV_ERR_FAILED here: the manager's state
  // is checked before the source.
  EXPECT_EQ(accompany.Enable(true), AV_ERR_FAILED) << "the manager is not initialised";
}

TEST_F(AudioDeviceMgrTest, TheAccompanimentRefusesByItsSource) {
  Enter();
  auto* accompany = dynamic_cast<corvane::av::AVAccompanyDeviceImpl*>(mgr_->GetDeviceById(kAccompany));
  ASSERT_NE(accompany, nullptr);
  // Selecting depends on the source: 1 and 2 are known but not implemented, while 0 and 3 fail.
  // Unselecting gives AV_ERR_NOT_IMPLEMENTED for both sources tried, so source 0 changes its
  // result with the direction.
  const struct {
    int32_t source;
    bool select;
    int32_t result;
  } cases[] = {{1, true, AV_ERR_NOT_IMPLEMENTED}, {2, true, AV_ERR_NOT_IMPLEMENTED}, {0, true, AV_ERR_FAILED},
               {3, true, AV_ERR_FAILED},           {1, false, AV_ERR_NOT_IMPLEMENTED}, {0, false, AV_ERR_NOT_IMPLEMENTED}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    accompany->SetSource("", "", c.source);
    // Calls the device directly, past the manager, so the result is the device's own and no
    // operating mark is involved.
    EXPECT_EQ(accompany->Enable(c.select), c.result);
  }
  accompany->SetVolume(40);
  // The volume is not kept: 40 was set and 0 is read.
  EXPECT_EQ(accompany->GetVolume(), 0u);
  EXPECT_EQ(accompany->GetDynamicVolume(), 0u);
  // The last row left the source at 0, so the manager passes on the AV_ERR_FAILED that the table
  // gives for selecting source 0.
  EXPECT_EQ(mgr_->SelectInputDevice(kAccompany, true), AV_ERR_FAILED);
  EXPECT_FALSE(accompany->IsSelected());
}

}  // namespace avaudiodevicemgrtest
