/*
 * Stands in for a voice engine's output audio unit and for the microphone and loudspeaker beneath
 * it. A started unit runs one thread that, once per buffer period, calls the client's input
 * callback and then its render callback, using formats and callbacks read afresh from a table of
 * raw property bytes. The input callback receives no samples; they are fetched through
 * AudioUnit::render, which draws on the process-wide AudioHardware, while rendered samples go to
 * AudioHardware::play. Clients create a unit, set properties, initialize it and start it; stopping
 * or disposing of it joins the thread. Client callbacks, input sources and output listeners run
 * with no mutex of these classes held.
 */
#include "platform/AudioUnit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/AudioRecorder.h"
#include "platform/AudioSession.h"
#include "platform/WavFile.h"

namespace plat {

namespace {
constexpr double kFallbackRate = 48000.0;
}  // namespace

// ---- AudioHardware ----

AudioHardware& AudioHardware::sharedInstance() {
  // Allocated once and never destroyed, so a unit's thread can still use it while the process
  // exits.
  static AudioHardware* hardware = new AudioHardware();
  return *hardware;
}

void AudioHardware::setInputSamples(std::vector<int16_t> samples) {
  std::lock_guard<std::mutex> lock(mutex_);
  input_ = std::move(samples);
  inputAt_ = 0;
}

// Only the samples are taken: the file's rate and channel count are dropped and nothing is
// resampled. When the file can't be read, the earlier input stays in place.
bool AudioHardware::setInputWavFile(const std::string& path) {
  auto wav = readWavFile(path);
  if (!wav) return false;
  setInputSamples(std::move(wav->samples));
  return true;
}

std::vector<int16_t> AudioHardware::outputSamples() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return output_;
}

// The path is only remembered here; the file is written when a running unit halts. An empty path
// turns writing off.
void AudioHardware::setOutputWavFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  outputPath_ = path;
}

WavData AudioHardware::played() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return WavData{outputRate_, outputChannels_, output_};
}

std::vector<AudioIoStamp> AudioHardware::inputStamps() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::vector<AudioIoStamp>(inputStamps_.begin(), inputStamps_.end());
}

std::vector<AudioIoStamp> AudioHardware::outputStamps() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::vector<AudioIoStamp>(outputStamps_.begin(), outputStamps_.end());
}

void AudioHardware::failCall(const std::string& call, int32_t status) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The name must match the text a method passes to failing(), such as "start" or "render";
  // property calls append the numeric id after a colon, so each property can fail separately. A
  // second failure for the same name replaces the first.
  failures_[call] = status;
}

void AudioHardware::clearFailures() {
  std::lock_guard<std::mutex> lock(mutex_);
  failures_.clear();
}

bool AudioHardware::failing(const std::string& call, int32_t* status) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = failures_.find(call);
  if (it == failures_.end()) return false;
  *status = it->second;
  return true;
}

int64_t AudioHardware::cycles() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return cycles_;
}

// The count is a total since the last reset, not a number of further cycles: to wait for 3 more,
// pass cycles() + 3. The timeout runs in real time, and false means it ran out first.
bool AudioHardware::waitForCycles(int64_t count, Duration realTimeout) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return cycleCond_.wait_for(lock, realTimeout, [&] { return cycles_ >= count; });
}

int AudioHardware::unitsMade() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return made_;
}

// The pointer is not owned, and it becomes null once that unit is destroyed, even if older units
// still live.
AudioUnit* AudioHardware::lastUnit() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return last_;
}

namespace {
// Call with the hardware's mutex held. Position and count are in samples across all channels, not
// frames; the oldest stamp goes when the limit is passed.
void keepStamp(std::deque<AudioIoStamp>& stamps, int64_t first, size_t count) {
  stamps.push_back({Clock::current().monotonicNow().count(), first, static_cast<int64_t>(count)});
  if (stamps.size() > AudioHardware::kIoStampsKept) stamps.pop_front();
}
}  // namespace

void AudioHardware::setInputSource(std::shared_ptr<AudioInputSource> source) {
  std::lock_guard<std::mutex> lock(mutex_);
  inputSource_ = std::move(source);
}

