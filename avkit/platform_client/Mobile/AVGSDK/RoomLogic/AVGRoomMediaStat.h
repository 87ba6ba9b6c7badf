// The room logic's accounting of the media packets it sends and receives:
// counters per kind and per member, short-window statistics, the twelve
// histograms sampled at every hello reply, the ten-second traffic line and
// the room's share of the quality report.
//
// Owned by the room logic. Sends are counted on the media threads (atomic
// counters; the interval statistics lock their own windows); receives,
// hello samples and the traffic line run on the room's thread; the report
// is filled on the owner's. The per-member records, the sequence tracks
// and the histograms are guarded by one lock that is never held while
// anything outside this class runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/IntervalStat.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/ValueDistribution.h"

class CHelloInfo;
struct tagAVGQualityStatisticsRecord;
struct tagStreamPacket;

// Media types: the byte at offset 4 of a stream payload.
inline constexpr uint32_t kMediaTypeAudio = 1;
inline constexpr uint32_t kMediaTypeVideoFirst = 2;
inline constexpr uint32_t kMediaTypeVideoLast = 5;
inline constexpr uint32_t kMediaTypeSubVideo = 7;
// A payload shorter than this is not attributed to a member.
inline constexpr uint32_t kMediaTypeMinPayload = 7;

// The first and last sequence number of one kind of stream; 0 while unset
// (so a track whose first packet was 1 starts again at its next packet).
struct tagAVGSeqTrack {
  uint32_t dwFirst = 0;
  uint32_t dwLast = 0;
  // Takes `seq`: answers the number of sequences it skips past the last
  // one (0 for none, and for an older or repeated number).
  uint32_t Track(uint32_t seq);
};

// One member's received packets since the last traffic line.
struct tagAVGRecvCount {
  uint64_t u64TinyID = 0;
  std::string strIdentifier;
  int32_t nAudio = 0;
  int32_t nVideo = 0;
  int32_t nSubVideo = 0;
};

// What a hello-end sample knows of the members: the own member's and the
// others' audio and video.
struct tagAVGMemberMedia {
  uint64_t u64TinyID = 0;
  bool bAudio = false;
  bool bAudioVideo = false;
};

class CAVGRoomMediaStat {
 public:
  // Histogram slots, in the order of their bounds table.
  enum Histogram : uint32_t {
    kLocalAudioSize,
    kRemoteAudioSize,
    kUplinkLoss,
    kAudioGap,
    kLocalSize,
    kRemoteSize,
    kUplinkLossCoarse,
    kTotalGap,
    kLocalVideoSize,
    kRemoteVideoSize,
    kUplinkLossCoarse2,
    kVideoGap,
    kHistogramCount
  };

  CAVGRoomMediaStat();
  CAVGRoomMediaStat(const CAVGRoomMediaStat&) = delete;
  CAVGRoomMediaStat& operator=(const CAVGRoomMediaStat&) = delete;

  // A packet handed to the room for sending: counted by kind and marked
  // always; added to the send statistics only while `inRoom`.
  void CountSend(uint32_t mediaType, uint32_t length, bool inRoom);
  // A received stream packet, in the room: path counter, member record,
  // time points, statistics, sequence tracks and the hello's samples.
  void CountRecv(const tagStreamPacket* packet, bool fromOC, CHelloInfo* hello);
  // Rolls the audio-send and total-send windows (due ones only).
  void RollSendWindows();
  // Copies and zeroes the two stream-path counters.
  void TakePathCounters(uint32_t* ocPackets, uint32_t* channelPackets);
  // The round-trip time of one hello.
  void AddRtt(uint32_t rttMs);
  // The samples of one hello reply (`uplinkLoss` null without a reply).
  void SampleHelloEnd(bool localAudio, bool remoteAudio, const std::vector<tagAVGMemberMedia>& members,
                      uint64_t selfTinyID, const uint16_t* uplinkLoss);
  // The ten-second line's text (at most 1023 characters, empty when there
  // is nothing to say); the counters it names start again at 0.
  std::string TakeTrafficLine();
  // Send counters and member records start over.
  void ResetForQuit();
  void FillQualityReport(tagAVGQualityStatisticsRecord* record);

  // Read back by tests and by the hello.
  uint32_t SendCount(uint32_t mediaType) const;
  tagAVGSeqTrack AudioTrack();
  tagAVGSeqTrack VideoTrack();
  std::vector<tagAVGRecvCount> RecvCounts();
  // A copy of one histogram.
  CValueDistribution GetHistogram(Histogram which);

 private:
  // The sender's record (under the lock), null when unknown.
  tagAVGRecvCount* FindMember(uint64_t tinyID);

  std::atomic<uint32_t> m_dwSendVideo{0};
  std::atomic<uint32_t> m_dwSendAudio{0};
  std::atomic<uint32_t> m_dwSendSubVideo{0};
  std::atomic<uint32_t> m_dwRecvOC{0};
  std::atomic<uint32_t> m_dwRecvChannel{0};

  CIntervalStat m_audioSend;
  CIntervalStat m_totalSend;
  CIntervalStat m_audioSendHello;
  CIntervalStat m_audioRecv;
  CIntervalStat m_videoSend;
  CIntervalStat m_videoRecv;
  CIntervalStat m_totalSendHello;
  CIntervalStat m_totalRecv;
  CIntervalStat m_rtt;
  CIntervalStat m_audioGap;
  CIntervalStat m_videoGap;

  std::mutex m_lock;
  std::vector<tagAVGRecvCount> m_members;
  tagAVGSeqTrack m_audioTrack;
  tagAVGSeqTrack m_videoTrack;
  CValueDistribution m_histograms[kHistogramCount];
};
