// AudioClip: the voice clip format of the application, MPEG-4 AAC in an
// MP4 file, read and written through FFmpeg. readAudioClip decodes a clip's
// bytes (from a peer or a file) and tells what it holds; AacMp4Writer
// encodes PCM samples into a new clip file. Used by AudioPlayer and
// AudioRecorder; any thread (each object on one thread at a time).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

struct AudioClipInfo {
  std::string codec;       // "aac"
  int sampleRate = 0;      // Hz
  int channels = 0;
  int64_t sampleFrames = 0;  // decoded samples per channel
  // Seconds of sound: sampleFrames / sampleRate.
  double duration = 0;
};

// Decodes every packet of the clip's first audio stream. Nothing when the
// bytes are not an MP4 file with an AAC stream that decodes.
std::optional<AudioClipInfo> readAudioClip(const std::vector<uint8_t>& bytes, std::string* error = nullptr);

// Writes an MP4 file with one AAC stream. open() creates (or replaces) the
// file; write() takes interleaved float samples in -1..1; finish() encodes
// what is buffered and completes the file. A writer dropped unfinished
// leaves an incomplete file.
class AacMp4Writer {
 public:
  AacMp4Writer();
  ~AacMp4Writer();
  AacMp4Writer(const AacMp4Writer&) = delete;
  AacMp4Writer& operator=(const AacMp4Writer&) = delete;

  bool open(const std::string& path, int sampleRate, int channels, int bitRate, std::string* error = nullptr);
  bool write(const float* samples, size_t frames);
  bool finish();
  bool isOpen() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace plat
