// CVideoJitterBuf: the receive buffer of one remote video stream. The
// receive session hands it every video packet of the stream (multi-stream
// layout); it keeps one CFramePkg per frame still incomplete, queues each
// frame as soon as it is complete (no playout delay), drops packets of
// frames already handed on, discards the packages of older groups of
// pictures when a new one starts, joins frames the sender split into parts
// and, when the queue overflows, keeps only the newest key frame.
//
// A stream gate lets packets through only from the current stream type,
// which a key-frame packet opens (another stream type takes over once 500
// ms have passed since the current one's last key-frame packet).
//
// The buffer has no lock: the session calls InputPacket and
// QueryFrameForDec under its own jitter-buffer lock. It owns every package
// and every queued or held record; a record returned by QueryFrameForDec
// passes to the caller.
#pragma once

#include <cstdint>
#include <list>
#include <memory>

#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/FramePkg.h"

class CVideoJitterBuf {
 public:
  static constexpr int kHeader = CFramePkg::kHeader;
  static constexpr uint32_t kStreamSwitchMs = 500;
  static constexpr int32_t kMaxQueued = 100;

  explicit CVideoJitterBuf(bool layout);
  ~CVideoJitterBuf();
  CVideoJitterBuf(const CVideoJitterBuf&) = delete;
  CVideoJitterBuf& operator=(const CVideoJitterBuf&) = delete;

  void SetOptionBlock() { m_bOptionBlock = true; }

  // One packet; the bytes may be changed in place (extension blocks are
  // cut out by moving the header forward). 1 when a frame was queued or
  // held, else 0.
  int InputPacket(uint8_t* packet, int32_t length);
  // The oldest finished frame, or null.
  std::unique_ptr<tagRecvVideoFrame> QueryFrameForDec();

  int32_t FrameCount() const { return m_nlstFrameCount; }
  int32_t PackageCount() const { return m_nPkgCount; }
  size_t TimeGroupCount() const { return m_lstTimePkg.size(); }
  bool HasHeldFrame() const { return m_pHeld != nullptr; }

 private:
  using PkgList = std::list<std::unique_ptr<CFramePkg>>;

  void OutPacket(uint8_t* packet, int32_t length, tagRecvVideoFrame* record);
  // 0, -2 (capture time already handed on) or -3 (parts not all there).
  int OutPacketByTime(uint8_t* packet, int32_t length, int32_t partCount, int32_t partIndex,
                      tagRecvVideoFrame* record);
  // Joins the complete parts of frame (F, G) of `list` into `record`.
  bool MergeParts(PkgList& list, tagRecvVideoFrame* record, int32_t frameIndex, int32_t gopIndex,
                  int32_t partCount);
  void ClearGop(int32_t gopIndex);
  void CountOff();

  bool m_bLayout;
  bool m_bOptionBlock = false;
  int32_t m_nStreamType = -1;
  uint32_t m_uLastKeyTime = 0;
  PkgList m_lstPkg;
  int32_t m_nPkgCount = 0;
  int32_t m_nLastFrameIndex = -1;
  int32_t m_nLastGopIndex = -1;
  int32_t m_nClearGop = -1;
  PkgList m_lstTimePkg;
  uint32_t m_uGroupTime = 0;
  bool m_bTimeDone = false;
  std::unique_ptr<tagRecvVideoFrame> m_pHeld;
  std::list<std::unique_ptr<tagRecvVideoFrame>> m_lstFrame;
  int32_t m_nlstFrameCount = 0;
};
