#include "platform/net/MoviePictureDecoder.h"

#include "platform/ui/MovieReader.h"

namespace plat::net {

namespace moviepictures {
// Picture times and clock times are compared with this much slack.
constexpr double kSlack = 1e-6;
}  // namespace moviepictures

MoviePictureDecoder::MoviePictureDecoder(std::string path, FirstPicture firstPicture)
    : path_(std::move(path)), firstPicture_(std::move(firstPicture)) {
  thread_ = std::thread([this] { run(); });
}

MoviePictureDecoder::~MoviePictureDecoder() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool MoviePictureDecoder::hasPicture() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return shown_.image != nullptr;
}

MoviePictureDecoder::Step MoviePictureDecoder::nextStep() const {
  using moviepictures::kSlack;
  if (!started_) return Step::First;
  if (failed_) return Step::Idle;
  if (!seekBroken_) {
    const bool backwards = target_ + kSlack < shown_.seconds && shown_.seconds > firstSeconds_ + kSlack;
    const bool farAhead = hasAhead_ && target_ > ahead_.seconds + kSeekAheadSeconds;
    if (backwards || farAhead) return Step::Seek;
  }
  if (hasAhead_ && ahead_.seconds <= target_ + kSlack) return Step::Promote;
  if (!hasAhead_ && !ended_) return Step::Ahead;
  return Step::Idle;
}

bool MoviePictureDecoder::reached(double seconds) const {
  using moviepictures::kSlack;
  if (failed_) return true;
  if (!started_) return false;
  if (!seekBroken_ && seconds + kSlack < shown_.seconds && shown_.seconds > firstSeconds_ + kSlack) return false;
  if (hasAhead_) return ahead_.seconds > seconds + kSlack;
  return ended_;
}

ui::Image::Ptr MoviePictureDecoder::pictureAt(double seconds, std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(mutex_);
  target_ = seconds;
  changed_.notify_all();
  // Real time: the limit guards the caller against a stuck decoder, it is
  // no part of the movie's time (which a test's manual clock may hold).
  changed_.wait_for(lock, limit, [&] { return stop_ || reached(seconds); });
  return shown_.image;
}

void MoviePictureDecoder::run() {
  using moviepictures::kSlack;
  ui::MovieReader reader;
  const bool opened = reader.open(path_);
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop_) {
    const Step step = nextStep();
    if (step == Step::Idle) {
      changed_.wait(lock);
      continue;
    }
    if (step == Step::Promote) {
      shown_ = std::move(ahead_);
      ahead_ = Picture{};
      hasAhead_ = false;
      changed_.notify_all();
      continue;
    }
    const double target = target_;
    lock.unlock();
    // The decoding itself runs unlocked: the reader is this thread's own.
    Picture got;
    Picture next;
    bool any = false;
    bool hasNext = false;
    bool seekFailed = false;
    switch (step) {
      case Step::First:
        any = opened && reader.readPicture(&got.image, &got.seconds);
        break;
      case Step::Ahead:
        hasNext = reader.readPicture(&next.image, &next.seconds);
        break;
      case Step::Seek: {
        if (!reader.seek(target)) {
          seekFailed = true;
          break;
        }
        // From the key picture on: the last picture not after the target
        // (or the first one) and the one after it.
        Picture read;
        while (reader.readPicture(&read.image, &read.seconds)) {
          if (!any || read.seconds <= target + kSlack) {
            got = std::move(read);
            any = true;
            continue;
          }
          next = std::move(read);
          hasNext = true;
          break;
        }
        break;
      }
      default:
        break;
    }
    lock.lock();
    switch (step) {
      case Step::First:
        started_ = true;
        failed_ = !any;
        if (any) {
          firstSeconds_ = got.seconds;
          shown_ = std::move(got);
        }
        break;
      case Step::Ahead:
        if (hasNext) ahead_ = std::move(next);
        hasAhead_ = hasNext;
        ended_ = !hasNext;
        break;
      case Step::Seek:
        if (seekFailed || !any) {
          // Where the reader stands now is not known: on from here only.
          seekBroken_ = true;
          if (!seekFailed) ended_ = true;
          break;
        }
        shown_ = std::move(got);
        ahead_ = hasNext ? std::move(next) : Picture{};
        hasAhead_ = hasNext;
        ended_ = !hasNext;
        break;
      default:
        break;
    }
    changed_.notify_all();
    if (step == Step::First && firstPicture_) {
      const bool decoded = !failed_;
      lock.unlock();
      firstPicture_(decoded);
      lock.lock();
    }
  }
}

}  // namespace plat::net
