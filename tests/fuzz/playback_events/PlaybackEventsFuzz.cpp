// Fuzz target: the playback of a recorded class. The whole input is read
// as an event file (data versions 100 and 300) and replayed: the event
// clock walks over it in half-second ticks handing out at most one record
// each, every record's chat message and whiteboard frame are taken apart
// as the playback screen takes them, and seek walks to the start, the
// middle and past the end rebuild the state (the index handed to the
// recorder stays inside the list plus one). The input is also read as a
// stored position text and as a `playback_url`: the start they give lies
// inside the list, and the clock and overall seconds of every file are
// defined.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/live/CurrenPlayTime.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveMsgObj.h"
#include "app/live/LivePlaybackEvents.h"
#include "app/live/LiveRecorder.h"
#include "app/live/LiveSystemMsgModel.h"
#include "app/whiteboard/RoomMsg.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

void takeFrame(const std::vector<uint8_t>& frame) {
  if (frame.size() < RoomMsgHeaderSize()) return;
  (void)ParseRoomMsg(frame.data() + RoomMsgHeaderSize(), frame.size() - RoomMsgHeaderSize());
}

void takeChat(const LiveMsgObj& msg) {
  if (msg.type == kLiveMsgSystem) (void)LiveSystemMsgModel::initWithJsonStr(msg.text.value_or(""));
  (void)LivePlaybackEvents::chatEffect(msg.type, false);
}

void replay(const uint8_t* data, size_t size, uint64_t version) {
  LiveRecorder::Records records;
  size_t offset = 0;
  if (!LiveRecorder::readRecords(data, size, version, records, offset)) return;
  LiveRecorder recorder;
  recorder.open(std::nullopt, version);
  recorder.setRecordSet(records);
  recorder.replayRecord();
  // Ticks over ten minutes of class, then a walk to its end.
  size_t handed = 0;
  for (double clock = 0; clock <= 600000; clock += 500) {
    const auto record = recorder.next(clock);
    if (!record) continue;
    ++handed;
    if (const auto msg = LivePlaybackEvents::chatOf(*record)) takeChat(*msg);
    const auto frame = LivePlaybackEvents::frameOf(*record);
    FUZZ_CHECK(frame.size() == static_cast<size_t>(record->getCustomDataLen()));
    takeFrame(frame);
    (void)LiveRecorder::getWbBgUrlWithMsg(frame);
  }
  FUZZ_CHECK(handed <= records.size());
  for (const double target : {0.0, 30000.0, 1e18}) {
    const auto seek = LivePlaybackEvents::seekWalk(recorder, target, takeFrame, takeChat);
    FUZZ_CHECK(seek.walked >= 0 && static_cast<size_t>(seek.walked) <= records.size());
    recorder.replayRecordWithPlayIndex(seek.walked + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  replay(data, size, 100);
  replay(data, size, 300);

  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto videos = LivePlaybackEvents::playOrder(text);
  const auto stored = CurrenPlayTime::initWithJsonStr(text);
  const LivePlaybackStart start = LivePlaybackEvents::startFor(videos, stored ? &*stored : nullptr);
  FUZZ_CHECK(start.fileIndex == 0 || start.fileIndex < static_cast<int64_t>(videos.size()));
  FUZZ_CHECK(!start.resume || start.fileIndex >= 0);
  // The same text as both: a list of files and a position in it.
  (void)LivePlaybackEvents::totalSeconds(videos);
  for (int64_t i = 0; i <= static_cast<int64_t>(videos.size()); ++i) {
    (void)LivePlaybackEvents::eventClockMs(videos, i, stored ? stored->curTime : 0);
    (void)LivePlaybackEvents::secondsBefore(videos, i);
  }
  if (stored) (void)stored->getJsonStr();
  return 0;
}
