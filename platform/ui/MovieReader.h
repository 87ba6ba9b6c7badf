// MovieReader: the pictures of a movie file's first video stream, read in
// order, each upright (the stream's rotation applied) with its time in
// seconds from the movie's start; and seeking to the key picture at or
// before a time. Opens plain MP4/QuickTime files only, as MovieAsset does.
// Used by one thread at a time (the movie player's decoding thread, the
// asset's first frame); the pictures it makes may go to any thread.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Image.h"

namespace plat::ui {

class MovieReader {
 public:
  MovieReader();
  ~MovieReader();
  MovieReader(const MovieReader&) = delete;
  MovieReader& operator=(const MovieReader&) = delete;

  // Opens the movie and its picture decoder; false when it has no
  // decodable video stream.
  bool open(const std::string& path);
  // The next picture and its time; false at the end of the pictures or on
  // an error.
  bool readPicture(Image::Ptr* picture, double* seconds);
  // The next readPicture starts at the key picture at or before `seconds`;
  // false when the movie cannot seek.
  bool seek(double seconds);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat::ui
