// The remote renders of the video logics: the sink the public layer
// implements for each remote user's camera or screen picture, the render
// unit that holds one, and the table of units by user id.
//
// The table's lock is held only to find and reference a unit; a unit's own
// lock is held while its sink runs, so clearing a unit's sink waits for a
// delivery in progress and nothing reaches that sink afterwards.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>

#include "avkit/XPlatform/xputil/xprefcount.h"

// What a remote render is told of a picture.
struct tagAVGRenderFrameDesc {
  uint32_t uiWidth = 0;
  uint32_t uiHeight = 0;
  // 2: planar I420, 9: biplanar 4:2:0.
  uint32_t uiColorFormat = 0;
};

// Source types of pictures.
inline constexpr uint32_t kVideoSrcCamera = 1;
inline constexpr uint32_t kVideoSrcScreen = 2;

// A remote user's render as the public layer implements it (the remote
// video and remote screen devices): DoRender gets each decoded picture
// (its bytes lent for the call; the description's width and height are the
// picture's size); the second operation is never called.
class IAVVideoRender {
 public:
  virtual ~IAVVideoRender() = default;
  virtual void DoRender(uint64_t tinyId, uint32_t srcType, const unsigned char* picture, uint32_t length,
                        const tagAVGRenderFrameDesc& desc, int32_t rotation, uint32_t userValue) = 0;
  virtual void OnRenderIdle() {}
};

// One remote user's render: the sink, cleared under the unit's lock.
class CRenderUint : public CRefCountSafe {
 public:
  explicit CRenderUint(IAVVideoRender* sink) : sink_(sink) {}
  // Hands the picture to the sink under the unit's lock; false without one.
  bool Deliver(uint64_t tinyId, uint32_t srcType, const unsigned char* picture, uint32_t length,
               const tagAVGRenderFrameDesc& desc, int32_t rotation, uint32_t userValue);
  // Waits for a delivery in progress, then no picture reaches the sink.
  void ClearSink();

 private:
  std::mutex lock_;
  IAVVideoRender* sink_;
};

// User id -> render unit, each unit held with one reference.
class CRenderTable {
 public:
  CRenderTable() = default;
  ~CRenderTable() { Clear(); }
  CRenderTable(const CRenderTable&) = delete;
  CRenderTable& operator=(const CRenderTable&) = delete;

  // With a sink: a new unit for the user (an earlier one is cleared);
  // without: the user's unit is removed and cleared.
  void Set(uint64_t tinyId, IAVVideoRender* sink);
  void Clear();
  // A decoded picture (engine format 0 I420 or 3 biplanar) to the user's
  // render: width x height x 3 / 2 bytes in render format 2 or 9. False
  // when it reached no sink.
  bool Deliver(uint64_t tinyId, uint32_t engineFormat, const unsigned char* picture,
               uint32_t width, uint32_t height, int32_t rotation, uint32_t srcType,
               uint32_t userValue);

 private:
  std::mutex lock_;
  std::map<uint64_t, CRenderUint*> units_;
};