void AudioHardware::setOutputListener(OutputListener listener) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Held through a shared pointer so play() can copy it under the lock and call it after
  // unlocking. A call already under way can finish on the old listener after it has been replaced.
  outputListener_ = listener ? std::make_shared<const OutputListener>(std::move(listener)) : nullptr;
}

void AudioHardware::takeInput(int16_t* out, size_t count, int32_t rate, int32_t channels) {
  std::shared_ptr<AudioInputSource> source;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    source = inputSource_;
  }
  // An installed source takes precedence over the fixed samples. It is read outside the lock, so
  // it may call back into this object.
  if (source && channels > 0) {
    // The source speaks in floats, a frame of every channel at a time.
    const size_t frames = count / static_cast<size_t>(channels);
    // Only whole frames are asked for: a count of 7 with 2 channels gives 3 frames, so 6 samples
    // are heard and the seventh is filled with silence below.
    std::vector<float> heard(frames * static_cast<size_t>(channels));
    source->read(heard.data(), frames, rate, channels);
    for (size_t i = 0; i < heard.size(); ++i) {
      // Clamping comes before scaling because 1.2 would otherwise become about 39320, beyond 16
      // bits. Full scale maps to 32767 or -32767, and 0.5 rounds to 16384.
      out[i] = static_cast<int16_t>(std::lround(std::clamp(heard[i], -1.0f, 1.0f) * 32767.0f));
    }
    std::fill(out + heard.size(), out + count, int16_t{0});
    std::lock_guard<std::mutex> lock(mutex_);
    // The position does not advance here, so the fixed samples resume where they stopped once the
    // source is removed.
    keepStamp(inputStamps_, static_cast<int64_t>(inputAt_), count);
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  keepStamp(inputStamps_, static_cast<int64_t>(inputAt_), count);
  // With 500 samples, a position of 480 and a count of 40, 20 are copied, 20 become silence and
  // the position ends at 500. From then on every read is silence.
  const size_t have = inputAt_ < input_.size() ? std::min(count, input_.size() - inputAt_) : 0;
  if (have > 0) std::memcpy(out, input_.data() + inputAt_, have * sizeof(int16_t));
  std::fill(out + have, out + count, int16_t{0});
  inputAt_ += have;
}

void AudioHardware::play(const int16_t* samples, size_t count, int32_t rate, int32_t channels) {
  std::shared_ptr<const OutputListener> listener;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Stamped before the append, so the position is the index of this buffer's first sample.
    keepStamp(outputStamps_, static_cast<int64_t>(output_.size()), count);
    output_.insert(output_.end(), samples, samples + count);
    outputRate_ = rate;
    outputChannels_ = channels;
    listener = outputListener_;
  }
  if (listener) (*listener)(samples, count, rate, channels);
}

void AudioHardware::countCycle() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++cycles_;
  }
  cycleCond_.notify_all();
}

void AudioHardware::unitMade(AudioUnit* unit) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++made_;
  last_ = unit;
}

void AudioHardware::unitGone(AudioUnit* unit) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (last_ == unit) last_ = nullptr;
}

void AudioHardware::writeOutputFile() {
  std::string path;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    path = outputPath_;
  }
  if (path.empty()) return;
  // The lock was released above because played() takes the same non-recursive mutex. A rate of 0
  // means nothing has been played, and then no file is written.
  const WavData wav = played();
  if (wav.sampleRate != 0) writeWavFile(path, wav);
}

void AudioHardware::resetForTesting() {
  std::lock_guard<std::mutex> lock(mutex_);
  input_.clear();
  inputAt_ = 0;
  inputStamps_.clear();
  outputStamps_.clear();
  output_.clear();
  inputSource_.reset();
  outputListener_.reset();
  outputRate_ = 0;
  outputChannels_ = 0;
  outputPath_.clear();
  failures_.clear();
  cycles_ = 0;
  made_ = 0;
}

// ---- AudioUnit ----

bool AudioUnit::findComponent(const AudioComponentDescription& description) {
  int32_t status = 0;
  // A set failure looks like a missing component; its status is dropped, so newInstance then
  // reports kAudioUnitErrNoComponent.
  if (AudioHardware::sharedInstance().failing("findComponent", &status)) return false;
  return description.type == kAudioUnitTypeOutput &&
         description.manufacturer == kAudioUnitManufacturerApple &&
         (description.subtype == kAudioUnitSubTypeVoiceProcessingIO ||
          description.subtype == kAudioUnitSubTypeRemoteIO);
}

