// RelationReply: the requester's rule for the replies of the profile and
// relation commands ("Profile.*_PB", "Sns.*_PB", "Recentcontact.*_PB").
//
// The whole reply body is the command's RspBody. Field 1000 must be the
// status text "OK" byte for byte (absent reads as empty, a failure); a
// failure reports field 1001 cut to 32 bits and the text of field 1002 (most
// commands) or 1003 (decide-delete, future friends, pendency and
// recommendation commands). Used by the IM friendship code and the IM core's
// recent-contact tasks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "imkit/imcore/src/pbgen/CmdResult.h"

namespace imcore {

inline constexpr const char* kRelationStatusOk = "OK";

// Which trailer text reaches the caller with a failure.
enum class TrailerText { ErrorInfo, ErrorDisplay };

// The trailer text of a command, by its SSO command name.
TrailerText TrailerTextForCommand(std::string_view command);

struct RelationReply {
  // The status is "OK". A failure may carry code 0 (an absent field 1001),
  // so the code alone does not tell.
  bool ok = false;
  CmdResult result;        // the failure's code and text
  uint64_t errorCode = 0;  // field 1001 in full, for the log line
  std::string errorInfo;   // field 1002
  std::string errorDisplay;  // field 1003
};

template <class RspBody>
RelationReply CheckRelationTrailer(const RspBody& rsp, TrailerText which) {
  RelationReply reply;
  std::string status;
  if constexpr (requires { rsp.str_action_status(); }) {
    status = rsp.str_action_status();
    reply.errorInfo = rsp.str_error_info();
    reply.errorDisplay = rsp.str_error_display();
  } else if constexpr (requires { rsp.bytes_action_status(); }) {
    status = rsp.bytes_action_status();
    reply.errorInfo = rsp.bytes_error_info();
    reply.errorDisplay = rsp.bytes_error_display();
  } else {
    status = rsp.status();
    reply.errorInfo = rsp.info();
    reply.errorDisplay = rsp.display();
  }
  if constexpr (requires { rsp.uint64_error_code(); }) {
    reply.errorCode = rsp.uint64_error_code();
  } else {
    reply.errorCode = rsp.code();
  }
  reply.ok = status == kRelationStatusOk;
  if (!reply.ok) {
    reply.result.code = static_cast<uint32_t>(reply.errorCode);
    reply.result.text = which == TrailerText::ErrorInfo ? reply.errorInfo : reply.errorDisplay;
  }
  return reply;
}

// Parses the whole reply body and applies the trailer rule. A body that
// does not parse is 6001 with `parseFailText`.
template <class RspBody>
RelationReply ReadRelationReply(std::string_view body, RspBody* rsp, TrailerText which,
                                std::string_view parseFailText = kTextParseRespFailed) {
  if (!rsp->ParseFromArray(body.data(), static_cast<int>(body.size()))) {
    RelationReply reply;
    reply.result = {kCmdReplyParseFailed, std::string(parseFailText)};
    return reply;
  }
  return CheckRelationTrailer(*rsp, which);
}

}  // namespace imcore
