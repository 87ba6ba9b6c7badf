// The device model: ids and types of every kind, a fresh device's state,
// the information record, the preview pair through either interface, and
// the answers of the operations no device implements.
#include <gtest/gtest.h>

#include <string>

#include "avkit/client/AVAccompanyDeviceImpl.h"
#include "avkit/client/AVCameraDeviceImpl.h"
#include "avkit/client/AVControls.h"
#include "avkit/client/AVRemoteVideoDeviceImpl.h"
#include "avkit/client/AVDevice.h"
#include "avkit/client/AVError.h"
#include "avkit/client/AVMicDeviceImpl.h"
#include "avkit/client/AVPlayerDeviceImpl.h"

namespace avdevicemodeltest {

using corvane::av::AVDevice;

// A template instance whose concrete class does not override Enable.
class PlainMic : public corvane::av::AVAudioDeviceImpl<corvane::av::AVMicDevice, false> {
 public:
  // The type goes into type_ here because Info carries only an id, a name and a description. A
  // later SetInfo therefore cannot change it.
  explicit PlainMic(const AVDevice::Info& info) : AVAudioDeviceImpl(nullptr, info) { type_ = corvane::av::kDeviceTypeMic; }
  uint32_t GetVolume() override { return 0; }
  void SetVolume(uint32_t) override {}
  uint32_t GetDynamicVolume() override { return 0; }
};

// Overrides OnCaptureFrame alone and leaves Enable to the template. It stands in for the external
// capture kind in Make and shows the video template's refusal beside PlainMic's audio one.
class PlainExternalCapture
    : public corvane::av::AVVideoDeviceImpl<corvane::av::AVExternalCapture, false, false> {
 public:
  explicit PlainExternalCapture(const AVDevice::Info& info) : AVVideoDeviceImpl(nullptr, info) {
    type_ = corvane::av::kDeviceTypeExternalCapture;
  }
  int32_t OnCaptureFrame(const corvane::av::VideoFrame&) override { return 0; }
};

// The tests compare only the addresses of these two functions, so the bodies stay empty. Two are
// needed to tell a replaced callback from one that was kept.
void FrameSink(corvane::av::VideoFrame*, void*) {}
void OtherFrameSink(corvane::av::VideoFrame*, void*) {}

// The id and the type are separate fields because several devices can share a type: \video\camera0
// and \video\camera1 are both of type \video\camera.
struct KindCase {
  const char* id;
  const char* type;
  const char* name;
  const char* description;
};

// Makes a counted device of the kind (held by the returned pointer).
CScopePtr<corvane::av::AVDeviceImpl> Make(const KindCase& c) {
  // The type is left out of the record, so what GetType later returns is what the constructor of
  // the chosen class set, not an echo of the table.
  const AVDevice::Info info(c.id, c.name, c.description);
  // Held as a std::string so that each == below compares the text; two plain char pointers would
  // compare addresses.
  const std::string type = c.type;
  if (type == corvane::av::kDeviceTypeMic) return new corvane::av::AVMicDeviceImpl(nullptr, info);
  if (type == corvane::av::kDeviceTypePlayer) return new corvane::av::AVPlayerDeviceImpl(nullptr, info);
  if (type == corvane::av::kDeviceTypeAccompany) return new corvane::av::AVAccompanyDeviceImpl(nullptr, info);
  if (type == corvane::av::kDeviceTypeCamera) return new corvane::av::AVCameraDeviceImpl(nullptr, info);
  if (type == corvane::av::kDeviceTypeExternalCapture) return new PlainExternalCapture(info);
  if (type == corvane::av::kDeviceTypeRemoteScreenVideo) return new corvane::av::AVRemoteScreenVideoDeviceImpl(nullptr, info);
  // Whatever matched no line above ends here, which in the table is only \video\remote_video. A
  // new row with an unlisted type would also get this class and then fail on its GetType check.
  return new corvane::av::AVRemoteVideoDeviceImpl(nullptr, info);
}

TEST(AVDeviceModelTest, IdsTypesAndAFreshDevice) {
  // Each row is both the input to Make and the expected answer. The empty names and descriptions
  // check that an empty text is reported as it is and not replaced by the id.
  const KindCase cases[] = {
      {"\\audio\\mic", "\\audio\\mic", "Mic", "Mic"},
      {"\\audio\\player", "\\audio\\player", "Player", "Player"},
      {"\\audio\\accompany", "\\audio\\accompany", "\\audio\\accompany", ""},
      {"\\video\\camera0", "\\video\\camera", "\\video\\camera0", "\\video\\camera0"},
      {"\\video\\camera1", "\\video\\camera", "\\video\\camera1", "\\video\\camera1"},
      {"\\video\\external_capture", "\\video\\external_capture", "\\video\\external_capture",
       "\\video\\external_capture"},
      {"\\video\\remote_video", "\\video\\remote_video", "", ""},
      {"\\video\\remote_screen_video", "\\video\\remote_screen_video", "", ""},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.id);
    // The counted pointer has to outlive the plain device pointer taken from it on the next line,
    // which holds no reference of its own.
    CScopePtr<corvane::av::AVDeviceImpl> impl = Make(c);
    AVDevice* device = corvane::av::AsAVDevice(impl.get());
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetId(), c.id);
    EXPECT_EQ(device->GetType(), c.type);
    EXPECT_EQ(device->GetInfo().name, c.name);
    EXPECT_EQ(device->GetInfo().description, c.description);
    EXPECT_FALSE(device->IsSelected());
    EXPECT_EQ(impl->device_index, 0u);
    // Still 1 after the calls above: neither the conversion to AVDevice nor the getters leave a
    // reference behind.
    EXPECT_EQ(impl->RefCountForTesting(), 1);
    // The casts sort the kinds by interface. A device without the interface gives null and skips
    // the block, so a kind that lost an interface by mistake would not fail here.
    if (auto* audio = dynamic_cast<corvane::av::AVAudioDevice*>(device)) {
      EXPECT_EQ(audio->GetAudioCallback(), nullptr);
      EXPECT_EQ(audio->GetAudioCustomData(), nullptr);
    }
    if (auto* video = dynamic_cast<corvane::av::AVVideoDevice*>(device)) {
      EXPECT_EQ(video->GetFrameDataCallback(), nullptr);
      EXPECT_EQ(video->GetFrameDataCustomData(), nullptr);
    }
    if (auto* preview = dynamic_cast<corvane::av::AVSupportVideoPreview*>(device)) {
      EXPECT_EQ(preview->GetPreviewCallback(), nullptr);
      EXPECT_EQ(preview->GetPreviewCustomData(), nullptr);
      std::string param;
      EXPECT_EQ(preview->SetPreviewParam("x"), AV_ERR_NOT_IMPLEMENTED);
      EXPECT_EQ(preview->GetPreviewParam(&param), AV_ERR_NOT_IMPLEMENTED);
    }
  }
}

