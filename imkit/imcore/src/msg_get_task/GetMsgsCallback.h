// IGetMsgs: the result interface of a page read of a conversation. The
// public layer implements it; exactly one of the two is called, once, on
// the main thread.
#pragma once

#include <string>
#include <vector>

namespace imcore {

class Msg;

class IGetMsgs {
 public:
  virtual ~IGetMsgs() = default;
  // The page, newest first.
  virtual void OnSucc(const std::vector<Msg>& msgs) = 0;
  virtual void OnFail(int code, const std::string& text) = 0;
};

}  // namespace imcore
