#include "app/live/LiveRecorder.h"

namespace liverecorder {
LiveRecorder* gInstalled = nullptr;
}  // namespace liverecorder

LiveRecorder& LiveRecorder::sharedInstance() {
  static LiveRecorder recorder;
  return liverecorder::gInstalled ? *liverecorder::gInstalled : recorder;
}

void LiveRecorder::setSharedInstanceForTesting(LiveRecorder* recorder) { liverecorder::gInstalled = recorder; }

void LiveRecorder::append(int, int64_t, const uint8_t*, size_t) {}
