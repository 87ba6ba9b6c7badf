/*
 * Works out where playback of a recorded class starts, which event time belongs to a position, and
 * what the event records show. Indexes refer to the order playOrder returns, so the other
 * functions need that list and not the raw one. Plain second sums hold durations only, while
 * eventClockMs also adds a gap per earlier file, so the two scales must not be mixed. seekWalk
 * unpacks records through frameOf and chatOf and hands the results to the caller's sinks.
 */
#include "app/live/LivePlaybackEvents.h"

#include "app/live/BaseRecord.h"
#include "app/live/CurrenPlayTime.h"
#include "app/live/IMMsgRecord.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveMsgObj.h"
#include "app/live/LiveRecorder.h"

LivePlaybackEvents::Videos LivePlaybackEvents::playOrder(const std::string& playbackUrl) {
  LiveModel model;
  // Set directly, without modelWithDictionary, so nothing is deciphered here: the text must
  // already hold plain addresses.
  model.playback_url = playbackUrl;
  Videos videos = model.playbackVideos();
  return Videos(videos.rbegin(), videos.rend());
}

int64_t LivePlaybackEvents::totalSeconds(const Videos& videos) {
  return secondsBefore(videos, static_cast<int64_t>(videos.size()));
}

int64_t LivePlaybackEvents::secondsBefore(const Videos& videos, int64_t index) {
  // Unsigned, so that durations no recording has cannot overflow.
  uint64_t sum = 0;
  for (int64_t i = 0; i < index && i < static_cast<int64_t>(videos.size()); ++i) {
    sum += static_cast<uint64_t>(videos[static_cast<size_t>(i)]->duration);
  }
  return static_cast<int64_t>(sum);
}

double LivePlaybackEvents::eventClockMs(const Videos& videos, int64_t index, int64_t second) {
  uint64_t before = 0;
  for (int64_t i = 0; i < index && i < static_cast<int64_t>(videos.size()); ++i) {
    // With files of 60 and 90 seconds, second 5 of index 2 gives 62000 + 92000 + 5000 = 159000.
    before += static_cast<uint64_t>(videos[static_cast<size_t>(i)]->duration) * 1000u + kFileGapMs;
  }
  // Only the sum for earlier files is narrowed, wrapping modulo 2^32; the current second is added
  // in full as a double.
  const auto earlier = static_cast<int32_t>(static_cast<uint32_t>(before));
  return static_cast<double>(second) * 1000.0 + static_cast<double>(earlier);
}

LivePlaybackStart LivePlaybackEvents::startFor(const Videos& videos, const CurrenPlayTime* stored) {
  LivePlaybackStart start;
  if (!stored) return start;
  const bool inList = stored->fileIndex >= 0 && stored->fileIndex < static_cast<int64_t>(videos.size());
  // With files of 60 and 90 seconds, second 75 of file 1 gives 75 + 60 + 10 = 145, below 150, and
  // resumes; second 80 gives 150 and starts at file 0. Unsigned addition keeps odd stored values
  // from overflowing.
  const auto overall = static_cast<int64_t>(static_cast<uint64_t>(stored->curTime) +
                                            static_cast<uint64_t>(secondsBefore(videos, stored->fileIndex)) +
                                            static_cast<uint64_t>(kResumeMarginSeconds));
  if (inList && overall < totalSeconds(videos)) {
    start.fileIndex = stored->fileIndex;
    start.resume = true;
  }
  return start;
}

std::optional<LiveMsgObj> LivePlaybackEvents::chatOf(const BaseRecord& record) {
  // The object's class decides, not its type(), so a record marked as chat but of another class
  // gives none.
  const auto* chat = dynamic_cast<const IMMsgRecord*>(&record);
  if (!chat) return std::nullopt;
  return LiveMsgObj::initWithType(chat->c_type(), chat->text(), chat->sender());
}

std::vector<uint8_t> LivePlaybackEvents::frameOf(const BaseRecord& record) {
  const uint8_t* data = record.getCustomData();
  const int32_t length = record.getCustomDataLen();
  if (!data || length <= 0) return {};
  return std::vector<uint8_t>(data, data + length);
}

LivePlaybackChatEffect LivePlaybackEvents::chatEffect(int64_t type, bool clearScreen) {
  switch (type) {
    case kLiveMsgChat:
    case kLiveMsgTeacherLine:
    case kLiveMsgSystem:
      return LivePlaybackChatEffect::kList;
    case kLiveMsgBarrage:
    case kLiveMsgGift:
      return clearScreen ? LivePlaybackChatEffect::kNone : LivePlaybackChatEffect::kList;
    case kLiveMsgPraise:
      return clearScreen ? LivePlaybackChatEffect::kNone : LivePlaybackChatEffect::kPraise;
    default:
      return LivePlaybackChatEffect::kNone;
  }
}

bool LivePlaybackEvents::isTransientChat(int64_t type) {
  return type == kLiveMsgBarrage || type == kLiveMsgGift || type == kLiveMsgPraise;
}

LivePlaybackSeek LivePlaybackEvents::seekWalk(const LiveRecorder& recorder, double targetMs, const FrameSink& frame,
                                              const ChatSink& chat) {
  LivePlaybackSeek seek;
  for (const auto& record : recorder.recordSet()) {
    // Stopping at the first late record relies on the set being ordered by begin time. For target
    // 5000 a record at 4999 is applied and one at 5000 is not.
    if (static_cast<double>(recorder.getMillisecondBeginMs(record->beginMS())) >= targetMs) break;
    // Counts records of every type, even ignored ones, so walked is also the position of the first
    // record not yet applied.
    ++seek.walked;
    switch (record->type()) {
      case kLiveRecordOpenSketchpad:
        seek.sketchpadOpen = true;
        break;
      case kLiveRecordCloseSketchpad:
        seek.sketchpadOpen = false;
        break;
      case kLiveRecordWhiteBoard: {
        std::vector<uint8_t> bytes = frameOf(*record);
        // A whiteboard record is either a background change or a drawing frame; a background is
        // kept for the result and not sent to the frame sink.
        if (auto url = LiveRecorder::getWbBgUrlWithMsg(bytes)) {
          seek.backgroundUrl = std::move(url);
        } else if (frame) {
          frame(bytes);
        }
        break;
      }
      case kLiveRecordChat: {
        const auto msg = chatOf(*record);
        // An empty sink is allowed: its messages are passed over while the walk goes on.
        if (msg && !isTransientChat(msg->type) && chat) chat(*msg);
        break;
      }
      default:
        break;
    }
  }
  return seek;
}
