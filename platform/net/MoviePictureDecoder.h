// MoviePictureDecoder: the pictures of a movie item, decoded on a thread
// of its own. It keeps the picture for the last time it was asked for and
// at most one picture beyond that time: asked for a later time it moves on
// picture by picture (or seeks, for a jump backwards or far ahead). The
// first picture is decoded at once; `firstPicture` hears, on the decoding
// thread, whether there is one. Owned by its MediaPlayerItem (main
// thread); the destructor stops and joins the thread.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/ui/Image.h"

namespace plat::net {

class MoviePictureDecoder {
 public:
  using FirstPicture = std::function<void(bool decoded)>;
  MoviePictureDecoder(std::string path, FirstPicture firstPicture);
  ~MoviePictureDecoder();
  MoviePictureDecoder(const MoviePictureDecoder&) = delete;
  MoviePictureDecoder& operator=(const MoviePictureDecoder&) = delete;

  // True once a picture is there to show.
  bool hasPicture() const;
  // The picture for `seconds` from the movie's start: the last one whose
  // time is not after it (the first picture before that). Waits until the
  // thread has reached it, at most `limit` of real time, and gives what it
  // has then; null while there is no picture.
  ui::Image::Ptr pictureAt(double seconds, std::chrono::milliseconds limit);

  // A jump ahead beyond this many seconds past the picture in hand seeks.
  static constexpr double kSeekAheadSeconds = 1.0;

 private:
  struct Picture {
    ui::Image::Ptr image;
    double seconds = 0;
  };
  enum class Step { Idle, First, Seek, Promote, Ahead };
  void run();
  Step nextStep() const;
  bool reached(double seconds) const;

  std::string path_;
  FirstPicture firstPicture_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  // Guarded by mutex_.
  double target_ = 0;
  Picture shown_;
  Picture ahead_;
  bool hasAhead_ = false;
  double firstSeconds_ = 0;
  bool started_ = false;   // the first picture was looked for
  bool failed_ = false;    // no picture at all
  bool ended_ = false;     // no picture after ahead_/shown_
  bool seekBroken_ = false;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace plat::net
