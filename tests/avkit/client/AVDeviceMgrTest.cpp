// The device managers' common part over a test manager whose room check
// passes and whose devices answer Enable as told: the refusals of a
// selection in their order, the guarded kinds, the lists, Init and Uninit,
// and finished operations from the main thread, from elsewhere and for a
// manager that has gone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "avkit/client/AVDeviceMgr.h"
#include "avkit/client/AVError.h"
#include "platform/MainLoop.h"
#include "tests/avkit/client/ClientTestSupport.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/RoomLogic/RoomLogicTestSupport.h"

namespace avdevicemgrtest {

using corvane::av::AVDevice;
using corvane::av::AVDeviceImpl;

// An input and an output type of the test's own. The manager below tells the two kinds apart by
// these strings alone.
constexpr const char* kInType = "\\test\\in";
constexpr const char* kOutType = "\\test\\out";

// A device that does nothing by itself: Enable notes its argument and gives back the scripted
// answer. No completion follows, so a test that wants a selection to finish must call
// OnDeviceOperation itself.
class ScriptedDevice : public corvane::av::AVAudioDeviceImpl<corvane::av::AVMicDevice, false> {
 public:
  ScriptedDevice(const std::string& type, const AVDevice::Info& info) : AVAudioDeviceImpl(nullptr, info) {
    // The base constructor takes no type, so it is set here; it decides which list the enumeration
    // puts the device in.
    type_ = type;
  }
  uint32_t GetVolume() override { return 0; }
  void SetVolume(uint32_t) override {}
  uint32_t GetDynamicVolume() override { return 0; }
  int32_t Enable(bool is_select) override {
    enables.push_back(is_select);
    return answer;
  }
  int32_t answer = AV_OK;
  std::vector<bool> enables;
};

class ScriptedMgr : public corvane::av::AVDeviceMgrBase {
 public:
  ScriptedMgr() : AVDeviceMgrBase(nullptr, nullptr, "test/scripted_mgr") {}
  ~ScriptedMgr() override {
    // Closures still waiting in the main loop are cut off first, so none can run against a
    // half-destroyed manager. Uninit is called here and not left to the base class, because a
    // virtual call from a base destructor would no longer reach the overrides of this class.
    InvalidateClosures();
    if (is_inited_) Uninit();
  }
  void ClearSelectedDevice(bool output) override {
    const int32_t list = output ? kListSelectedOutput : kListSelectedInput;
    // The devices are unmarked while the list still holds them; clearing it first could drop the
    // last reference.
    for (const CScopePtr<AVDeviceImpl>& held : List(list)) corvane::av::AsAVDevice(held.get())->SetSelected(false);
    MutableList(list).clear();
  }

  // What the enumeration adds (input or output by type), in order.
  std::vector<CScopePtr<ScriptedDevice>> devices;
  // What CheckRoom answers. Any code other than AV_OK makes a selection return that code.
  int32_t room = AV_OK;
  int enumerations = 0;
  // One flag per kind: GuardedSelect gets its address and holds it while a selection runs, and
  // OnOperationOfType clears it when the result arrives.
  bool in_busy = false;
  bool out_busy = false;
  std::vector<std::string> reported_types;

 protected:
  bool HasKitContext() const override { return true; }
  int32_t CheckRoom(const char*) override { return room; }
  int32_t SelectInputOfType(const std::string& type, AVDeviceImpl* device, bool is_select) override {
    // A device of the wrong type is answered as if it did not exist, before the flag is touched.
    if (type != kInType) return AV_ERR_DEVICE_NOT_EXIST;
    return GuardedSelect(&in_busy, kKindInput, device, is_select, true, kTexts);
  }
  int32_t SelectOutputOfType(const std::string& type, AVDeviceImpl* device, bool is_select) override {
    if (type != kOutType) return AV_ERR_DEVICE_NOT_EXIST;
    return GuardedSelect(&out_busy, kKindOutput, device, is_select, true, kTexts);
  }
  void OnOperationOfType(const std::string* type, AVDevice::DeviceOperation, int32_t) override {
    // The type is null when the reported id belongs to no device of the manager. That case is
    // recorded as "(none)" and clears neither flag.
    reported_types.push_back(type ? *type : "(none)");
    if (type && *type == kInType) in_busy = false;
    if (type && *type == kOutType) out_busy = false;
  }
  void OnInitEnumerationPosted() override {
    ++enumerations;
    for (const CScopePtr<ScriptedDevice>& d : devices) {
      // AddDevice puts new devices at the front, so the lists run in reverse order of the
      // enumeration: b comes before a.
      AddDevice(d.get(), d->GetType() == kOutType ? kListOutput : kListInput);
    }
    // Comes after the devices have been added, so whoever is told that the initialisation is over
    // finds complete lists.
    FinishEnumeration();
  }

