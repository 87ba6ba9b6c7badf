// INotify: the core's message listener, implemented by the public layer.
// The message manager calls it on the main thread with the new messages of
// a sync or push result, then with the messages that changed; uploads
// report their progress through it.
#pragma once

#include <vector>

namespace imcore {

class Msg;

class INotify {
 public:
  virtual ~INotify() = default;
  virtual void OnMsgEvent(const std::vector<Msg>& msgs) { (void)msgs; }
  virtual void OnMsgUpdate(const std::vector<Msg>& msgs) { (void)msgs; }
  // Progress (percent) of the upload of element `elemIndex` of a message.
  virtual void OnUploadProgress(const Msg& msg, int elemIndex, int taskId, int progress) {
    (void)msg;
    (void)elemIndex;
    (void)taskId;
    (void)progress;
  }
  // After the login sync has applied the recent contacts.
  virtual void OnRefresh() {}
};

}  // namespace imcore
