// HVXAudioCtrl: the application's handle on the room audio, handed out by
// its public context (a new HVXAudioCtrlImpl each time a start completes).
// It switches microphone and speaker, sets the output mode, loopback and
// high quality, reads the microphone volume and the quality text, pauses
// and resumes the room audio, and hands PCM frames to (or takes them from)
// an HVXAudioDataDelegate. It keeps no audio state: each call goes to the
// native audio control its context has at that moment (none before the
// context is started or after it stopped: the call answers its "no native
// object" value). It watches the audio session: an interruption that
// begins pauses the room audio, one that ends resumes it.
//
// Main thread, except the delegate's methods, which run on the audio
// engine's threads once per frame and must return quickly. A frame and its
// buffer are valid only during the call; a delegate that keeps audio copies
// the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class HVXContextImpl;
namespace plat {
struct Notification;
}
namespace corvane::av {
class AVAudioCtrl;
struct AudioFrame;
}  // namespace corvane::av

struct HVXAudioFrameDesc {
  int64_t SampleRate = 0;
  int64_t ChannelNum = 0;
  int64_t Bits = 0;
};

// A frame's PCM bytes: the engine's memory, wrapped without a copy and not
// owned, or bytes of the delegate's own.
class HVXAudioData {
 public:
  static std::shared_ptr<HVXAudioData> wrap(uint8_t* bytes, size_t length);
  static std::shared_ptr<HVXAudioData> copy(const void* bytes, size_t length);

  const uint8_t* bytes() const { return bytes_; }
  uint8_t* mutableBytes() { return bytes_; }
  size_t length() const { return length_; }

 private:
  uint8_t* bytes_ = nullptr;
  size_t length_ = 0;
  std::vector<uint8_t> owned_;
};

class HVXAudioFrame {
 public:
  ~HVXAudioFrame() { buffer.reset(); }

  std::string identifier;  // the member's for taps 5 and 6, else empty
  HVXAudioFrameDesc desc;
  std::shared_ptr<HVXAudioData> buffer;
};

// Each method answers "not implemented" (no value) unless the delegate
// overrides it; a delegate that does not is taken not to handle that kind.
class HVXAudioDataDelegate {
 public:
  virtual ~HVXAudioDataDelegate() = default;
  // A frame of tap 0, 2, 4 or 5 to read; the result is ignored.
  virtual std::optional<int64_t> audioDataComes(const std::shared_ptr<HVXAudioFrame>& /*frame*/, int64_t /*type*/) {
    return std::nullopt;
  }
  // Tap 1 or 3: write the audio to mix in into the frame's buffer (or give
  // it another) and answer 0 when done.
  virtual std::optional<int64_t> audioDataShouInput(const std::shared_ptr<HVXAudioFrame>& /*frame*/,
                                                    int64_t /*type*/) {
    return std::nullopt;
  }
  // Tap 6: the voice to process in place; the result is ignored.
  virtual std::optional<int64_t> audioDataDispose(const std::shared_ptr<HVXAudioFrame>& /*frame*/,
                                                  int64_t /*type*/) {
    return std::nullopt;
  }
};

class HVXAudioCtrl {
 public:
  virtual ~HVXAudioCtrl() = default;

  // Microphone volume and current level, 0 to 100.
  virtual uint32_t volume() const { return volume_; }
  virtual uint32_t dynamicVolume() const { return dynamicVolume_; }
  // The last mode given to setOutputMode (0 before).
  virtual int64_t outputMode() const { return outputMode_; }
  virtual void setOutputMode(int64_t mode) { outputMode_ = mode; }

