// INotify: the core's message listener, implemented by the public layer.
// The message manager calls it on the main thread with the new messages of
// a sync or push result, then with the messages that changed.
#pragma once

#include <vector>

namespace imcore {

class Msg;

class INotify {
 public:
  virtual ~INotify() = default;
  virtual void OnMsgEvent(const std::vector<Msg>& msgs) { (void)msgs; }
  virtual void OnMsgUpdate(const std::vector<Msg>& msgs) { (void)msgs; }
  // After the login sync has applied the recent contacts.
  virtual void OnRefresh() {}
};

}  // namespace imcore
