// The codec of a prepared room command: its body is the request record's
// raw bytes (bufData) as they stand, and the reply's body comes back whole
// into the reply record's raw bytes. For callers that build a command's
// body themselves (the room logic's SendCsCmd).
#pragma once

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdData.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/BICmdCodecBase.h"

namespace Cs0xXX_0xXX {

// The reply takes its sub-command from the request it answers.
struct tagDataReply : public tagCsCmdDataReply {
  tagDataReply() : tagCsCmdDataReply(0) {}
};

class CCmdCodec : public CBICmdCodecBase<tagCsCmdDataSend, tagDataReply> {
 protected:
  bool EncodeBody() override;
  void DecodeBody(tag_st_obj* context) override;
};

}  // namespace Cs0xXX_0xXX
