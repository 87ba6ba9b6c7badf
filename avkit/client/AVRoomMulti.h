// corvane::av::AVRoom and AVRoomMulti: the multi-user room as the context
// and the application see it, with the delegate that hears entering,
// leaving and member events once each.
//
// Until rooms are built (entering and leaving, the room object, its
// members and endpoints) these are their stand-ins: the interfaces have no
// operations yet, the delegate's events do nothing by default, and
// AVRoomMultiImpl is a room that is never entered.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvane::av {

class AVRoom {
 public:
  // The member events of a room (filled with the room's members).
  enum EndpointEventId : int32_t {};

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
};

class AVRoomMulti : public AVRoom {
 public:
  // What the room object reports to the context: the same events, so one
  // object serves as both delegates.
  class Delegate : public AVRoom::Delegate {};
};

class AVRoomMultiImpl : public AVRoomMulti {};

}  // namespace corvane::av
