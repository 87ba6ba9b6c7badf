#include "avkit/platform_client/Mobile/Common/AudioUtil/AudioRecordAndPlayer.h"

#include <algorithm>
#include <cstring>

#include "platform/AudioSession.h"
#include "platform/ConsoleLog.h"

namespace {

bool DirectionReady(int32_t rate, int32_t channels, int32_t frameSize, int32_t duration) {
  return rate > 0 && channels > 0 && frameSize > 0 && duration > 0;
}

plat::AudioStreamFormat PcmFormat(int32_t rate, int32_t channels) {
  plat::AudioStreamFormat f;
  f.sampleRate = rate;
  f.formatId = plat::kAudioFormatLinearPCM;
  f.formatFlags = plat::kAudioFormatFlagIsSignedInteger | plat::kAudioFormatFlagIsPacked;
  f.bitsPerChannel = 16;
  f.framesPerPacket = 1;
  f.channelsPerFrame = static_cast<uint32_t>(channels);
  f.bytesPerFrame = static_cast<uint32_t>(2 * channels);
  f.bytesPerPacket = f.bytesPerFrame;
  return f;
}

int32_t FrameSize(int32_t rate, int32_t channels, int32_t lengthMs) {
  return channels * lengthMs * (rate / 1000) * 2;
}

}  // namespace

AudioRecordAndPlayer::AudioRecordAndPlayer() = default;

AudioRecordAndPlayer::~AudioRecordAndPlayer() { Stop(); }

void AudioRecordAndPlayer::initAudio() {
  plat::AudioSession& session = plat::AudioSession::sharedInstance();
  if (!session.setCategory(plat::kAudioSessionCategoryPlayAndRecord)) {
    plat::ConsoleLog::log("Audio Session PlayAndRecord Error");
  }
  const bool bluetooth =
      session.setCategory(plat::kAudioSessionCategoryPlayAndRecord, plat::kAudioSessionOptionAllowBluetooth);
  plat::ConsoleLog::logf("add blue tooth status = %lx", bluetooth ? 0L : -1L);
}

int32_t AudioRecordAndPlayer::setRecDataFormat(int32_t rate, int32_t channels, int32_t lengthMs) {
  mInSamplerate = rate;
  mInChannels = channels;
  mInFrameDuration = lengthMs;
  mInFrameSize = FrameSize(rate, channels, lengthMs);
  return 0;
}

int32_t AudioRecordAndPlayer::setPlayDataFormat(int32_t rate, int32_t channels, int32_t lengthMs) {
  mOutSamplerate = rate;
  mOutChannels = channels;
  mOutFrameDuration = lengthMs;
  mOutFrameSize = FrameSize(rate, channels, lengthMs);
  return 0;
}

bool AudioRecordAndPlayer::SetUpUnit() {
  const bool record = (mWorkMode & kModeRecord) != 0;
  const bool play = (mWorkMode & kModePlay) != 0;
  AudioUnitData& u = aUnitData_;
  u.desc.type = plat::kAudioUnitTypeOutput;
  u.desc.subtype = plat::kAudioUnitSubTypeVoiceProcessingIO;
  u.desc.manufacturer = plat::kAudioUnitManufacturerApple;
  u.aComponent = plat::AudioUnit::findComponent(u.desc);
  if (!u.aComponent || plat::AudioUnit::newInstance(u.desc, &u.audioUnit) != plat::kAudioUnitNoError ||
      u.audioUnit == nullptr) {
    u.audioUnit = nullptr;
    return false;
  }
  plat::AudioUnit* unit = u.audioUnit;
  const uint32_t recordOn = record ? 1 : 0;
  const uint32_t playOn = play ? 1 : 0;
  bool ok = unit->setProperty(plat::kAudioUnitPropertyEnableIO, plat::kAudioUnitScopeInput, 1, &recordOn,
                              sizeof(recordOn)) == 0 &&
            unit->setProperty(plat::kAudioUnitPropertyEnableIO, plat::kAudioUnitScopeOutput, 0, &playOn,
                              sizeof(playOn)) == 0;
  if (ok && record) {
    u.inDf = PcmFormat(mInSamplerate, mInChannels);
    ok = unit->setProperty(plat::kAudioUnitPropertyStreamFormat, plat::kAudioUnitScopeOutput, 1, &u.inDf,
                           sizeof(u.inDf)) == 0;
  }
  if (ok && play) {
    u.outDf = PcmFormat(mOutSamplerate, mOutChannels);
    ok = unit->setProperty(plat::kAudioUnitPropertyStreamFormat, plat::kAudioUnitScopeInput, 0, &u.outDf,
                           sizeof(u.outDf)) == 0;
  }
  if (ok && record) {
    u.callbackStruct = {&AudioRecordAndPlayer::InputCallback, this};
    ok = unit->setProperty(plat::kAudioUnitPropertySetInputCallback, plat::kAudioUnitScopeGlobal, 1,
                           &u.callbackStruct, sizeof(u.callbackStruct)) == 0;
  }
  if (ok && play) {
    u.callbackStruct = {&AudioRecordAndPlayer::RenderCallback, this};
    ok = unit->setProperty(plat::kAudioUnitPropertySetRenderCallback, plat::kAudioUnitScopeGlobal, 0,
                           &u.callbackStruct, sizeof(u.callbackStruct)) == 0;
  }
  if (ok) ok = unit->initialize() == 0;
  if (!ok) DisposeUnit();
  return ok;
}

