// BQAudioMgr: the process's player of short voice clips, and the switch of
// the shared audio session between playing and recording. One clip plays
// at a time: starting another drops the current one without its finish
// block. The chat's voice rows play clip bytes; the feed plays voice files
// by name, kept under the Documents folder and fetched, when missing, from
// the resource server's "user/audio/" folder. At the end of a clip the
// session goes back to play-and-record, the finish block runs and
// "MyNotificationStopAudio" is posted. The recorder keeps the name of the
// file it records in `recordUrlKey`. Process-wide; main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/AudioPlayer.h"

namespace plat {
class AudioSession;
}

inline constexpr const char* kNotificationStopAudio = "MyNotificationStopAudio";
// Folder of voice files under the resource base.
inline constexpr const char* kAudioResourceFolder = "user/audio/";
inline constexpr const char* kPlayFailAgainKey = "palyFailAgain";
// The table of the voice and picture rows' texts.
inline constexpr const char* kChatMediaTable = "tobrek";

class BQAudioMgr : public plat::AudioPlayerDelegate, public std::enable_shared_from_this<BQAudioMgr> {
 public:
  using FinishBlock = std::function<void()>;

  static BQAudioMgr& sharedInstance();
  static void resetForTesting();

  // The session for playback, or for play and record; both send the sound
  // to the loudspeaker and activate the session.
  void activeSessionCategoryPlay();
  void activeSessionCategoryRecord();

  // Plays the bytes. A block becomes the finish block; without one the
  // earlier block stays. Bytes that are no clip play nothing.
  void playWithData(const std::string& data, FinishBlock finish);
  // Sets the finish block (none clears it), then playWithName(name).
  void playWithName(const std::string& name, FinishBlock finish);
  // Plays Documents/name, downloading it first when it is missing.
  void playWithName(const std::string& name);
  // Downloads the file into Documents/name, then plays it.
  void loadVideoWithName(const std::string& name);
  // Stops the clip: no finish block, no notification.
  void stopPlay();

  void audioPlayerDidFinishPlaying(plat::AudioPlayer& player, bool successfully) override;

  // Where a voice file of that name lives; empty for a name that would
  // leave the Documents folder (absolute, or with a ".." component).
  static std::string localPathForName(const std::string& name);

  plat::AudioSession* session() const { return session_; }
  const std::shared_ptr<plat::AudioPlayer>& player() const { return player_; }
  bool hasFinishBlock() const { return static_cast<bool>(finishBlock_); }
  const std::string& recordUrlKey() const { return recordUrlKey_; }
  void setRecordUrlKey(const std::string& key) { recordUrlKey_ = key; }

 private:
  void activeSession(const char* category);
  static void showFailure();

  plat::AudioSession* session_ = nullptr;
  std::shared_ptr<plat::AudioPlayer> player_;
  FinishBlock finishBlock_;
  std::string recordUrlKey_;
};
