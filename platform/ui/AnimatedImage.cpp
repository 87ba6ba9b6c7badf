/*
 * Decodes GIF bytes into whole premultiplied pictures with their delays, and maps elapsed time to
 * the picture to show. The bytes pass a signature check, then the reader and decoder are opened
 * and each packet is sent and its frames drained. Breaking a limit throws the whole animation
 * away, while damage ends decoding and keeps what came before. Loading by name runs the same path
 * on a bundle file and attaches the name to a copy.
 */
#include "platform/ui/AnimatedImage.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/Bundle.h"
#include "platform/MediaMemoryInput.h"

namespace plat::ui {

namespace {
namespace gifreader {

// The GIF reader's time base: delays are counted in hundredths.
constexpr int64_t kHundredthsPerSecond = 100;

// Opens the bytes with the GIF reader only (nothing else is probed) and
// its decoder, for a canvas within the decoder's limits.
bool open(MediaMemoryInput& in) {
  // FFmpeg's own log would print every complaint about a damaged file;
  // failures are told through the answer.
  static const bool quiet = [] {
    // Runs once and changes the log level for the whole process. It only ever makes logging
    // quieter, so a stricter level set elsewhere stands.
    if (av_log_get_level() > AV_LOG_FATAL) av_log_set_level(AV_LOG_FATAL);
    return true;
  }();
  (void)quiet;
  if (!in.open("gif") || in.format->nb_streams < 1) return false;
  const AVCodecParameters& parameters = *in.format->streams[0]->codecpar;
  // Tested before the decoder is opened, so a canvas with an empty side or beyond the limits costs
  // no decoding.
  if (parameters.codec_id != AV_CODEC_ID_GIF || parameters.width <= 0 || parameters.height <= 0 ||
      !codec::fitsDecodeLimits(static_cast<uint64_t>(parameters.width), static_cast<uint64_t>(parameters.height))) {
    return false;
  }
  return in.openDecoder(parameters);
}

// The decoded picture as premultiplied ARGB; null for a format the
// decoder should not give.
std::shared_ptr<Image> pictureOf(const AVFrame& frame) {
  const bool rgb = frame.format == AV_PIX_FMT_RGB32;
  const bool indexed = frame.format == AV_PIX_FMT_PAL8;
  if (!rgb && !indexed) return nullptr;
  auto image = std::make_shared<Image>(frame.width, frame.height, 1);
  std::vector<uint32_t>& pixels = image->mutablePixels();
  // A paletted frame holds one index byte per pixel in plane 0 and its 32-bit colours in plane 1.
  const auto* palette = indexed ? reinterpret_cast<const uint32_t*>(frame.data[1]) : nullptr;
  for (int y = 0; y < frame.height; ++y) {
    // Rows are stepped by linesize, which can exceed the width in bytes because of padding.
    const uint8_t* row = frame.data[0] + static_cast<ptrdiff_t>(y) * frame.linesize[0];
    for (int x = 0; x < frame.width; ++x) {
      uint32_t p = 0;
      if (indexed) {
        p = palette[row[x]];
      } else {
        std::memcpy(&p, row + static_cast<ptrdiff_t>(x) * 4, 4);
      }
      const uint32_t a = p >> 24;
      // Scales a colour channel by alpha, rounding to nearest, and puts it back in its place: 200
      // at alpha 128 gives (25600 + 127) / 255 = 100. Full alpha leaves the value unchanged.
      const auto channel = [&](int at) { return (((p >> at) & 0xFF) * a + 127) / 255 << at; };
      pixels[static_cast<size_t>(y) * frame.width + x] = a == 0 ? 0 : (a << 24) | channel(16) | channel(8) | channel(0);
    }
  }
  return image;
}

}  // namespace gifreader
}  // namespace

bool AnimatedImage::isGif(const std::vector<uint8_t>& data) {
  return data.size() >= 6 && (std::memcmp(data.data(), "GIF87a", 6) == 0 || std::memcmp(data.data(), "GIF89a", 6) == 0);
}

AnimatedImage::Ptr AnimatedImage::animatedImageWithGIFData(const std::vector<uint8_t>& data) {
  namespace gr = gifreader;
  if (!isGif(data)) return nullptr;
  MediaMemoryInput in(data);
  if (!gr::open(in)) return nullptr;
  auto animation = std::make_shared<AnimatedImage>();
  const AVRational timeBase = in.format->streams[0]->time_base;
  uint64_t pixels = 0;
  bool refused = false;
  bool broken = false;
  // Each picture that comes out, with its delay in hundredths.
  const auto take = [&]() {
    while (!refused) {
      const int got = avcodec_receive_frame(in.codec, in.frame);
      // EAGAIN means the decoder wants another packet and EOF that it is fully drained; neither is
      // a failure.
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
      if (got < 0) {
        broken = true;
        return;
      }
      const AVFrame& f = *in.frame;
      const bool sameCanvas = animation->images_.empty() || (f.width == animation->images_.front()->pixelWidth() &&
                                                             f.height == animation->images_.front()->pixelHeight());
      // Counted before the picture is converted, so the one that crosses the limit is not copied.
      // Clamping at 0 keeps a negative size from becoming a huge unsigned number.
      pixels += static_cast<uint64_t>(std::max(f.width, 0)) * static_cast<uint64_t>(std::max(f.height, 0));
      if (!sameCanvas || pixels > codec::kMaxDecodedPixels || animation->images_.size() >= kMaxPictures) {
        refused = true;
        return;
      }
      auto picture = gr::pictureOf(f);
      if (!picture) {
        broken = true;
        av_frame_unref(in.frame);
        return;
      }
      // Converts from the stream's time base: 7 units of 1/100 s are 7 hundredths, stored as 70
      // ms. A negative duration counts as zero.
      const int64_t hundredths = av_rescale_q(std::max<int64_t>(f.pkt_duration, 0), timeBase,
                                              AVRational{1, static_cast<int>(gr::kHundredthsPerSecond)});
      animation->images_.push_back(std::move(picture));
      animation->delays_.push_back(std::chrono::milliseconds(hundredths * 10));
      av_frame_unref(in.frame);
    }
  };
  while (!refused && !broken) {
    const int read = av_read_frame(in.format, in.packet);
    // End of file and a read error both land here, and the pictures so far are kept.
    if (read < 0) break;
    const bool ours = in.packet->stream_index == 0;
    const int sent = ours ? avcodec_send_packet(in.codec, in.packet) : 0;
    // Released before the result is tested, so leaving the loop on a failed send holds no packet
    // data.
    av_packet_unref(in.packet);
    if (sent < 0) break;
    take();
  }
  // A null packet tells the decoder that input has ended, so frames it still holds come out.
  if (!refused && !broken && avcodec_send_packet(in.codec, nullptr) >= 0) take();
  if (refused || animation->images_.empty()) return nullptr;
  for (Duration d : animation->delays_) animation->duration_ += d;
  return animation;
}

AnimatedImage::Ptr AnimatedImage::animatedImageNamed(const std::string& fileName) {
  const auto path = Bundle::main().pathForResource(fileName, "");
  if (!path) return nullptr;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return nullptr;
  const std::vector<uint8_t> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto decoded = animatedImageWithGIFData(data);
  if (!decoded) return nullptr;
  // The decoded object is const, so the name goes on a copy; the pictures are held by pointer and
  // are shared, not duplicated.
  auto named = std::make_shared<AnimatedImage>(*decoded);
  named->name_ = fileName;
  return named;
}

Size AnimatedImage::size() const { return images_.empty() ? Size{} : images_.front()->size(); }

size_t AnimatedImage::indexAt(Duration elapsed) const {
  if (images_.size() < 2 || duration_ <= Duration::zero()) return 0;
  Duration into = elapsed % duration_;
  // The remainder keeps the sign of elapsed, so a time before the start wraps to the end of a
  // pass.
  if (into < Duration::zero()) into += duration_;
  for (size_t i = 0; i < delays_.size(); ++i) {
    // With delays of 100, 50 and 200 ms, 480 ms is 130 ms into the second pass; taking off 100
    // leaves 30, which is under 50, so the index is 1. A picture with zero delay is stepped over.
    if (into < delays_[i]) return i;
    into -= delays_[i];
  }
  return delays_.size() - 1;
}

}  // namespace plat::ui
