// The seek walk of the playback screen, as the viewer waits on a seek:
// LivePlaybackEvents::seekWalk over `records` records of a class (chat
// lines of the kinds shown again and not, strokes, background changes and
// sketchpad openings and closings; every frame handed on and every chat
// message shown to a counting sink) to a target past them all, against its
// floor measured in the same run: one scan of the same records' begin
// times (each read through the recorder's unit) compared with the target.
// Prints both per record and their ratio (best of five rounds); decides
// nothing.
//
//   playback_seek_bench [records (20000)]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/live/BaseRecord.h"
#include "app/live/IMMsgRecord.h"
#include "app/live/LiveMsgObj.h"
#include "app/live/LivePlaybackEvents.h"
#include "app/live/LiveRecorder.h"
#include "app/whiteboard/DrawAction.h"
#include "app/whiteboard/RoomMsg.h"
#include "bench/BenchTiming.h"
#include "platform/AppPaths.h"

namespace {

constexpr int kRounds = 5;

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

LiveRecorder::Records classRecords(size_t count) {
  LiveRecorder::Records records;
  records.reserve(count);
  const int32_t chatTypes[] = {kLiveMsgChat, kLiveMsgBarrage, kLiveMsgTeacherLine, kLiveMsgGift, kLiveMsgPraise};
  for (size_t i = 0; i < count; ++i) {
    const int64_t at = static_cast<int64_t>(i) * 250;
    std::shared_ptr<BaseRecord> record;
    switch (i % 8) {
      case 0:
      case 2:
      case 4:
      case 6: {
        auto chat = std::make_shared<IMMsgRecord>();
        chat->setC_type(chatTypes[(i / 2) % 5]);
        chat->setSender(std::to_string(100001 + i % 7));
        chat->setText("practice line " + std::to_string(i));
        record = chat;
        break;
      }
      case 1:
      case 5: {
        ActionPencil stroke;
        stroke.setId("s" + std::to_string(i));
        for (int p = 0; p < 24; ++p) stroke.addPoint(static_cast<int16_t>(p * 3), static_cast<int16_t>(p + i % 50));
        const auto frame = NewPencilMsg(stroke)->serialize();
        record = std::make_shared<WBDrawRecord>(at, frame.data(), static_cast<int64_t>(frame.size()));
        break;
      }
      case 3: {
        const auto frame = NewChangeBkgMsg("local/bg/" + std::to_string(i) + ".jpg")->serialize();
        record = std::make_shared<WBDrawRecord>(at, frame.data(), static_cast<int64_t>(frame.size()));
        break;
      }
      default:
        record = std::shared_ptr<BaseRecord>(LiveRecordOfType(i % 16 == 7 ? kLiveRecordOpenSketchpad
                                                                           : kLiveRecordCloseSketchpad));
        break;
    }
    record->setBeginMS(at);
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace

int main(int argc, char** argv) {
  benchtiming::printFloor("one scan of the same records' begin times, read through the recorder's unit and "
                          "compared with the target");
  plat::ScopedTestHome home;
  long count = argc > 1 ? std::atol(argv[1]) : 20000;
  if (count <= 0 || count > 2000000) count = 20000;
  const auto n = static_cast<size_t>(count);
  LiveRecorder recorder;
  recorder.open(std::nullopt, 300);
  recorder.setRecordSet(classRecords(n));
  const double target = 1e18;

  size_t frames = 0;
  size_t lines = 0;
  int32_t walked = 0;
  double best = 0;
  for (int r = 0; r < kRounds; ++r) {
    const auto start = std::chrono::steady_clock::now();
    const LivePlaybackSeek seek = LivePlaybackEvents::seekWalk(
        recorder, target, [&](const std::vector<uint8_t>& frame) { frames += frame.size() > 0; },
        [&](const LiveMsgObj& msg) { lines += msg.type > 0; });
    const double t = secondsSince(start);
    walked = seek.walked;
    best = r == 0 ? t : std::min(best, t);
  }
  if (static_cast<size_t>(walked) != n) {
    std::fprintf(stderr, "error: playback_seek_bench: %d of %zu records walked\n", walked, n);
    return 1;
  }

  double floor = 0;
  size_t before = 0;
  for (int r = 0; r < kRounds; ++r) {
    const auto start = std::chrono::steady_clock::now();
    size_t k = 0;
    for (const auto& record : recorder.recordSet()) {
      if (static_cast<double>(recorder.getMillisecondBeginMs(record->beginMS())) >= target) break;
      ++k;
    }
    const double t = secondsSince(start);
    before = k;
    floor = r == 0 ? t : std::min(floor, t);
  }
  std::printf("%zu records walked (%zu scanned by the floor); %zu frames and %zu chat lines handed on in %d rounds\n",
              n, before, frames, lines, kRounds);
  benchtiming::printRatio("seek walk (a record)", best * 1e9 / static_cast<double>(n),
                          floor * 1e9 / static_cast<double>(n));
  return 0;
}
