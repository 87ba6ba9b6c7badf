// The stand-in audio units: kinds, properties, failures, the I/O cycle on
// the clock, and the WAV files the hardware reads and writes.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/AppPaths.h"
#include "platform/AudioRecorder.h"
#include "platform/AudioSession.h"
#include "platform/AudioUnit.h"
#include "platform/Clock.h"
#include "platform/WavFile.h"

namespace audio_unit_test {

// Fills type and manufacturer the same way for every caller, so the subtype alone decides whether
// a component is found. Describe(0) serves below as a description that matches nothing.
plat::AudioComponentDescription Describe(uint32_t subtype) {
  plat::AudioComponentDescription d;
  d.type = plat::kAudioUnitTypeOutput;
  d.subtype = subtype;
  d.manufacturer = plat::kAudioUnitManufacturerApple;
  return d;
}

class AudioUnitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both objects are shared by the whole process. They are reset before each test as well as
    // after it, so a failure, sample list or listener set in one test can't reach the next.
    plat::AudioHardware::sharedInstance().resetForTesting();
    plat::AudioSession::sharedInstance().resetForTesting();
  }
  void TearDown() override {
    plat::AudioHardware::sharedInstance().resetForTesting();
    plat::AudioSession::sharedInstance().resetForTesting();
  }
  // A member, so it is made before SetUp runs and goes away after TearDown. Files a test writes
  // belong under home_.path().
  plat::ScopedTestHome home_;
};

TEST_F(AudioUnitTest, TwoKindsOfUnitKeepTheirPropertiesAsSet) {
  EXPECT_TRUE(plat::AudioUnit::findComponent(Describe(plat::kAudioUnitSubTypeVoiceProcessingIO)));
  EXPECT_TRUE(plat::AudioUnit::findComponent(Describe(plat::kAudioUnitSubTypeRemoteIO)));
  EXPECT_FALSE(plat::AudioUnit::findComponent(Describe(plat::fourCharCode("mcmx"))));
  plat::AudioUnit* none = nullptr;
  // An unknown subtype is answered by a status, and the out pointer stays null.
  EXPECT_EQ(plat::AudioUnit::newInstance(Describe(0), &none), plat::kAudioUnitErrNoComponent);
  EXPECT_EQ(none, nullptr);

  plat::AudioUnit* unit = nullptr;
  ASSERT_EQ(plat::AudioUnit::newInstance(Describe(plat::kAudioUnitSubTypeRemoteIO), &unit), 0);
  EXPECT_EQ(unit->subtype(), plat::fourCharCode("rioc"));
  // The hardware keeps track of the unit made last; the end of this test shows that disposing of
  // that unit clears it again.
  EXPECT_EQ(plat::AudioHardware::sharedInstance().lastUnit(), unit);
  const uint32_t properties[] = {plat::kAudioUnitPropertyEnableIO, plat::kAudioUnitPropertyShouldAllocateBuffer,
                                 plat::kAudioUnitPropertyBypassVoiceProcessing};
  uint32_t value = 7;
  for (uint32_t id : properties) {
    uint32_t size = sizeof(value);
    // A property that was never set is an error to read, not a zero or a default.
    EXPECT_EQ(unit->getProperty(id, plat::kAudioUnitScopeInput, 1, &value, &size), plat::kAudioUnitErrInvalidProperty);
    // Each property is set to its own number, so a store that mixed two of them up would hand back
    // the wrong id and not pass by chance.
    const uint32_t set = id;
    ASSERT_EQ(unit->setProperty(id, plat::kAudioUnitScopeInput, 1, &set, sizeof(set)), 0);
    ASSERT_EQ(unit->getProperty(id, plat::kAudioUnitScopeInput, 1, &value, &size), 0);
    EXPECT_EQ(value, id);
    // Another scope or element is another property.
    EXPECT_NE(unit->getProperty(id, plat::kAudioUnitScopeOutput, 1, &value, &size), 0);
  }
  plat::AudioStreamFormat format;
  format.sampleRate = 16000;
  format.channelsPerFrame = 1;
  ASSERT_EQ(unit->setProperty(plat::kAudioUnitPropertyStreamFormat, plat::kAudioUnitScopeOutput, 1, &format,
                              sizeof(format)),
            0);
  plat::AudioStreamFormat back;
  uint32_t size = sizeof(back);
  ASSERT_EQ(unit->getProperty(plat::kAudioUnitPropertyStreamFormat, plat::kAudioUnitScopeOutput, 1, &back, &size), 0);
  EXPECT_EQ(back.sampleRate, 16000);
  // A start before initialisation fails; after it, the unit runs.
  EXPECT_EQ(unit->start(), plat::kAudioUnitErrUninitialized);
  // From here the order is fixed: initialize, then start. The unit is later disposed of while
  // still running, without a stop, and that must succeed too.
  ASSERT_EQ(unit->initialize(), 0);
  ASSERT_EQ(unit->start(), 0);
  EXPECT_TRUE(unit->isRunning());
  EXPECT_EQ(plat::AudioUnit::dispose(unit), 0);
  EXPECT_EQ(plat::AudioHardware::sharedInstance().lastUnit(), nullptr);
}

