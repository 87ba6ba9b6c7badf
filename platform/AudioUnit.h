// AudioUnit: the phone's input/output audio units, as a voice engine uses
// them: two kinds of unit (voice-processing I/O 'vpio' and remote I/O
// 'rioc', type 'auou', maker 'appl'); properties set by id, scope and
// element and read back as they were set (enable I/O, buffer allocation,
// the input and render callbacks, the stream formats, the voice-processing
// bypass); initialise, start, stop; and AudioUnitRender, through which the
// input callback fetches the microphone's samples.
//
// While a unit runs, its I/O thread works one hardware buffer at a time on
// plat::Clock (the session's I/O buffer duration at the rate of the format
// on the input scope of element 0): it calls the input callback (when the
// input is enabled and a callback set), then the render callback, and
// hands what the render callback produced to the speaker. This machine has
// neither: AudioHardware (below) gives the microphone's samples from a
// buffer or a WAV file and keeps the speaker's in a buffer and, when asked,
// a WAV file. Any call can be made to fail with a status.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/Clock.h"

namespace plat {

inline constexpr uint32_t fourCharCode(const char (&c)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(c[0])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(c[1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(c[2])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(c[3]));
}

inline constexpr uint32_t kAudioUnitTypeOutput = fourCharCode("auou");
inline constexpr uint32_t kAudioUnitSubTypeVoiceProcessingIO = fourCharCode("vpio");
inline constexpr uint32_t kAudioUnitSubTypeRemoteIO = fourCharCode("rioc");
inline constexpr uint32_t kAudioUnitManufacturerApple = fourCharCode("appl");

// Properties.
inline constexpr uint32_t kAudioUnitPropertyEnableIO = 2003;             // uint32_t
inline constexpr uint32_t kAudioUnitPropertyShouldAllocateBuffer = 51;   // uint32_t
inline constexpr uint32_t kAudioUnitPropertySetInputCallback = 2005;     // AudioUnitCallback
inline constexpr uint32_t kAudioUnitPropertySetRenderCallback = 23;      // AudioUnitCallback
inline constexpr uint32_t kAudioUnitPropertyStreamFormat = 8;            // AudioStreamFormat
inline constexpr uint32_t kAudioUnitPropertyBypassVoiceProcessing = 2100;  // uint32_t

// Scopes.
inline constexpr uint32_t kAudioUnitScopeGlobal = 0;
inline constexpr uint32_t kAudioUnitScopeInput = 1;
inline constexpr uint32_t kAudioUnitScopeOutput = 2;

// Status values of our own.
inline constexpr int32_t kAudioUnitNoError = 0;
inline constexpr int32_t kAudioUnitErrInvalidProperty = -10879;
inline constexpr int32_t kAudioUnitErrInvalidParameter = -10878;
inline constexpr int32_t kAudioUnitErrUninitialized = -10867;
inline constexpr int32_t kAudioUnitErrNoComponent = -10863;

inline constexpr uint32_t kAudioFormatLinearPCM = fourCharCode("lpcm");
inline constexpr uint32_t kAudioFormatFlagIsFloat = 1;
inline constexpr uint32_t kAudioFormatFlagIsSignedInteger = 4;
inline constexpr uint32_t kAudioFormatFlagIsPacked = 8;

struct AudioComponentDescription {
  uint32_t type = 0;
  uint32_t subtype = 0;
  uint32_t manufacturer = 0;
  uint32_t flags = 0;
  uint32_t flagsMask = 0;
};

struct AudioStreamFormat {
  double sampleRate = 0;
  uint32_t formatId = 0;
  uint32_t formatFlags = 0;
  uint32_t bytesPerPacket = 0;
  uint32_t framesPerPacket = 0;
  uint32_t bytesPerFrame = 0;
  uint32_t channelsPerFrame = 0;
  uint32_t bitsPerChannel = 0;
};

struct AudioUnitBuffer {
  uint32_t channels = 0;
  uint32_t bytes = 0;
  void* data = nullptr;
};

struct AudioUnitBufferList {
  uint32_t count = 0;
  AudioUnitBuffer buffers[1];
};

struct AudioUnitTimeStamp {
  double sampleTime = 0;
  int64_t hostTimeNs = 0;
};

class AudioInputSource;
class AudioUnit;
struct WavData;
using AudioUnitRenderProc = int32_t (*)(void* context, uint32_t* actionFlags,
                                        const AudioUnitTimeStamp* timeStamp, uint32_t bus,
                                        uint32_t frames, AudioUnitBufferList* data);
struct AudioUnitCallback {
  AudioUnitRenderProc proc = nullptr;
  void* context = nullptr;
};

class AudioUnit {
 public:
  // Whether a unit matches the description (type 'auou', maker 'appl',
  // kind 'vpio' or 'rioc').
  static bool findComponent(const AudioComponentDescription& description);
  // A new unit in *out (null on failure; kAudioUnitErrNoComponent without
  // a matching kind).
  static int32_t newInstance(const AudioComponentDescription& description, AudioUnit** out);
  // Stops the unit and frees it.
  static int32_t dispose(AudioUnit* unit);

  int32_t setProperty(uint32_t id, uint32_t scope, uint32_t element, const void* data,
                      uint32_t size);
  // Copies the value as set (at most *size bytes; *size becomes its size);
  // kAudioUnitErrInvalidProperty when it was never set.
  int32_t getProperty(uint32_t id, uint32_t scope, uint32_t element, void* data,
                      uint32_t* size) const;
  int32_t initialize();
  int32_t uninitialize();
  // Starts (stops) the I/O thread.
  int32_t start();
  int32_t stop();
  // Fills the first buffer with the microphone's next samples (the format
  // on the output scope of element 1); beyond the source's end, silence.
  int32_t render(uint32_t* actionFlags, const AudioUnitTimeStamp* timeStamp, uint32_t bus,
                 uint32_t frames, AudioUnitBufferList* data);

  uint32_t subtype() const { return subtype_; }
  bool isInitialized() const;
  bool isRunning() const;

  ~AudioUnit();
  AudioUnit(const AudioUnit&) = delete;
  AudioUnit& operator=(const AudioUnit&) = delete;

 private:
  explicit AudioUnit(uint32_t subtype);
  void ioLoop(MonoTime started);
  // Stops the I/O thread, whatever failure is set.
  void halt();
  // One hardware buffer: the input callback, then the render callback.
  void cycle(int64_t index);
  template <class T>
  bool propertyValue(uint32_t id, uint32_t scope, uint32_t element, T* out) const;

  const uint32_t subtype_;
  mutable std::mutex mutex_;
  std::map<std::tuple<uint32_t, uint32_t, uint32_t>, std::vector<uint8_t>> properties_;
  bool initialized_ = false;
  bool running_ = false;
  bool stopRequested_ = false;
  std::unique_ptr<ClockCondition> wake_;
  std::unique_ptr<std::thread> thread_;
};

// One stretch of samples passing the device: when a unit took it from the
// microphone or handed it to the speaker (monotonic time), the index of its
// first sample in that direction's stream (the microphone's source, the
// speaker's recording; a stereo frame counts two) and its sample count.
struct AudioIoStamp {
  int64_t monoNs = 0;
  int64_t firstSample = 0;
  int64_t samples = 0;
};

// The stand-in hardware behind every unit. Process-wide; any thread.
class AudioHardware {
 public:
  static AudioHardware& sharedInstance();

  // The microphone's samples, from the start (mono or as the capture
  // format has channels; taken as they are).
  void setInputSamples(std::vector<int16_t> samples);
  // The samples of a 16-bit PCM WAV file; false when it cannot be read.
  bool setInputWavFile(const std::string& path);
  // While set, the microphone hears this source (at the capture format's
  // rate and channels) in place of the samples, which wait where they
  // stand; null: the samples again. Read on the units' I/O threads.
  void setInputSource(std::shared_ptr<AudioInputSource> source);
  // Hears what the units play as they hand it to the speaker, on their I/O
  // threads (interleaved samples of `channels` at `rate`); empty: none.
  using OutputListener = std::function<void(const int16_t* samples, size_t count, int32_t rate, int32_t channels)>;
  void setOutputListener(OutputListener listener);
  // What the units played, in order, since the last reset.
  std::vector<int16_t> outputSamples() const;
  // Also writes what was played to this WAV file whenever a unit stops.
  void setOutputWavFile(const std::string& path);
  // What was played with its rate and channels, taken at once (rate and
  // channels 0 before anything was); what the WAV file at a stop holds.
  WavData played() const;
  // When the microphone's and the speaker's samples passed the device,
  // oldest first (the latest kIoStampsKept of each since the last reset).
  static constexpr size_t kIoStampsKept = size_t{1} << 18;
  std::vector<AudioIoStamp> inputStamps() const;
  std::vector<AudioIoStamp> outputStamps() const;

  // Makes every later call of `call` fail with `status` until cleared:
  // "findComponent", "newInstance", "initialize", "uninitialize", "start",
  // "stop", "render", "setProperty:<id>", "getProperty:<id>".
  void failCall(const std::string& call, int32_t status);
  void clearFailures();

  // Hardware buffers run since the last reset, and a bounded real-time
  // wait for at least `count` of them.
  int64_t cycles() const;
  bool waitForCycles(int64_t count, Duration realTimeout) const;
  // Units made since the last reset, and the last one still alive (null
  // when none).
  int unitsMade() const;
  AudioUnit* lastUnit() const;

  void resetForTesting();

 private:
  friend class AudioUnit;
  AudioHardware() = default;
  bool failing(const std::string& call, int32_t* status) const;
  void takeInput(int16_t* out, size_t count, int32_t rate, int32_t channels);
  void play(const int16_t* samples, size_t count, int32_t rate, int32_t channels);
  void countCycle();
  void unitMade(AudioUnit* unit);
  void unitGone(AudioUnit* unit);
  void writeOutputFile();

  mutable std::mutex mutex_;
  mutable std::condition_variable cycleCond_;
  std::vector<int16_t> input_;
  size_t inputAt_ = 0;
  std::shared_ptr<AudioInputSource> inputSource_;
  std::shared_ptr<const OutputListener> outputListener_;
  std::deque<AudioIoStamp> inputStamps_;
  std::deque<AudioIoStamp> outputStamps_;
  std::vector<int16_t> output_;
  int32_t outputRate_ = 0;
  int32_t outputChannels_ = 0;
  std::string outputPath_;
  std::map<std::string, int32_t> failures_;
  int64_t cycles_ = 0;
  int made_ = 0;
  AudioUnit* last_ = nullptr;
};

}  // namespace plat
