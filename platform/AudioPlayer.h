// AudioPlayer: plays one sound file, once or looping (number of loops: 0
// plays once, n plays n + 1 times, a negative number loops until stopped).
// Made from a file, which must exist and hold MPEG audio (an ID3 tag or a
// frame sync at its start); otherwise no player is made and the reason is
// told. This machine has no speaker: the player keeps its state (playing,
// paused) and counts its plays; the owner keeps the player. Main thread.
#pragma once

#include <memory>
#include <string>

namespace plat {

class AudioPlayer {
 public:
  // Null, with `error` set, when the file is missing or not MPEG audio.
  static std::shared_ptr<AudioPlayer> createWithContentsOfFile(const std::string& path,
                                                               std::string* error = nullptr);

  const std::string& path() const { return path_; }
  int numberOfLoops() const { return loops_; }
  void setNumberOfLoops(int loops) { loops_ = loops; }

  bool prepareToPlay() { return true; }
  // Starts or resumes; true.
  bool play();
  // Keeps the position; play() resumes.
  void pause();
  void stop();
  bool isPlaying() const { return playing_; }
  // How often play() started or resumed the sound.
  int playCount() const { return playCount_; }

 private:
  explicit AudioPlayer(std::string path) : path_(std::move(path)) {}
  std::string path_;
  int loops_ = 0;
  bool playing_ = false;
  int playCount_ = 0;
};

}  // namespace plat