TEST_F(AudioUnitTest, AnyCallCanBeMadeToFail) {
  plat::AudioHardware& hw = plat::AudioHardware::sharedInstance();
  // A plain name fails every such call, while a name with a colon and a number fails it for that
  // one property. Below, writing EnableIO gives -50 but writing ShouldAllocateBuffer on the same
  // unit returns 0.
  const std::vector<std::string> calls = {"initialize", "start", "setProperty:2003", "getProperty:8", "render"};
  plat::AudioUnit* unit = nullptr;
  // Made before any failure is armed, because the calls below need a real unit to fail on.
  ASSERT_EQ(plat::AudioUnit::newInstance(Describe(plat::kAudioUnitSubTypeVoiceProcessingIO), &unit), 0);
  for (const auto& call : calls) hw.failCall(call, -50);
  const uint32_t one = 1;
  EXPECT_EQ(unit->initialize(), -50);
  EXPECT_EQ(unit->setProperty(plat::kAudioUnitPropertyEnableIO, plat::kAudioUnitScopeInput, 1, &one, 4), -50);
  EXPECT_EQ(unit->setProperty(plat::kAudioUnitPropertyShouldAllocateBuffer, plat::kAudioUnitScopeOutput, 1, &one, 4),
            0);
  plat::AudioStreamFormat f;
  uint32_t size = sizeof(f);
  EXPECT_EQ(unit->getProperty(plat::kAudioUnitPropertyStreamFormat, 1, 0, &f, &size), -50);
  int16_t samples[4];
  plat::AudioUnitBufferList list;
  list.count = 1;
  list.buffers[0] = plat::AudioUnitBuffer{1, sizeof(samples), samples};
  // The unit was never initialized, since that call failed above, yet the status that comes back
  // is the armed one.
  EXPECT_EQ(unit->render(nullptr, nullptr, 1, 4, &list), -50);
  hw.failCall("newInstance", -66);
  plat::AudioUnit* second = nullptr;
  EXPECT_EQ(plat::AudioUnit::newInstance(Describe(plat::kAudioUnitSubTypeRemoteIO), &second), -66);
  // The same unit initializes once the failures are cleared, so a forced failure leaves no lasting
  // mark on it.
  hw.clearFailures();
  EXPECT_EQ(unit->initialize(), 0);
  plat::AudioUnit::dispose(unit);
}

// The callbacks of one unit under test: what happened, in order.
struct CycleLog {
  // Must be set before ConfigureCycle and before the first cycle, as both use it unchecked. The
  // log doesn't own the unit; each test disposes of it.
  plat::AudioUnit* unit = nullptr;
  std::vector<std::string> order;
  // Grows only when the pull in InputProc succeeds, so its size shows how many frames really
  // arrived.
  std::vector<int16_t> captured;
  // Runs on across buffers, so the sample played at position n has the value n: the third buffer
  // of 320 starts at 640.
  int16_t next = 0;
};

