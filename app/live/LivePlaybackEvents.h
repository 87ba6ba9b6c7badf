// LivePlaybackEvents: the arithmetic of a recorded class played back: the
// files of a course in play order (the `playback_url` list reversed), the
// seconds before a file, the event clock the recorder is asked with (each
// earlier file counts its duration and 2 s more), the chat message and
// whiteboard frame a record carries, and the seek walk that rebuilds the
// events' state up to a point of the class. Stateless; main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BaseRecord;
class CurrenPlayTime;
class LiveMsgObj;
class LiveRecorder;
class TAvVideoModel;

// What a seek walk found before its target.
struct LivePlaybackSeek {
  // Records before the target.
  int32_t walked = 0;
  // The sketchpad's state after them (closed at the start).
  bool sketchpadOpen = false;
  // The last background change among them.
  std::optional<std::string> backgroundUrl;
};

// Where a visit starts: the file and whether the stored second is to be
// resumed.
struct LivePlaybackStart {
  int64_t fileIndex = 0;
  bool resume = false;
};

// What the playback does with a chat message.
enum class LivePlaybackChatEffect { kNone, kList, kPraise };

class LivePlaybackEvents {
 public:
  using Videos = std::vector<std::shared_ptr<TAvVideoModel>>;
  using FrameSink = std::function<void(const std::vector<uint8_t>& frame)>;
  using ChatSink = std::function<void(const LiveMsgObj& msg)>;

  // The gap each file boundary adds to the event clock (ms).
  static constexpr int64_t kFileGapMs = 2000;

  // The files of a `playback_url` text in play order: the last item of the
  // JSON list first; none for a text that is no list.
  static Videos playOrder(const std::string& playbackUrl);
  // The sum of the durations (seconds; wraps as the 64-bit sum does).
  static int64_t totalSeconds(const Videos& videos);
  // The durations of the files before `index` (all of them when it lies
  // beyond the list; none for a negative index).
  static int64_t secondsBefore(const Videos& videos, int64_t index);
  // The event clock (ms) at `second` of file `index`: second × 1000 plus,
  // for every earlier file, its duration × 1000 + 2000, that sum kept to
  // 32 bits.
  static double eventClockMs(const Videos& videos, int64_t index, int64_t second);

  // The margin a stored position must keep from the end to be resumed.
  static constexpr int64_t kResumeMarginSeconds = 10;
  // The start for a stored position: its file, resumed when its overall
  // second + 10 lies before the total; file 0 otherwise, and also for a
  // file that is not in the list (another recording, or an edited text).
  static LivePlaybackStart startFor(const Videos& videos, const CurrenPlayTime* stored);

  // The chat message of a chat record; none for another record.
  static std::optional<LiveMsgObj> chatOf(const BaseRecord& record);
  // The whiteboard frame of a record's custom data (a copy).
  static std::vector<uint8_t> frameOf(const BaseRecord& record);
  // A chat message of `type`: chat, teacher and system lines go to the
  // list; barrage and gift lines too unless the screen is cleared; praise
  // floats a picture unless the screen is cleared; other types are dropped.
  static LivePlaybackChatEffect chatEffect(int64_t type, bool clearScreen);
  // Chat types a seek walk does not show again: barrage, gift, praise.
  static bool isTransientChat(int64_t type);

  // Walks the recorder's records from the first up to the first whose
  // begin time (ms) is `targetMs` or later: sketchpad openings and
  // closings set the state, background frames are remembered (the last
  // wins), other frames go to `frame`, chat messages but transient ones to
  // `chat`.
  static LivePlaybackSeek seekWalk(const LiveRecorder& recorder, double targetMs, const FrameSink& frame,
                                   const ChatSink& chat);
};
