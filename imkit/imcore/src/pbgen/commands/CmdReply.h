// CmdReply: reading the result of a service reply body.
//
// Every service reply starts with an error record in field 1: the common
// record of the message commands (code, text in `bytes_msg`) or the
// package-local record of the group, status and push-sound commands (code,
// text in `bytes_err_msg`). An absent record reads as code 0, success; a
// body that does not parse is 6001 with the reader's own text. Used by the
// IM core's tasks and by the interface layer alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace imcore {

// Reply that does not parse.
inline constexpr int kErrParseFailed = 6001;

struct CmdResult {
  int code = 0;
  std::string text;
  bool ok() const { return code == 0; }
};

// Code and text of an error record of either shape.
template <class ErrorRecord>
CmdResult CmdResultOf(const ErrorRecord& record) {
  CmdResult result;
  result.code = static_cast<int>(record.uint32_code());
  if constexpr (requires { record.bytes_err_msg(); }) {
    result.text = record.bytes_err_msg();
  } else {
    result.text = record.bytes_msg();
  }
  return result;
}

// Parses `body` into `rsp` and reads its error record. `parseFailText` is the
// text the caller reports for a body that does not parse ("parse rsp
// failed", "parse resp failed", "parse response failed" and so on).
template <class RspBody>
CmdResult ReadCmdReply(std::string_view body, RspBody* rsp, std::string_view parseFailText) {
  if (!rsp->ParseFromArray(body.data(), static_cast<int>(body.size()))) {
    return {kErrParseFailed, std::string(parseFailText)};
  }
  if (!rsp->has_msg_cmd_error_code()) return {};
  return CmdResultOf(rsp->msg_cmd_error_code());
}

}  // namespace imcore
