// The media engine's gathered figures: the video fluency map (one frame
// timer per measuring point of the pipeline), the loss and speech-quality
// histograms, the up-link averages and the audio alert.
//
// Keys of the fluency map: 0 frame handed to the engine for encoding, 4096
// frame reaching the encode thread, 8192 + n and 12288 + n encoder channel
// n before and after its codec, 16384 + i video packet of user index i
// received, 20480 + i its frame taken for decoding, 24576 + i its picture
// handed on.
//
// Threads: the fluency map has its own lock, taken for each find-or-create
// with its append and for each read-and-restart (capture path, encode and
// decode threads, room thread). The histograms and averages are the room
// thread's, read and written under the engine's statistics lock.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaQuality.h"

struct JitterStatRecord;
struct KavoSpeechBreakInfo;

// The encode-side figures (37 words; see the index names).
struct tagVideoEncStat {
  static constexpr int kWords = 37;
  enum : int {
    kCaptureFps = 0,   // tenths of frames per second
    kKeyFec = 1,
    kRefFec = 2,
    kSentFrames = 3,
    kBigWidth = 4,
    kBigHeight = 5,
    kBigCodec = 6,
    kBigSentFps = 7,
    kBigSentKbps = 8,
    kBigHwState = 9,
    kBigHwError = 10,
    kBigHwRate = 11,
    kBigEncBitrate = 12,
    kSmallWidth = 13,
    kSmallHeight = 14,
    kSmallCodec = 15,
    kSmallSentFps = 16,
    kSmallSentKbps = 17,
    kSmallHwState = 18,
    kSmallEncBitrate = 21,
    kBigEncWidth = 35,
    kBigEncHeight = 36,
  };
  uint32_t dwValue[kWords] = {};
};
static_assert(sizeof(tagVideoEncStat) == 148);

// Fills the big picture of an encode record whose width or height is 0
// from the engine's cached big-stream words (codec type, width, height,
// frame rate, bitrate, ...): width and height, and with `all` also the
// codec type, frame rate and bitrate.
void DefaultBigPicture(tagVideoEncStat* stat, const uint32_t cachedBig[8], bool all);

// One entry of the audio record's per-stream list, laid out as the room's
// channel record: the speech engine's eight words for the stream (user id
// low and high first), that user's speech-break pair (first and second
// score, one word each), the jitter interface's seven figures for the same
// user (least required delay, target delay, buffered ms, accelerate,
// expand, concealment and loss rates), then words nobody fills.
struct tagAudioStreamStat {
  uint32_t stream[8] = {};
  uint32_t quality[2] = {};
  int32_t jitter[7] = {};
  uint32_t reserved[5] = {};
};
static_assert(sizeof(tagAudioStreamStat) == 88);

// The speech score of the users the audio engine's speech-break records
// name (word 2 holds the bad-tick share in bits 16-23
// and the minor-tick share in bits 8-15, both out of 20; word 3 the
// average output peak; words 5 and 6 the user id; the last half-word the
// decoder's sample rate).
struct tagSpeechUser {
  uint32_t idLow = 0;
  uint32_t idHigh = 0;
  uint32_t pair = 0;  // the user's audio quality pair
};
struct tagSpeechScore {
  uint32_t score = 0;  // first score in bits 0-7, second in bits 8-15
  bool valid = false;  // some user was heard
  std::vector<tagSpeechUser> users;
};
// Each user's audio pair from its decoder rate, its share of the received
// audio bit rate (split evenly among the users heard), its bad share as the
// loss value and its minor share as the second impairment; the score is
// their average over the users heard (average peak above 0).
tagSpeechScore ScoreSpeechBreaks(const KavoSpeechBreakInfo* records, int32_t count, uint32_t recvBitsPerSecond);

// One entry per stream entry (eight words each), with the jitter record
// and the speech user of the same 64-bit user id where there are.
std::vector<tagAudioStreamStat> BuildAudioStreamList(const uint32_t* streams, int32_t streamCount,
                                                     const JitterStatRecord* jitter, int32_t jitterCount,
                                                     const std::vector<tagSpeechUser>& users);

// The audio figures the engine reports.
struct tagAudioStat {
  uint32_t uiRecvExpected = 0;  // from the receive-quality calculator
  uint32_t uiRecv = 0;
  uint32_t uiLossTime = 0;      // second value of SetAudioStatInfo
  uint32_t uiRecvKbps = 0;
  uint32_t uiJitter = 0;        // the calculator's per-window mean
  uint32_t uiQuality0 = 0;      // speech score fraction (score & 255)
  uint32_t uiQuality1 = 0;      // speech score integer part (score >> 8)
  std::vector<tagAudioStreamStat> channels;
  uint8_t bQualityValid = 0;
  uint32_t uiThresholds[8] = {};
  uint32_t uiDelay = 0;         // first value of SetAudioStatInfo
  uint8_t bAlert = 0;
  uint32_t uiEncBitrate = 0;
  uint32_t uiEncPacketBitrate = 0;
};

// One loss report of the room's quality logic.
struct tagLossSample {
  uint8_t bValid = 0;
  uint32_t uFirst = 0;
  uint32_t uSecond = 0;
};

// The up-link report: one entry per path.
struct tagUpLinkEntry {
  uint32_t uUpLoss = 0;
  uint32_t uUpDelay = 0;
};
struct tagUpLinkReport {
  std::vector<tagUpLinkEntry> entries;
};

// Six buckets 0, 1-10, 11-20, 21-30, 31-40, 41-50, the sum and the number
// of samples. Values above 50 count in the sum and samples only.
class CValueHistogram {
 public:
  static constexpr int kBuckets = 6;
  static constexpr uint32_t kTop = 50;

  void Add(uint32_t value);
  void Clear() { *this = CValueHistogram(); }
  // bucket x 200 / samples for each bucket, then sum / samples; false
  // (nothing written) without samples.
  bool Shares(uint8_t out[kBuckets + 1]) const;

 private:
  uint32_t m_uBuckets[kBuckets] = {};
  uint32_t m_uSum = 0;
  uint32_t m_uSamples = 0;
};

// The speech-quality word: byte 6 down to byte 1 the shares of buckets 0
// to 5, byte 0 the mean, byte 7 zero; `current` without samples.
uint64_t PackQualityHistogram(const CValueHistogram& histogram, uint64_t current);

// The fluency map.
class CVideoFluencyMap {
 public:
  static constexpr int kEntries = 8;

  void AddFrameTime(int32_t key, uint32_t time);
  // For each record in key order (entry index stopping at 7): score to
  // out[i], spread to out[8 + i], mean frame time to out[16 + i]; then
  // the record restarts. False for a null out.
  bool Evaluate(int32_t out[3 * kEntries]);

 private:
  std::mutex m_lock;
  std::map<int32_t, std::unique_ptr<CVideoFluencyMeter>> m_records;
};

// The audio alert thresholds: the second set's second and fourth values.
struct tagAlertThresholds {
  uint32_t set[2][4] = {{150, 350, 3, 30}, {150, 350, 3, 30}};
  uint32_t DelayLimit() const { return set[1][1]; }
  uint32_t LossLimit() const { return set[1][3]; }
};

// True when the mean up loss is above 200 x T3, the mean up delay above
// 2 x T1 or the calculator's loss rate above T3 (percent).
bool AudioAlertRaised(const tagAlertThresholds& limits, uint32_t upLoss, uint32_t upDelay, float downLoss);