// The input callback is told that frames are ready but takes no data from its last argument. It
// fetches them itself by calling render on the unit with the same flags, stamp, bus and frame
// count it was given.
int32_t InputProc(void* context, uint32_t* flags, const plat::AudioUnitTimeStamp* stamp, uint32_t bus,
                  uint32_t frames, plat::AudioUnitBufferList*) {
  auto* log = static_cast<CycleLog*>(context);
  // Logged before the pull, so a failed render still leaves its entry in the order.
  log->order.push_back("input " + std::to_string(frames));
  std::vector<int16_t> samples(frames);
  plat::AudioUnitBufferList list;
  list.count = 1;
  // The callback supplies the memory. Mono 16-bit takes two bytes a frame, so 320 frames need 640
  // bytes, and the vector has to live until render returns.
  list.buffers[0] = plat::AudioUnitBuffer{1, static_cast<uint32_t>(frames * 2), samples.data()};
  if (log->unit->render(flags, stamp, bus, frames, &list) == 0) {
    log->captured.insert(log->captured.end(), samples.begin(), samples.end());
  }
  return 0;
}

// The other direction: here the buffer belongs to the caller and is filled in place.
int32_t RenderProc(void* context, uint32_t*, const plat::AudioUnitTimeStamp*, uint32_t, uint32_t frames,
                   plat::AudioUnitBufferList* data) {
  auto* log = static_cast<CycleLog*>(context);
  log->order.push_back("render " + std::to_string(frames));
  auto* out = static_cast<int16_t*>(data->buffers[0].data);
  // The count comes from the buffer's bytes, not from frames: 640 bytes make 320 samples.
  for (uint32_t i = 0; i < data->buffers[0].bytes / 2; ++i) out[i] = log->next++;
  return 0;
}

// 16000 Hz mono both ways, the input enabled, the log's callbacks set.
void ConfigureCycle(CycleLog& log) {
  // Call this after newInstance and before initialize. The address of the log becomes the
  // callbacks' context, so the log must outlive the running unit. The results of setProperty are
  // not looked at here; a setting that didn't take shows up in the checks on the cycle.
  plat::AudioStreamFormat format;
  format.sampleRate = 16000;
  format.channelsPerFrame = 1;
  format.bitsPerChannel = 16;
  const uint32_t one = 1;
  const plat::AudioUnitCallback input{&InputProc, &log};
  const plat::AudioUnitCallback render{&RenderProc, &log};
  // Element 0 is the speaker side and element 1 the microphone side, as on Core Audio's I/O units.
  // The input scope of 0 is therefore what the app hands over to be played, and the output scope
  // of 1 is what it receives.
  log.unit->setProperty(plat::kAudioUnitPropertyStreamFormat, plat::kAudioUnitScopeInput, 0, &format, sizeof(format));
  log.unit->setProperty(plat::kAudioUnitPropertyStreamFormat, plat::kAudioUnitScopeOutput, 1, &format, sizeof(format));
  log.unit->setProperty(plat::kAudioUnitPropertyEnableIO, plat::kAudioUnitScopeInput, 1, &one, sizeof(one));
  log.unit->setProperty(plat::kAudioUnitPropertySetInputCallback, plat::kAudioUnitScopeGlobal, 1, &input, sizeof(input));
  log.unit->setProperty(plat::kAudioUnitPropertySetRenderCallback, plat::kAudioUnitScopeGlobal, 0, &render,
                        sizeof(render));
}

