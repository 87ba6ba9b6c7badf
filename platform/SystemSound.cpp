#include "platform/SystemSound.h"

#include <map>
#include <mutex>

#include "platform/FileManager.h"

namespace plat {

namespace {
constexpr size_t kHeaderBytes = 12;

struct SoundRegistry {
  std::mutex mutex;
  std::map<SystemSoundID, std::string> sounds;
  SystemSoundID next = 1;
  std::vector<SystemSound::Played> played;
};

bool isSystemSound(SystemSoundID sound) {
  return sound == kSystemSoundVibrate || sound == kSystemSoundNewMessage;
}

SoundRegistry& soundRegistry() {
  static SoundRegistry* r = new SoundRegistry();
  return *r;
}

bool looksLikeSound(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < kHeaderBytes) return false;
  const std::string head(bytes.begin(), bytes.begin() + kHeaderBytes);
  const bool wave = head.compare(0, 4, "RIFF") == 0 && head.compare(8, 4, "WAVE") == 0;
  const bool aiff = head.compare(0, 4, "FORM") == 0 &&
                    (head.compare(8, 4, "AIFF") == 0 || head.compare(8, 4, "AIFC") == 0);
  const bool caf = head.compare(0, 4, "caff") == 0;
  return wave || aiff || caf;
}

void record(SystemSoundID sound, bool alert) {
  SoundRegistry& r = soundRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (isSystemSound(sound)) {
    r.played.push_back({sound, std::string(), alert});
    return;
  }
  auto it = r.sounds.find(sound);
  if (it == r.sounds.end()) return;
  r.played.push_back({sound, it->second, alert});
}
}  // namespace

SystemSoundID SystemSound::create(const std::string& path) {
  const auto bytes = FileManager::dataOfFile(path);
  if (!bytes || !looksLikeSound(*bytes)) return 0;
  SoundRegistry& r = soundRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  while (isSystemSound(r.next)) ++r.next;
  const SystemSoundID id = r.next++;
  r.sounds[id] = path;
  return id;
}

void SystemSound::play(SystemSoundID sound) { record(sound, false); }
void SystemSound::playAlert(SystemSoundID sound) { record(sound, true); }

void SystemSound::dispose(SystemSoundID sound) {
  SoundRegistry& r = soundRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.sounds.erase(sound);
}

bool SystemSound::isRegistered(SystemSoundID sound) {
  SoundRegistry& r = soundRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return isSystemSound(sound) || r.sounds.count(sound) > 0;
}

std::vector<SystemSound::Played> SystemSound::playedSounds() {
  SoundRegistry& r = soundRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.played;
}

void SystemSound::resetForTesting() {
  SoundRegistry& r = soundRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.sounds.clear();
  r.played.clear();
}

}  // namespace plat
