/*
 * Compresses pictures to JPEG, either at once for a caller or on a worker thread that packs each
 * result into a finished WebSocket frame. submit puts a picture into a single slot under the mutex
 * and wakes run, which empties the slot, compresses with the lock released and passes the frame to
 * the ready callback. Both routes go through the same compression function, each with a TurboJPEG
 * handle of its own.
 */
#include "tools/host/liveview/LiveViewEncoder.h"

#include <turbojpeg.h>

#include "platform/ui/Image.h"
#include "tools/host/liveview/WebSocketReader.h"

namespace host {

namespace {
namespace liveviewencoder {
// A TurboJPEG handle for one thread's compressions.
struct Compressor {
  Compressor() : handle(tjInitCompress()) {}
  ~Compressor() {
    if (handle) tjDestroy(handle);
  }
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;
  tjhandle handle;
};

std::string jpegWith(tjhandle handle, const plat::ui::Image& picture, int quality) {
  if (!handle || picture.pixelWidth() <= 0 || picture.pixelHeight() <= 0) return {};
  const auto& pixels = picture.pixels();
  // tjCompress2 is told the width and height but not the buffer's length, so with too few pixels
  // it would read past the end.
  if (pixels.size() != static_cast<size_t>(picture.pixelWidth()) * static_cast<size_t>(picture.pixelHeight())) return {};
  // Premultiplied ARGB words in native (little-endian) order: the bytes of
  // a pixel are blue, green, red, alpha, and a premultiplied colour is the
  // colour over black.
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  const int status = tjCompress2(handle, reinterpret_cast<const unsigned char*>(pixels.data()), picture.pixelWidth(),
                                 0, picture.pixelHeight(), TJPF_BGRX, &jpeg, &size, TJSAMP_420, quality,
                                 TJFLAG_FASTDCT);
  std::string out;
  if (status == 0 && jpeg) out.assign(reinterpret_cast<const char*>(jpeg), size);
  if (jpeg) tjFree(jpeg);
  return out;
}
}  // namespace liveviewencoder
}  // namespace

std::string jpegOfPicture(const plat::ui::Image& picture, int quality) {
  liveviewencoder::Compressor compressor;
  return liveviewencoder::jpegWith(compressor.handle, picture, quality);
}

// thread_ is the last member declared, so the mutex, the slot and the flags are built before run
// starts to use them.
LiveViewEncoder::LiveViewEncoder(Ready ready) : ready_(std::move(ready)), thread_([this] { run(); }) {}

// A picture still waiting is discarded, but a compression under way finishes, its ready call
// included, before join returns; what that callback uses must live until then.
LiveViewEncoder::~LiveViewEncoder() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void LiveViewEncoder::submit(uint32_t number, std::shared_ptr<const plat::ui::Image> picture) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (waiting_) ++dropped_;
    waiting_ = std::move(picture);
    waitingNumber_ = number;
    waitingSince_ = plat::Clock::current().monotonicNow();
  }
  wake_.notify_one();
}

uint64_t LiveViewEncoder::dropped() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return dropped_;
}

void LiveViewEncoder::run() {
  liveviewencoder::Compressor compressor;
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || waiting_; });
    if (stopping_) return;
    const auto picture = std::move(waiting_);
    waiting_.reset();
    const uint32_t number = waitingNumber_;
    const plat::MonoTime handed = waitingSince_;
    // submit can refill the slot during the slow part, which is why the number and hand-over time
    // were copied out first.
    lock.unlock();
    const std::string jpeg = liveviewencoder::jpegWith(compressor.handle, *picture, kQuality);
    if (!jpeg.empty()) {
      std::string payload;
      payload.reserve(jpeg.size() + 5);
      payload.push_back(kPictureKind);
      // High byte first: number 258 goes out as 0, 0, 1, 2.
      for (int shift = 24; shift >= 0; shift -= 8) payload.push_back(static_cast<char>((number >> shift) & 0xFF));
      payload += jpeg;
      ready_(number, std::make_shared<const std::string>(webSocketFrame(kWebSocketBinary, payload)), handed);
    }
    lock.lock();
  }
}

}  // namespace host