 private:
  static constexpr corvane::av::AVGuardedSelectTexts kTexts = {"SelectTest", "SelectTest. device_id = %s, is_select = %d.",
                                                               "busy", "ERROR. SelectTest failed.",
                                                               "SelectTest. ret_code = %d."};
};

struct Report {
  corvane::av::AVDeviceMgr* manager;
  int32_t operation;
  std::string id;
  int32_t result;
  void* data;
  bool on_main;
};

void KeepReport(corvane::av::AVDeviceMgr* manager, AVDevice::DeviceOperation operation, const std::string& id,
                int32_t result, void* data) {
  // The data pointer is the vector itself. It is stored in the report too, so a test can check
  // that it came through unchanged.
  static_cast<std::vector<Report>*>(data)->push_back(
      {manager, static_cast<int32_t>(operation), id, result, data, plat::isMainThread()});
}

class DeviceMgrTest : public avclienttest::MainThreadTest {
 protected:
  void SetUp() override {
    MainThreadTest::SetUp();
    mgr_ = std::make_unique<ScriptedMgr>();
    mic_a_ = new ScriptedDevice(kInType, AVDevice::Info("\\test\\a", "A", "A"));
    mic_b_ = new ScriptedDevice(kInType, AVDevice::Info("\\test\\b", "B", "B"));
    out_ = new ScriptedDevice(kOutType, AVDevice::Info("\\test\\out", "Out", "Out"));
    // The manager's script holds a second reference to each device beside the fixture's own; the
    // reference counts in the tests build on these two.
    mgr_->devices = {mic_a_, mic_b_, out_};
    mgr_->SetDeviceOperationCallback(&KeepReport, &reports_);
  }
  void TearDown() override {
    // The manager goes first, while the reports vector whose address it was given still exists.
    mgr_.reset();
    MainThreadTest::TearDown();
  }
  void InitAndRun() {
    ASSERT_EQ(mgr_->Init([this](int32_t code) { inits_.push_back(code); }), AV_OK);
    // Init only posts the enumeration; the manager counts as initialised after this run of the
    // loop.
    plat::MainLoop::main().runUntilIdle();
    ASSERT_TRUE(mgr_->IsInited());
  }