void AudioRecordAndPlayer::DisposeUnit() {
  if (aUnitData_.audioUnit == nullptr) return;
  aUnitData_.audioUnit->stop();
  aUnitData_.audioUnit->uninitialize();
  plat::AudioUnit::dispose(aUnitData_.audioUnit);
  aUnitData_.audioUnit = nullptr;
}

int32_t AudioRecordAndPlayer::Start() {
  if (aUnitData_.mIsRunning) return 0;
  const bool record = (mWorkMode & kModeRecord) != 0;
  const bool play = (mWorkMode & kModePlay) != 0;
  if (!record && !play) return -1;
  if (record && !DirectionReady(mInSamplerate, mInChannels, mInFrameSize, mInFrameDuration)) return -1;
  if (play && !DirectionReady(mOutSamplerate, mOutChannels, mOutFrameSize, mOutFrameDuration)) return -1;
  if (!SetUpUnit()) return -1;
  // Channels x frame size each: more than the one whole frame either ever
  // holds, since captured bytes are taken and played bytes fetched a frame
  // at a time, however long a period is.
  pRecBuff.assign(record ? static_cast<size_t>(mInChannels * mInFrameSize) : 0, 0);
  pPlayBuff.assign(play ? static_cast<size_t>(mOutChannels * mOutFrameSize) : 0, 0);
  renderScratch_.assign(record ? static_cast<size_t>(mInSamplerate * mInChannels * 2) : 0, 0);
  mLeftLenth = 0;
  mPBLeft = 0;
  isStoped.store(false);
  aUnitData_.mIsRunning = true;
  if (aUnitData_.audioUnit->start() != 0) {
    aUnitData_.mIsRunning = false;
    isStoped.store(true);
    DisposeUnit();
    return -1;
  }
  if (!plat::AudioSession::sharedInstance().setActive(true)) plat::ConsoleLog::log("Audio Session Active Error");
  return 0;
}

int32_t AudioRecordAndPlayer::Stop() {
  isStoped.store(true);
  plat::AudioSession& session = plat::AudioSession::sharedInstance();
  session.setActive(false);
  if (aUnitData_.mIsRunning) {
    DisposeUnit();
    aUnitData_.mIsRunning = false;
    pRecBuff.clear();
    pPlayBuff.clear();
    renderScratch_.clear();
    mLeftLenth = 0;
    mPBLeft = 0;
    session.setCategory(plat::kAudioSessionCategoryPlayback);
  }
  return 0;
}

int32_t AudioRecordAndPlayer::InputCallback(void* context, uint32_t* actionFlags,
                                            const plat::AudioUnitTimeStamp* timeStamp, uint32_t bus,
                                            uint32_t frames, plat::AudioUnitBufferList*) {
  return static_cast<AudioRecordAndPlayer*>(context)->OnInput(actionFlags, timeStamp, bus, frames);
}

