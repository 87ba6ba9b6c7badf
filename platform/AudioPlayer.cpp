#include "platform/AudioPlayer.h"

#include "platform/FileManager.h"

namespace plat {

namespace {
bool looksLikeMpegAudio(const std::vector<uint8_t>& bytes) {
  if (bytes.size() >= 3 && bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3') return true;
  return bytes.size() >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0;
}
}  // namespace

std::shared_ptr<AudioPlayer> AudioPlayer::createWithContentsOfFile(const std::string& path,
                                                                   std::string* error) {
  const auto bytes = FileManager::dataOfFile(path);
  if (!bytes) {
    if (error) *error = "The file \"" + path + "\" cannot be opened.";
    return nullptr;
  }
  if (!looksLikeMpegAudio(*bytes)) {
    if (error) *error = "The file \"" + path + "\" is not a sound file.";
    return nullptr;
  }
  return std::shared_ptr<AudioPlayer>(new AudioPlayer(path));
}

bool AudioPlayer::play() {
  playing_ = true;
  ++playCount_;
  return true;
}

void AudioPlayer::pause() { playing_ = false; }

void AudioPlayer::stop() { playing_ = false; }

}  // namespace plat
