// corvane::av::AVRoom and AVRoomMulti: the multi-user room as the context
// and the application see it, with the delegate that hears entering,
// leaving and member events once each, and the two records that carry a
// room's parameters (RoomInfoInternal) and the enter-room answer
// (InfoForEnterRoom) from the context to the room object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvane::av {

class AVRoom {
 public:
  // The member events of a room.
  enum EndpointEventId : int32_t {
    EVENT_ID_NONE = 0,
    EVENT_ID_ENDPOINT_ENTER = 1,
    EVENT_ID_ENDPOINT_EXIT = 2,
    EVENT_ID_ENDPOINT_HAS_CAMERA_VIDEO = 3,
    EVENT_ID_ENDPOINT_NO_CAMERA_VIDEO = 4,
    EVENT_ID_ENDPOINT_HAS_AUDIO = 5,
    EVENT_ID_ENDPOINT_NO_AUDIO = 6,
    EVENT_ID_ENDPOINT_HAS_SCREEN_VIDEO = 7,
    EVENT_ID_ENDPOINT_NO_SCREEN_VIDEO = 8,
  };

  // The parameters a room is used with.
  struct Info {
    virtual ~Info() = default;
    uint32_t room_type = 0;
    uint64_t room_id = 0;
    uint32_t relation_type = 0;
    uint32_t relation_id = 0;
    std::string peer_identifier;
    uint32_t mode = 0;
    uint64_t auth_bits = 0;
    std::string auth_buffer;
    uint32_t audio_category = 0;
    std::string av_control_role;
    uint32_t video_recv_mode = 0;
    bool auto_create_room = false;
  };

  class Delegate {
   public:
    virtual ~Delegate() = default;
    virtual void OnEnterRoomComplete(int32_t /*result*/) {}
    virtual void OnExitRoomComplete(int32_t /*result*/) {}
    virtual void OnEndpointsUpdateInfo(EndpointEventId /*event*/,
                                       const std::vector<std::string>& /*identifiers*/) {}
    virtual void OnPrivilegeDiffNotify(int32_t /*privilege*/) {}
    virtual void OnSemiAutoRecvCameraVideo(const std::vector<std::string>& /*identifiers*/) {}
  };

  virtual ~AVRoom() = default;
  // The room's copy of its parameters (the room id as the servers gave it).
  virtual const Info& GetRoomInfo() = 0;
  // 0 unless the room is entered.
  virtual uint64_t GetRoomId() = 0;
  virtual int32_t GetRoomType() = 0;
};

class AVEndpoint;

// The room's quality record (GetQualityParam), zeroed by the caller. Loss
// values and CPU loads are hundredths of a percent. View type 0 is the big
// view, 1 the small view, any other a sub view. The view arrays belong to
// the room and stay valid until its next GetQualityParam.
struct RoomQualityParam {
  struct EncodeView {
    uint32_t view_type = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t fps = 0;
    uint32_t bitrate = 0;
  };
  struct DecodeView {
    uint32_t tiny_id = 0;
    uint32_t view_type = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t fps = 0;
    uint32_t bitrate = 0;
  };
  uint32_t tick_count_begin = 0;
  uint32_t tick_count_end = 0;
  uint32_t send_kbps = 0;
  uint32_t send_packets = 0;
  uint16_t send_loss_rate = 0;
  uint16_t send_loss_model = 0;
  uint32_t recv_kbps = 0;
  uint32_t recv_packets = 0;
  uint16_t recv_loss_rate = 0;
  uint16_t recv_loss_model = 0;
  uint16_t app_cpu = 0;
  uint16_t sys_cpu = 0;
  uint32_t rtt = 0;
  uint32_t capture_width = 0;
  uint32_t capture_height = 0;
  const EncodeView* encode_views = nullptr;
  uint32_t encode_count = 0;
  const DecodeView* decode_views = nullptr;
  uint32_t decode_count = 0;
  uint32_t qos_big_width = 0;
  uint32_t qos_big_height = 0;
  uint32_t qos_big_fps = 0;
  uint32_t qos_big_bitrate = 0;
  uint32_t qos_small_width = 0;
  uint32_t qos_small_height = 0;
  uint32_t qos_small_fps = 0;
  uint32_t qos_small_bitrate = 0;
  uint32_t sample_rate = 0;
  uint32_t channel_count = 0;
  uint32_t codec_type = 0;
  uint32_t audio_bitrate = 0;
};

// The room's sixteen statistics words: 0 to 5 audio, 6 the audio quality
// evaluation, 7 to 12 video, 13 the video quality evaluation, 14 and 15
// two further counters.
struct RoomStatisticsParam {
  uint32_t words[16] = {};
};

class AVRoomMulti : public AVRoom {
 public:
  // The end of a change of authority (0 done, 1 failed) or of control role
  // (a result code), with the caller's data; main thread.
  using ChangeCompletion = void (*)(int32_t code, void* user_data);

  // Empty on any refusal.
  virtual std::string GetQualityTips() = 0;
  virtual bool GetQualityParam(RoomQualityParam* param) = 0;
  virtual bool GetStatisticsParam(RoomStatisticsParam* param) = 0;
  virtual void SetNetType(int32_t net_type) = 0;
  virtual int32_t GetEndpointCount() = 0;
  virtual int32_t GetEndpointList(AVEndpoint*** endpoints) = 0;
  virtual AVEndpoint* GetEndpointById(const std::string& identifier) = 0;
  virtual int32_t ChangeAuthority(uint64_t auth_bits, const std::string& auth_buffer, ChangeCompletion completion,
                                  void* user_data) = 0;
  virtual int32_t ChangeAVControlRole(const std::string& role, ChangeCompletion completion, void* user_data) = 0;

  // What the room object reports to the context: the same events, so one
  // object serves as both delegates.
  class Delegate : public AVRoom::Delegate {};
};

// The context's room parameters.
struct RoomInfoInternal : AVRoom::Info {};

// What the enter-room answer gives the room: the key, the room servers
// (address in network order, port in host order, TCP flag), whether the
// room id was 0, the audio category and the flag word after it (passed on
// as the session's audio-category flag; the context leaves it 0), and the
// high-quality value the audio control keeps while no room is entered.
struct InfoForEnterRoom {
  struct ServerEntry {
    uint32_t ip = 0;
    uint16_t port = 0;
    bool is_tcp = false;
  };
  std::string key;
  std::vector<ServerEntry> int_server_list;
  bool room_id_is_zero = false;
  uint32_t audio_category = 0;
  uint32_t audio_category_flag = 0;
  int32_t high_quality = 0;
};

class AVRoomMultiImpl;

}  // namespace corvane::av