  std::unique_ptr<ScriptedMgr> mgr_;
  CScopePtr<ScriptedDevice> mic_a_;
  CScopePtr<ScriptedDevice> mic_b_;
  CScopePtr<ScriptedDevice> out_;
  std::vector<Report> reports_;
  std::vector<int32_t> inits_;
};

TEST_F(DeviceMgrTest, SelectionRefusalsComeInTheirOrderAndChangeNothing) {
  // Before the enumeration has run the manager answers 1 (and the room
  // check comes before that).
  EXPECT_EQ(mgr_->SelectInputDevice("\\test\\a", true), AV_ERR_FAILED);
  // Now two reasons apply, no room and no enumeration yet. The room's code wins, so that check
  // comes first.
  mgr_->room = AV_ERR_ROOM_NOT_EXIST;
  EXPECT_EQ(mgr_->SelectInputDevice("\\test\\a", true), AV_ERR_ROOM_NOT_EXIST);
  mgr_->room = AV_OK;
  InitAndRun();

  int32_t from_worker = 0;
  std::thread worker([&] { from_worker = mgr_->SelectInputDevice("\\test\\a", true); });
  worker.join();
  EXPECT_EQ(from_worker, AV_ERR_NOT_IN_MAIN_THREAD);
  // The refused call left no trace: the device was not asked, nothing is marked and the kind is
  // still free.
  EXPECT_TRUE(mic_a_->enables.empty());
  EXPECT_FALSE(mic_a_->IsSelected());
  EXPECT_FALSE(mgr_->in_busy);

  EXPECT_EQ(mgr_->SelectInputDevice("\\test\\none", true), AV_ERR_DEVICE_NOT_EXIST);
  // Unselecting a device that is not selected is refused, since it already is in the state asked
  // for.
  EXPECT_EQ(mgr_->SelectInputDevice("\\test\\a", false), AV_ERR_HAS_IN_THE_STATE);
  // The id is known to the manager, but its type is not an output type, so it is answered like an
  // unknown one.
  EXPECT_EQ(mgr_->SelectOutputDevice("\\test\\a", true), AV_ERR_DEVICE_NOT_EXIST) << "an input type";
  EXPECT_TRUE(mic_a_->enables.empty());

  // A refusing Enable: its code, the flag clear, the lists as they were.
  mic_a_->answer = AV_ERR_ROOM_NOT_EXIST;
  EXPECT_EQ(mgr_->SelectInputDevice("\\test\\a", true), AV_ERR_ROOM_NOT_EXIST);
  // The flag was taken before Enable was called, so a refusal has to give it back; otherwise the
  // accepted selection below would be refused as exclusive.
  EXPECT_FALSE(mgr_->in_busy);
  EXPECT_FALSE(mic_a_->IsSelected());
  EXPECT_EQ(mgr_->GetSelectedInputDeviceCount(), 0);
  mic_a_->answer = AV_OK;
  EXPECT_EQ(mgr_->SelectInputDevice("\\test\\a", true), AV_OK);
  EXPECT_TRUE(reports_.empty()) << "refusals are not reported";
}

TEST_F(DeviceMgrTest, OneSelectionPerKindUntilItsResultArrives) {
  InitAndRun();
  ASSERT_EQ(mgr_->SelectInputDevice("\\test\\a", true), AV_OK);
  EXPECT_EQ(mic_a_->enables, std::vector<bool>{true});
  EXPECT_TRUE(mic_a_->IsSelected()) << "shown selected while it runs";
  EXPECT_EQ(mgr_->GetSelectedInputDevice(0), corvane::av::AsAVDevice(mic_a_.get()));
  // The flag belongs to the kind and not to the device, so another input is refused as well, and
  // before its Enable is called.
  EXPECT_EQ(mgr_->SelectInputDevice("\\test\\b", true), AV_ERR_EXCLUSIVE_OPERATION);
  EXPECT_EQ(mgr_->SelectOutputDevice("\\test\\out", true), AV_OK) << "the other kind is apart";
  EXPECT_TRUE(mic_b_->enables.empty());

  // Stands in for the device's own completion. It frees the input kind, and as the call is made on
  // the main thread the report is there at once.
  mgr_->OnDeviceOperation(AVDevice::DEVICE_OPERATION_SELECT, "\\test\\a", AV_OK);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].manager, mgr_.get());
  EXPECT_EQ(reports_[0].operation, 1);
  EXPECT_EQ(reports_[0].id, "\\test\\a");
  EXPECT_EQ(reports_[0].data, &reports_);

  // The next selection of the kind: b selected, a unselected in the
  // bookkeeping without an Enable of its own.
  ASSERT_EQ(mgr_->SelectInputDevice("\\test\\b", true), AV_OK);
  EXPECT_EQ(mic_b_->enables, std::vector<bool>{true});
  // Still the single entry of a's own selection: replacing a selected device does not call
  // Enable(false) on it.
  EXPECT_EQ(mic_a_->enables, std::vector<bool>{true});
  EXPECT_FALSE(mic_a_->IsSelected());
  EXPECT_TRUE(mic_b_->IsSelected());
  ASSERT_EQ(mgr_->GetSelectedInputDeviceCount(), 1);
  EXPECT_EQ(mgr_->GetSelectedInputDevice(0), corvane::av::AsAVDevice(mic_b_.get()));
}

