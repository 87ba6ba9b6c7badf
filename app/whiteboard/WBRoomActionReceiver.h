// WBRoomActionReceiver: the drawing view as its class room sees it: the
// receiver of the whiteboard messages that arrive (and of recorded ones
// played back), with the identifier of their sender ("playback" for
// recorded ones). WBDrawView is the one the application uses.
#pragma once

#include <memory>
#include <string>

class RoomMsg;

class WBRoomActionReceiver {
 public:
  virtual ~WBRoomActionReceiver() = default;
  // Takes ownership of the message.
  virtual void addRoomAction(std::unique_ptr<RoomMsg> msg, const std::string& senderUser) = 0;
};
