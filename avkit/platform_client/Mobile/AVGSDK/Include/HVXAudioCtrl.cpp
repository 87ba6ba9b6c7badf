/*
 * Puts a public audio control in front of the engine's native one, which is looked up through a
 * weakly held context on each call, so calls made without a native control end in a fallback
 * value. Audio data runs the other way: a registered tap calls the adapter, which wraps the
 * engine's frame without copying it and passes it to onAudioCallback, and that picks the delegate
 * method by source type. For the mix-in types the delegate's result is written back into the
 * engine's frame. The delegate is shared between setter and deliveries under a lock that is not
 * held while it runs. Audio session interruptions arrive as notifications and pause or resume the
 * native audio while there is a room.
 */
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXAudioCtrl.h"

#include <algorithm>
#include <cstring>

#include "avkit/client/AVAudioCtrl.h"
#include "avkit/client/AVContextIOS.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXContext.h"
#include "platform/AudioSession.h"
#include "platform/ConsoleLog.h"
#include "platform/NotificationCenter.h"

namespace hvxaudioctrl_detail {
constexpr const char* kNoNative = "no native obj!!";
constexpr const char* kCtrlFailed = "ctrl is failed!";
constexpr const char* kEnableMicLine = "-(void)enalbeMic:";
// What the audio data calls with a status result return when there is no native control;
// unregisterAudioDataCallbackAll shows 0 as the success value.
constexpr int64_t kFailed = 1;

// These are the two sources for which the delegate supplies the sound, so its frame has to go back
// to the engine. For other types nothing is written back to the raw frame's fields.
bool IsMixIn(int64_t type) { return type == corvane::av::AUDIO_DATA_SOURCE_MIXTOSEND || type == corvane::av::AUDIO_DATA_SOURCE_MIXTOPLAY; }

// The native control's data callback: one HVXAudioFrame per engine frame,
// handed to the public control that registered it.
int32_t HVXAudioDataCallbackAdapter(corvane::av::AudioFrame* raw, int32_t type, void* custom_data) {
  // `custom_data` is the `this` given in registerAudioDataCallback, so the type in this cast must
  // stay in step with that call.
  auto* control = static_cast<HVXAudioCtrlImpl*>(custom_data);
  if (!control || !raw) return 0;
  // A new frame object is made for each call, so the delegate can change its description or swap
  // its buffer without touching the engine's own structure. Only onAudioCallback carries such
  // changes over.
  auto frame = std::make_shared<HVXAudioFrame>();
  frame->identifier = raw->identifier;
  frame->desc.SampleRate = raw->desc.sample_rate;
  frame->desc.ChannelNum = raw->desc.channel_num;
  frame->desc.Bits = raw->desc.bits;
  // Never beyond the frame's data; a frame of 0 bytes gives an empty buffer.
  frame->buffer = HVXAudioData::wrap(raw->data, raw->data ? raw->data_size : 0);
  return control->onAudioCallback(frame, type, raw);
}
}  // namespace hvxaudioctrl_detail

namespace hac = hvxaudioctrl_detail;

// --- the frame's bytes ---------------------------------------------------------

std::shared_ptr<HVXAudioData> HVXAudioData::wrap(uint8_t* bytes, size_t length) {
  // Borrows the memory: nothing is copied or owned, so the object is good only as long as the
  // bytes behind it. Whoever wants to keep a delivered frame's sound past the callback needs
  // copy() instead. Null bytes force the length to 0, whatever length was passed.
  auto data = std::make_shared<HVXAudioData>();
  data->bytes_ = bytes;
  data->length_ = bytes ? length : 0;
  return data;
}

std::shared_ptr<HVXAudioData> HVXAudioData::copy(const void* bytes, size_t length) {
  // The bytes live in `owned_` and `bytes_` points into it, so `owned_` must not be resized
  // afterwards or the pointer would dangle. Null or empty input gives a length of 0.
  auto data = std::make_shared<HVXAudioData>();
  const auto* from = static_cast<const uint8_t*>(bytes);
  if (from && length > 0) data->owned_.assign(from, from + length);
  data->bytes_ = data->owned_.data();
  data->length_ = data->owned_.size();
  return data;
}

// --- life cycle ------------------------------------------------------------------

HVXAudioCtrlImpl::HVXAudioCtrlImpl(HVXContextImpl* context) {
  isEnableExternalCap_ = false;
  // Held weakly, so the control does not keep its context alive. With a null context the reference
  // stays empty and getNativeObj returns null from then on.
  if (context) context_ = context->weak_from_this();
}

