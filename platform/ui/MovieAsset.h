// MovieAsset: a movie file as the picker hands it over: its duration as a
// time value over a time scale (so callers cut whole seconds themselves),
// its picture size, its first frame as a picture, and MovieExportSession, which converts it
// into a smaller file with a quality preset on a thread of its own,
// reports its progress and ends on the main loop. Read and written through
// FFmpeg. Assets and sessions are created and finished on the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

namespace plat::ui {

// The movie media type of the pickers.
inline constexpr const char* kMediaTypeMovie = "public.movie";

// Time value over time scale, as the movie's container keeps it; a
// timescale of 0 is an invalid time.
struct MovieTime {
  int64_t value = 0;
  int32_t timescale = 0;
  bool isValid() const { return timescale > 0; }
};

class MovieAsset {
 public:
  using Ptr = std::shared_ptr<const MovieAsset>;
  // Reads the container's header; an unreadable file gives an asset whose
  // duration is invalid.
  static Ptr assetWithPath(const std::string& path);

  const std::string& path() const { return path_; }
  bool isReadable() const { return readable_; }
  // The container's duration (the longest stream when it has none).
  MovieTime duration() const { return duration_; }
  // The size the first video stream's pictures show at, upright (the
  // stream's rotation and pixel aspect applied); zero without one.
  Size naturalSize() const { return naturalSize_; }
  // The first decodable video frame, upright (the stream's rotation
  // applied); null when there is none.
  Image::Ptr copyFirstFrame() const;

 private:
  std::string path_;
  bool readable_ = false;
  MovieTime duration_;
  Size naturalSize_;
};

// Presets of the conversion.
inline constexpr const char* kMovieExportPresetMediumQuality = "MediumQuality";
// Container types of the conversion's output.
inline constexpr const char* kMovieFileTypeQuickTime = "com.apple.quicktime-movie";

enum class MovieExportStatus { Unknown, Exporting, Completed, Failed };

class MovieExportSession : public std::enable_shared_from_this<MovieExportSession> {
 public:
  MovieExportSession(MovieAsset::Ptr asset, std::string preset);
  ~MovieExportSession();

  void setOutputPath(const std::string& path) { outputPath_ = path; }
  const std::string& outputPath() const { return outputPath_; }
  void setOutputFileType(const std::string& type) { outputFileType_ = type; }
  const std::string& outputFileType() const { return outputFileType_; }

  // Starts the conversion on its own thread; `handler` runs on the main
  // loop once it ended, with status() set. Started at most once.
  void exportAsynchronously(std::function<void()> handler);
  // 0 to 1, readable from any thread while the conversion runs.
  float progress() const { return progress_.load(); }
  MovieExportStatus status() const { return status_.load(); }
  const std::string& error() const { return error_; }

  // Longest side of the medium preset's pictures.
  static constexpr int kMediumMaxSide = 480;

 private:
  bool run(std::string* error);

  MovieAsset::Ptr asset_;
  std::string preset_;
  std::string outputPath_;
  std::string outputFileType_ = kMovieFileTypeQuickTime;
  std::atomic<float> progress_{0};
  std::atomic<MovieExportStatus> status_{MovieExportStatus::Unknown};
  std::string error_;
  struct Worker;
  std::unique_ptr<Worker> worker_;
};

}  // namespace plat::ui
