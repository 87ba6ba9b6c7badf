/*
 * Turns the packets of one stream into a queue of finished frames. InputPacket applies the stream
 * gate and passes an empty record down to OutPacket, which finds or creates the frame's package
 * and writes the packet into it. Packets with a by-time block branch off to OutPacketByTime, which
 * keeps a separate package list for one capture time. A record that comes back with a frame is
 * queued, or held first if it took the by-time path. The two counters are kept by hand beside
 * their lists, so a change to a list must change its counter too.
 */
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoJitterBuf.h"

#include <cstring>
#include <vector>

#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"

namespace videojitterbuf_detail {

constexpr const char* kJbSource =
    "platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoJitterBuf";
constexpr const char* kJbModule = "VideoRecv";

constexpr const char* kClear =
    "clear [gop][count][frameindex][%d][%d][%d] totalpkg:%d realrecv:%d feccount:%d GOP:[%d][%d]";
constexpr const char* kDebugClear = "debug clear [gop][count][frameindex][%d][%d][%d]";
constexpr const char* kDeleteError = " delete error  [%d][%d][%d]";
constexpr const char* kInsertFrame =
    "insert frame [framecount%d] [gop:%d][frameindex %d]   pkgindex is [pkgindex%d] size:%d";
constexpr const char* kOverflow = "ERROR!!! recv frame buf overflow. m_nlstFrameCount = %d";

// Block codes 11 to 20 announce (code - 10) extension blocks after the
// header, each [length][type][value 1][value 2].
constexpr uint8_t kFirstBlockCode = 11;
constexpr uint8_t kLastBlockCode = 20;
constexpr int kBlockBase = 10;
// The length byte counts the whole block, itself included, so a value below four cannot be valid.
constexpr int kBlockMin = 4;
constexpr uint8_t kBlockParts = 1;
constexpr uint8_t kBlockByTime = 2;

// Cuts `cut` bytes after the header out of the packet.
inline void cutAfterHeader(uint8_t*& packet, int32_t& length, int32_t cut) {
  // A cut shorter than the header makes source and target overlap, so this has to be memmove. The
  // header lands directly in front of the bytes that followed the block.
  std::memmove(packet + cut, packet, static_cast<size_t>(CFramePkg::kHeader));
  packet += cut;
  length -= cut;
}

}  // namespace videojitterbuf_detail

using namespace videojitterbuf_detail;

CVideoJitterBuf::CVideoJitterBuf(bool layout) : m_bLayout(layout) {}

CVideoJitterBuf::~CVideoJitterBuf() = default;

void CVideoJitterBuf::CountOff() {
  if (m_nPkgCount > 0) --m_nPkgCount;
}

int CVideoJitterBuf::InputPacket(uint8_t* packet, int32_t length) {
  // The gate and the packages read the whole header of every packet.
  if (!packet || length < kHeader) return 0;
  const int32_t streamType = packet[4];
  if (packet[5] == 0) {
    // The unsigned difference below stays right when the tick counter wraps: from 0xFFFFFF00 to
    // 0x100 it gives 512 ms, enough to switch streams.
    const uint32_t now = static_cast<uint32_t>(xp_gettickcount());
    if (streamType == m_nStreamType) {
      m_uLastKeyTime = now;
    } else if (m_nStreamType >= 0 && now - m_uLastKeyTime < kStreamSwitchMs) {
      return 0;
    } else {
      m_nStreamType = streamType;
      m_uLastKeyTime = now;
    }
  } else if (streamType != m_nStreamType) {
    // Before the first key-frame packet m_nStreamType is -1, which no header byte equals, so
    // everything else is dropped until then.
    return 0;
  }
  // Both indices are read before OutPacket runs, because cutting a block can overwrite these bytes
  // of the caller's buffer.
  const int32_t frameIndex = packet[10];
  const int32_t gopIndex = packet[11];

  auto record = std::make_unique<tagRecvVideoFrame>();
  OutPacket(packet, length, record.get());
  if (record->HasFrame() && record->bMerged) {
    // A by-time frame is not yet visible to QueryFrameForDec; it waits here until a packet of
    // another frame in the same group arrives.
    m_pHeld = std::move(record);
    return 1;
  }
  if (m_pHeld && gopIndex == m_pHeld->nGopIndex && frameIndex != m_pHeld->nFrameIndex) {
    // The held frame is queued ahead of this packet's own record, so the two come out in that
    // order.
    m_lstFrame.push_back(std::move(m_pHeld));
    ++m_nlstFrameCount;
  }
  if (!record->HasFrame()) return 0;
  m_lstFrame.push_back(std::move(record));
  ++m_nlstFrameCount;
  return 1;
}

