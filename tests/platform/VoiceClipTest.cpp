// Voice clips: the recorder's AAC-in-MP4 files, their decoding, the player
// that plays them for their length on the clock, the recorder's meters and
// the session's loudspeaker properties.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/AppPaths.h"
#include "platform/AudioClip.h"
#include "platform/AudioPlayer.h"
#include "platform/AudioRecorder.h"
#include "platform/AudioSession.h"
#include "platform/Clock.h"
#include "platform/FileManager.h"
#include "platform/MainLoop.h"

namespace voicecliptest {

// Time, microphone input and audio session are all replaced or reset around each test. The
// recorder and player run on a manual clock and a synthetic tone, so lengths and levels can be
// checked exactly without sound hardware or real waiting.
class VoiceClipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The main loop is one object shared by the whole process, so it is reset first and then bound
    // to the thread that runs this test, the same thread that later calls runFor.
    plat::MainLoop::main().resetForTesting();
    plat::MainLoop::main().bindToCurrentThread();
    clock_ = std::make_shared<plat::ManualClock>();
    // The clock is held twice: clock_ lets a test move time by hand, while scoped_ makes the same
    // object the platform's clock for as long as it lives.
    scoped_ = std::make_unique<plat::ScopedClock>(clock_);
    tone_ = std::make_shared<plat::ToneInputSource>(0.5);
    plat::AudioRecorder::setInputSource(tone_);
    plat::AudioSession::sharedInstance().resetForTesting();
  }
  void TearDown() override {
    // The input source is a static setting of the recorder class. Without this line the tone would
    // stay installed for tests that run later in the process.
    plat::AudioRecorder::setInputSource(nullptr);
    plat::AudioSession::sharedInstance().resetForTesting();
    scoped_.reset();
    plat::MainLoop::main().resetForTesting();
  }
  // The format is left at its default, which the first test shows to be AAC. Tests that need a
  // refused setting change one field of this working set.
  static plat::AudioRecorderSettings voiceSettings() {
    plat::AudioRecorderSettings s;
    s.sampleRate = 44100;
    s.numberOfChannels = 1;
    s.linearPCMBitDepth = 16;
    s.encoderQuality = plat::kAudioQualityHigh;
    return s;
  }
  // Records `seconds` of the tone, updating the meters every 0.1 s.
  std::vector<uint8_t> record(double seconds) {
    const std::string path = home_.path() + "/clip.mp4";
    auto recorder = plat::AudioRecorder::create(path, voiceSettings());
    EXPECT_TRUE(recorder);
    if (!recorder) return {};
    recorder->setMeteringEnabled(true);
    EXPECT_TRUE(recorder->prepareToRecord());
    EXPECT_TRUE(recorder->record());
    // The 1e-9 absorbs rounding in the sum. For 0.3 the third step computes 0.2 + 0.1, which in
    // doubles is slightly above 0.3, and a bare comparison would drop it and record only 0.2 s.
    for (double t = 0; t + 0.1 <= seconds + 1e-9; t += 0.1) {
      clock_->advanceSeconds(0.1);
      recorder->updateMeters();
    }
    // What is left after whole tenths: 0.25 gives floor(2.5) / 10 = 0.2, so the clock moves a last
    // 0.05 s. Lengths that are whole tenths leave nothing and skip the step.
    const double rest = seconds - std::floor(seconds * 10 + 1e-9) / 10;
    if (rest > 1e-9) clock_->advanceSeconds(rest);
    // The length has to be read before the stop, because stopping sets the recorder's time back to
    // zero.
    EXPECT_NEAR(recorder->currentTime(), seconds, 1e-6);
    recorder->stop();
    EXPECT_EQ(recorder->currentTime(), 0);
    // An unreadable file gives an empty vector here, so callers check the size or emptiness before
    // they use the bytes.
    return plat::FileManager::dataOfFile(path).value_or(std::vector<uint8_t>{});
  }

  // Counts the calls instead of setting a flag, so an end reported twice is visible.
  struct FinishCounter final : plat::AudioPlayerDelegate {
    void audioPlayerDidFinishPlaying(plat::AudioPlayer&, bool ok) override {
      ++finished;
      successfully = ok;
    }
    int finished = 0;
    bool successfully = false;
  };

  plat::ScopedTestHome home_;
  std::shared_ptr<plat::ManualClock> clock_;
  std::unique_ptr<plat::ScopedClock> scoped_;
  std::shared_ptr<plat::ToneInputSource> tone_;
};

