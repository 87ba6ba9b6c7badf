// corvane::av::AVAudioCtrl: the kit's internal audio-control interface,
// which the public audio control drives: microphone and speaker, output
// mode, loopback, high quality, microphone volume, pausing and resuming
// the room audio, the quality text, and the audio-data callbacks through
// which the application reads or feeds PCM at seven taps of the engine.
// AudioFrame and AudioFrameDesc are the records a data callback gets.
//
// Main thread for every operation; the data callbacks run on the audio
// engine's threads (the data observer's, or the decoder's for the
// network-stream and voice taps).
#pragma once

#include <cstdint>
#include <string>

namespace corvane::av {

// The taps, as the engine's data observer numbers them.
enum AudioDataSourceType : int32_t {
  AUDIO_DATA_SOURCE_MIC = 0,
  AUDIO_DATA_SOURCE_MIXTOSEND = 1,
  AUDIO_DATA_SOURCE_SEND = 2,
  AUDIO_DATA_SOURCE_MIXTOPLAY = 3,
  AUDIO_DATA_SOURCE_PLAY = 4,
  AUDIO_DATA_SOURCE_NETSTREM = 5,
  AUDIO_DATA_SOURCE_VOICEDISPOSE = 6,
  AUDIO_DATA_SOURCE_END = 7,
};

struct AudioFrameDesc {
  uint32_t sample_rate = 0;
  uint32_t channel_num = 0;
  uint32_t bits = 0;
  int32_t src_type = 0;  // always 0
};

// One frame of 20 ms of 16-bit PCM, interleaved by channel. `data` is the
// engine's memory, valid only during the callback; for the mix-in taps (1
// and 3) the callback writes its samples there and may change the format
// and `data_size`, which go back to the engine.
struct AudioFrame {
  std::string identifier;  // the member's for taps 5 and 6, else empty
  AudioFrameDesc desc;
  uint32_t data_size = 0;
  uint8_t* data = nullptr;
};

// For taps 1, 3 and 6 a result of 0 tells the engine the frame is good;
// any other result counts as a failure. The other taps ignore it.
using AudioDataCallback = int32_t (*)(AudioFrame* frame, int32_t src_type, void* custom_data);

class AVAudioCtrl {
 public:
  virtual ~AVAudioCtrl() = default;

  virtual std::string GetQualityTips() = 0;
  virtual void PauseAudio() = 0;
  virtual bool ResumeAudio() = 0;
  virtual uint32_t GetVolume() = 0;
  virtual void SetVolume(uint32_t volume) = 0;
  virtual uint32_t GetDynamicVolume() = 0;
  virtual bool EnableMic(bool is_enable) = 0;
  virtual bool EnableSpeaker(bool is_enable) = 0;
  virtual bool SetAudioOutputMode(int32_t output_mode) = 0;
  virtual bool enableHighQuality(bool high_quality) = 0;
  virtual bool EnableLoopback(bool is_enable) = 0;
  virtual int32_t RegistAudioDataCallback(int32_t src_type, AudioDataCallback callback, void* custom_data) = 0;
  virtual int32_t UnregistAudioDataCallback(int32_t src_type) = 0;
  virtual int32_t UnregistAudioDataCallbackAll() = 0;
  // Only the first three fields of the format count.
  virtual int32_t SetAudioDataFormat(int32_t src_type, const AudioFrameDesc& format) = 0;
  virtual int32_t GetAudioDataFormat(int32_t src_type, AudioFrameDesc* format) = 0;
  virtual int32_t SetAudioDataVolume(int32_t src_type, float volume) = 0;
  virtual int32_t GetAudioDataVolume(int32_t src_type, float* volume) = 0;
  // Not available on this platform: always false.
  virtual bool EnableBoost(bool is_enable) = 0;
  virtual bool IsBoostEnable() = 0;
  virtual bool EnableNS(bool is_enable) = 0;
  virtual bool IsNSEnable() = 0;
  virtual bool EnableAEC(bool is_enable) = 0;
  virtual bool IsAECEnable() = 0;
};

}  // namespace corvane::av
