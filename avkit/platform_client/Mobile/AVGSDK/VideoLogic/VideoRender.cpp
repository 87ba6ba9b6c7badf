#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/VideoRender.h"

#include <cstdint>
#include <vector>

namespace videorender_detail {
// Engine colour formats of decoded pictures and the render formats they
// are shown in.
constexpr uint32_t kDecodedI420 = 0;
constexpr uint32_t kDecodedNV12 = 3;
constexpr uint32_t kRenderI420 = 2;
constexpr uint32_t kRenderNV12 = 9;
}  // namespace videorender_detail

bool CRenderUint::Deliver(uint64_t tinyId, uint32_t srcType, const unsigned char* picture,
                          uint32_t length, const tagAVGRenderFrameDesc& desc, int32_t rotation,
                          uint32_t userValue) {
  std::lock_guard<std::mutex> lock(lock_);
  if (!sink_) return false;
  sink_->DoRender(tinyId, srcType, picture, length, desc, rotation, userValue);
  return true;
}

void CRenderUint::ClearSink() {
  std::lock_guard<std::mutex> lock(lock_);
  sink_ = nullptr;
}

void CRenderTable::Set(uint64_t tinyId, IAVVideoRender* sink) {
  CRenderUint* old = nullptr;
  {
    std::lock_guard<std::mutex> lock(lock_);
    auto found = units_.find(tinyId);
    if (found != units_.end()) {
      old = found->second;
      units_.erase(found);
    }
    if (sink) units_[tinyId] = new CRenderUint(sink);
  }
  if (old) {
    old->ClearSink();
    old->Release();
  }
}

void CRenderTable::Clear() {
  std::map<uint64_t, CRenderUint*> units;
  {
    std::lock_guard<std::mutex> lock(lock_);
    units.swap(units_);
  }
  for (auto& entry : units) {
    entry.second->ClearSink();
    entry.second->Release();
  }
}

bool CRenderTable::Deliver(uint64_t tinyId, uint32_t engineFormat, const unsigned char* picture,
                           uint32_t width, uint32_t height, int32_t rotation, uint32_t srcType,
                           uint32_t userValue) {
  namespace vrd = videorender_detail;
  uint32_t renderFormat;
  if (engineFormat == vrd::kDecodedNV12)
    renderFormat = vrd::kRenderNV12;
  else if (engineFormat == vrd::kDecodedI420)
    renderFormat = vrd::kRenderI420;
  else
    return false;
  const uint64_t bytes = static_cast<uint64_t>(width) * height * 3 / 2;
  if (!picture || bytes > UINT32_MAX) return false;
  CScopePtr<CRenderUint> unit;
  {
    std::lock_guard<std::mutex> lock(lock_);
    auto found = units_.find(tinyId);
    if (found == units_.end()) return false;
    unit = found->second;
  }
  tagAVGRenderFrameDesc desc;
  desc.uiWidth = width;
  desc.uiHeight = height;
  desc.uiColorFormat = renderFormat;
  return unit->Deliver(tinyId, srcType, picture, static_cast<uint32_t>(bytes), desc, rotation,
                       userValue);
}
