// The login kit's OIDB frame: "(", the head's length and the body's length
// (4 bytes each, big-endian), the serialised OIDB head, the serialised
// command body, ")". The ticket exchange and the outside-account
// operations travel in it, and their replies come back in it.
#pragma once

#include <google/protobuf/message_lite.h>

#include <cstdint>
#include <optional>
#include <string>

#include "im_oidb.pb.h"

// OIDB commands of the login kit.
constexpr uint32_t kSGNOidbCmdExchange = 0xa0b;
constexpr uint32_t kSGNOidbCmdOpenBind = 0x601;
constexpr uint32_t kSGNOidbCmdOpenQuery = 0x602;
constexpr uint32_t kSGNOidbCmdAccessToken = 0x483;

// The frame, or nothing when either message lacks a required field.
std::optional<std::string> SGNPackOidb(const corvane::im::oidb::OIDBHead& head,
                                       const google::protobuf::MessageLite& body);
// True when the frame is well formed and both parts parse.
bool SGNUnpackOidb(const std::string& frame, corvane::im::oidb::OIDBHead* head,
                   google::protobuf::MessageLite* body);

// A text's UTF-8 bytes.
std::string SGNStringToBytes(const std::string& text);
// Bytes read as ASCII text: a byte outside ASCII becomes "?".
std::string SGNBytesToString(const std::string& bytes);
std::string SGNBytesToData(const std::string& bytes);