TEST_F(VoiceClipTest, ARecordingIsAacInMp4AndDecodesToItsLength) {
  // At 44100 Hz, 0.3 s is 13230 samples, or 12.9 frames, which becomes 13 frames and 0.302 s. The
  // tolerance of 0.05 s is 2205 samples, a little more than two frames.
  for (double seconds : {0.3, 2.0}) {
    const auto bytes = record(seconds);
    // Guards the iterators below: a box begins with a four-byte size followed by its four-byte
    // type, so the first eight bytes must exist.
    ASSERT_GT(bytes.size(), 8u);
    // An MP4 file: its first box is the file type box.
    EXPECT_EQ(std::string(bytes.begin() + 4, bytes.begin() + 8), "ftyp");
    std::string error;
    const auto info = plat::readAudioClip(bytes, &error);
    ASSERT_TRUE(info) << error;
    EXPECT_EQ(info->codec, "aac");
    EXPECT_EQ(info->sampleRate, 44100);
    EXPECT_EQ(info->channels, 1);
    // The encoder's frames of 1024 samples round the end up.
    EXPECT_NEAR(info->duration, seconds, 0.05) << seconds;
  }
}

TEST_F(VoiceClipTest, BytesThatAreNoClipAreRefused) {
  const auto good = record(0.5);
  ASSERT_FALSE(good.empty());
  // The first third of a good recording: its beginning still looks like an MP4 file, so a check of
  // the first bytes alone would accept it.
  std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 3));
  const std::vector<std::vector<uint8_t>> bad = {
      {}, {'I', 'D', '3', 3, 0}, std::vector<uint8_t>(200, 0xFF), cut};
  for (const auto& bytes : bad) {
    // Declared anew for each input, so the text found after readAudioClip was written by that call
    // and is not left from the input before.
    std::string error;
    EXPECT_FALSE(plat::readAudioClip(bytes, &error)) << bytes.size();
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(plat::AudioPlayer::createWithData(bytes, &error));
  }
}

TEST_F(VoiceClipTest, APlayerPlaysForTheClipsLengthAndTellsItsEndOnce) {
  const auto bytes = record(1.0);
  std::string error;
  auto player = plat::AudioPlayer::createWithData(bytes, &error);
  ASSERT_TRUE(player) << error;
  EXPECT_NEAR(player->duration(), 1.0, 0.05);
  auto counter = std::make_shared<FinishCounter>();
  player->setDelegate(counter);
  ASSERT_TRUE(player->play());
  // Stops 10 ms short of the end. The next run of 20 ms then crosses it, which pins the finish to
  // within 10 ms of the clip's length.
  plat::MainLoop::main().runFor(plat::seconds(player->duration() - 0.01));
  EXPECT_TRUE(player->isPlaying());
  EXPECT_EQ(counter->finished, 0);
  plat::MainLoop::main().runFor(plat::seconds(0.02));
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(counter->finished, 1);
  EXPECT_TRUE(counter->successfully);
  // Runs well past the end to show that no second finish follows.
  plat::MainLoop::main().runFor(plat::seconds(3));
  EXPECT_EQ(counter->finished, 1);

  // Paused half way, the rest plays after the resume; a stop tells nothing.
  player->play();
  plat::MainLoop::main().runFor(plat::seconds(0.5));
  player->pause();
  EXPECT_NEAR(player->currentTime(), 0.5, 1e-6);
  // Two seconds is longer than the whole clip, so a pause that let the end timer run on would
  // raise the count here.
  plat::MainLoop::main().runFor(plat::seconds(2));
  EXPECT_EQ(counter->finished, 1);
  player->play();
  // Half a second was played before the pause, so only the duration less 0.5 s remains; the extra
  // 10 ms carries the clock over the end.
  plat::MainLoop::main().runFor(plat::seconds(player->duration() - 0.5 + 0.01));
  EXPECT_EQ(counter->finished, 2);
  player->play();
  player->stop();
  plat::MainLoop::main().runFor(plat::seconds(3));
  EXPECT_EQ(counter->finished, 2);
  // The four calls of play() are the first run, the replay, the resume and the one that is
  // stopped, so a resume counts as well.
  EXPECT_EQ(player->playCount(), 4);
}

