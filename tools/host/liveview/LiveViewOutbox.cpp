/*
 * Every method holds the one mutex for its whole body, so offers, takes and acknowledgements never
 * interleave. Handing out a picture shuts the gate for the next one until acknowledged() clears
 * inFlight_; notices and sound pass regardless.
 */
#include "tools/host/liveview/LiveViewOutbox.h"

namespace host {

void LiveViewOutbox::offerPicture(uint32_t number, std::shared_ptr<const std::string> bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A picture already given out by next() has left picture_, so only one never sent counts as
  // dropped.
  if (picture_) ++picturesDropped_;
  picture_ = std::move(bytes);
  pictureNumber_ = number;
}

void LiveViewOutbox::addSound(std::string bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  soundBytes_ += bytes.size();
  sound_.push_back(std::move(bytes));
  // The newest chunk stays even when it alone exceeds the bound: 100000 bytes against 98304 are
  // kept.
  while (soundBytes_ > kSoundBytes && sound_.size() > 1) {
    soundBytes_ -= sound_.front().size();
    sound_.pop_front();
    ++soundDropped_;
  }
}

bool LiveViewOutbox::addNotice(std::string bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (notices_.size() >= kNotices) return false;
  notices_.push_back(std::move(bytes));
  return true;
}

std::optional<LiveViewOutbox::Item> LiveViewOutbox::next() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!notices_.empty()) {
    Item item{std::make_shared<const std::string>(std::move(notices_.front())), 0};
    notices_.pop_front();
    return item;
  }
  if (!sound_.empty()) {
    // The size is read before the move below empties the string.
    soundBytes_ -= sound_.front().size();
    Item item{std::make_shared<const std::string>(std::move(sound_.front())), 0};
    sound_.pop_front();
    return item;
  }
  if (picture_ && inFlight_ == 0) {
    Item item{std::move(picture_), pictureNumber_};
    picture_.reset();
    // Numbers must start above 0: a picture numbered 0 would leave the gate open.
    inFlight_ = pictureNumber_;
    return item;
  }
  return std::nullopt;
}

void LiveViewOutbox::acknowledged(uint32_t number) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Numbers only grow; an old or unknown one frees nothing.
  if (inFlight_ != 0 && number >= inFlight_) inFlight_ = 0;
}

bool LiveViewOutbox::ready() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Mirrors the conditions in next(); change both together.
  return !notices_.empty() || !sound_.empty() || (picture_ && inFlight_ == 0);
}

uint64_t LiveViewOutbox::picturesDropped() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return picturesDropped_;
}

uint64_t LiveViewOutbox::soundDropped() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return soundDropped_;
}

}  // namespace host
