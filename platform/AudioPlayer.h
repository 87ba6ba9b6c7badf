// AudioPlayer: plays one sound, once or looping (number of loops: 0 plays
// once, n plays n + 1 times, a negative number loops until stopped).
//
// Two kinds are made. From a file holding MPEG audio (an ID3 tag or a frame
// sync at its start), whose length is not read: it plays until stopped.
// From the bytes of a voice clip (AAC in MP4, AudioClip.h), decoded when
// the player is made: it plays for the clip's length on the platform clock
// and then tells its delegate, on the main loop, that it finished. Bytes or
// files that do not hold such sound make no player, and the reason is told.
//
// This machine has no speaker: the player keeps its state (playing,
// paused, position) and counts its plays; the owner keeps the player.
// Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/MainLoop.h"

namespace plat {

class AudioPlayer;

class AudioPlayerDelegate {
 public:
  virtual ~AudioPlayerDelegate() = default;
  // The sound played to its end (`successfully`: it was decoded whole).
  virtual void audioPlayerDidFinishPlaying(AudioPlayer& player, bool successfully) {
    (void)player;
    (void)successfully;
  }
};

class AudioPlayer : public std::enable_shared_from_this<AudioPlayer> {
 public:
  // Null, with `error` set, when the file is missing or not MPEG audio.
  static std::shared_ptr<AudioPlayer> createWithContentsOfFile(const std::string& path,
                                                               std::string* error = nullptr);
  // Null, with `error` set, when the bytes are not a decodable clip.
  static std::shared_ptr<AudioPlayer> createWithData(const std::vector<uint8_t>& data,
                                                     std::string* error = nullptr);

  // The file made from; empty for a player made from bytes.
  const std::string& path() const { return path_; }
  int numberOfLoops() const { return loops_; }
  void setNumberOfLoops(int loops) { loops_ = loops; }
  // Seconds of one play of the clip; 0 when not known (file players).
  double duration() const { return duration_; }
  // Seconds into the present play.
  double currentTime() const;

  void setDelegate(std::weak_ptr<AudioPlayerDelegate> delegate) { delegate_ = std::move(delegate); }
  AudioPlayerDelegate* delegate() const { return delegate_.lock().get(); }

  bool prepareToPlay() { return true; }
  // Starts or resumes; true.
  bool play();
  // Keeps the position; play() resumes.
  void pause();
  // Keeps the position; no finish is told.
  void stop();
  bool isPlaying() const { return playing_; }
  // How often play() started or resumed the sound.
  int playCount() const { return playCount_; }

 private:
  AudioPlayer(std::string path, double duration) : path_(std::move(path)), duration_(duration) {}
  void scheduleEnd();
  void reachedEnd();

  std::string path_;
  double duration_ = 0;
  int loops_ = 0;
  int loopsPlayed_ = 0;
  bool playing_ = false;
  int playCount_ = 0;
  // Position when not playing; while playing, the time the position was 0.
  double position_ = 0;
  MonoTime startedAt_{};
  Timer endTimer_;
  std::weak_ptr<AudioPlayerDelegate> delegate_;
};

}  // namespace plat
