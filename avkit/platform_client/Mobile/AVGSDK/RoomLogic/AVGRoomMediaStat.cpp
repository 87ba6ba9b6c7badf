#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomMediaStat.h"

#include <cstdio>
#include <utility>

#include "avkit/client/IMChannel/AVIdentifierMap.h"
#include "avkit/client/time_comsuming_statistics/AVTimeRecord.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/AVGQualityStatisticsRecord.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCmdPackets.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/CmdCoder.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x15_0x16.h"

namespace avgroommedia {

// The interval statistics roll only when told to.
constexpr uint8_t kRolledMode = 0;
// "No value" in a histogram: counted in the bucket whose bound is -1.
constexpr uint32_t kAbsent = 0xFFFFFFFF;
constexpr uint32_t kTrafficLineMax = 1023;
// The report's bucket shares are out of this.
constexpr uint32_t kShareScale = 255;

// Time points of the packets (path, point).
constexpr uint32_t kMarkAudioSent[2] = {500, 502};
constexpr uint32_t kMarkVideoSent[2] = {700, 707};
constexpr uint32_t kMarkAudioRecv[2] = {600, 601};
constexpr uint32_t kMarkVideoRecv[3][2] = {{800, 802}, {900, 902}, {1300, 1301}};

const uint32_t kSizeBounds[8] = {0, 10, 30, 50, 100, 150, 0x7FFF, kAbsent};
const uint32_t kLossBounds[8] = {0, 2, 4, 7, 10, 15, 20, 0x7FFF};
const uint32_t kTotalSizeBounds[8] = {0, 100, 150, 250, 500, 1000, 0x7FFF, kAbsent};
const uint32_t kCoarseLossBounds[8] = {0, 200, 500, 1000, 1500, 2000, 3000, 0x7FFF};
// Per histogram slot, in slot order.
const uint32_t* const kBounds[CAVGRoomMediaStat::kHistogramCount] = {
    kSizeBounds,      kSizeBounds,      kLossBounds,       kLossBounds,
    kTotalSizeBounds, kTotalSizeBounds, kCoarseLossBounds, kCoarseLossBounds,
    kTotalSizeBounds, kTotalSizeBounds, kCoarseLossBounds, kCoarseLossBounds};

bool isVideo(uint32_t type) { return type >= kMediaTypeVideoFirst && type <= kMediaTypeVideoLast; }

void mark(const uint32_t (&point)[2], uint32_t now) {
  corvane::av::AVTimeRecordSetTime(point[0], point[1], now);
}

// Appends printf-style text; the caller cuts the finished line.
template <class... A>
void appendLine(std::string& line, const char* format, A... args) {
  const int n = std::snprintf(nullptr, 0, format, args...);
  if (n <= 0) return;
  std::string piece(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(piece.data(), piece.size(), format, args...);
  piece.pop_back();
  line += piece;
}

// The shares of a histogram's eight buckets into a report section; a
// histogram whose shares add up to 0 leaves the section as it was.
void fillShares(const CValueDistribution& from, tagAVGQualityDist8& to) {
  uint64_t sum = 0;
  for (uint32_t i = 0; i < 8; ++i) sum += from.GetCounter(i);
  if (sum == 0) return;
  uint32_t shares[8];
  uint32_t total = 0;
  for (uint32_t i = 0; i < 8; ++i) {
    shares[i] = static_cast<uint32_t>(uint64_t{kShareScale} * from.GetCounter(i) / sum);
    total += shares[i];
  }
  if (total == 0) return;
  for (uint32_t i = 0; i < 8; ++i) to.dwCount[i] = shares[i];
  to.dwTotal = total;
}

}  // namespace avgroommedia

uint32_t tagAVGSeqTrack::Track(uint32_t seq) {
  if (dwFirst == 0) {
    dwFirst = seq - 1;
    dwLast = seq;
    return 0;
  }
  if (seq <= dwLast) return 0;
  const uint32_t gap = seq - dwLast - 1;
  dwLast = seq;
  return gap;
}

CAVGRoomMediaStat::CAVGRoomMediaStat()
    : m_audioSend(avgroommedia::kRolledMode),
      m_totalSend(avgroommedia::kRolledMode),
      m_audioSendHello(avgroommedia::kRolledMode),
      m_audioRecv(avgroommedia::kRolledMode),
      m_videoSend(avgroommedia::kRolledMode),
      m_videoRecv(avgroommedia::kRolledMode),
      m_totalSendHello(avgroommedia::kRolledMode),
      m_totalRecv(avgroommedia::kRolledMode),
      m_rtt(avgroommedia::kRolledMode),
      m_audioGap(avgroommedia::kRolledMode),
      m_videoGap(avgroommedia::kRolledMode) {
  for (uint32_t i = 0; i < kHistogramCount; ++i) m_histograms[i].SetBounds(8, avgroommedia::kBounds[i]);
}

void CAVGRoomMediaStat::CountSend(uint32_t mediaType, uint32_t length, bool inRoom) {
  const uint32_t now = AVGRoomTickNow();
  if (avgroommedia::isVideo(mediaType)) {
    ++m_dwSendVideo;
    avgroommedia::mark(avgroommedia::kMarkVideoSent, now);
  } else if (mediaType == kMediaTypeSubVideo) {
    ++m_dwSendSubVideo;
  } else if (mediaType == kMediaTypeAudio) {
    ++m_dwSendAudio;
    avgroommedia::mark(avgroommedia::kMarkAudioSent, now);
  }
  if (!inRoom) return;
  if (mediaType >= kMediaTypeVideoFirst && mediaType <= kMediaTypeSubVideo) {
    m_totalSend.Add(length);
    m_totalSendHello.Add(length);
    m_videoSend.Add(length);
  } else if (mediaType == kMediaTypeAudio) {
    m_audioSend.Add(length);
    m_totalSend.Add(length);
    m_totalSendHello.Add(length);
    m_audioSendHello.Add(length);
  }
}

tagAVGRecvCount* CAVGRoomMediaStat::FindMember(uint64_t tinyID) {
  for (tagAVGRecvCount& member : m_members)
    if (member.u64TinyID == tinyID) return &member;
  return nullptr;
}

void CAVGRoomMediaStat::CountRecv(const tagStreamPacket* packet, bool fromOC, CHelloInfo* hello) {
  if (!packet) return;
  ++(fromOC ? m_dwRecvOC : m_dwRecvChannel);
  const uint32_t size = packet->bufBody.GetSize();
  if (size >= kMediaTypeMinPayload) {
    const uint32_t type = packet->bufBody.GetBuf()[4];
    const uint32_t length = size;  // the payload, as on the sending side
    const uint32_t now = AVGRoomTickNow();
    std::lock_guard<std::mutex> lock(m_lock);
    tagAVGRecvCount* member = FindMember(packet->u64Uin);
    if (!member) {
      // A member's first packet only opens its record.
      tagAVGRecvCount fresh;
      fresh.u64TinyID = packet->u64Uin;
      if (type == kMediaTypeAudio) fresh.nAudio = 1;
      else if (avgroommedia::isVideo(type)) fresh.nVideo = 1;
      else if (type == kMediaTypeSubVideo) fresh.nSubVideo = 1;
      m_members.push_back(fresh);
      if (hello && type == kMediaTypeAudio) hello->AddSample3(packet);
      else if (hello && (avgroommedia::isVideo(type) || type == kMediaTypeSubVideo)) hello->AddSample2(packet);
    } else if (avgroommedia::isVideo(type)) {
      ++member->nVideo;
      for (const auto& point : avgroommedia::kMarkVideoRecv) avgroommedia::mark(point, now);
      m_videoRecv.Add(length);
      m_totalRecv.Add(length);
      if (const uint32_t gap = m_videoTrack.Track(packet->dwSeq)) m_videoGap.Add(gap);
      if (hello) hello->AddSample2(packet);
    } else if (type == kMediaTypeSubVideo) {
      ++member->nSubVideo;
      if (hello) hello->AddSample2(packet);
    } else if (type == kMediaTypeAudio) {
      ++member->nAudio;
      avgroommedia::mark(avgroommedia::kMarkAudioRecv, now);
      m_audioRecv.Add(length);
      m_totalRecv.Add(length);
      if (const uint32_t gap = m_audioTrack.Track(packet->dwSeq)) m_audioGap.Add(gap);
      if (hello) hello->AddSample3(packet);
    }
  }
  if (hello) hello->AddRecvStream(packet);
}

void CAVGRoomMediaStat::RollSendWindows() {
  m_audioSend.Update();
  m_totalSend.Update();
}

void CAVGRoomMediaStat::TakePathCounters(uint32_t* ocPackets, uint32_t* channelPackets) {
  const uint32_t oc = m_dwRecvOC.exchange(0);
  const uint32_t channel = m_dwRecvChannel.exchange(0);
  if (ocPackets) *ocPackets = oc;
  if (channelPackets) *channelPackets = channel;
}

void CAVGRoomMediaStat::AddRtt(uint32_t rttMs) { m_rtt.Add(rttMs); }

void CAVGRoomMediaStat::SampleHelloEnd(bool localAudio, bool remoteAudio,
                                       const std::vector<tagAVGMemberMedia>& members, uint64_t selfTinyID,
                                       const uint16_t* uplinkLoss) {
  bool localVideo = false;
  bool remoteVideo = false;
  for (const tagAVGMemberMedia& member : members) {
    if (member.u64TinyID == selfTinyID) {
      localAudio = member.bAudio;
      localVideo = member.bAudio && member.bAudioVideo;
    } else {
      remoteAudio = remoteAudio || member.bAudio;
      remoteVideo = remoteVideo || (member.bAudio && member.bAudioVideo);
    }
  }
  for (CIntervalStat* stat : {&m_audioSendHello, &m_audioRecv, &m_videoSend, &m_videoRecv, &m_totalSendHello,
                              &m_totalRecv, &m_audioGap, &m_videoGap})
    stat->Update();
  const auto mean = [](CIntervalStat& stat, bool present) {
    return present ? stat.GetAverageSize(1) : avgroommedia::kAbsent;
  };
  const uint32_t samples[6][2] = {
      {kLocalAudioSize, mean(m_audioSendHello, localAudio)},
      {kRemoteAudioSize, mean(m_audioRecv, remoteAudio)},
      {kLocalSize, mean(m_totalSendHello, localAudio || localVideo)},
      {kRemoteSize, mean(m_totalRecv, remoteAudio || remoteVideo)},
      {kLocalVideoSize, mean(m_videoSend, localVideo)},
      {kRemoteVideoSize, mean(m_videoRecv, remoteVideo)},
  };
  const uint32_t audioGap = m_audioGap.GetAverageSize(1);
  const uint32_t videoGap = m_videoGap.GetAverageSize(1);
  std::lock_guard<std::mutex> lock(m_lock);
  for (const auto& sample : samples) m_histograms[sample[0]].AddSample(sample[1]);
  if (uplinkLoss) {
    for (Histogram loss : {kUplinkLoss, kUplinkLossCoarse, kUplinkLossCoarse2}) m_histograms[loss].AddSample(*uplinkLoss);
  }
  m_histograms[kAudioGap].AddSample(audioGap);
  m_histograms[kVideoGap].AddSample(videoGap);
  m_histograms[kTotalGap].AddSample(audioGap + videoGap);
}

std::string CAVGRoomMediaStat::TakeTrafficLine() {
  std::string line;
  const uint32_t audio = m_dwSendAudio.exchange(0);
  const uint32_t video = m_dwSendVideo.exchange(0);
  const uint32_t subVideo = m_dwSendSubVideo.exchange(0);
  if (audio) avgroommedia::appendLine(line, " sendAudPkgCnt = %d", static_cast<int>(audio));
  if (video) avgroommedia::appendLine(line, " sendVidPkgCnt = %d", static_cast<int>(video));
  if (subVideo) avgroommedia::appendLine(line, " m_sendSubVidPkgCnt = %d", static_cast<int>(subVideo));
  std::lock_guard<std::mutex> lock(m_lock);
  for (tagAVGRecvCount& member : m_members) {
    if (member.nAudio || member.nVideo || member.nSubVideo) {
      avgroommedia::appendLine(line, ". id = %s tinyId = %llu", member.strIdentifier.c_str(),
                               static_cast<unsigned long long>(member.u64TinyID));
      if (member.nAudio) avgroommedia::appendLine(line, " recvAudPkgCnt = %d", member.nAudio);
      if (member.nVideo) avgroommedia::appendLine(line, " recvVidPkgCnt = %d", member.nVideo);
      if (member.nSubVideo) avgroommedia::appendLine(line, " recvSubVidPkgCnt = %d", member.nSubVideo);
    }
    member.nAudio = member.nVideo = member.nSubVideo = 0;
    if (member.strIdentifier.empty())
      member.strIdentifier = CAVIdentifierMap::GetInstance()->GetIdentifierByTinyId(member.u64TinyID);
  }
  if (line.size() > avgroommedia::kTrafficLineMax) line.resize(avgroommedia::kTrafficLineMax);
  return line;
}

void CAVGRoomMediaStat::ResetForQuit() {
  m_dwSendAudio = 0;
  m_dwSendVideo = 0;
  m_dwSendSubVideo = 0;
  std::lock_guard<std::mutex> lock(m_lock);
  m_members.clear();
}

void CAVGRoomMediaStat::FillQualityReport(tagAVGQualityStatisticsRecord* record) {
  if (!record) return;
  m_rtt.Update();
  const uint32_t rtt = m_rtt.GetAverageSize(1);
  std::lock_guard<std::mutex> lock(m_lock);
  // The audio section's values 6 to 8.
  record->audio.dwBasicInfo[5] = m_histograms[kUplinkLoss].GetAverage();
  record->audio.dwBasicInfo[6] = m_histograms[kAudioGap].GetAverage();
  record->audio.dwBasicInfo[7] = rtt;
  const std::pair<Histogram, tagAVGQualityDist8*> sections[] = {
      {kLocalAudioSize, &record->audio.sendBitRate},
      {kRemoteAudioSize, &record->audio.recvBitRate},
      {kLocalVideoSize, &record->video.sendMainBigBitRate},
      {kRemoteVideoSize, &record->video.recvMainBitRate},
      {kLocalSize, &record->audioVideo.sendBitRate},
      {kUplinkLoss, &record->audio.sendLossRate},
      {kAudioGap, &record->audio.recvLossRate},
      {kUplinkLossCoarse2, &record->video.sendLossRate},
      {kVideoGap, &record->video.recvLossRate},
      {kUplinkLossCoarse, &record->audioVideo.sendLossRate},
      {kTotalGap, &record->audioVideo.recvLossRate},
  };
  for (const auto& [histogram, section] : sections) avgroommedia::fillShares(m_histograms[histogram], *section);
}

uint32_t CAVGRoomMediaStat::SendCount(uint32_t mediaType) const {
  if (mediaType == kMediaTypeAudio) return m_dwSendAudio.load();
  if (mediaType == kMediaTypeSubVideo) return m_dwSendSubVideo.load();
  return avgroommedia::isVideo(mediaType) ? m_dwSendVideo.load() : 0;
}

tagAVGSeqTrack CAVGRoomMediaStat::AudioTrack() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_audioTrack;
}

tagAVGSeqTrack CAVGRoomMediaStat::VideoTrack() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_videoTrack;
}

std::vector<tagAVGRecvCount> CAVGRoomMediaStat::RecvCounts() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_members;
}

CValueDistribution CAVGRoomMediaStat::GetHistogram(Histogram which) {
  std::lock_guard<std::mutex> lock(m_lock);
  return which < kHistogramCount ? m_histograms[which] : CValueDistribution();
}
