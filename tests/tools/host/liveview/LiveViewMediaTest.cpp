// A browser's microphone and camera as the application's: the page's
// samples at its rate given at the reader's (a tone keeps its pitch),
// within a bound of what waits, silent until enough came after running
// dry; the page's JPEG pictures as the rig's two-plane pictures, at the
// size asked, and refused when too large or broken.
#include "tools/host/liveview/LiveViewMedia.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"

namespace liveviewmediatest {

std::vector<int16_t> tone(double frequency, int rate, size_t count, size_t from = 0) {
  std::vector<int16_t> out(count);
  for (size_t i = 0; i < count; ++i) {
    out[i] = static_cast<int16_t>(10000 * std::sin(2 * M_PI * frequency * static_cast<double>(from + i) / rate));
  }
  return out;
}

TEST(LiveViewMediaTest, TheMicrophoneGivesThePagesSoundAtTheReadersRateAndChannels) {
  struct Case {
    int pageRate;
    int readRate;
    int channels;
  };
  for (const Case c : {Case{48000, 16000, 1}, Case{48000, 48000, 2}, Case{44100, 16000, 1}, Case{16000, 48000, 1}}) {
    host::LiveViewMicrophone microphone;
    std::vector<float> heard;
    // The page's chunks of 1024 samples, and a reader's 20 ms buffers in
    // between, as the two come.
    size_t sent = 0;
    const size_t frames = static_cast<size_t>(c.readRate / 50);
    for (int round = 0; round < 60; ++round) {
      const auto chunk = tone(660, c.pageRate, 1024, sent);
      ASSERT_TRUE(microphone.hear(chunk.data(), chunk.size(), c.pageRate));
      sent += chunk.size();
      while (microphone.waitingSeconds() > 0.07) {
        std::vector<float> buffer(frames * static_cast<size_t>(c.channels));
        microphone.read(buffer.data(), frames, c.readRate, c.channels);
        for (size_t i = 0; i < frames; ++i) {
          for (int k = 1; k < c.channels; ++k) {
            ASSERT_EQ(buffer[i * c.channels + k], buffer[i * c.channels]) << "each channel the same";
          }
          heard.push_back(buffer[i * static_cast<size_t>(c.channels)]);
        }
      }
    }
    ASSERT_GT(heard.size(), static_cast<size_t>(c.readRate / 2)) << c.pageRate << " to " << c.readRate;
    // The pitch from the rising zero crossings: 660 Hz at the reader's rate.
    size_t rising = 0;
    for (size_t i = 1; i < heard.size(); ++i) rising += heard[i - 1] < 0 && heard[i] >= 0;
    EXPECT_NEAR(static_cast<double>(rising) * c.readRate / static_cast<double>(heard.size()), 660, 10)
        << c.pageRate << " to " << c.readRate;
    // Near the page's loudness: nothing lost to silence in between.
    double energy = 0;
    for (const float v : heard) energy += v * v;
    EXPECT_NEAR(std::sqrt(energy / heard.size()), 10000.0 / 32768 / std::sqrt(2.0), 0.03) << c.pageRate;
  }
}

TEST(LiveViewMediaTest, TheMicrophoneKeepsABoundAndAfterRunningDryWaitsForEnough) {
  host::LiveViewMicrophone microphone;
  std::vector<float> buffer(320);
  // Nothing heard yet: silence.
  microphone.read(buffer.data(), 320, 16000, 1);
  EXPECT_EQ(*std::max_element(buffer.begin(), buffer.end()), 0.0f);
  // A second of the page's sound, at once: only the last kKeptSeconds wait.
  const auto second = tone(440, 48000, 48000);
  ASSERT_TRUE(microphone.hear(second.data(), second.size(), 48000));
  EXPECT_NEAR(microphone.waitingSeconds(), host::LiveViewMicrophone::kKeptSeconds, 0.001);
  // Rates no microphone has are refused.
  EXPECT_FALSE(microphone.hear(second.data(), 10, 1000));
  EXPECT_FALSE(microphone.hear(second.data(), 10, 500000));
  // Read dry (a read finds nothing), then a little comes: still silence
  // until kPrimeSeconds came.
  while (microphone.waitingSeconds() > 0) microphone.read(buffer.data(), 320, 16000, 1);
  microphone.read(buffer.data(), 320, 16000, 1);
  EXPECT_EQ(*std::max_element(buffer.begin(), buffer.end()), 0.0f);
  const auto little = tone(440, 48000, 960);  // 20 ms
  ASSERT_TRUE(microphone.hear(little.data(), little.size(), 48000));
  microphone.read(buffer.data(), 320, 16000, 1);
  EXPECT_EQ(*std::max_element(buffer.begin(), buffer.end()), 0.0f);
  const auto more = tone(440, 48000, 3840, 960);  // 80 ms more
  ASSERT_TRUE(microphone.hear(more.data(), more.size(), 48000));
  microphone.read(buffer.data(), 320, 16000, 1);
  EXPECT_GT(*std::max_element(buffer.begin(), buffer.end()), 0.2f);
}

// A JPEG of one colour, width x height.
std::string flatJpeg(int width, int height, plat::ui::Color colour) {
  auto picture = plat::ui::drawImage({static_cast<double>(width), static_cast<double>(height)}, true, 1,
                                     [&](plat::ui::GraphicsContext& ctx) {
                                       ctx.setFillColor(colour);
                                       ctx.fillRect({0, 0, static_cast<double>(width), static_cast<double>(height)});
                                     });
  const auto bytes = picture->jpegData(0.95);
  return std::string(bytes.begin(), bytes.end());
}

TEST(LiveViewMediaTest, TheCamerasPicturesAreThePagesAtTheSizeAsked) {
  host::LiveViewCamera camera;
  std::vector<uint8_t> luma(480 * 360);
  std::vector<uint8_t> chroma(480 * 180);
  // Nothing taken yet: no picture.
  EXPECT_FALSE(camera.fill(luma.data(), 480, chroma.data(), 480, 480, 360));
  // A pure red picture of another size, stretched: full-range BT.601.
  ASSERT_TRUE(camera.take(flatJpeg(320, 240, plat::ui::Color::rgba(1, 0, 0)), 480, 360));
  ASSERT_TRUE(camera.fill(luma.data(), 480, chroma.data(), 480, 480, 360));
  for (const size_t at : {size_t{0}, luma.size() / 2, luma.size() - 1}) EXPECT_NEAR(luma[at], 76, 3) << at;
  EXPECT_NEAR(chroma[0], 85, 3);   // Cb
  EXPECT_NEAR(chroma[1], 255, 3);  // Cr
  // The sessions' size changed since: the same picture at the new size,
  // into rows with padding.
  std::vector<uint8_t> wide(640 * 2 * 480);
  std::vector<uint8_t> wideChroma(640 * 2 * 240);
  ASSERT_TRUE(camera.fill(wide.data(), 1280, wideChroma.data(), 1280, 640, 480));
  EXPECT_NEAR(wide[479 * 1280 + 639], 76, 3);
  EXPECT_EQ(wide[479 * 1280 + 640], 0) << "the padding is left alone";
  EXPECT_EQ(camera.taken(), 2u);

  // Refused: broken bytes, an odd size asked, a picture over the limit;
  // the last good picture stays.
  EXPECT_FALSE(camera.take("not a jpeg", 480, 360));
  EXPECT_FALSE(camera.take(flatJpeg(32, 32, plat::ui::Color::rgba(0, 0, 1)), 481, 360));
  EXPECT_FALSE(camera.take(flatJpeg(2000, 1100, plat::ui::Color::rgba(0, 0, 1)), 480, 360));
  ASSERT_TRUE(camera.fill(luma.data(), 480, chroma.data(), 480, 480, 360));
  EXPECT_NEAR(luma[0], 76, 3);
}

}  // namespace liveviewmediatest