void CVideoJitterBuf::ClearGop(int32_t gopIndex) {
  LogWriter* log = LogWriter::Instance();
  for (auto it = m_lstPkg.begin(); it != m_lstPkg.end();) {
    CFramePkg& pkg = **it;
    if (pkg.GopIndex() == gopIndex) {
      LogWriter::Print(log, 5, kJbModule, kJbSource, __LINE__, "OutPacket", kDebugClear, gopIndex,
                       m_nPkgCount, pkg.FrameIndex());
      ++it;
      continue;
    }
    LogWriter::Print(log, 5, kJbModule, kJbSource, __LINE__, "OutPacket", kClear, pkg.GopIndex(),
                     m_nPkgCount, pkg.FrameIndex(), pkg.DataCount(), pkg.ReceivedPackets(),
                     pkg.FecCount(), m_nLastGopIndex, gopIndex);
    // The log call above must come first, since erasing destroys the package that pkg refers to.
    it = m_lstPkg.erase(it);
    CountOff();
  }
}

void CVideoJitterBuf::OutPacket(uint8_t* packet, int32_t length, tagRecvVideoFrame* record) {
  LogWriter* log = LogWriter::Instance();
  int32_t partCount = 1;
  int32_t partIndex = 0;
  const uint8_t code = packet[9];
  if (code >= kFirstBlockCode && code <= kLastBlockCode) {
    const int blocks = code - kBlockBase;
    // After a cut the next block lies right behind the moved header, so each pass reads at the
    // same offset. Code 12 with a first block [4][1][3][0] means part 0 of 3, followed by one more
    // block.
    for (int b = 0; b < blocks; ++b) {
      // Each block must lie whole inside the packet before it is read.
      if (length < kHeader + kBlockMin) return;
      const int32_t blockLen = packet[kHeader];
      if (blockLen < kBlockMin || kHeader + blockLen > length) return;
      const uint8_t type = packet[kHeader + 1];
      if (type == kBlockParts) {
        partCount = packet[kHeader + 2];
        partIndex = packet[kHeader + 3];
        cutAfterHeader(packet, length, blockLen);
        continue;
      }
      if (type == kBlockByTime) {
        // The by-time block is still in the packet here, because OutPacketByTime reads its length
        // itself. A parts block has to come before it to be counted.
        OutPacketByTime(packet, length, partCount, partIndex, record);
        return;
      }
      break;
    }
  }

  const int32_t frameIndex = packet[10];
  const int32_t gopIndex = packet[11];
  // Remembers just the latest frame that finished or failed; its late and duplicate packets would
  // otherwise open a new package.
  if (frameIndex == m_nLastFrameIndex && gopIndex == m_nLastGopIndex) return;

  // m_nClearGop makes this run once for a group, not again for every packet of its frame 0.
  if (frameIndex == 0 && gopIndex != m_nClearGop) {
    m_nClearGop = gopIndex;
    ClearGop(gopIndex);
  }

  CFramePkg* pkg = nullptr;
  for (auto it = m_lstPkg.begin(); it != m_lstPkg.end(); ++it) {
    CFramePkg& p = **it;
    if (p.FrameIndex() != frameIndex || p.GopIndex() != gopIndex || p.PartIndex() != partIndex)
      continue;
    if (p.state() == CFramePkg::kFailed) {
      LogWriter::Print(log, 5, kJbModule, kJbSource, __LINE__, "OutPacket", kDeleteError, m_nPkgCount,
                       gopIndex, frameIndex);
      // The erase ends both p and the iterator, so the loop must leave at once; pkg stays null and
      // a fresh package is made below.
      m_lstPkg.erase(it);
      CountOff();
    } else {
      pkg = &p;
    }
    break;
  }
  if (!pkg) {
    const bool wasEmpty = m_lstPkg.empty();
    m_lstPkg.push_back(std::make_unique<CFramePkg>(frameIndex, gopIndex, length, partCount,
                                                   partIndex, packet[5], m_bLayout,
                                                   m_bOptionBlock));
    pkg = m_lstPkg.back().get();
    if (wasEmpty) {
      // Setting the counter instead of raising it brings it back in step with the list.
      m_nPkgCount = 1;
    } else {
      ++m_nPkgCount;
      LogWriter::Print(log, 5, kJbModule, kJbSource, __LINE__, "OutPacket", kInsertFrame, m_nPkgCount,
                       gopIndex, frameIndex, static_cast<int>(packet[6]), length);
    }
  }

  pkg->WriteData(packet, length, record);
  // One complete part is not yet a frame. Until MergeParts finds all of them, the package stays
  // listed and the frame is not marked as handed on.
  if (partCount >= 2 && pkg->state() == CFramePkg::kComplete &&
      !MergeParts(m_lstPkg, record, frameIndex, gopIndex, partCount)) {
    return;
  }
  // A failed package is removed and remembered like a finished one, so further packets of that
  // frame are not collected.
  if (!record->HasFrame() && pkg->state() != CFramePkg::kFailed) return;
  for (auto it = m_lstPkg.begin(); it != m_lstPkg.end(); ++it) {
    if (it->get() == pkg) {
      m_lstPkg.erase(it);
      CountOff();
      break;
    }
  }
  m_nLastFrameIndex = frameIndex;
  m_nLastGopIndex = gopIndex;
}