TEST_F(AudioUnitTest, EachHardwareBufferCallsInputThenRenderOnTheClock) {
  auto manual = std::make_shared<plat::ManualClock>();
  // In place before the unit starts, so that cycles fall due only when the test advances the
  // clock.
  plat::ScopedClock clock(manual);
  plat::AudioHardware& hw = plat::AudioHardware::sharedInstance();
  std::vector<int16_t> mic(1000);
  // Sample i holds i + 1, so each captured value tells its own position.
  for (size_t i = 0; i < mic.size(); ++i) mic[i] = static_cast<int16_t>(i + 1);
  hw.setInputSamples(mic);
  const std::string wav = home_.path() + "/out.wav";
  hw.setOutputWavFile(wav);
  // Nothing played yet: no rate, which tells a reader there is no WAV.
  const plat::WavData none = hw.played();
  EXPECT_EQ(none.sampleRate, 0);
  EXPECT_EQ(none.channels, 0);
  EXPECT_TRUE(none.samples.empty());

  CycleLog log;
  ASSERT_EQ(plat::AudioUnit::newInstance(Describe(plat::kAudioUnitSubTypeVoiceProcessingIO), &log.unit), 0);
  ConfigureCycle(log);
  ASSERT_EQ(log.unit->initialize(), 0);
  // Read while the clock stands still just before the start, which makes it the exact base for the
  // stamps checked at the end.
  const int64_t started = manual->monotonicNow().count();
  ASSERT_EQ(log.unit->start(), 0);
  EXPECT_FALSE(hw.waitForCycles(1, plat::millis(30)));  // nothing before the clock moves
  manual->advance(plat::millis(20));
  ASSERT_TRUE(hw.waitForCycles(1, plat::seconds(5)));
  // Two buffers fall due in one step. The count to wait for is the total since the start, hence 3
  // and not 2.
  manual->advance(plat::millis(40));
  ASSERT_TRUE(hw.waitForCycles(3, plat::seconds(5)));
  // Stop first, read afterwards: the log has no lock, and the WAV file is complete only then.
  ASSERT_EQ(log.unit->stop(), 0);

  // The session's 20 ms buffer at 16000 Hz: 320 frames.
  ASSERT_EQ(log.order.size(), 6u);
  EXPECT_EQ(log.order[0], "input 320");
  EXPECT_EQ(log.order[1], "render 320");
  // The microphone's samples in order, then silence past their end.
  ASSERT_EQ(log.captured.size(), 960u);
  EXPECT_EQ(log.captured[0], 1);
  // Index 959, the last of the 960 samples in three buffers.
  EXPECT_EQ(log.captured[999 - 40], 960);
  EXPECT_EQ(hw.outputSamples().size(), 960u);
  // One less than the captured value at the same index, since the played count starts at 0 and the
  // microphone's at 1.
  EXPECT_EQ(hw.outputSamples()[959], 959);
  // The played samples went to the WAV file when the unit stopped.
  auto played = plat::readWavFile(wav);
  ASSERT_TRUE(played);
  EXPECT_EQ(played->sampleRate, 16000);
  EXPECT_EQ(played->channels, 1);
  EXPECT_EQ(played->samples, hw.outputSamples());
  const plat::WavData now = hw.played();
  EXPECT_EQ(now.sampleRate, 16000);
  EXPECT_EQ(now.channels, 1);
  EXPECT_EQ(now.samples, played->samples);
  // Each buffer's samples stamped with the clock's time when they passed:
  // the first buffer at 20 ms, the next two when the clock reached 60 ms.
  const int64_t ms = 1000000;
  // Input and output are held to the same stamps, because both sides of a cycle pass at the same
  // clock time.
  for (const auto& stamps : {hw.inputStamps(), hw.outputStamps()}) {
    ASSERT_EQ(stamps.size(), 3u);
    const int64_t at[] = {started + 20 * ms, started + 60 * ms, started + 60 * ms};
    for (size_t i = 0; i < stamps.size(); ++i) {
      EXPECT_EQ(stamps[i].monoNs, at[i]) << i;
      // Positions count on from the start of the run: 0, 320, 640.
      EXPECT_EQ(stamps[i].firstSample, static_cast<int64_t>(320 * i)) << i;
      EXPECT_EQ(stamps[i].samples, 320) << i;
    }
  }
  plat::AudioUnit::dispose(log.unit);
}

// A sound input that counts up from 0.001, a step a sample, and what it
// was asked for.
class CountingInput : public plat::AudioInputSource {
 public:
  void read(float* samples, size_t frames, int sampleRate, int channels) override {
    rate = sampleRate;
    asked = channels;
    // Fills frames times channels values from one running count. It is raised before the division,
    // so the first sample is 0.001 and the hundredth 0.1, and it carries on into the next call.
    for (size_t i = 0; i < frames * static_cast<size_t>(channels); ++i) samples[i] = static_cast<float>(++n) / 1000.0f;
  }
  int n = 0;
  int rate = 0;
  int asked = 0;
};