// On success the caller owns the unit and gives it back through dispose(). On failure a non-null
// out holds null.
int32_t AudioUnit::newInstance(const AudioComponentDescription& description, AudioUnit** out) {
  if (out == nullptr) return kAudioUnitErrInvalidParameter;
  *out = nullptr;
  int32_t status = 0;
  if (AudioHardware::sharedInstance().failing("newInstance", &status)) return status;
  if (!findComponent(description)) return kAudioUnitErrNoComponent;
  *out = new AudioUnit(description.subtype);
  AudioHardware::sharedInstance().unitMade(*out);
  return kAudioUnitNoError;
}

int32_t AudioUnit::dispose(AudioUnit* unit) {
  if (unit == nullptr) return kAudioUnitErrInvalidParameter;
  delete unit;
  return kAudioUnitNoError;
}

AudioUnit::AudioUnit(uint32_t subtype) : subtype_(subtype), wake_(std::make_unique<ClockCondition>()) {}

AudioUnit::~AudioUnit() {
  // A failure set for stop() must not leave the thread on a freed unit.
  halt();
  AudioHardware::sharedInstance().unitGone(this);
}

int32_t AudioUnit::setProperty(uint32_t id, uint32_t scope, uint32_t element, const void* data,
                               uint32_t size) {
  int32_t status = 0;
  if (AudioHardware::sharedInstance().failing("setProperty:" + std::to_string(id), &status)) {
    return status;
  }
  if (data == nullptr || size == 0) return kAudioUnitErrInvalidParameter;
  const auto* bytes = static_cast<const uint8_t*>(data);
  std::lock_guard<std::mutex> lock(mutex_);
  // Neither the id nor the size is checked against a type. A value of the wrong size is stored but
  // later treated as unset by propertyValue. Changes made while running are seen by the next cycle
  // that reads them.
  properties_[{id, scope, element}] = std::vector<uint8_t>(bytes, bytes + size);
  return kAudioUnitNoError;
}

int32_t AudioUnit::getProperty(uint32_t id, uint32_t scope, uint32_t element, void* data,
                               uint32_t* size) const {
  int32_t status = 0;
  if (AudioHardware::sharedInstance().failing("getProperty:" + std::to_string(id), &status)) {
    return status;
  }
  if (data == nullptr || size == nullptr) return kAudioUnitErrInvalidParameter;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = properties_.find({id, scope, element});
  if (it == properties_.end()) return kAudioUnitErrInvalidProperty;
  // Copies no more than the caller's room but reports the full stored size: with room for 16 bytes
  // of a 40-byte value, 16 are copied and size becomes 40.
  const uint32_t n = std::min<uint32_t>(*size, static_cast<uint32_t>(it->second.size()));
  std::memcpy(data, it->second.data(), n);
  *size = static_cast<uint32_t>(it->second.size());
  return kAudioUnitNoError;
}

template <class T>
bool AudioUnit::propertyValue(uint32_t id, uint32_t scope, uint32_t element, T* out) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = properties_.find({id, scope, element});
  // The stored size must match the type exactly. Otherwise out is left untouched, which lets
  // callers keep their own starting values.
  if (it == properties_.end() || it->second.size() != sizeof(T)) return false;
  std::memcpy(out, it->second.data(), sizeof(T));
  return true;
}

int32_t AudioUnit::initialize() {
  int32_t status = 0;
  if (AudioHardware::sharedInstance().failing("initialize", &status)) return status;
  std::lock_guard<std::mutex> lock(mutex_);
  initialized_ = true;
  return kAudioUnitNoError;
}

int32_t AudioUnit::uninitialize() {
  int32_t status = 0;
  if (AudioHardware::sharedInstance().failing("uninitialize", &status)) return status;
  std::lock_guard<std::mutex> lock(mutex_);
  initialized_ = false;
  return kAudioUnitNoError;
}

bool AudioUnit::isInitialized() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return initialized_;
}