TEST(AVDeviceModelTest, SetInfoReplacesAllThreeAndSelectedIsOnlyAFlag) {
  CScopePtr<corvane::av::AVDeviceImpl> impl = new PlainMic(AVDevice::Info("\\audio\\mic", "Mic", "Mic"));
  AVDevice* device = corvane::av::AsAVDevice(impl.get());
  // The id changes along with the name and the description, so nobody may use GetId as a lasting
  // key across SetInfo.
  device->SetInfo(AVDevice::Info("\\audio\\other", "Other", "Second"));
  EXPECT_EQ(device->GetId(), "\\audio\\other");
  EXPECT_EQ(device->GetInfo().name, "Other");
  EXPECT_EQ(device->GetInfo().description, "Second");
  EXPECT_EQ(device->GetType(), "\\audio\\mic") << "the type is not part of the record";
  device->SetSelected(true);
  EXPECT_TRUE(device->IsSelected());
  // A template whose device does not override Enable refuses.
  EXPECT_EQ(impl->Enable(true), AV_ERR_FAILED);
  // Switching off is refused as well, although the selected flag was set above: the flag and
  // Enable do not influence each other.
  EXPECT_EQ(impl->Enable(false), AV_ERR_FAILED);
  CScopePtr<corvane::av::AVDeviceImpl> capture = new PlainExternalCapture(AVDevice::Info("\\video\\external_capture", "", ""));
  EXPECT_EQ(capture->Enable(true), AV_ERR_FAILED);
}

TEST(AVDeviceModelTest, CallbackPairsReadBackThroughEveryInterface) {
  CScopePtr<corvane::av::AVDeviceImpl> impl =
      new corvane::av::AVCameraDeviceImpl(nullptr, AVDevice::Info("\\video\\camera0", "", ""));
  // The camera interface is reached from the AVDevice view by a dynamic cast, which gives null if
  // the object does not implement it.
  auto* camera = dynamic_cast<corvane::av::AVCameraDevice*>(corvane::av::AsAVDevice(impl.get()));
  ASSERT_NE(camera, nullptr);
  // Only the addresses of these two are used, as custom data; their values are never read.
  int data = 0;
  int other = 0;
  // A second view of the same object. Setting through one view and reading through the other shows
  // that both reach a single stored pair.
  corvane::av::AVSupportVideoPreview* preview = camera;
  preview->SetPreviewCallback(&FrameSink, &data);
  EXPECT_EQ(camera->GetPreviewCallback(), &FrameSink);
  EXPECT_EQ(camera->GetPreviewCustomData(), &data);
  // Setting replaces the pair.
  camera->SetPreviewCallback(&OtherFrameSink, &other);
  EXPECT_EQ(preview->GetPreviewCallback(), &OtherFrameSink);
  EXPECT_EQ(preview->GetPreviewCustomData(), &other);
  // FrameSink differs from the OtherFrameSink now held for the preview, so a shared slot would
  // show in the last check. The custom data is &other in both pairs and could not show it.
  camera->SetFrameDataCallback(&FrameSink, &other);
  EXPECT_EQ(camera->GetFrameDataCallback(), &FrameSink);
  EXPECT_EQ(camera->GetFrameDataCustomData(), &other);
  EXPECT_EQ(camera->GetPreviewCallback(), &OtherFrameSink) << "the pairs are apart";
}

}  // namespace avdevicemodeltest
