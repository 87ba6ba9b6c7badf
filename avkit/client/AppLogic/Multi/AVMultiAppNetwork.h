// The network of the application commands: numbers each command's packet
// (a 16-bit counter per application logic that skips 0; a command sent
// again keeps its number), fills it from the room application record at
// the moment it goes out and hands it to the IM channel's video-app relay
// ("pbvideoapp", Send) or video-information relay ("pbvideoinfo",
// SendInfo). Used on the main thread.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/client/IMChannel/IMChannel.h"

class CBICmdCodec;
class CAVMultiAppInfo;
class MultiVideoCsCmdCallback;

namespace AVMulti::App {

struct tagCsCmdRequest;

class INetwork : public CRefCountSafe {
 public:
  // False when the record, codec or adapter is null, or the body or
  // packet does not encode, or the channel refuses; nothing is sent then.
  virtual bool Send(tagCsCmdRequest* request, CBICmdCodec* codec, MultiVideoCsCmdCallback* adapter,
                    int32_t* requestId) = 0;
  virtual bool SendInfo(tagCsCmdRequest* request, CBICmdCodec* codec,
                        MultiVideoCsCmdCallback* adapter, int32_t* requestId) = 0;
};

using CNetworkHolder = CRefPtrHolder<CScopePtr<INetwork>, INetwork*>;

class CNetwork : public INetwork {
 public:
  explicit CNetwork(CAVMultiAppInfo* appInfo);
  ~CNetwork() override;

  bool Send(tagCsCmdRequest* request, CBICmdCodec* codec, MultiVideoCsCmdCallback* adapter,
            int32_t* requestId) override;
  bool SendInfo(tagCsCmdRequest* request, CBICmdCodec* codec, MultiVideoCsCmdCallback* adapter,
                int32_t* requestId) override;

  uint16_t GetSeq() const { return m_seq; }

 private:
  bool SendPacket(bool info, tagCsCmdRequest* request, CBICmdCodec* codec,
                  MultiVideoCsCmdCallback* adapter, int32_t* requestId);

  CAVMultiAppInfo* m_pAppInfo;
  IMChannelHelp m_channel;
  uint16_t m_seq = 0;
};

}  // namespace AVMulti::App
