// corvane::av::AVEndpoint: one member of a multi-user room as the context
// and the application see it: its identifier, its record, the stamps of
// its last received audio and video, and whether it now sends audio,
// camera video and screen video. The room owns its endpoints; callers
// never keep one past the room's next event.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvane::av {

class AVEndpoint {
 public:
  // A member's record. `member_attribute` is the second byte of the
  // member's record as the room server sends it, carried and never
  // interpreted; `reserved_word` and `reserved_flag` are never set.
  class Info {
   public:
    virtual ~Info() = default;
    std::string identifier;
    uint32_t reserved_word = 0;
    uint32_t member_attribute = 0;
    bool has_audio = false;
    bool reserved_flag = false;
    bool has_camera_video = false;
    bool has_screen_video = false;
  };

  // A wanted view of a member: source type 1 camera, 2 screen (any other
  // is taken as camera); size type 1 is 320 x 240, any other 192 x 144.
  struct View {
    int32_t video_src_type = 1;
    int32_t size_type = 1;
  };
  using RequestViewListCompleteCallback = void (*)(const std::vector<std::string>& identifiers,
                                                   const std::vector<View>& views, int32_t result,
                                                   void* custom_data);
  using CancelAllViewCompleteCallback = void (*)(int32_t result, void* custom_data);

  // The room's one view-request object (main thread): 1201 while there is
  // none (no room entered), else its answer (ViewListOperImpl.h).
  static int32_t RequestViewList(const std::vector<std::string>& identifiers, const std::vector<View>& views,
                                 RequestViewListCompleteCallback callback, void* custom_data);
  static int32_t CancelAllView(CancelAllViewCompleteCallback callback, void* custom_data);

  virtual ~AVEndpoint() = default;
  virtual const std::string& GetId() const = 0;
  virtual const Info& GetInfo() const = 0;
  // is_recv: the stamp of the member's last received audio (video) as the
  // audio (video) logic keeps it, 0 when there is none; otherwise the
  // current tick in milliseconds (32 bits).
  virtual uint64_t GetLastAudioStamp(bool is_recv) = 0;
  virtual uint64_t GetLastVideoStamp(bool is_recv) = 0;
  // Not available: always false, changes nothing.
  virtual bool MuteAudio(bool is_mute) = 0;
  virtual bool GetReservedFlag() const = 0;
  virtual bool HasAudio() const = 0;
  virtual bool HasCameraVideo() const = 0;
  virtual bool HasScreenVideo() const = 0;
};

// The room's working record of a member: the record and the tiny id.
class EndpointInfoInternal : public AVEndpoint::Info {
 public:
  uint64_t tiny_id = 0;
};

}  // namespace corvane::av