TEST_F(AudioUnitTest, ASoundInputTakesTheSamplesPlaceAndAListenerHearsWhatPlays) {
  auto manual = std::make_shared<plat::ManualClock>();
  plat::ScopedClock clock(manual);
  plat::AudioHardware& hw = plat::AudioHardware::sharedInstance();
  // A constant 7 can't be confused with the source's first values, so a captured sample shows
  // which of the two it came from.
  hw.setInputSamples(std::vector<int16_t>(1000, 7));
  auto live = std::make_shared<CountingInput>();
  hw.setInputSource(live);
  // Guards what the listener writes, as it may be called from another thread than the test's.
  std::mutex heardMutex;
  std::vector<int16_t> heard;
  int heardRate = 0;
  hw.setOutputListener([&](const int16_t* samples, size_t count, int32_t rate, int32_t channels) {
    std::lock_guard<std::mutex> lock(heardMutex);
    heard.insert(heard.end(), samples, samples + count);
    // Packs both numbers into one: 16000 * 10 + 1 = 160001.
    heardRate = rate * 10 + channels;
  });
  CycleLog log;
  ASSERT_EQ(plat::AudioUnit::newInstance(Describe(plat::kAudioUnitSubTypeVoiceProcessingIO), &log.unit), 0);
  ConfigureCycle(log);
  ASSERT_EQ(log.unit->initialize(), 0);
  ASSERT_EQ(log.unit->start(), 0);
  manual->advance(plat::millis(20));
  // The source's fields have no lock, so they are read only after the cycle that writes them is
  // known to be over.
  ASSERT_TRUE(hw.waitForCycles(1, plat::seconds(5)));
  // The input heard the source at the capture format, as 16-bit samples.
  EXPECT_EQ(live->rate, 16000);
  EXPECT_EQ(live->asked, 1);
  ASSERT_EQ(log.captured.size(), 320u);
  // Rounded to the nearest value, not cut off: 0.001 * 32767 is 32.767, which gives 33, and 0.1
  // gives 3276.7, thus 3277.
  EXPECT_EQ(log.captured[0], 33);   // 0.001 of full scale
  EXPECT_EQ(log.captured[99], 3277);  // 0.1
  // Without the source the samples come again from where they stood.
  hw.setInputSource(nullptr);
  manual->advance(plat::millis(20));
  ASSERT_TRUE(hw.waitForCycles(2, plat::seconds(5)));
  ASSERT_EQ(log.unit->stop(), 0);
  ASSERT_EQ(log.captured.size(), 640u);
  // The first sample of the second buffer.
  EXPECT_EQ(log.captured[320], 7);
  // The listener heard each buffer the speaker played, as played.
  {
    std::lock_guard<std::mutex> lock(heardMutex);
    EXPECT_EQ(heard, hw.outputSamples());
    EXPECT_EQ(heardRate, 160001);
  }
  // The listener holds references to locals of this test, so it has to be removed before they go
  // out of scope.
  hw.setOutputListener({});
  plat::AudioUnit::dispose(log.unit);
}

TEST(WavFileTest, ReadsWhatItWritesAndRefusesBrokenFiles) {
  plat::WavData wav;
  wav.sampleRate = 8000;
  wav.channels = 2;
  // Two frames of two channels, 8 bytes in all, including the lowest 16-bit value.
  wav.samples = {1, -2, 300, -32768};
  const std::string bytes = plat::wavBytes(wav);
  ASSERT_EQ(bytes.size(), 44u + 8u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  // The data chunk's name stands at 36, its length at 40 and the samples from 44, and the edits
  // below rely on these offsets.
  EXPECT_EQ(bytes.substr(36, 4), "data");
  auto back = plat::parseWav(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->samples, wav.samples);
  EXPECT_EQ(back->channels, 2);
  // A chunk longer than the file, an 8-bit format, a missing data chunk and
  // a format chunk after the data are refused.
  std::string longChunk = bytes;
  // The low byte of the little-endian data length: 8 becomes 127, far more than the 8 bytes that
  // follow.
  longChunk[40] = static_cast<char>(0x7f);
  EXPECT_FALSE(plat::parseWav(longChunk));
  std::string eightBit = bytes;
  // The low byte of the bits per sample, which was 16.
  eightBit[34] = 8;
  EXPECT_FALSE(plat::parseWav(eightBit));
  EXPECT_FALSE(plat::parseWav(bytes.substr(0, 36)));
  EXPECT_FALSE(plat::parseWav("RIFF\0\0\0\0WAVEdata\0\0\0\0"));
  // An odd data byte is dropped; an unknown chunk before the data is skipped.
  std::string withList = bytes.substr(0, 36) + std::string("LIST\3\0\0\0abc\0", 12) + bytes.substr(36);
  auto skipped = plat::parseWav(withList);
  ASSERT_TRUE(skipped);
  EXPECT_EQ(skipped->samples, wav.samples);
}

}  // namespace audio_unit_test
