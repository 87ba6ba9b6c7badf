// Test support for the room command families: a processor that keeps the
// requests it is handed (so a test can deliver their outcomes) and encodes
// the push replies it is asked to send, with a holder that names it.
#pragma once

#include <cstdint>
#include <vector>

#include "RoomLogicTestSupport.h"
#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCmdPackets.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsProcessor.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/BICmdCodecBase.h"

namespace roomcmdtest {

class CapturingProcessor : public IAVGCsProcessor {
 public:
  struct Request {
    tagCsCmdDataSend* send;
    CBICmdCodec* codec;
    int32_t safe;
    IAVGCsCmdCallback* callback;
    roomtest::Bytes body;
    bool protobuf = false;
  };
  struct PushReply {
    uint16_t subCmd;
    uint32_t result;
    roomtest::Bytes body;
  };

  ~CapturingProcessor() override {
    for (Request& r : requests) drop(r);
  }

  bool SendCsCmd(tagCsCmdDataSend* send, CBICmdCodec* codec, int32_t safe,
                 IAVGCsCmdCallback* callback) override {
    CBIBuffer body;
    if (!codec->EncodeRecord(send, body)) return false;
    send->AddRef();
    callback->AddRef();
    requests.push_back({send, codec, safe, callback, roomtest::bytesOf(body)});
    return true;
  }
  // Protobuf-framed requests are kept beside the others, marked.
  bool SendPBCsCmd(tagCsCmdDataSend* send, CBICmdCodec* codec, int32_t safe,
                   IAVGCsCmdCallback* callback) override {
    if (!SendCsCmd(send, codec, safe, callback)) return false;
    requests.back().protobuf = true;
    return true;
  }
  void CancelCsCmd(IAVGCsCmdCallback* callback) override {
    for (auto it = requests.begin(); it != requests.end();) {
      if (it->callback == callback) {
        drop(*it);
        it = requests.erase(it);
      } else {
        ++it;
      }
    }
  }
  bool SendScPushReply(tagScPushPacketRecv*, tagScPushDataReply* reply, CBICmdCodec* codec) override {
    CBIBuffer body;
    if (codec && !codec->EncodeRecord(reply, body)) return false;
    pushReplies.push_back({reply->wSubCmdReply, reply->nResult, roomtest::bytesOf(body)});
    return true;
  }

  // Delivers the outcome of the oldest request: its reply body decoded
  // with its own codec and the server's result code, or no reply.
  void answer(int32_t result, const roomtest::Bytes* replyBody, uint32_t serverResult = 0) {
    Request r = requests.front();
    requests.erase(requests.begin());
    tag_st_obj* reply = nullptr;
    if (replyBody) {
      r.codec->DecodeRecord(replyBody->data(), static_cast<uint32_t>(replyBody->size()), &reply, r.send);
      if (auto* typed = dynamic_cast<tagCsCmdDataReply*>(reply)) typed->nResult = serverResult;
    }
    r.callback->OnCallback(result, r.send, dynamic_cast<tagCsCmdDataReply*>(reply));
    if (reply) reply->Release();
    drop(r);
  }

  std::vector<Request> requests;
  std::vector<PushReply> pushReplies;

 private:
  static void drop(Request& r) {
    delete r.codec;
    r.send->Release();
    r.callback->Release();
  }
};

// A capturing processor behind a holder, as the room logic hands them out.
struct HeldProcessor {
  HeldProcessor() : processor(new CapturingProcessor()), proxy(new CRefObjectProxy<IAVGCsProcessor>()) {
    proxy->SetRefObject(processor);
  }
  ~HeldProcessor() {
    proxy->SetRefObject(nullptr);
    proxy->Release();
    processor->Release();
  }
  HeldProcessor(const HeldProcessor&) = delete;
  HeldProcessor& operator=(const HeldProcessor&) = delete;

  CapturingProcessor* processor;
  CRefObjectProxy<IAVGCsProcessor>* proxy;
};

// A push frame record carrying `body`.
inline tagScPushPacketRecv* newPush(uint16_t subCmd, const roomtest::Bytes& body) {
  tagScPushPacketRecv* push = new tagScPushPacketRecv();
  push->wSubCmd = subCmd;
  push->bufBody.SetBuf(body.data(), static_cast<uint32_t>(body.size()));
  return push;
}

}  // namespace roomcmdtest
