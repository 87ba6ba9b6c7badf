// The codec base of the binary pushes that are answered with the reply
// value alone: the body writer writes the push reply record's reply value
// (one u32); each push family adds its body reader.
#pragma once

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdData.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/BICmdCodecBase.h"

template <class TReply, class TRecv>
class CAVGScPushCodecT : public CBICmdCodecBase<TReply, TRecv> {
 protected:
  bool EncodeBody() override { return this->m_pEncPack->AddDWord(this->m_pSend->dwReplyValue, true); }
};
