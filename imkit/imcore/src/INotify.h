// INotify: the public layer's notification sink of one user: new messages,
// updated messages, upload progress and refresh. The core calls it on the
// main thread; the user object keeps it without owning it.
#pragma once

#include <vector>

namespace imcore {

class Msg;

class INotify {
 public:
  virtual ~INotify() = default;
  virtual void OnNewMessage(const std::vector<Msg>& msgs) = 0;
  virtual void OnMsgUpdate(const std::vector<Msg>& msgs) = 0;
  virtual void OnUploadProgress(const Msg& msg, int elemIndex, int taskId, int progress) = 0;
  virtual void OnRefresh() = 0;
};

}  // namespace imcore
