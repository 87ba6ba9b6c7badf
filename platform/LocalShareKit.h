// LocalShareKit: the share kit's local implementation. Registration runs
// the import and configuration requests as the kit does, and records the
// key, the platforms and each platform's settings; no secret of them is
// logged. Authorisations and profile fetches report begin, then the
// outcome set for the platform (failure with "not authorised" until one is
// set), each on a later turn of the main loop.
#pragma once

#include <map>
#include <mutex>

#include "platform/KitRecorder.h"
#include "platform/ShareKit.h"

namespace plat {

class LocalShareKit final : public ShareKit {
 public:
  void registerApp(const std::string& appKey, const std::vector<SharePlatform>& activePlatforms,
                   const ImportHandler& onImport,
                   const ConfigurationHandler& onConfiguration) override;

  const KitRecorder& recorder() const { return recorder_; }

 private:
  KitRecorder recorder_;
};

}  // namespace plat
