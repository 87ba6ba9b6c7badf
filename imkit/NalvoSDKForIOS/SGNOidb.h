// The login kit's OIDB frame: "(", the head's length and the body's length
// (4 bytes each, big-endian), the serialised OIDB head, the serialised
// command body, ")". The ticket exchange and the outside-account
// operations travel in it, and their replies come back in it.
#pragma once

#include <google/protobuf/message_lite.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "im_oidb.pb.h"

// OIDB commands of the login kit.
constexpr uint32_t kSGNOidbCmdExchange = 0xa0b;
constexpr uint32_t kSGNOidbCmdOpenBind = 0x601;
constexpr uint32_t kSGNOidbCmdOpenQuery = 0x602;
constexpr uint32_t kSGNOidbCmdAccessToken = 0x483;

// The frame, or nothing when either message lacks a required field.
std::optional<std::string> SGNPackOidb(const corvane::im::oidb::OIDBHead& head,
                                       const google::protobuf::MessageLite& body);
// The serialised head and body of a well-formed frame (views into it), or
// nothing for a short frame, wrong first or last byte, or lengths that do
// not add up.
struct SGNOidbParts {
  std::string_view head;
  std::string_view body;
};
std::optional<SGNOidbParts> SGNSplitOidb(const std::string& frame);
// True when the frame is well formed and both parts parse.
bool SGNUnpackOidb(const std::string& frame, corvane::im::oidb::OIDBHead* head,
                   google::protobuf::MessageLite* body);

// A text's UTF-8 bytes.
std::string SGNStringToBytes(const std::string& text);
// Bytes read as ASCII text: a byte outside ASCII becomes "?".
std::string SGNBytesToString(const std::string& bytes);
std::string SGNBytesToData(const std::string& bytes);
