#include "imkit/DrxSDK/source/service/AuthModule.h"

#include "imkit/DrxSDK/source/DrxLog.h"
#include "imkit/DrxSDK/source/base/DRXFileUtil.h"
#include "platform/Clock.h"

namespace {

uint32_t NowSeconds() { return uint32_t(plat::Clock::current().unixMillis() / 1000); }

}  // namespace

AuthModule::AuthModule() { loadAllUins(); }

void AuthModule::loadAllUins() {
  historyUins_.clear();
  std::string text;
  if (DRXFileUtil::DeSerialize(DRXFileUtil::GetAuthUinsPath(), false, &text)) {
    size_t start = 0;
    int stretches = 0;
    for (size_t comma = text.find(','); comma != std::string::npos && stretches < kMaxLoadedStretches;
         comma = text.find(',', start)) {
      ++stretches;
      if (comma > start) historyUins_.push_back(text.substr(start, comma - start));
      start = comma + 1;
    }
  }
  DRX_LOG(1, kDrxTagGeneral, "histroy uins(%u):", unsigned(historyUins_.size()));
  for (const std::string& uin : historyUins_) DRX_LOG(1, kDrxTagGeneral, "%s", uin.c_str());
}

void AuthModule::Replace(const std::string& uin, SigInfo info) {
  auto it = sigs_.find(uin);
  if (it == sigs_.end()) {
    info.oldKey.clear();
  } else {
    info.oldKey = it->second.d2 == info.d2 ? it->second.oldKey : it->second.key;
  }
  sigs_[uin] = std::move(info);
}

void AuthModule::NotifyLoginSuccess(const std::string& uin, const std::string& a2,
                                    const std::string& d2, const std::string& key,
                                    const std::string& ksid) {
  currentUin_ = uin;
  Replace(uin, SigInfo{a2, d2, {}, key, ksid, 0});
  AddHistoryUin(uin);
}

void AuthModule::notifyRefreshSigs(const std::string& uin, const std::string& a2,
                                   const std::string& d2, const std::string& key) {
  const uint32_t now = NowSeconds();
  auto it = sigs_.find(uin);
  if (it != sigs_.end() && it->second.refreshTime != 0 &&
      now - it->second.refreshTime < kRefreshInterval) {
    DRX_LOG(1, kDrxTagGeneral, "not refresh");
    return;
  }
  const std::string ksid = it != sigs_.end() ? it->second.ksid : std::string();
  Replace(uin, SigInfo{a2, d2, {}, key, ksid, now});
}

void AuthModule::SetSendSigs(const std::string& uin, const std::string& a2, const std::string& d2,
                             const std::string& key) {
  Replace(uin, SigInfo{a2, d2, {}, key, {}, 0});
}

void AuthModule::NotifyClearSigs(const std::string& uin) {
  if (uin == currentUin_) currentUin_.clear();
  sigs_.erase(uin);
}

const SigInfo* AuthModule::FindSigs(const std::string& uin) const {
  auto it = sigs_.find(uin);
  return it == sigs_.end() ? nullptr : &it->second;
}

void AuthModule::AddHistoryUin(const std::string& uin) {
  std::erase(historyUins_, uin);
  historyUins_.insert(historyUins_.begin(), uin);
  SaveHistoryUins();
}

void AuthModule::SaveHistoryUins() const {
  std::string text;
  for (const std::string& uin : historyUins_) text += uin + ",";
  DRXFileUtil::Serialize(DRXFileUtil::GetAuthUinsPath(), text, false);
}
