// IInit: the sign-in callback that the public layer hands to a user's
// initialisation; one of its operations is called once, on the main thread.
#pragma once

#include <string>

namespace imcore {

class IInit {
 public:
  virtual ~IInit() = default;
  virtual void OnSuccess() = 0;
  virtual void OnError(int code, const std::string& text) = 0;
};

// The public layer's notification sink of one user (new and updated
// messages, upload progress, refresh). Declared with the message records.
class INotify;

}  // namespace imcore