TEST_F(VoiceClipTest, MetersReadThePeakOfWhatCameSinceTheLastUpdate) {
  auto recorder = plat::AudioRecorder::create(home_.path() + "/m.mp4", voiceSettings());
  ASSERT_TRUE(recorder);
  recorder->setMeteringEnabled(true);
  ASSERT_TRUE(recorder->record());
  struct Case {
    double amplitude;
    float peak;
  };
  // Peaks are decibels relative to full scale, 20 * log10(amplitude): 0.5 gives -6.02 and 0.1
  // gives -20. Zero has no logarithm and reads as the silence constant. Full scale comes before
  // the quieter tones, so a meter that kept an old peak would fail on 0.5.
  const Case cases[] = {{0.0, plat::kAudioMeterSilence}, {1.0, 0.0f}, {0.5, -6.02f}, {0.1, -20.0f}};
  for (const Case& c : cases) {
    // The amplitude is set before the clock moves, so the whole next 0.1 s of input has the new
    // level when the meters are updated.
    tone_->setAmplitude(c.amplitude);
    clock_->advanceSeconds(0.1);
    recorder->updateMeters();
    EXPECT_NEAR(recorder->peakPowerForChannel(0), c.peak, 0.05) << c.amplitude;
  }
  // Metering off reads silence whatever comes in.
  recorder->setMeteringEnabled(false);
  EXPECT_EQ(recorder->peakPowerForChannel(0), plat::kAudioMeterSilence);
  recorder->stop();
}

TEST_F(VoiceClipTest, RecordersRefuseWhatTheyCannotWrite) {
  auto settings = voiceSettings();
  settings.formatID = 0x6C70636D;  // linear PCM
  std::string error;
  EXPECT_FALSE(plat::AudioRecorder::create(home_.path() + "/a.mp4", settings, &error));
  EXPECT_FALSE(error.empty());
  settings = voiceSettings();
  settings.numberOfChannels = 3;
  EXPECT_FALSE(plat::AudioRecorder::create(home_.path() + "/a.mp4", settings));
  // No microphone input: nothing records.
  plat::AudioRecorder::setInputSource(nullptr);
  // Creating a recorder needs no microphone; the missing input only shows when recording is asked
  // for.
  auto recorder = plat::AudioRecorder::create(home_.path() + "/a.mp4", voiceSettings());
  ASSERT_TRUE(recorder);
  EXPECT_FALSE(recorder->record());
  // A folder that does not exist cannot hold the file.
  plat::AudioRecorder::setInputSource(tone_);
  // Creation does not look at the folder either. The failure appears at prepareToRecord(), and
  // record() must not report success after it.
  auto lost = plat::AudioRecorder::create(home_.path() + "/none/a.mp4", voiceSettings());
  ASSERT_TRUE(lost);
  EXPECT_FALSE(lost->prepareToRecord());
  EXPECT_FALSE(lost->record());
}

TEST_F(VoiceClipTest, TheLoudspeakerPropertiesDecideTheOutput) {
  plat::AudioSession& session = plat::AudioSession::sharedInstance();
  ASSERT_TRUE(session.setCategory(plat::kAudioSessionCategoryPlayAndRecord));
  EXPECT_EQ(session.currentOutput(), plat::kAudioSessionPortBuiltInReceiver);
  ASSERT_TRUE(session.setProperty(plat::kAudioSessionPropertyDefaultToSpeaker, plat::kAudioSessionRouteSpeaker));
  EXPECT_TRUE(session.defaultsToSpeaker());
  EXPECT_EQ(session.currentOutput(), plat::kAudioSessionPortBuiltInSpeaker);
  // Zero takes the default back. This also clears the ground for the next step, where the speaker
  // can only come from the route override.
  ASSERT_TRUE(session.setProperty(plat::kAudioSessionPropertyDefaultToSpeaker, 0));
  EXPECT_EQ(session.currentOutput(), plat::kAudioSessionPortBuiltInReceiver);
  ASSERT_TRUE(session.setProperty(plat::kAudioSessionPropertyOverrideRoute, plat::kAudioSessionRouteSpeaker));
  EXPECT_TRUE(session.routeOverriddenToSpeaker());
  EXPECT_EQ(session.currentOutput(), plat::kAudioSessionPortBuiltInSpeaker);
  // An unknown property number is refused through the return value.
  EXPECT_FALSE(session.setProperty(0x12345678, plat::kAudioSessionRouteSpeaker));
  // 'spkr' spelled as its four bytes.
  EXPECT_EQ(plat::kAudioSessionRouteSpeaker, (uint32_t{'s'} << 24) | ('p' << 16) | ('k' << 8) | 'r');
  const auto& last = session.changes().back();
  EXPECT_EQ(last["op"].asString(), "setProperty");
  EXPECT_EQ(last["value"].asUInt(), plat::kAudioSessionRouteSpeaker);
}

}  // namespace voicecliptest
