// CallCenter: the telephony call centre: tells the application about the
// phone's calls (dialing, incoming, connected, disconnected) through an
// event handler that the system calls on a queue of its own, not on the
// main thread. The application creates one and keeps it alive while it
// wants events. The local implementation (LocalCallCenter) has no phone
// behind it; its events come from simulateCallEvent() and its current calls
// from setCurrentCalls(). create() makes one
// of the installed kind.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

inline constexpr const char* kCallStateDialing = "CallStateDialing";
inline constexpr const char* kCallStateIncoming = "CallStateIncoming";
inline constexpr const char* kCallStateConnected = "CallStateConnected";
inline constexpr const char* kCallStateDisconnected = "CallStateDisconnected";

class CallCenter {
 public:
  using EventHandler = std::function<void(const std::string& callState)>;
  using Factory = std::function<std::shared_ptr<CallCenter>()>;

  virtual ~CallCenter() = default;

  // A new call centre of the installed kind (a LocalCallCenter by default).
  static std::shared_ptr<CallCenter> create();
  // Installs the factory behind create() (empty: local call centres).
  static void setFactory(Factory factory);

  virtual void setCallEventHandler(EventHandler handler) = 0;
  // The states of the calls under way now; empty when there are none.
  virtual std::vector<std::string> currentCalls() const = 0;
};

}  // namespace plat
