// The result interfaces of sending: one message (ISendMsg) and one message
// to many receivers (IBatchOprCallback, with the per-receiver detail). The
// public layer implements them; each is called exactly once, on the main
// thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace imcore {

struct BatchOprErrInfo {
  std::string identifier;
  int code = 0;
  std::string err;
};

struct BatchOprDetailInfo {
  uint32_t succ_cnt = 0;
  uint32_t fail_cnt = 0;
  std::vector<BatchOprErrInfo> err_infos;  // receiver order
};

class ISendMsg {
 public:
  virtual ~ISendMsg() = default;
  virtual void OnSucc() = 0;
  virtual void OnFail(int code, const std::string& text) = 0;
};

class IBatchOprCallback {
 public:
  virtual ~IBatchOprCallback() = default;
  virtual void OnSucc() = 0;
  // `detail` is null when there is none.
  virtual void OnFail(int code, const std::string& text, const BatchOprDetailInfo* detail) = 0;
};

}  // namespace imcore