std::shared_ptr<HVXAudioCtrlImpl> HVXAudioCtrlImpl::initWithContext(HVXContextImpl* context) {
  std::shared_ptr<HVXAudioCtrlImpl> self(new HVXAudioCtrlImpl(context));
  // The observers capture this weak reference; a shared one would keep the control alive from
  // inside the notification center, and the destructor that removes the observers would not run.
  // It needs an existing shared_ptr, which is why registration happens here and not in the
  // constructor.
  std::weak_ptr<HVXAudioCtrlImpl> weak = self;
  plat::NotificationCenter& center = plat::NotificationCenter::defaultCenter();
  center.addObserver(self.get(), plat::kAudioSessionRouteChangeNotification, [weak](const plat::Notification& n) {
    if (auto control = weak.lock()) control->handleRouteChange(n);
  });
  center.addObserver(self.get(), plat::kAudioSessionInterruptionNotification, [weak](const plat::Notification& n) {
    if (auto control = weak.lock()) control->onAudioInterruption(n);
  });
  self->detectCall();
  return self;
}

HVXAudioCtrlImpl::~HVXAudioCtrlImpl() {
  // The same raw pointer was the observer key in initWithContext, so this one call covers both
  // notifications.
  plat::NotificationCenter::defaultCenter().removeObserver(this);
  std::lock_guard<std::mutex> lock(delegateLock_);
  audioDlg_.reset();
}

corvane::av::AVAudioCtrl* HVXAudioCtrlImpl::getNativeObj() const {
  // Three things can be absent: the context, its native context, or the audio control in it.
  // Callers therefore test for null each time and look the pointer up again for the next call
  // instead of storing it.
  std::shared_ptr<HVXContextImpl> context = context_.lock();
  if (!context) return nullptr;
  corvane::av::AVContextIOS* native = context->nativeContext();
  if (!native) return nullptr;
  return native->GetAudioCtrl();
}

void HVXAudioCtrlImpl::detectCall() { isPhoneConnected_ = false; }

// --- the calls -----------------------------------------------------------------------

void HVXAudioCtrlImpl::pauseAudio() {
  corvane::av::AVAudioCtrl* native = getNativeObj();
  if (!native) {
    plat::ConsoleLog::log(hac::kNoNative);
    return;
  }
  native->PauseAudio();
}

void HVXAudioCtrlImpl::resumeAudio() {
  corvane::av::AVAudioCtrl* native = getNativeObj();
  if (!native) {
    plat::ConsoleLog::log(hac::kNoNative);
    return;
  }
  native->ResumeAudio();
}

std::string HVXAudioCtrlImpl::getQualityTips() {
  corvane::av::AVAudioCtrl* native = getNativeObj();
  if (!native) {
    plat::ConsoleLog::log(hac::kNoNative);
    // The caller gets the literal text "nil", not an empty string.
    return "nil";
  }
  return native->GetQualityTips();
}

bool HVXAudioCtrlImpl::enableMic(bool isEnable) {
  plat::ConsoleLog::log(hac::kEnableMicLine);
  if (isPhoneConnected_) return false;
  corvane::av::AVAudioCtrl* native = getNativeObj();
  if (!native) {
    plat::ConsoleLog::log(hac::kNoNative);
    return false;
  }
  return native->EnableMic(isEnable);
}

bool HVXAudioCtrlImpl::enableSpeaker(bool isEnable) {
  if (isPhoneConnected_) return false;
  corvane::av::AVAudioCtrl* native = getNativeObj();
  if (!native) {
    plat::ConsoleLog::log(hac::kNoNative);
    return false;
  }
  return native->EnableSpeaker(isEnable);
}

void HVXAudioCtrlImpl::setOutputMode(int64_t mode) {
  if (corvane::av::AVAudioCtrl* native = getNativeObj()) {
    native->SetAudioOutputMode(static_cast<int32_t>(mode));
  } else {
    plat::ConsoleLog::log(hac::kNoNative);
  }
  // The mode is remembered even when there was no native control to take it.
  outputMode_ = mode;
}

uint32_t HVXAudioCtrlImpl::volume() const {
  corvane::av::AVAudioCtrl* native = getNativeObj();
  if (!native) {
    plat::ConsoleLog::log(hac::kNoNative);
    // A caller cannot tell this 0 from a real volume of 0; only the log line shows the difference.
    return 0;
  }
  return native->GetVolume();
}

