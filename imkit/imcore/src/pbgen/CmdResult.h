// CmdResult: the outcome of one service command, read from its reply body.
//
// Every reply body of the message, sync, roaming, conversion and push
// commands carries the command's result record as field 1
// (`msg_cmd_error_code`). A reply that does not parse fails the command with
// kCmdReplyParseFailed and the caller's own text; a parsed reply without the
// record succeeds (code 0); otherwise the record's code and text are passed
// on unchanged, the text only with a non-zero code.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace imcore {

// Code of a reply body that does not parse, and the two texts the core
// gives with it.
inline constexpr uint32_t kCmdReplyParseFailed = 6001;
inline constexpr const char* kTextParseRespFailed = "parse resp failed";
inline constexpr const char* kTextParseRspFailed = "parse rsp failed";

struct CmdResult {
  uint32_t code = 0;
  std::string text;

  bool ok() const { return code == 0; }
};

// The result that a result record holds. Works with the common record and
// its public-layer copy (text in `bytes_msg`) and with the package-local
// records of the group services (text in `bytes_err_msg`).
template <class ErrorRecord>
CmdResult cmdResultOf(const ErrorRecord& record) {
  CmdResult result;
  result.code = record.uint32_code();
  if (result.code != 0) {
    if constexpr (requires { record.bytes_msg(); }) {
      result.text = record.bytes_msg();
    } else {
      result.text = record.bytes_err_msg();
    }
  }
  return result;
}

// Parses `body` (already without its length prefix) into `reply` and reads
// the command's result from it. `parseFailedText` is the caller's text for
// a reply that does not parse.
template <class Reply>
CmdResult readCmdResult(std::string_view body, Reply& reply, std::string_view parseFailedText) {
  if (body.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
      !reply.ParseFromArray(body.data(), static_cast<int>(body.size()))) {
    return CmdResult{kCmdReplyParseFailed, std::string(parseFailedText)};
  }
  return cmdResultOf(reply.msg_cmd_error_code());
}

}  // namespace imcore