TEST_F(DeviceMgrTest, ListsAndLookUps) {
  // Not initialised: every query answers 0 or null.
  EXPECT_EQ(mgr_->GetInputDeviceCount(), 0);
  // An uninitialised manager does not find the device even though the script already holds it.
  EXPECT_EQ(mgr_->GetDeviceById("\\test\\a"), nullptr);
  InitAndRun();
  EXPECT_EQ(mgr_->GetInputDeviceCount(), 2);
  EXPECT_EQ(mgr_->GetOutputDeviceCount(), 1);
  EXPECT_EQ(mgr_->GetDeviceById("\\test\\out"), corvane::av::AsAVDevice(out_.get()));

  AVDevice** found = nullptr;
  ASSERT_EQ(mgr_->GetDeviceByType(kInType, &found), 2);
  EXPECT_EQ(found[0], corvane::av::AsAVDevice(mic_b_.get())) << "the last added first";
  EXPECT_EQ(found[1], corvane::av::AsAVDevice(mic_a_.get()));
  // The manager allocates the array and the caller frees it. The devices in it are not released
  // here.
  delete[] found;
  AVDevice* sentinel[1] = {};
  AVDevice** untouched = sentinel;
  // With no match the out pointer is not written, so a caller may free the array only when the
  // count is above 0.
  EXPECT_EQ(mgr_->GetDeviceByType("\\test\\nothing", &untouched), 0);
  EXPECT_EQ(untouched, sentinel);

  roomtest::WriterLines lines;
  EXPECT_EQ(mgr_->GetInputDevice(-1), nullptr);
  // Two inputs make 0 and 1 the valid indexes, so 2 is the first one beyond the end. A bad index
  // gives null and one log line that names it.
  EXPECT_EQ(mgr_->GetInputDevice(2), nullptr);
  EXPECT_EQ(mgr_->GetSelectedOutputDevice(0), nullptr);
  EXPECT_EQ(lines.count("GetInputDevice. ERROR. index = -1."), 1);
  EXPECT_EQ(lines.count("GetInputDevice. ERROR. index = 2."), 1);
  EXPECT_EQ(lines.count("GetSelectedOutputDevice. ERROR. index = 0."), 1);
  EXPECT_EQ(mgr_->GetInputDevice(1), corvane::av::AsAVDevice(mic_a_.get()));
}

TEST_F(DeviceMgrTest, AddingAKnownIdRefreshesItsRecordOnly) {
  InitAndRun();
  CScopePtr<ScriptedDevice> again = new ScriptedDevice(kInType, AVDevice::Info("\\test\\a", "A2", "second"));
  // The same object twice is not stored twice; a second object of a known
  // id refreshes the one there and is not kept.
  EXPECT_FALSE(mgr_->AddDevice(mic_a_.get(), 0));
  EXPECT_FALSE(mgr_->AddDevice(again.get(), 0));
  EXPECT_EQ(mgr_->GetInputDeviceCount(), 2);
  // The new name and description went into the object already in the list, so pointers handed out
  // earlier stay valid and show the fresh data.
  EXPECT_EQ(mic_a_->GetInfo().name, "A2");
  EXPECT_EQ(mic_a_->GetInfo().description, "second");
  EXPECT_EQ(again->RefCountForTesting(), 1) << "not kept";
  CScopePtr<ScriptedDevice> fresh = new ScriptedDevice(kInType, AVDevice::Info("\\test\\c", "C", "C"));
  // List 0 is the input list, as the input count and the look-up by index show.
  EXPECT_TRUE(mgr_->AddDevice(fresh.get(), 0));
  EXPECT_EQ(mgr_->GetInputDevice(0), corvane::av::AsAVDevice(fresh.get())) << "at the front";
  mgr_->RemoveDevice("\\test\\c");
  // Only the test's own reference is left, so removing the device released the one held by the
  // list.
  EXPECT_EQ(fresh->RefCountForTesting(), 1);
  EXPECT_EQ(mgr_->GetInputDeviceCount(), 2);
}

