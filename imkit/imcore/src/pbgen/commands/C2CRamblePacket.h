// C2CRamblePacket: the one-to-one history fetch ("im_open_msg.c2cramble").
//
// A fetch travels as a roaming packet, [u32 BE header length][u32 BE body
// length][Header][GetRequest or GetResponse], carried in the content bytes of
// the message body of the general request's message, and comes back in
// `bytes_rsp_body` of the general reply. Bytes after the two parts are
// ignored. Used by the IM core's roaming tasks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "c2c_ramble_if.pb.h"
#include "imkit/imcore/src/pbgen/CmdResult.h"

namespace imcore {

inline constexpr const char* kCmdC2CRamble = "im_open_msg.c2cramble";

// [u32 BE len(header)][u32 BE len(body)][header][body].
std::string BuildC2CRamblePacket(std::string_view header, std::string_view body);

// Splits a packet and parses both parts. False when the packet is shorter
// than 8 bytes or than its lengths say, or when a part does not parse.
bool ParseC2CRamblePacket(std::string_view packet, corvane::im::oidb::c2c::Header* header,
                          corvane::im::oidb::c2c::GetResponse* response);

// Where a fetch continues: time, sequence and random key of a message.
struct C2CRamblePosition {
  uint32_t msgTime = 0;
  uint32_t msgSeq = 0;
  uint32_t unorderKey = 0;
};

struct C2CRambleRequest {
  uint64_t selfTinyId = 0;
  uint64_t peerTinyId = 0;
  uint32_t sdkAppId = 0;
  uint32_t reqNumber = 0;
  C2CRamblePosition position;
};

// The serialized general request body of one fetch request, with its
// header and request filled as the fetch sends them (head: tiny id and
// command 1; descriptor; request number, position, constant 2, condition of
// kind 2 with the position's time). `header` and `request`, when given,
// receive the two parts for logging.
std::string BuildC2CRambleRequestBody(const C2CRambleRequest& req,
                                      corvane::im::oidb::c2c::Header* header = nullptr,
                                      corvane::im::oidb::c2c::GetRequest* request = nullptr);

// Reads the serialized general reply body of a fetch: a body that does not
// parse, and a packet that is short or whose parts do not parse, are 6001
// "parse response failed"; a non-zero code of the error record is passed on
// with its text.
CmdResult ReadC2CRambleReplyBody(std::string_view body, corvane::im::oidb::c2c::Header* header,
                                 corvane::im::oidb::c2c::GetResponse* response);

}  // namespace imcore
