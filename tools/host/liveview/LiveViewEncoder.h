// LiveViewEncoder: turns the pictures of the screen into the live view's
// picture messages, JPEG (TurboJPEG) on a thread of its own, so the main
// thread only draws and hands over. It holds at most one picture waiting:
// a newer one takes its place (the older is dropped, counted), so it never
// falls behind the screen. Each message is a binary WebSocket frame of
// its own, the same bytes for every viewer: "F", the picture's number
// (4 bytes, big-endian), the JPEG. Owned by the live view.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/Clock.h"

namespace plat::ui {
class Image;
}

namespace host {

// The JPEG of a picture of premultiplied pixels (transparent ones as
// black, as a screen shows nothing there); empty when it cannot be made.
std::string jpegOfPicture(const plat::ui::Image& picture, int quality);

class LiveViewEncoder {
 public:
  static constexpr int kQuality = 85;
  static constexpr char kPictureKind = 'F';

  // `ready` hears each message on the encoder's thread, with the picture's
  // number and when it was handed over (monotonic).
  using Ready = std::function<void(uint32_t number, std::shared_ptr<const std::string> message, plat::MonoTime handed)>;
  explicit LiveViewEncoder(Ready ready);
  ~LiveViewEncoder();
  LiveViewEncoder(const LiveViewEncoder&) = delete;
  LiveViewEncoder& operator=(const LiveViewEncoder&) = delete;

  // Hands a picture over (any thread); one still waiting is dropped.
  void submit(uint32_t number, std::shared_ptr<const plat::ui::Image> picture);
  uint64_t dropped() const;

 private:
  void run();

  Ready ready_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::shared_ptr<const plat::ui::Image> waiting_;
  uint32_t waitingNumber_ = 0;
  plat::MonoTime waitingSince_{};
  bool stopping_ = false;
  uint64_t dropped_ = 0;
  std::thread thread_;
};

}  // namespace host
