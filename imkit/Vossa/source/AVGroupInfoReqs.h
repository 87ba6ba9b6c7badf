// AVGroupInfoReqs: the multi-video group-operation packets that start and
// stop a live room's stream pushing and recording, relayed as
// "openim.pbvideoinfo". It fills the head and the sub-requests, lays the
// request packet out (big-endian numbers, signature, room, head and body
// between "(" and ")"), and reads the reply packet. Stateless; a fresh one
// serves each packet.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "changed_gv_comm_operate.pb.h"
#include "imkit/Vossa/source/VossaIntRecords.h"

class AVGroupInfoReqs {
 public:
  using ReqBody = changed::im::groupvideo::commonoperate::ReqBody;
  using RspBody = changed::im::groupvideo::commonoperate::RspBody;
  using Head = changed::im::groupvideo::commonoperate::GVCommOprHead;

  static constexpr uint16_t kSubCmdStreamer = 320;
  static constexpr uint16_t kSubCmdRecorder = 322;
  static constexpr const char* kSignature = "0";

  void buildMultiVideoStreamerReqBody(ReqBody& body, uint32_t oper, const OMAVRoomInfo& room,
                                      const AVStreamInfo* stream,
                                      const std::vector<uint64_t>* channels);
  void buildMultiRecorderReqBody(ReqBody& body, uint32_t oper, const OMAVRoomInfo& room,
                                 const AVRecordInfo* record);
  void buildMultiVideoCommOprHead(Head& head, const OMAVRoomInfo& room, uint32_t bodyCmd);
  // The request packet; nothing when a part does not fit its length field
  // or does not serialise to its computed size.
  std::optional<std::string> buildMultiVideoReq(const ReqBody& body, const Head& head,
                                                const std::string& signature, uint16_t subCmd,
                                                const OMAVRoomInfo& room);
  // Reads the reply packet front to back; true when the whole packet was
  // read. `code` and `err` are the head's result and text in any case.
  bool parseMultiVideoRsp(const std::string& reply, RspBody& body, uint32_t& code,
                          std::string& err);

  uint64_t getTinyId() const;
  uint32_t getSdkAppId() const;
};