// Works in two passes: the first counts the complete parts and sums their sizes, the second copies
// them one behind another. Parts of 700 and 500 bytes give a 1200-byte buffer with the second part
// at offset 700. The record's frame is replaced only on success.
bool CVideoJitterBuf::MergeParts(PkgList& list, tagRecvVideoFrame* record, int32_t frameIndex,
                                 int32_t gopIndex, int32_t partCount) {
  if (partCount <= 0 || list.empty()) return false;
  int32_t complete = 0;
  int64_t total = 0;
  for (const auto& p : list) {
    if (p->FrameIndex() == frameIndex && p->GopIndex() == gopIndex &&
        p->state() == CFramePkg::kComplete) {
      ++complete;
      total += p->StoredBytes();
    }
  }
  if (complete < partCount || total < 1) return false;
  std::vector<uint8_t> buffer(static_cast<size_t>(total), 0);
  int64_t joined = 0;
  for (const auto& p : list) {
    if (p->FrameIndex() != frameIndex || p->GopIndex() != gopIndex ||
        p->state() != CFramePkg::kComplete)
      continue;
    int32_t partLength = 0;
    p->GetPartData(buffer.data() + joined, &partLength, record);
    joined += partLength;
  }
  if (joined < 1) return false;
  record->frame = std::move(buffer);
  // The valid length is the sum that GetPartData reported, while the buffer was sized from
  // StoredBytes.
  record->nLength = static_cast<int32_t>(joined);
  return true;
}

int CVideoJitterBuf::OutPacketByTime(uint8_t* packet, int32_t length, int32_t partCount,
                                     int32_t partIndex, tagRecvVideoFrame* record) {
  const uint32_t captureTime = PacketCaptureTime(packet);
  const int32_t frameIndex = packet[10];
  const int32_t gopIndex = packet[11];
  const int32_t frameType = packet[5];
  const int32_t blockLen = packet[kHeader];

  // Any other capture time, older or newer, drops an unfinished group and opens the next one.
  if (captureTime != m_uGroupTime) {
    m_bTimeDone = false;
    m_lstTimePkg.clear();
  }
  // m_uGroupTime keeps its value after a group is done, which is how its late packets are
  // recognised.
  if (m_bTimeDone) return -2;
  if (m_lstTimePkg.empty()) {
    // The block is cut out further down, so the package is given the length the packet will have
    // by then.
    m_lstTimePkg.push_back(std::make_unique<CFramePkg>(frameIndex, gopIndex, length - blockLen,
                                                       partCount, partIndex, frameType, m_bLayout,
                                                       m_bOptionBlock));
    m_uGroupTime = captureTime;
  }
  CFramePkg* pkg = nullptr;
  for (const auto& p : m_lstTimePkg) {
    if (p->FrameIndex() == frameIndex && p->GopIndex() == gopIndex &&
        p->PartIndex() == partIndex) {
      pkg = p.get();
      break;
    }
  }
  if (!pkg) {
    m_lstTimePkg.push_back(std::make_unique<CFramePkg>(frameIndex, gopIndex, length - blockLen,
                                                       partCount, partIndex, frameType, m_bLayout,
                                                       m_bOptionBlock));
    pkg = m_lstTimePkg.back().get();
  }

  cutAfterHeader(packet, length, blockLen);
  pkg->WriteData(packet, length, record);
  if (partCount >= 2 && pkg->state() == CFramePkg::kComplete &&
      !MergeParts(m_lstTimePkg, record, frameIndex, gopIndex, partCount)) {
    // The package stays in m_lstTimePkg, waiting for the missing parts.
    return -3;
  }
  if (record->HasFrame() || pkg->state() == CFramePkg::kFailed) {
    m_bTimeDone = true;
    // This destroys the package pkg points to, so pkg must not be used afterwards. bMerged is set
    // for a failed group as well, so InputPacket tests HasFrame together with it.
    m_lstTimePkg.clear();
    record->bMerged = 1;
  }
  return 0;
}

std::unique_ptr<tagRecvVideoFrame> CVideoJitterBuf::QueryFrameForDec() {
  if (m_lstFrame.empty()) {
    m_nlstFrameCount = 0;
    return nullptr;
  }
  // From kMaxQueued frames on, the queue is emptied below instead of handing out its front.
  if (m_nlstFrameCount < kMaxQueued) {
    std::unique_ptr<tagRecvVideoFrame> frame = std::move(m_lstFrame.front());
    m_lstFrame.pop_front();
    if (m_nlstFrameCount > 0) --m_nlstFrameCount;
    return frame;
  }
  LogWriter::Print(LogWriter::Instance(), 4, kJbModule, kJbSource, __LINE__, "QueryFrameForDec",
                   kOverflow, m_nlstFrameCount);
  std::unique_ptr<tagRecvVideoFrame> kept;
  while (!m_lstFrame.empty()) {
    std::unique_ptr<tagRecvVideoFrame> frame = std::move(m_lstFrame.front());
    m_lstFrame.pop_front();
    if (m_nlstFrameCount > 0) --m_nlstFrameCount;
    // A later key frame replaces an earlier one. With key frames at places 10 and 60 of 100, the
    // one at 60 is returned and the 40 behind it are dropped; without a key frame the result is
    // null.
    if (frame->nFrameType == 0) kept = std::move(frame);
  }
  return kept;
}