  virtual void pauseAudio() = 0;
  virtual void resumeAudio() = 0;
  virtual std::string getQualityTips() = 0;
  // Only that the request was taken: the switch completes later.
  virtual bool enableMic(bool isEnable) = 0;
  virtual bool enableSpeaker(bool isEnable) = 0;
  virtual bool enableLoopBack(bool isEnable) = 0;
  virtual bool enableHighQuality(bool isEnable) = 0;
  virtual int64_t setAudioDataEventDelegate(std::shared_ptr<HVXAudioDataDelegate> delegate) = 0;
  virtual int64_t registerAudioDataCallback(int64_t type) = 0;
  virtual int64_t unregisterAudioDataCallback(int64_t type) = 0;
  virtual int64_t unregisterAudioDataCallbackAll() = 0;
  virtual int64_t setAudioDataFormat(int64_t type, HVXAudioFrameDesc desc) = 0;
  virtual HVXAudioFrameDesc getAudioDataFormat(int64_t type) = 0;
  virtual int64_t setAudioDataVolume(int64_t type, float volume) = 0;
  virtual float getAudioDataVolume(int64_t type) = 0;

 protected:
  uint32_t volume_ = 0;
  uint32_t dynamicVolume_ = 0;
  int64_t outputMode_ = 0;
};

class HVXAudioCtrlImpl : public HVXAudioCtrl, public std::enable_shared_from_this<HVXAudioCtrlImpl> {
 public:
  // A control of `context` (held weakly: the context holds the control),
  // observing the audio session's interruptions and route changes.
  static std::shared_ptr<HVXAudioCtrlImpl> initWithContext(HVXContextImpl* context);
  ~HVXAudioCtrlImpl() override;
  HVXAudioCtrlImpl(const HVXAudioCtrlImpl&) = delete;
  HVXAudioCtrlImpl& operator=(const HVXAudioCtrlImpl&) = delete;

  uint32_t volume() const override;
  uint32_t dynamicVolume() const override;
  void setOutputMode(int64_t mode) override;

  void pauseAudio() override;
  void resumeAudio() override;
  std::string getQualityTips() override;
  bool enableMic(bool isEnable) override;
  bool enableSpeaker(bool isEnable) override;
  bool enableLoopBack(bool isEnable) override;
  bool enableHighQuality(bool isEnable) override;
  int64_t setAudioDataEventDelegate(std::shared_ptr<HVXAudioDataDelegate> delegate) override;
  int64_t registerAudioDataCallback(int64_t type) override;
  int64_t unregisterAudioDataCallback(int64_t type) override;
  int64_t unregisterAudioDataCallbackAll() override;
  int64_t setAudioDataFormat(int64_t type, HVXAudioFrameDesc desc) override;
  HVXAudioFrameDesc getAudioDataFormat(int64_t type) override;
  int64_t setAudioDataVolume(int64_t type, float volume) override;
  float getAudioDataVolume(int64_t type) override;

  // The audio session's notifications.
  void onAudioInterruption(const plat::Notification& notification);
  void handleRouteChange(const plat::Notification& notification);
  // Nothing on this platform tells of phone calls: the flag stays false.
  void detectCall();

  // A frame for the delegate (engine thread): 1 without a delegate or a
  // method for the tap; for taps 1 and 3 the delegate's answer, with the
  // format and the buffer's bytes and length written back into `raw`.
  int32_t onAudioCallback(const std::shared_ptr<HVXAudioFrame>& frame, int64_t type, corvane::av::AudioFrame* raw);

  // The native control, or null (no context, no native context, or one
  // that is not started).
  corvane::av::AVAudioCtrl* getNativeObj() const;
  std::shared_ptr<HVXContextImpl> context() const { return context_.lock(); }

 private:
  explicit HVXAudioCtrlImpl(HVXContextImpl* context);
  std::shared_ptr<HVXAudioDataDelegate> Delegate() const;

  bool isEnableExternalCap_ = false;
  mutable std::mutex delegateLock_;
  std::shared_ptr<HVXAudioDataDelegate> audioDlg_;
  bool isPhoneConnected_ = false;
  std::weak_ptr<HVXContextImpl> context_;
};