bool AudioUnit::isRunning() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return running_;
}

int32_t AudioUnit::start() {
  int32_t status = 0;
  if (AudioHardware::sharedInstance().failing("start", &status)) return status;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!initialized_) return kAudioUnitErrUninitialized;
  // Starting a running unit succeeds without making a second thread.
  if (running_) return kAudioUnitNoError;
  {
    std::lock_guard<std::mutex> wakeLock(wake_->mutex());
    // Cleared before the thread exists; left over from an earlier stop, it would end the new loop
    // at once.
    stopRequested_ = false;
  }
  running_ = true;
  // The first buffer is due one period after the start, whenever the
  // thread gets to run.
  const MonoTime started = Clock::current().monotonicNow();
  thread_ = std::make_unique<std::thread>([this, started] { ioLoop(started); });
  return kAudioUnitNoError;
}

int32_t AudioUnit::stop() {
  int32_t status = 0;
  if (AudioHardware::sharedInstance().failing("stop", &status)) return status;
  halt();
  return kAudioUnitNoError;
}

void AudioUnit::halt() {
  std::unique_ptr<std::thread> thread;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_) return;
    running_ = false;
    // Moving the handle out under the lock means only one caller can join the thread.
    thread = std::move(thread_);
  }
  {
    std::lock_guard<std::mutex> wakeLock(wake_->mutex());
    // Set under the mutex the loop waits with, so the wake-up can't fall between its check of the
    // flag and its sleep.
    stopRequested_ = true;
    wake_->notifyAllLocked();
  }
  // Joined with mutex_ released, since a cycle in progress takes it to read properties. The join
  // also means stop() and dispose() must be called from a thread other than the unit's own, so not
  // from its callbacks.
  if (thread && thread->joinable()) thread->join();
  // Written after the join, so the last buffer played is included.
  AudioHardware::sharedInstance().writeOutputFile();
}

void AudioUnit::ioLoop(MonoTime started) {
  AudioStreamFormat playout;
  const double rate =
      propertyValue(kAudioUnitPropertyStreamFormat, kAudioUnitScopeInput, 0, &playout) &&
              playout.sampleRate > 0
          ? playout.sampleRate
          : kFallbackRate;
  const double duration = AudioSession::sharedInstance().ioBufferDuration();
  // At 48000 Hz and 0.02 s this is 960 frames. The period is derived from the rounded count, so
  // pace and samples agree: 44100 Hz and 0.0058 s give 256 frames, about 5.805 ms. Both are read
  // once per start.
  const int64_t frames = std::max<int64_t>(1, std::llround(rate * duration));
  const Duration period = seconds(static_cast<double>(frames) / rate);
  MonoTime next = started + period;
  int64_t index = 0;
  std::unique_lock<std::mutex> lock(wake_->mutex());
  while (true) {
    if (wake_->waitUntil(lock, next, [this] { return stopRequested_; })) break;
    // Released during the callbacks so that halt() can set the flag meanwhile; the loop sees it at
    // the next wait.
    lock.unlock();
    cycle(index++);
    lock.lock();
    // Counted from the previous deadline rather than from now, so a late cycle does not shift the
    // later ones.
    next += period;
  }
}

