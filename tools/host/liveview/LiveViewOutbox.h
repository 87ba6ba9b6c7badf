// LiveViewOutbox: what waits to be written to one viewer of the live view,
// in the order it goes: short notices first, then sound, then a picture of
// the screen. Pictures are never queued: the viewer has at most one on its
// way that its page has not yet said it drew, and of the pictures that
// come meanwhile only the newest waits (the others are dropped, counted),
// so a slow page sees the newest screen late and nothing piles up. Sound
// waits up to a bound of bytes; past it the oldest goes. Notices too have
// a bound, past which the viewer is told nothing more and is closed.
// Thread-safe: the main thread, the encoder and the audio threads offer,
// the viewer's own thread takes and acknowledges.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace host {

class LiveViewOutbox {
 public:
  // Bounds on what waits.
  static constexpr size_t kSoundBytes = 96 * 1024;  // some 500 ms of 48000 Hz stereo
  static constexpr size_t kNotices = 64;

  // What to write next, framed, and which picture it is (0: not one).
  struct Item {
    std::shared_ptr<const std::string> bytes;
    uint32_t picture = 0;
  };

  // The newest picture, framed: it replaces one that waits.
  void offerPicture(uint32_t number, std::shared_ptr<const std::string> bytes);
  void addSound(std::string bytes);
  // False when the notices' bound is reached: the viewer does not keep up.
  bool addNotice(std::string bytes);
  // The next thing to write, if any may go now (a picture only while none
  // is unacknowledged).
  std::optional<Item> next();
  // The page drew picture `number` (or a later one): the next may go.
  void acknowledged(uint32_t number);
  // Whether anything waits that next() would give now.
  bool ready() const;

  uint64_t picturesDropped() const;
  uint64_t soundDropped() const;

 private:
  mutable std::mutex mutex_;
  std::deque<std::string> notices_;
  std::deque<std::string> sound_;
  size_t soundBytes_ = 0;
  std::shared_ptr<const std::string> picture_;
  uint32_t pictureNumber_ = 0;
  uint32_t inFlight_ = 0;  // the picture written and not yet acknowledged (0: none)
  uint64_t picturesDropped_ = 0;
  uint64_t soundDropped_ = 0;
};

}  // namespace host
