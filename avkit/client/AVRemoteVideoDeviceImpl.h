// The two renderers of other members' decoded video:
// AVRemoteVideoDeviceImpl ("\video\remote_video", the members' camera
// video, one render slot per member) and AVRemoteScreenVideoDeviceImpl
// ("\video\remote_screen_video", one member's screen share). The video
// device manager makes both; the view requests and the context tell them
// whose tiny ids to render, and each registers itself with the room's
// video logic as those members' render. DoRender (a stream's decode
// thread) copies the picture into the member's slot and moves it to the
// main thread, where the preview callback gets it.
//
// Concurrency: the slot list is guarded by a lock and its slots never
// move (each is allocated once and kept until the device goes), so a
// decode thread holds a slot without the lock. A slot's `is_rendering` is
// the hand-over: the decode thread writes the slot's buffer only while it
// is clear, the main thread reads it only while it is set; frames of a
// member whose previous frame still waits are dropped before any copy.
// The quality statistics' render records are updated under their own
// lock. A posted render that finds the device gone does nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "avkit/client/AVDevice.h"
#include "avkit/client/AVVideoFrame.h"
#include "avkit/client/HVXBind.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/VideoRender.h"

class CAVGVideoLogic;

namespace corvane::av {

// One render slot (one member).
struct RenderInfo {
  std::unique_ptr<uint8_t[]> buffer;
  uint32_t buffer_size = 0;
  uint64_t tiny_id = 0;
  std::atomic<bool> is_rendering{false};
  std::atomic<bool> is_removed{false};
};

struct RenderCount {
  uint64_t tiny_id = 0;
  std::string identifier;
  uint32_t count = 0;
};

class AVRemoteVideoDeviceImpl : public IAVVideoRender,
                                public AVVideoDeviceImpl<AVRemoteVideoDevice, true, false>,
                                public HVXBase::BindTarget {
 public:
  AVRemoteVideoDeviceImpl(AVContextImpl* context, const AVDevice::Info& info);
  ~AVRemoteVideoDeviceImpl() override;

  void DoRender(uint64_t tiny_id, uint32_t src_type, const unsigned char* picture, uint32_t length,
                const tagAVGRenderFrameDesc& desc, int32_t rotation, uint32_t user_value) override;
  // Delivery on or off; a change empties the render counts. Always 0.
  int32_t Enable(bool is_select) override;
  // The posted end of Enable, forwarded to the video device manager.
  void OnDeviceOperation(int32_t operation, std::string device_id, int32_t result);

  // Main thread. False without a video logic.
  bool AddRenderTinyId(uint64_t tiny_id);
  bool RemoveRenderTinyId(uint64_t tiny_id);
  void ClearRenderTinyId();

  // The main-thread half of a render: counts, the 10-second report, the
  // time record, the preview callback.
  void DoRenderInternal(VideoFrame frame, uint64_t tiny_id);

  bool is_enable() const { return is_enable_.load(); }
  // A copy of the counts (main thread).
  std::vector<RenderCount> RenderCounts() const { return render_counts_; }
  size_t SlotCount() const;
  bool IsSlotRemoved(uint64_t tiny_id) const;

 private:
  RenderInfo* FindSlot(uint64_t tiny_id) const;

  std::atomic<bool> is_enable_{true};
  // The video logic this device registered with (kept so the destructor
  // can unregister whatever became of the context's session).
  CScopePtr<CAVGVideoLogic> logic_;
  mutable std::mutex slots_lock_;
  std::vector<std::unique_ptr<RenderInfo>> slots_;
  std::vector<RenderCount> render_counts_;
};

class AVRemoteScreenVideoDeviceImpl : public IAVVideoRender,
                                      public AVVideoDeviceImpl<AVRemoteScreenVideoDevice, true, false>,
                                      public HVXBase::BindTarget {
 public:
  AVRemoteScreenVideoDeviceImpl(AVContextImpl* context, const AVDevice::Info& info);
  ~AVRemoteScreenVideoDeviceImpl() override;

  void DoRender(uint64_t tiny_id, uint32_t src_type, const unsigned char* picture, uint32_t length,
                const tagAVGRenderFrameDesc& desc, int32_t rotation, uint32_t user_value) override;
  int32_t Enable(bool is_select) override;
  void OnDeviceOperation(int32_t operation, std::string device_id, int32_t result);

  // Main thread.
  void SetRenderTinyId(uint64_t tiny_id);
  void ClearRenderTinyId();
  void DoRenderInternal(VideoFrame frame);

  bool is_enable() const { return is_enable_.load(); }
  uint64_t render_tiny_id() const { return slot_tiny_id_.load(); }

 private:
  RenderInfo slot_;
  std::atomic<uint64_t> slot_tiny_id_{0};
  CScopePtr<CAVGVideoLogic> logic_;
  std::atomic<bool> is_enable_{true};
};

}  // namespace corvane::av
