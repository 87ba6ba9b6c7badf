// The device model of the AV kit: every local audio and video endpoint
// (microphone, player, accompaniment, cameras, external capture, the two
// renderers of other members' video) is a device with an id, a type, an
// information record, a selected flag and an asynchronous Enable.
//
// The interfaces (AVDevice and its kinds) are what the managers hand out;
// AVDeviceImpl is the counted implementation part every concrete device
// carries beside its interface, and through which the managers' lists hold
// it. The templates implement the common operations once. A device's
// manager is the only caller of Enable; the selected flag is the
// manager's bookkeeping (set after an accepted Enable), not the device's.
//
// Main thread, except that capture and render threads read the callback
// pairs of the device delivering a frame; the pre-treatment pair is
// written under the device's lock because the camera reads it on its
// capture queue.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/client/AVError.h"
#include "avkit/client/HVXRefCounted.h"

namespace plat {
class CaptureSession;
namespace ui {
class Layer;
}
}  // namespace plat

namespace corvane::av {

class AVContextImpl;
struct VideoFrame;

// Type strings and device ids (single backslashes between the words).
inline constexpr const char* kDeviceTypeMic = "\\audio\\mic";
inline constexpr const char* kDeviceTypePlayer = "\\audio\\player";
inline constexpr const char* kDeviceTypeAccompany = "\\audio\\accompany";
inline constexpr const char* kDeviceTypeCamera = "\\video\\camera";
inline constexpr const char* kDeviceTypeExternalCapture = "\\video\\external_capture";
inline constexpr const char* kDeviceTypeRemoteVideo = "\\video\\remote_video";
inline constexpr const char* kDeviceTypeRemoteScreenVideo = "\\video\\remote_screen_video";
inline constexpr const char* kDeviceTypeLocalScreenVideo = "\\video\\local_screen_video";
inline constexpr const char* kDeviceIdCamera0 = "\\video\\camera0";
inline constexpr const char* kDeviceIdCamera1 = "\\video\\camera1";

class AVDevice {
 public:
  struct Info {
    Info() = default;
    Info(std::string id_, std::string name_, std::string description_)
        : id(std::move(id_)), name(std::move(name_)), description(std::move(description_)) {}
    Info(const Info&) = default;
    Info& operator=(const Info&) = default;
    virtual ~Info() = default;
    std::string id;
    std::string name;
    std::string description;
  };

  // What a finished device operation did.
  enum DeviceOperation : int32_t {
    DEVICE_OPERATION_SELECT = 1,
    DEVICE_OPERATION_UNSELECT = 2,
  };

  virtual const std::string& GetId() = 0;
  virtual const std::string& GetType() = 0;
  virtual const Info& GetInfo() = 0;
  virtual void SetInfo(const Info& info) = 0;
  virtual bool IsSelected() = 0;
  virtual void SetSelected(bool selected) = 0;

 protected:
  ~AVDevice() = default;
};

// The audio callback pair (nothing in the kit sets or reads it).
using AVAudioDeviceCallback = void (*)(const void* frame, void* custom_data);
// The frame pairs of video devices: the produced frames, the frames to
// display, and the frames offered before encoding.
using AVVideoFrameCallback = void (*)(VideoFrame* frame, void* custom_data);

class AVAudioDevice : public AVDevice {
 public:
  virtual uint32_t GetVolume() = 0;
  virtual void SetVolume(uint32_t volume) = 0;
  virtual uint32_t GetDynamicVolume() = 0;
  virtual void SetAudioCallback(AVAudioDeviceCallback callback, void* custom_data) = 0;
  virtual AVAudioDeviceCallback GetAudioCallback() = 0;
  virtual void* GetAudioCustomData() = 0;

 protected:
  ~AVAudioDevice() = default;
};

class AVMicDevice : public AVAudioDevice {
 protected:
  ~AVMicDevice() = default;
};

class AVPlayerDevice : public AVAudioDevice {
 protected:
  ~AVPlayerDevice() = default;
};

// The accompaniment keeps its source; playing it is not supported.
class AVAccompanyDevice : public AVAudioDevice {
 public:
  virtual void SetSource(const std::string& player_path, const std::string& media_file_path, int32_t source_type) = 0;
  virtual int32_t GetSourceType() = 0;
  virtual std::string GetPlayerPath() = 0;
  virtual std::string GetMediaFilePath() = 0;

