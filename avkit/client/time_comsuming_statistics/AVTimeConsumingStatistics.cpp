#include "avkit/client/time_comsuming_statistics/AVTimeConsumingStatistics.h"

#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/client/time_comsuming_statistics/AVTimeRecord.h"

namespace corvane::av {

namespace avtimestat_detail {

class AVTimeConsumingStatisticsImpl : public AVTimeConsumingStatistics {
 public:
  void Clear(uint32_t) override {}
  void CalcAllTimeConsuming(AVTimeConsuming*, AVTimeConsuming*, uint32_t) override {}
};

uint32_t NowMs() { return static_cast<uint32_t>(xp_gettickcount()); }

}  // namespace avtimestat_detail

AVTimeConsumingStatistics* AVTimeConsumingStatistics::GetInstance() {
  // The archive has no state yet: one object serves the process.
  static AVTimeConsumingStatistics* const statistics = new avtimestat_detail::AVTimeConsumingStatisticsImpl();
  return statistics;
}

void AVTimeConsumingStatistics::DestroyInstance() {}

void AVTimePathStart(uint32_t path) {
  const uint32_t start = path == kAVTimePathInitDevice || path == kAVTimePathUninitDevice ? 0 : path;
  AVTimeRecord::GetInstance()->Mark(path, start, avtimestat_detail::NowMs());
}

void AVTimePathStamp(uint32_t path, uint32_t point) {
  AVTimeRecord::GetInstance()->Mark(path, point, avtimestat_detail::NowMs());
}

}  // namespace corvane::av