uint32_t HVXAudioCtrlImpl::dynamicVolume() const {
  corvane::av::AVAudioCtrl* native = getNativeObj();
  if (!native) {
    plat::ConsoleLog::log(hac::kNoNative);
    return 0;
  }
  return native->GetDynamicVolume();
}

bool HVXAudioCtrlImpl::enableLoopBack(bool isEnable) {
  corvane::av::AVAudioCtrl* native = getNativeObj();
  if (!native) {
    plat::ConsoleLog::log(hac::kNoNative);
    return false;
  }
  return native->EnableLoopback(isEnable);
}

bool HVXAudioCtrlImpl::enableHighQuality(bool isEnable) {
  corvane::av::AVAudioCtrl* native = getNativeObj();
  if (!native) {
    plat::ConsoleLog::log(hac::kNoNative);
    return false;
  }
  return native->enableHighQuality(isEnable);
}

// --- audio data -----------------------------------------------------------------------

int64_t HVXAudioCtrlImpl::setAudioDataEventDelegate(std::shared_ptr<HVXAudioDataDelegate> delegate) {
  // Keeps the old delegate alive until the lock is gone. If its last reference went away under the
  // lock, a destructor calling back into this control would block on the same mutex. Passing null
  // is allowed and ends deliveries, since onAudioCallback then returns early.
  std::shared_ptr<HVXAudioDataDelegate> previous;
  {
    std::lock_guard<std::mutex> lock(delegateLock_);
    previous = std::move(audioDlg_);
    audioDlg_ = std::move(delegate);
  }
  // The one held before goes outside the lock: a delivery may hold it.
  previous.reset();
  return 0;
}

std::shared_ptr<HVXAudioDataDelegate> HVXAudioCtrlImpl::Delegate() const {
  // Returning a shared_ptr copy keeps the delegate alive for the whole delivery, even if another
  // thread replaces it meanwhile. The lock ends with this method, so the delegate's code is free
  // to set a new delegate.
  std::lock_guard<std::mutex> lock(delegateLock_);
  return audioDlg_;
}

int64_t HVXAudioCtrlImpl::registerAudioDataCallback(int64_t type) {
  corvane::av::AVAudioCtrl* native = getNativeObj();
  if (!native) {
    plat::ConsoleLog::log(hac::kCtrlFailed);
    return hac::kFailed;
  }
  // Registration does not depend on a delegate: frames that arrive before one is set are answered
  // with 1 and left as they are.
  return native->RegistAudioDataCallback(static_cast<int32_t>(type), &hac::HVXAudioDataCallbackAdapter, this);
}

int64_t HVXAudioCtrlImpl::unregisterAudioDataCallback(int64_t type) {
  corvane::av::AVAudioCtrl* native = getNativeObj();
  if (!native) {
    plat::ConsoleLog::log(hac::kCtrlFailed);
    return hac::kFailed;
  }
  return native->UnregistAudioDataCallback(static_cast<int32_t>(type));
}

int64_t HVXAudioCtrlImpl::unregisterAudioDataCallbackAll() {
  corvane::av::AVAudioCtrl* native = getNativeObj();
  if (!native) {
    plat::ConsoleLog::log(hac::kCtrlFailed);
    return hac::kFailed;
  }
  // No status is taken from the native call, so 0 means only that a native control was there to
  // receive it.
  native->UnregistAudioDataCallbackAll();
  return 0;
}

int64_t HVXAudioCtrlImpl::setAudioDataFormat(int64_t type, HVXAudioFrameDesc desc) {
  corvane::av::AVAudioCtrl* native = getNativeObj();
  if (!native) {
    plat::ConsoleLog::log(hac::kCtrlFailed);
    return hac::kFailed;
  }
  corvane::av::AudioFrameDesc format;
  format.sample_rate = static_cast<uint32_t>(desc.SampleRate);
  format.channel_num = static_cast<uint32_t>(desc.ChannelNum);
  // The taps carry 16-bit samples only.
  format.bits = 16;
  return native->SetAudioDataFormat(static_cast<int32_t>(type), format);
}

HVXAudioFrameDesc HVXAudioCtrlImpl::getAudioDataFormat(int64_t type) {
  HVXAudioFrameDesc desc;
  corvane::av::AVAudioCtrl* native = getNativeObj();
  // Unlike the setters, the two getters log nothing here; the caller gets a default description.
  if (!native) return desc;
  corvane::av::AudioFrameDesc format;
  native->GetAudioDataFormat(static_cast<int32_t>(type), &format);
  desc.SampleRate = format.sample_rate;
  desc.ChannelNum = format.channel_num;
  desc.Bits = format.bits;
  return desc;
}