 protected:
  ~AVAccompanyDevice() = default;
};

class AVVideoDevice : public AVDevice {
 public:
  virtual void SetFrameDataCallback(AVVideoFrameCallback callback, void* custom_data) = 0;
  virtual AVVideoFrameCallback GetFrameDataCallback() = 0;
  virtual void* GetFrameDataCustomData() = 0;

 protected:
  ~AVVideoDevice() = default;
};

class AVSupportVideoPreview {
 public:
  virtual void SetPreviewCallback(AVVideoFrameCallback callback, void* custom_data) = 0;
  // No device implements these two: AV_ERR_NOT_IMPLEMENTED.
  virtual int32_t SetPreviewParam(const std::string& param) = 0;
  virtual int32_t GetPreviewParam(std::string* param) = 0;
  virtual AVVideoFrameCallback GetPreviewCallback() = 0;
  virtual void* GetPreviewCustomData() = 0;

 protected:
  ~AVSupportVideoPreview() = default;
};

class AVSupportVideoPreTreatment {
 public:
  virtual void SetPreTreatmentCallback(AVVideoFrameCallback callback, void* custom_data) = 0;

 protected:
  ~AVSupportVideoPreTreatment() = default;
};

class AVCameraDevice : public AVVideoDevice, public AVSupportVideoPreview, public AVSupportVideoPreTreatment {
 public:
  // A new preview layer on the platform's capture session, and that
  // session (null when no capture exists).
  virtual std::shared_ptr<plat::ui::Layer> GetPreviewLayer() = 0;
  virtual std::shared_ptr<plat::CaptureSession> GetCaptureSession() = 0;

 protected:
  ~AVCameraDevice() = default;
};

class AVRemoteVideoDevice : public AVVideoDevice, public AVSupportVideoPreview {
 protected:
  ~AVRemoteVideoDevice() = default;
};

class AVRemoteScreenVideoDevice : public AVVideoDevice, public AVSupportVideoPreview {
 protected:
  ~AVRemoteScreenVideoDevice() = default;
};

class AVExternalCapture : public AVVideoDevice {
 public:
  // The application's own frame, handed on as the camera's would be.
  virtual int32_t OnCaptureFrame(const VideoFrame& frame) = 0;

 protected:
  ~AVExternalCapture() = default;
};

// The render interface the remote video devices implement is the video
// logic's (IAVVideoRender, VideoLogic/VideoRender.h).

// One per render state a video device keeps; no state of its own.
class AVVideoConvertAndScale : public CRefCountSafe {};

// The counted implementation part of every device; the managers' lists
// hold these and reach the device interface by a cross cast (AsAVDevice). Enable (is_select): 0 when the open or close was started,
// else the refusal's code and nothing changed; after a 0 the end is
// reported to the manager's OnDeviceOperation on the main thread.
class AVDeviceImpl : public HVXBase::RefCountedThreadSafe<AVDeviceImpl> {
 public:
  explicit AVDeviceImpl(AVContextImpl* context_) : context(context_) {}
  virtual ~AVDeviceImpl() = default;
  virtual int32_t Enable(bool is_select) = 0;

  uint32_t device_index = 0;
  AVContextImpl* context;
};

inline AVDevice* AsAVDevice(AVDeviceImpl* impl) { return impl ? dynamic_cast<AVDevice*>(impl) : nullptr; }

// --- templates -------------------------------------------------------------

template <class I>
class AVDeviceBase : public I {
 public:
  const std::string& GetId() override { return info_.id; }
  const std::string& GetType() override { return type_; }
  const AVDevice::Info& GetInfo() override { return info_; }
  void SetInfo(const AVDevice::Info& info) override {
    info_.id = info.id;
    info_.name = info.name;
    info_.description = info.description;
  }
  bool IsSelected() override { return selected_; }
  void SetSelected(bool selected) override { selected_ = selected; }

 protected:
  explicit AVDeviceBase(const AVDevice::Info& info) : info_(info.id, info.name, info.description) {}
  ~AVDeviceBase() = default;
  std::string type_;
  AVDevice::Info info_;
  bool selected_ = false;
};

template <class B>
class AVAudioDeviceBase : public B {
 public:
  void SetAudioCallback(AVAudioDeviceCallback callback, void* custom_data) override {
    audio_callback_ = callback;
    audio_custom_data_ = custom_data;
  }
  AVAudioDeviceCallback GetAudioCallback() override { return audio_callback_; }
  void* GetAudioCustomData() override { return audio_custom_data_; }

