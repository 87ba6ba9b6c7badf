// AccountInfo: who is signed in for one transfer manager (tiny id text and
// IM application id, sent in every request) and where its recompressed
// pictures go. Each manager owns one and hands it to its layers, so that
// two signed-in users never send each other's tiny id. Written on the IM
// core's thread, read on the engine's worker thread; getters return copies.
#pragma once

#include <cstdint>
#include <string>

#include "imkit/bdh/utils/CMutex.h"

namespace openbdh {

class AccountInfo {
 public:
  AccountInfo() = default;
  AccountInfo(const AccountInfo&) = delete;
  AccountInfo& operator=(const AccountInfo&) = delete;

  void setClientInfo(const std::string& tinyidText, uint32_t appId);
  // An empty folder means no recompression and no clearing.
  void setCacheDir(const std::string& folder);

  std::string getTinyIdText() const;
  uint32_t getAppId() const;
  std::string getCacheDir() const;

 private:
  mutable CMutex lock_;
  std::string tinyid_text_;
  uint32_t app_id_ = 0;
  std::string cache_dir_;
};

}  // namespace openbdh
