#include "avkit/client/AppLogic/Multi/AVMultiAppNetwork.h"

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/client/AppLogic/Multi/AVMultiAppCsCmdData.h"

namespace AVMulti::App {

CNetwork::CNetwork(CAVMultiAppInfo* appInfo) : m_pAppInfo(appInfo) {
  if (m_pAppInfo) m_pAppInfo->AddRef();
}

CNetwork::~CNetwork() {
  if (m_pAppInfo) m_pAppInfo->Release();
}

bool CNetwork::Send(tagCsCmdRequest* request, CBICmdCodec* codec, MultiVideoCsCmdCallback* adapter,
                    int32_t* requestId) {
  return SendPacket(false, request, codec, adapter, requestId);
}

bool CNetwork::SendInfo(tagCsCmdRequest* request, CBICmdCodec* codec,
                        MultiVideoCsCmdCallback* adapter, int32_t* requestId) {
  return SendPacket(true, request, codec, adapter, requestId);
}

bool CNetwork::SendPacket(bool info, tagCsCmdRequest* request, CBICmdCodec* codec,
                          MultiVideoCsCmdCallback* adapter, int32_t* requestId) {
  if (!request || !codec || !adapter) return false;
  if (request->seq == 0) {
    ++m_seq;
    if (m_seq == 0) m_seq = 1;
    request->seq = m_seq;
  }
  tagCsCmdPacketRequest* packet = new tagCsCmdPacketRequest();
  packet->seq = request->seq;
  packet->cmd = request->cmd;
  if (m_pAppInfo) {
    packet->tinyId = m_pAppInfo->GetTinyId();
    packet->appData = m_pAppInfo->GetKey().ToBiBuf();
    packet->roomId = m_pAppInfo->GetRoomId();
  }
  CBIBuffer body;
  CBIBuffer bytes;
  bool ok = codec->EncodeRecord(request, body);
  if (ok) {
    packet->body.SetBuf(body.GetNativeBuf(), body.GetSize());
    CCsCmdPacketCodec packetCodec;
    ok = packetCodec.Encode(packet, bytes);
  }
  packet->Release();
  if (!ok) return false;
  IMChannel* channel = m_channel.GetChannel();
  if (!channel) return false;
  if (info) {
    channel->MultiVideoInfoRequest(bytes, adapter, requestId);
  } else {
    channel->MultiVideoAppRequest(bytes, adapter, requestId);
  }
  return true;
}

}  // namespace AVMulti::App
