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

class AVRoomMulti : public AVRoom {
 public:
  virtual int32_t GetEndpointCount() = 0;
  virtual int32_t GetEndpointList(AVEndpoint*** endpoints) = 0;
  virtual AVEndpoint* GetEndpointById(const std::string& identifier) = 0;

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
