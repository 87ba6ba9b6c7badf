/*
 * Plays one voice clip at a time, from bytes or from a named file, and moves the audio session
 * between playback and play-and-record around it. The calls by name end in playWithData when the
 * file is there and in a download when it is not; the download's success leads back to
 * playWithName. player_ is set only while a clip is loaded, whereas finishBlock_ outlives the clip
 * and stays until another block replaces or clears it.
 */
#include "app/chat/BQAudioMgr.h"

#include "app/core/AppServerMgr.h"
#include "app/core/FileHelper.h"
#include "app/core/HttpHelper.h"
#include "app/core/LangUtil.h"
#include "platform/AppPaths.h"
#include "platform/AudioSession.h"
#include "platform/FileManager.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Toast.h"

namespace bqaudiomgr {
std::shared_ptr<BQAudioMgr>& instance() {
  static std::shared_ptr<BQAudioMgr> mgr;
  return mgr;
}
}  // namespace bqaudiomgr

BQAudioMgr& BQAudioMgr::sharedInstance() {
  auto& mgr = bqaudiomgr::instance();
  // Made as a shared object because the player's delegate and the download blocks take weak
  // pointers from weak_from_this().
  if (!mgr) mgr = std::make_shared<BQAudioMgr>();
  return *mgr;
}

void BQAudioMgr::resetForTesting() {
  auto& mgr = bqaudiomgr::instance();
  if (mgr && mgr->player_) mgr->player_->setDelegate({});
  mgr.reset();
}

void BQAudioMgr::activeSession(const char* category) {
  plat::AudioSession& session = plat::AudioSession::sharedInstance();
  session_ = &session;
  // Failures of these calls change nothing the player or recorder needs.
  session.setCategory(category);
  session.setProperty(plat::kAudioSessionPropertyOverrideRoute, plat::kAudioSessionRouteSpeaker);
  session.setProperty(plat::kAudioSessionPropertyDefaultToSpeaker, plat::kAudioSessionRouteSpeaker);
  session.setActive(true);
}

void BQAudioMgr::activeSessionCategoryPlay() { activeSession(plat::kAudioSessionCategoryPlayback); }

void BQAudioMgr::activeSessionCategoryRecord() { activeSession(plat::kAudioSessionCategoryPlayAndRecord); }

void BQAudioMgr::playWithData(const std::string& data, FinishBlock finish) {
  activeSessionCategoryPlay();
  // An empty block leaves the stored one alone. playWithName relies on this: it stores the block
  // first, and the file's bytes are then played with nullptr.
  if (finish) finishBlock_ = std::move(finish);
  if (player_) {
    if (player_->isPlaying()) player_->stop();
    // Cut off before the new player starts, so that the old clip's end cannot run the new clip's
    // finish block.
    player_->setDelegate({});
    player_.reset();
  }
  auto player = plat::AudioPlayer::createWithData(std::vector<uint8_t>(data.begin(), data.end()));
  // The old clip is already gone here, so bytes that are no clip leave player_ null.
  if (!player) return;
  player_ = player;
  player_->setDelegate(weak_from_this());
  player_->play();
}

void BQAudioMgr::playWithName(const std::string& name, FinishBlock finish) {
  // Stored before the file is looked for, so it also survives a download, whose success calls
  // playWithName without a block.
  finishBlock_ = std::move(finish);
  playWithName(name);
}

std::string BQAudioMgr::localPathForName(const std::string& name) {
  return FileHelper::pathInFolder(plat::AppPaths::documents(), name);
}

void BQAudioMgr::showFailure() {
  plat::ui::Toast::tip(LangUtil::langForKey(kPlayFailAgainKey, kChatMediaTable));
}

void BQAudioMgr::playWithName(const std::string& name) {
  const std::string path = localPathForName(name);
  if (path.empty()) {
    showFailure();
    return;
  }
  bool isDirectory = false;
  // A folder of that name counts as a missing file and leads to the download.
  if (plat::FileManager::fileExists(path, &isDirectory) && !isDirectory) {
    const auto bytes = plat::FileManager::contentsOfFile(path);
    playWithData(bytes.value_or(std::string()), nullptr);
    return;
  }
  loadVideoWithName(name);
}

void BQAudioMgr::loadVideoWithName(const std::string& name) {
  const std::string path = localPathForName(name);
  if (path.empty()) {
    showFailure();
    return;
  }
  const std::string url = AppServerMgr::sharedInstance().getResUrl() + kAudioResourceFolder + name;
  const size_t slash = path.rfind('/');
  // The name may hold subfolders, so the parent folder is made first: for "a/b" that is the folder
  // "a" under Documents.
  plat::FileManager::createDirectory(path.substr(0, slash), true);
  std::weak_ptr<BQAudioMgr> weak = weak_from_this();
  HttpHelper::sharedInstance().downloadFileWithUrl(
      url, path,
      [weak, name](const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        // The file is there now, unless it was taken away meanwhile: a
        // second failure is not fetched again.
        bool isDirectory = false;
        const std::string local = localPathForName(name);
        if (plat::FileManager::fileExists(local, &isDirectory) && !isDirectory) {
          self->playWithName(name);
        } else {
          showFailure();
        }
      },
      [](const std::string&) { showFailure(); });
}

void BQAudioMgr::stopPlay() {
  // The session goes back to play-and-record only when a clip was really playing; a player that is
  // not playing is just dropped.
  if (player_ && player_->isPlaying()) {
    activeSessionCategoryRecord();
    player_->stop();
  }
  if (player_) player_->setDelegate({});
  player_.reset();
}

void BQAudioMgr::audioPlayerDidFinishPlaying(plat::AudioPlayer& player, bool /*successfully*/) {
  activeSessionCategoryRecord();
  // Idle again: the finished player goes.
  if (player_.get() == &player) {
    player_->setDelegate({});
    player_.reset();
  }
  // The block may start another clip, which must not lose it.
  if (finishBlock_) {
    // A copy is run because a playWithName inside the block assigns finishBlock_, which would
    // destroy the function while it runs. The member is not cleared, so a later clip started
    // without a block runs it again at its end.
    FinishBlock block = finishBlock_;
    block();
  }
  // Posted last and also when there is no block, so observers may hear it after the block has
  // started the next clip.
  plat::NotificationCenter::defaultCenter().postNotificationName(kNotificationStopAudio);
}