void AudioUnit::cycle(int64_t index) {
  AudioStreamFormat playout;
  AudioStreamFormat capture;
  AudioUnitCallback input;
  AudioUnitCallback render;
  uint32_t inputEnabled = 0;
  // Formats are keyed by the client's side of each bus: what it hands to bus 0 is that bus's input
  // scope, and what it takes from bus 1 is that bus's output scope.
  const bool havePlayout = propertyValue(kAudioUnitPropertyStreamFormat, kAudioUnitScopeInput, 0, &playout);
  const bool haveCapture = propertyValue(kAudioUnitPropertyStreamFormat, kAudioUnitScopeOutput, 1, &capture);
  const bool haveInput = propertyValue(kAudioUnitPropertySetInputCallback, kAudioUnitScopeGlobal, 1, &input);
  const bool haveRender = propertyValue(kAudioUnitPropertySetRenderCallback, kAudioUnitScopeGlobal, 0, &render);
  propertyValue(kAudioUnitPropertyEnableIO, kAudioUnitScopeInput, 1, &inputEnabled);

  const double rate = havePlayout && playout.sampleRate > 0 ? playout.sampleRate : kFallbackRate;
  const uint32_t frames = static_cast<uint32_t>(
      std::max<int64_t>(1, std::llround(rate * AudioSession::sharedInstance().ioBufferDuration())));
  AudioUnitTimeStamp stamp;
  // Counted in playout frames from 0 at each start: with 960 frames, index 3 gives 2880.
  stamp.sampleTime = static_cast<double>(index) * frames;
  stamp.hostTimeNs = Clock::current().monotonicNow().count();

  // Input is off until the enable property is set to exactly 1; an unset property leaves the 0
  // above.
  if (inputEnabled == 1 && haveInput && input.proc != nullptr) {
    const double inRate = haveCapture && capture.sampleRate > 0 ? capture.sampleRate : rate;
    // Covers the same time span at the capture rate: 960 frames at 48000 Hz become 320 at 16000
    // Hz.
    const uint32_t inFrames =
        static_cast<uint32_t>(std::llround(static_cast<double>(frames) * inRate / rate));
    uint32_t flags = 0;
    input.proc(input.context, &flags, &stamp, 1, inFrames, nullptr);
  }
  if (haveRender && render.proc != nullptr) {
    const uint32_t channels = havePlayout && playout.channelsPerFrame > 0 ? playout.channelsPerFrame : 2;
    // Starts as silence, so a callback that writes nothing plays zeros. These samples are what
    // gets played, so the callback must write into this buffer; pointing the list at another one
    // has no effect.
    std::vector<int16_t> out(static_cast<size_t>(frames) * channels, 0);
    AudioUnitBufferList list;
    list.count = 1;
    list.buffers[0].channels = channels;
    list.buffers[0].bytes = static_cast<uint32_t>(out.size() * sizeof(int16_t));
    list.buffers[0].data = out.data();
    uint32_t flags = 0;
    render.proc(render.context, &flags, &stamp, 0, frames, &list);
    AudioHardware::sharedInstance().play(out.data(), out.size(), static_cast<int32_t>(rate),
                                         static_cast<int32_t>(channels));
  }
  // Counted last, so a waiter released by this cycle finds its output already kept. Cycles without
  // callbacks count too.
  AudioHardware::sharedInstance().countCycle();
}

int32_t AudioUnit::render(uint32_t* actionFlags, const AudioUnitTimeStamp* timeStamp, uint32_t bus,
                          uint32_t frames, AudioUnitBufferList* data) {
  (void)actionFlags;
  (void)timeStamp;
  (void)bus;
  int32_t status = 0;
  if (AudioHardware::sharedInstance().failing("render", &status)) return status;
  if (data == nullptr || data->count == 0 || data->buffers[0].data == nullptr) {
    return kAudioUnitErrInvalidParameter;
  }
  if (!isInitialized()) return kAudioUnitErrUninitialized;
  AudioStreamFormat capture;
  const uint32_t channels =
      propertyValue(kAudioUnitPropertyStreamFormat, kAudioUnitScopeOutput, 1, &capture) &&
              capture.channelsPerFrame > 0
          ? capture.channelsPerFrame
          : 1;
  // Limited by the room in the first buffer, the only one filled: 320 mono frames into 400 bytes
  // yield 200 samples.
  const size_t samples = std::min<size_t>(static_cast<size_t>(frames) * channels,
                                          data->buffers[0].bytes / sizeof(int16_t));
  // The capture rate, else the rate the unit plays at, as its I/O cycle
  // counts the microphone's frames.
  AudioStreamFormat playout;
  const double rate = capture.sampleRate > 0 ? capture.sampleRate
                      : propertyValue(kAudioUnitPropertyStreamFormat, kAudioUnitScopeInput, 0, &playout) &&
                              playout.sampleRate > 0
                          ? playout.sampleRate
                          : kFallbackRate;
  AudioHardware::sharedInstance().takeInput(static_cast<int16_t*>(data->buffers[0].data), samples,
                                            static_cast<int32_t>(rate), static_cast<int32_t>(channels));
  return kAudioUnitNoError;
}

}  // namespace plat
