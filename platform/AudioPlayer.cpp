/*
 * Keeps the state of a sound being played without producing any output: the position follows from
 * the platform clock, and a one-shot timer stands for the end of the sound. play() sets the timer,
 * reachedEnd() starts the next loop or finishes and tells the delegate, and pause() cancels it. A
 * player with no known length gets no timer.
 */
#include "platform/AudioPlayer.h"

#include <algorithm>

#include "platform/AudioClip.h"
#include "platform/FileManager.h"

namespace plat {

namespace audioplayer {
bool looksLikeMpegAudio(const std::vector<uint8_t>& bytes) {
  if (bytes.size() >= 3 && bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3') return true;
  // A frame sync is eleven set bits: FF FB passes (FB & E0 is E0), FF D8 does not (D8 & E0 is C0).
  return bytes.size() >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0;
}
}  // namespace audioplayer

std::shared_ptr<AudioPlayer> AudioPlayer::createWithContentsOfFile(const std::string& path,
                                                                   std::string* error) {
  const auto bytes = FileManager::dataOfFile(path);
  if (!bytes) {
    if (error) *error = "The file \"" + path + "\" cannot be opened.";
    return nullptr;
  }
  if (!audioplayer::looksLikeMpegAudio(*bytes)) {
    if (error) *error = "The file \"" + path + "\" is not a sound file.";
    return nullptr;
  }
  return std::shared_ptr<AudioPlayer>(new AudioPlayer(path, 0));
}

std::shared_ptr<AudioPlayer> AudioPlayer::createWithData(const std::vector<uint8_t>& data,
                                                         std::string* error) {
  std::string why;
  const auto clip = readAudioClip(data, &why);
  if (!clip) {
    if (error) *error = "The data is not a sound clip (" + why + ").";
    return nullptr;
  }
  return std::shared_ptr<AudioPlayer>(new AudioPlayer(std::string(), clip->duration));
}

double AudioPlayer::currentTime() const {
  if (!playing_) return position_;
  const double elapsed = toSeconds(Clock::current().monotonicNow() - startedAt_);
  return duration_ > 0 ? std::min(elapsed, duration_) : elapsed;
}

bool AudioPlayer::play() {
  if (playing_) return true;
  playing_ = true;
  ++playCount_;
  // Backdated by the kept position: resumed at 3 s, the start lies 3 s in the past and
  // currentTime() goes on from 3.
  startedAt_ = Clock::current().monotonicNow() - std::chrono::duration_cast<Duration>(seconds(position_));
  scheduleEnd();
  return true;
}

void AudioPlayer::scheduleEnd() {
  if (duration_ <= 0) return;
  const double left = std::max(0.0, duration_ - currentTime());
  // The player owns the timer, so a strong pointer here would keep the player alive through its
  // own timer.
  std::weak_ptr<AudioPlayer> weak = weak_from_this();
  endTimer_ = Timer(seconds(left), false, [weak] {
    if (auto self = weak.lock()) self->reachedEnd();
  });
}

void AudioPlayer::reachedEnd() {
  if (!playing_) return;
  // With loops_ at 2, the first two ends start the sound again and the third finishes it.
  if (loops_ < 0 || loopsPlayed_ < loops_) {
    ++loopsPlayed_;
    startedAt_ = Clock::current().monotonicNow();
    scheduleEnd();
    return;
  }
  playing_ = false;
  position_ = 0;
  loopsPlayed_ = 0;
  endTimer_.invalidate();
  // The delegate may drop the player; it stays alive for the call.
  auto keep = shared_from_this();
  if (auto* d = delegate()) d->audioPlayerDidFinishPlaying(*this, true);
}

void AudioPlayer::pause() {
  if (!playing_) return;
  // Read before playing_ is cleared; afterwards currentTime() would only return the old position_.
  position_ = currentTime();
  playing_ = false;
  endTimer_.invalidate();
}

void AudioPlayer::stop() { pause(); }

}  // namespace plat
