#include "imkit/DrxSDK/source/base/DRXKeySettings.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "imkit/DrxSDK/source/base/DRXCCrypt.h"
#include "platform/BuildSettings.h"

namespace {

constexpr const char* kDefaultServerSet = "local";
constexpr const char* kServerSetSetting = "imServerSet";
constexpr size_t kUuidTextLength = 36;

// Both live to the end of the process: the framework's threads read the
// server set until it ends.
std::mutex& SetMutex() {
  static auto* mutex = new std::mutex();
  return *mutex;
}

// The host's choice; empty: the build's "imServerSet" setting, which the
// IM core reads too, so both halves of the kit use one server set.
std::string& HostSet() {
  static auto* name = new std::string();
  return *name;
}

// 8-4-4-4-12 upper-case hexadecimal digits.
bool IsCanonicalUuidText(const std::string& text) {
  if (text.size() != kUuidTextLength) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!std::isdigit(static_cast<unsigned char>(c)) && !(c >= 'A' && c <= 'F')) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string DRXKeySettings::ServerSet() {
  {
    std::lock_guard<std::mutex> lock(SetMutex());
    if (!HostSet().empty()) return HostSet();
  }
  return plat::BuildSettings::shared().string(kServerSetSetting, kDefaultServerSet);
}

void DRXKeySettings::SetServerSet(const std::string& name) {
  std::lock_guard<std::mutex> lock(SetMutex());
  HostSet() = name;
}

std::optional<DRXKeySettings::Key> DRXKeySettings::DefaultTransportKey() {
  Key key{};
  const auto bytes = plat::BuildSettings::shared().hexBytes(
      "imServerSets." + ServerSet() + ".drxDefaultKey", key.size());
  if (!bytes) return std::nullopt;
  std::copy(bytes->begin(), bytes->end(), key.begin());
  return key;
}

std::optional<DRXKeySettings::Key> DRXKeySettings::FileKey() {
  const std::string text =
      plat::BuildSettings::shared().string("imServerSets." + ServerSet() + ".drxFileKeyText");
  if (!IsCanonicalUuidText(text)) return std::nullopt;
  Key key{};
  DRXCCrypt::Md5(key.data(), reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()));
  return key;
}
