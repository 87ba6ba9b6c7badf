// Server messages (corvane::im::im_service::msg_common::Msg) as the IM
// service sends them in pushes and long-polling replies, for tests and the
// local server set.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace testnet {

struct ServerMessageFields {
  uint32_t type = 0x234;    // content head: 0x234 group, 0x235 own sync, 0x231 C2C
  uint32_t subType = 0x6;
  std::string groupId;      // group messages
  uint32_t groupSeq = 0;
  uint32_t seq = 0;
  uint32_t random = 0;
  uint32_t time = 0;        // server time
  uint64_t fromTinyId = 0;
  uint64_t toTinyId = 0;
  std::string text;         // one text element when not empty
  std::string content;      // the body's notice content (system notices)
  std::optional<uint32_t> storeFlag;  // extra information field 2
};

// The serialised message.
std::string buildServerMessage(const ServerMessageFields& fields);
// The content of a group system notice (sub type 0x17) of the given type.
std::string groupReportContent(uint32_t type, uint64_t opTinyId, const std::string& text);

}  // namespace testnet
