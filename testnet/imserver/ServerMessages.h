// Server messages (corvane::im::im_service::msg_common::Msg) as the IM
// service sends them in pushes and long-polling replies, for tests and the
// local server set.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
// Message types and sub types of the pushes the public layer reads:
// audio/video signalling, and the service's request to upload logs.
inline constexpr uint32_t kMsgTypeVideo = 734;
inline constexpr uint32_t kMsgTypeOnline = 0x210;
inline constexpr uint32_t kSubTypeLogUpload = 0x22;

// The content of a log-upload request (sub type 0x22): the dates and tag of
// the files wanted, and the values of the old form (field 1).
std::string logUploadContent(const std::vector<std::string>& dates, const std::string& tag,
                             const std::vector<uint64_t>& oldValues = {});
// The content of a group system notice (sub type 0x17) of the given type.
std::string groupReportContent(uint32_t type, uint64_t opTinyId, const std::string& text);

}  // namespace testnet