int64_t HVXAudioCtrlImpl::setAudioDataVolume(int64_t type, float volume) {
  corvane::av::AVAudioCtrl* native = getNativeObj();
  if (!native) {
    plat::ConsoleLog::log(hac::kCtrlFailed);
    return hac::kFailed;
  }
  return native->SetAudioDataVolume(static_cast<int32_t>(type), volume);
}

float HVXAudioCtrlImpl::getAudioDataVolume(int64_t type) {
  corvane::av::AVAudioCtrl* native = getNativeObj();
  if (!native) return 0;
  // Starts at 0 so that the result is defined even if the native call writes nothing; its status
  // is not looked at.
  float volume = 0;
  native->GetAudioDataVolume(static_cast<int32_t>(type), &volume);
  return volume;
}

int32_t HVXAudioCtrlImpl::onAudioCallback(const std::shared_ptr<HVXAudioFrame>& frame, int64_t type,
                                          corvane::av::AudioFrame* raw) {
  std::shared_ptr<HVXAudioDataDelegate> delegate = Delegate();
  if (!delegate) return 1;
  if (hac::IsMixIn(type)) {
    const std::optional<int64_t> answer = delegate->audioDataShouInput(frame, type);
    // An empty answer means the delegate supplied nothing: the engine's frame keeps its data, size
    // and format.
    if (!answer) return 1;
    if (raw) {
      // Rate and channel count are taken from the delegate's frame, but its Bits value is not, so
      // the engine's bit depth stands.
      raw->desc.sample_rate = static_cast<uint32_t>(frame->desc.SampleRate);
      raw->desc.channel_num = static_cast<uint32_t>(frame->desc.ChannelNum);
      // The engine's memory holds the frame and no more: a buffer of the
      // delegate's own is copied into it, cut to the frame's size.
      const HVXAudioData* buffer = frame->buffer.get();
      // With 1920 bytes of engine data, a 4000-byte buffer is cut to 1920 and a 960-byte one gives
      // 960. A buffer the delegate set to null, or an engine frame without data, gives 0.
      const size_t length = buffer ? std::min<size_t>(buffer->length(), raw->data ? raw->data_size : 0) : 0;
      // An untouched wrapped buffer still points at the engine's memory and needs no copy. memmove
      // is used because a different pointer may still overlap that memory.
      if (buffer && length > 0 && buffer->bytes() != raw->data) std::memmove(raw->data, buffer->bytes(), length);
      // Set even when nothing was copied, so the engine sees the shorter length and not stale
      // bytes behind it.
      raw->data_size = static_cast<uint32_t>(length);
    }
    return static_cast<int32_t>(*answer);
  }
  if (type == corvane::av::AUDIO_DATA_SOURCE_VOICEDISPOSE) {
    // The frame's buffer is the engine's own memory, not a copy; a new buffer, size or format set
    // by the delegate is not carried back.
    delegate->audioDataDispose(frame, type);
    return 1;
  }
  delegate->audioDataComes(frame, type);
  return 1;
}

// --- the audio session -------------------------------------------------------------------

void HVXAudioCtrlImpl::onAudioInterruption(const plat::Notification& notification) {
  std::shared_ptr<HVXContextImpl> context = context_.lock();
  // Outside a room neither the pause nor the resume is passed on. The shared reference taken above
  // also keeps the context alive until this method ends.
  if (!context || !context->room()) return;
  corvane::av::AVAudioCtrl* native = getNativeObj();
  if (!native) {
    plat::ConsoleLog::log(hac::kNoNative);
    return;
  }
  const Json::Value& info = notification.userInfo;
  // A notification that names no type says nothing.
  if (!info.isObject() || !info.isMember(plat::kAudioSessionInterruptionTypeKey)) return;
  const Json::Value& value = info[plat::kAudioSessionInterruptionTypeKey];
  // Checked before asInt, which throws in JsonCpp for a value such as a text string.
  if (!value.isNumeric()) return;
  const int type = value.asInt();
  // Numbers other than the two handled here leave the audio as it is.
  if (type == plat::kAudioSessionInterruptionBegan) {
    native->PauseAudio();
  } else if (type == plat::kAudioSessionInterruptionEnded) {
    native->ResumeAudio();
  }
}

void HVXAudioCtrlImpl::handleRouteChange(const plat::Notification&) {}
