// The result interfaces of a conversation's local operations: deleting its
// local messages (IDeleteLocalMsg) and marking it read (ISetReadMsg). The
// public layer implements them; each is called at most once, on the main
// thread, unless the handle was empty (then at once, on the caller's).
#pragma once

#include <string>

namespace imcore {

class IDeleteLocalMsg {
 public:
  virtual ~IDeleteLocalMsg() = default;
  virtual void OnSucc() = 0;
  virtual void OnFail(int code, const std::string& text) = 0;
};

class ISetReadMsg {
 public:
  virtual ~ISetReadMsg() = default;
  virtual void OnSucc() = 0;
  virtual void OnFail(int code, const std::string& text) = 0;
};

}  // namespace imcore