int32_t AudioRecordAndPlayer::RenderCallback(void* context, uint32_t*, const plat::AudioUnitTimeStamp*, uint32_t,
                                             uint32_t frames, plat::AudioUnitBufferList* data) {
  return static_cast<AudioRecordAndPlayer*>(context)->OnRender(frames, data);
}

int32_t AudioRecordAndPlayer::OnInput(uint32_t* actionFlags, const plat::AudioUnitTimeStamp* timeStamp,
                                      uint32_t bus, uint32_t frames) {
  std::shared_ptr<AudioRecordAndPlayerDelegate> delegate = delegate_.lock();
  if (isStoped.load() || delegate == nullptr) return -1;
  if (!aUnitData_.mIsRunning || aUnitData_.audioUnit == nullptr) return 0;
  const size_t bytes = static_cast<size_t>(frames) * static_cast<size_t>(mInChannels) * 2;
  if (renderScratch_.size() < bytes) renderScratch_.resize(bytes);
  plat::AudioUnitBufferList list;
  list.count = 1;
  list.buffers[0].channels = static_cast<uint32_t>(mInChannels);
  list.buffers[0].bytes = static_cast<uint32_t>(bytes);
  list.buffers[0].data = renderScratch_.data();
  const int32_t status = aUnitData_.audioUnit->render(actionFlags, timeStamp, bus, frames, &list);
  if (status != 0) return status;
  const uint8_t* in = renderScratch_.data();
  size_t remaining = std::min<size_t>(list.buffers[0].bytes, bytes);
  while (remaining > 0) {
    const size_t take = std::min(remaining, static_cast<size_t>(mInFrameSize - mLeftLenth));
    std::memcpy(pRecBuff.data() + mLeftLenth, in, take);
    mLeftLenth += static_cast<int32_t>(take);
    in += take;
    remaining -= take;
    if (mLeftLenth == mInFrameSize) {
      if (!bMuteMic.load()) delegate->DevPutData(pRecBuff.data(), mInFrameSize);
      mLeftLenth = 0;
    }
  }
  return 0;
}

int32_t AudioRecordAndPlayer::OnRender(uint32_t, plat::AudioUnitBufferList* data) {
  if (isStoped.load()) return -1;
  if (data == nullptr || data->count == 0 || data->buffers[0].data == nullptr) return 0;
  auto* out = static_cast<uint8_t*>(data->buffers[0].data);
  const int32_t size = static_cast<int32_t>(data->buffers[0].bytes);
  std::memset(out, 0, static_cast<size_t>(size));
  std::shared_ptr<AudioRecordAndPlayerDelegate> delegate = delegate_.lock();
  if (delegate == nullptr || !aUnitData_.mIsRunning) return 0;

  // What was left from the last fetch plays first.
  int32_t at = std::min(mPBLeft, size);
  std::memcpy(out, pPlayBuff.data(), static_cast<size_t>(at));
  mPBLeft -= at;
  if (mPBLeft > 0) std::memmove(pPlayBuff.data(), pPlayBuff.data() + at, static_cast<size_t>(mPBLeft));

  // Past this point nothing is left over (mPBLeft is 0) until the last,
  // partial fetch.
  while (at < size) {
    const int32_t need = size - at;
    if (need >= mOutFrameSize) {
      const int32_t reply = delegate->DevGetData(out + at, mOutFrameSize);
      if (reply == -1) std::memset(out + at, 0, static_cast<size_t>(need));
      if (reply != 0) return 0;
      at += mOutFrameSize;
    } else {
      const int32_t reply = delegate->DevGetData(pPlayBuff.data(), mOutFrameSize);
      if (reply != 0) return 0;
      std::memcpy(out + at, pPlayBuff.data(), static_cast<size_t>(need));
      mPBLeft = mOutFrameSize - need;
      std::memmove(pPlayBuff.data(), pPlayBuff.data() + need, static_cast<size_t>(mPBLeft));
      at = size;
    }
  }
  return 0;
}