 protected:
  using B::B;
  AVAudioDeviceCallback audio_callback_ = nullptr;
  void* audio_custom_data_ = nullptr;
};

template <class B>
class AVVideoDeviceBase : public B {
 public:
  void SetFrameDataCallback(AVVideoFrameCallback callback, void* custom_data) override {
    frame_data_callback_ = callback;
    frame_data_custom_data_ = custom_data;
  }
  AVVideoFrameCallback GetFrameDataCallback() override { return frame_data_callback_; }
  void* GetFrameDataCustomData() override { return frame_data_custom_data_; }

 protected:
  using B::B;
  AVVideoFrameCallback frame_data_callback_ = nullptr;
  void* frame_data_custom_data_ = nullptr;
};

template <class B>
class AVSupportVideoPreviewBase : public B {
 public:
  void SetPreviewCallback(AVVideoFrameCallback callback, void* custom_data) override {
    preview_callback_ = callback;
    preview_custom_data_ = custom_data;
  }
  int32_t SetPreviewParam(const std::string&) override { return AV_ERR_NOT_IMPLEMENTED; }
  int32_t GetPreviewParam(std::string*) override { return AV_ERR_NOT_IMPLEMENTED; }
  AVVideoFrameCallback GetPreviewCallback() override { return preview_callback_; }
  void* GetPreviewCustomData() override { return preview_custom_data_; }

 protected:
  using B::B;
  AVVideoFrameCallback preview_callback_ = nullptr;
  void* preview_custom_data_ = nullptr;
};

template <class B>
class AVSupportVideoPreTreatmentBase : public B {
 public:
  void SetPreTreatmentCallback(AVVideoFrameCallback callback, void* custom_data) override {
    std::lock_guard<std::mutex> lock(pre_treatment_lock_);
    pre_treatment_callback_ = callback;
    pre_treatment_custom_data_ = custom_data;
  }

 protected:
  using B::B;
  // Guarded by pre_treatment_lock_ (set on the main thread, read for each
  // captured frame).
  AVVideoFrameCallback pre_treatment_callback_ = nullptr;
  void* pre_treatment_custom_data_ = nullptr;
  std::mutex pre_treatment_lock_;
};

namespace avdevice_detail {
template <class B, bool kOn>
struct PreviewIf {
  using type = B;
};
template <class B>
struct PreviewIf<B, true> {
  using type = AVSupportVideoPreviewBase<B>;
};
template <class B, bool kOn>
struct PreTreatmentIf {
  using type = B;
};
template <class B>
struct PreTreatmentIf<B, true> {
  using type = AVSupportVideoPreTreatmentBase<B>;
};
}  // namespace avdevice_detail

// An audio device of interface I; Enable refuses (1) until the concrete
// device overrides it.
template <class I, bool kUnused = false>
class AVAudioDeviceImpl : public AVAudioDeviceBase<AVDeviceBase<I>>, public AVDeviceImpl {
 public:
  AVAudioDeviceImpl(AVContextImpl* context, const AVDevice::Info& info)
      : AVAudioDeviceBase<AVDeviceBase<I>>(info), AVDeviceImpl(context) {}
  int32_t Enable(bool) override { return AV_ERR_FAILED; }
};

// A video device of interface I, with the preview and pre-treatment
// operations when asked for.
template <class I, bool kPreview, bool kPreTreatment>
class AVVideoDeviceImpl
    : public avdevice_detail::PreTreatmentIf<
          typename avdevice_detail::PreviewIf<AVVideoDeviceBase<AVDeviceBase<I>>, kPreview>::type,
          kPreTreatment>::type,
      public AVDeviceImpl {
  using Base = typename avdevice_detail::PreTreatmentIf<
      typename avdevice_detail::PreviewIf<AVVideoDeviceBase<AVDeviceBase<I>>, kPreview>::type, kPreTreatment>::type;

 public:
  AVVideoDeviceImpl(AVContextImpl* context, const AVDevice::Info& info) : Base(info), AVDeviceImpl(context) {}
  int32_t Enable(bool) override { return AV_ERR_FAILED; }
};

}  // namespace corvane::av