TEST_F(DeviceMgrTest, InitAndUninit) {
  EXPECT_EQ(mgr_->Uninit(), AV_ERR_FAILED) << "never initialised";
  // A missing callback is refused at once and posts nothing, which the enumeration count of 2
  // further down confirms.
  EXPECT_EQ(mgr_->Init(nullptr), AV_ERR_INVALID_ARGUMENT);
  // Twice before the enumeration: both accepted, the enumeration and the
  // callback twice; the second run finds every device by id.
  EXPECT_EQ(mgr_->Init([this](int32_t code) { inits_.push_back(code); }), AV_OK);
  EXPECT_EQ(mgr_->Init([this](int32_t code) { inits_.push_back(code); }), AV_OK);
  EXPECT_FALSE(mgr_->IsInited());
  EXPECT_TRUE(inits_.empty()) << "a later turn";
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(mgr_->enumerations, 2);
  EXPECT_EQ(inits_, (std::vector<int32_t>{AV_OK, AV_OK}));
  // Still two inputs after two enumerations, because adding a known id stores nothing new.
  EXPECT_EQ(mgr_->GetInputDeviceCount(), 2);
  EXPECT_EQ(mgr_->Init([this](int32_t code) { inits_.push_back(code); }), AV_ERR_HAS_IN_THE_STATE);

  // The test holds two references of each device (its own and the
  // enumeration's list); the manager's lists hold the rest.
  ASSERT_EQ(mgr_->SelectOutputDevice("\\test\\out", true), AV_OK);
  EXPECT_EQ(out_->RefCountForTesting(), 4) << "and the output list, the selected list";
  EXPECT_EQ(mic_a_->RefCountForTesting(), 3);
  EXPECT_EQ(mgr_->Uninit(), AV_OK);
  EXPECT_FALSE(out_->IsSelected());
  // Uninit gave back both of the manager's references, the output list's and the selected list's:
  // 4 becomes 2.
  EXPECT_EQ(out_->RefCountForTesting(), 2);
  EXPECT_EQ(mic_a_->RefCountForTesting(), 2);
  EXPECT_EQ(mgr_->GetOutputDeviceCount(), 0);
  EXPECT_EQ(mgr_->Uninit(), AV_ERR_FAILED);
  // After Uninit the enumeration runs again.
  InitAndRun();
  // Two runs from the doubled Init and one from the new one.
  EXPECT_EQ(mgr_->enumerations, 3);
}

TEST_F(DeviceMgrTest, FinishedOperationsFromAnywhereAndForUnknownIds) {
  InitAndRun();
  ASSERT_EQ(mgr_->SelectOutputDevice("\\test\\out", true), AV_OK);
  std::thread worker([&] { mgr_->OnDeviceOperation(AVDevice::DEVICE_OPERATION_SELECT, "\\test\\out", 7); });
  worker.join();
  EXPECT_TRUE(reports_.empty()) << "it hops to the main thread";
  // The flag is cleared together with the report, so the output kind stays busy until the main
  // loop has run.
  EXPECT_TRUE(mgr_->out_busy);
  plat::MainLoop::main().runUntilIdle();
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_TRUE(reports_[0].on_main);
  EXPECT_EQ(reports_[0].result, 7);
  EXPECT_FALSE(mgr_->out_busy);

  // The device is unknown, perhaps removed while its operation ran; the caller is told all the
  // same, with the id and code as they came.
  mgr_->OnDeviceOperation(AVDevice::DEVICE_OPERATION_UNSELECT, "\\test\\gone", 3);
  ASSERT_EQ(reports_.size(), 2u);
  EXPECT_EQ(reports_[1].id, "\\test\\gone");
  EXPECT_EQ(reports_[1].operation, 2);
  EXPECT_EQ(reports_[1].result, 3);
  EXPECT_EQ(mgr_->reported_types, (std::vector<std::string>{kOutType, "(none)"}));

  // Outside a room the report stops before any flag or callback.
  mgr_->room = AV_ERR_ROOM_NOT_EXIST;
  mgr_->OnDeviceOperation(AVDevice::DEVICE_OPERATION_SELECT, "\\test\\out", 0);
  // The count stays at 2: with the room check failing, the operation is dropped.
  EXPECT_EQ(reports_.size(), 2u);
}

TEST_F(DeviceMgrTest, ReportsPostedToAManagerThatHasGoneAreDropped) {
  InitAndRun();
  // Leaves a report in the main loop that has not run when the manager is destroyed.
  std::thread worker([&] { mgr_->OnDeviceOperation(AVDevice::DEVICE_OPERATION_SELECT, "\\test\\a", 0); });
  worker.join();
  // And an enumeration posted by Init.
  ASSERT_EQ(mgr_->Uninit(), AV_OK);
  // The Uninit above is needed because Init is refused on an initialised manager. Now a second
  // closure, the enumeration, waits beside the report.
  ASSERT_EQ(mgr_->Init([this](int32_t code) { inits_.push_back(code); }), AV_OK);
  // Drops the entry that InitAndRun left, so anything found at the end must come from the
  // abandoned Init.
  inits_.clear();
  mgr_.reset();
  plat::MainLoop::main().runUntilIdle();
  EXPECT_TRUE(reports_.empty());
  EXPECT_TRUE(inits_.empty());
  // The script's own list of devices went with the manager, so only the fixture's reference is
  // left.
  EXPECT_EQ(mic_a_->RefCountForTesting(), 1) << "the manager released it";
}

}  // namespace avdevicemgrtest
