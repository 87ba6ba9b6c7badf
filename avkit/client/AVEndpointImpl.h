// corvane::av::AVEndpointImpl: the room's endpoint of one member. Made and
// owned by the room's endpoint map (main thread); only the room changes
// its flags. The identifier and tiny id are completed from the identifier
// cache at construction.
#pragma once

#include <cstdint>
#include <string>

#include "avkit/client/AVEndpoint.h"
#include "avkit/client/HVXRefCounted.h"

namespace corvane::av {

class AVContext;

class AVEndpointImpl : public AVEndpoint, public HVXBase::RefCountedThreadSafe<AVEndpointImpl> {
 public:
  // With an identifier the tiny id becomes the cache's for it (0 when not
  // cached); otherwise a non-zero tiny id fills the identifier from the
  // cache. An endpoint left without either is made all the same (logged).
  AVEndpointImpl(AVContext* context, uint64_t tiny_id, const AVEndpoint::Info& info);
  ~AVEndpointImpl() override;
  AVEndpointImpl(const AVEndpointImpl&) = delete;
  AVEndpointImpl& operator=(const AVEndpointImpl&) = delete;

  const std::string& GetId() const override { return info_.identifier; }
  const Info& GetInfo() const override { return info_; }
  uint64_t GetLastAudioStamp(bool is_recv) override;
  uint64_t GetLastVideoStamp(bool is_recv) override;
  bool MuteAudio(bool is_mute) override;
  bool GetReservedFlag() const override { return info_.reserved_flag; }
  bool HasAudio() const override { return info_.has_audio; }
  bool HasCameraVideo() const override { return info_.has_camera_video; }
  bool HasScreenVideo() const override { return info_.has_screen_video; }

  uint64_t GetTinyId() const { return tiny_id_; }
  void SetAudio(bool on) { info_.has_audio = on; }
  void SetCameraVideo(bool on) { info_.has_camera_video = on; }
  void SetScreenVideo(bool on) { info_.has_screen_video = on; }

 private:
  AVContext* context_;
  uint64_t tiny_id_;
  Info info_;
};

}  // namespace corvane::av
