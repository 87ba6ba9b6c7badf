// Fuzz target: the AV kit's readers of the application commands' replies
// that arrive through the IM channel: the reply packet, the enter-room
// reply body and the change-authority reply body, each alone and as the
// command's job reads them (the packet, then its body). The first byte
// picks the reader, the rest is the reply.
//
// Every reader answers without reading past the reply; what it hands on is
// never longer than the reply it came from; the room servers are at most
// the count the reply gives and fit in its bytes. Each decoded enter reply
// also goes to the context's reader, as the command hands it on: it enters
// exactly when servers came, keeping them in order with the signature, and
// otherwise ends the enter with a failure code; and to a room's redirect
// answer, outside any change of authority: the room moves its session to
// exactly the servers that came, and does nothing without servers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <vector>

#include "avkit/client/AVContextImpl.h"
#include "avkit/client/AVRoomMultiImpl.h"
#include "avkit/client/Config/AVMultiAppInfo.h"
#include "avkit/client/HVXUILoopProxy.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/AVGSession.h"
#include "avkit/client/AppLogic/Multi/AVMultiAppCsCmd0x01_0x02.h"
#include "avkit/client/AppLogic/Multi/AVMultiAppCsCmd0xE0_0xE1.h"
#include "avkit/client/AppLogic/Multi/AVMultiAppCsCmdData.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzQuiet.h"

namespace av_multiapp_replies_fuzz {

namespace enter = AVMulti::App::CsCmd0x01_0x02;
namespace authority = AVMulti::App::CsCmd0xE0_0xE1;

// The packet: its body and message come from its bytes.
AVMulti::App::tagCsCmdPacketResponse* packet(const unsigned char* bytes, uint32_t n) {
  AVMulti::App::CCsCmdPacketCodec codec;
  AVMulti::App::tagCsCmdPacketResponse* reply = nullptr;
  FUZZ_CHECK(codec.Decode(bytes, n, &reply, nullptr));
  FUZZ_CHECK(reply != nullptr);
  FUZZ_CHECK(reply->body.GetSize() <= n);
  FUZZ_CHECK(reply->message.GetLength() <= n);
  if (n >= 18) FUZZ_CHECK(reply->body.GetSize() + 18 <= n);
  return reply;
}

// A session that keeps the servers of each redirect.
class RedirectSession : public CAVGSession {
 public:
  void InitMediaEngine() override {}
  bool RoomRedirect(uint32_t, const tagAVGServerAddr*, uint32_t count, tagAVGAbilityOption*, const uint8_t*,
                    uint32_t) override {
    ++redirects;
    last_count = count;
    return true;
  }
  int redirects = 0;
  uint32_t last_count = 0;
};

struct RedirectRoom {
  RedirectRoom() {
    HVXBase::GetUILoopProxy();
    CreateAVMultiAppInfo(&app_info);
    session = new RedirectSession();
    room = new corvane::av::AVRoomMultiImpl(app_info, nullptr);
    room->Init(corvane::av::InfoForEnterRoom(), session);
  }
  CAVMultiAppInfo* app_info = nullptr;
  RedirectSession* session = nullptr;
  corvane::av::AVRoomMultiImpl* room = nullptr;
};

RedirectRoom& redirectRoom() {
  static RedirectRoom* room = new RedirectRoom();
  return *room;
}

void enterBody(const unsigned char* bytes, uint32_t n) {
  enter::CCmdCodec codec;
  enter::tagResponse* reply = nullptr;
  FUZZ_CHECK(codec.Decode(bytes, n, &reply, nullptr));
  FUZZ_CHECK(reply->bufSignature.GetSize() <= n && reply->bufSignature.GetSize() <= 255);
  FUZZ_CHECK(reply->vecServers.size() <= reply->cServerCount);
  FUZZ_CHECK(reply->vecServers.size() * 7 <= n);

  const bool with_servers = !reply->vecServers.empty();
  corvane::av::InfoForEnterRoom info;
  const int32_t code = corvane::av::AVContextImpl::ReadEnterReply(
      reply->result, with_servers ? &reply->bufSignature : nullptr,
      static_cast<uint8_t>(reply->vecServers.size()), with_servers ? reply->vecServers.data() : nullptr, &info);
  if (with_servers) {
    FUZZ_CHECK(code == 0);
    FUZZ_CHECK(info.int_server_list.size() == reply->vecServers.size());
    for (size_t i = 0; i < info.int_server_list.size(); ++i) {
      FUZZ_CHECK(info.int_server_list[i].ip == reply->vecServers[i].dwIp);
      FUZZ_CHECK(info.int_server_list[i].port == reply->vecServers[i].wPort);
      FUZZ_CHECK(info.int_server_list[i].is_tcp == (reply->vecServers[i].cIsTcp != 0));
    }
    FUZZ_CHECK(info.key.size() == reply->bufSignature.GetSize());
  } else {
    FUZZ_CHECK(code != 0);
    FUZZ_CHECK(info.int_server_list.empty());
  }

  RedirectRoom& target = redirectRoom();
  const int before = target.session->redirects;
  target.room->RedirectCompelete(reply->result, &reply->bufSignature, static_cast<uint8_t>(reply->vecServers.size()),
                                 with_servers ? reply->vecServers.data() : nullptr);
  FUZZ_CHECK(target.room->GetChangeAuthorityState() == corvane::av::CHANGE_AUTHORITY_STATE_NONE);
  if (reply->result == 0 && with_servers) {
    FUZZ_CHECK(target.session->redirects == before + 1);
    FUZZ_CHECK(target.session->last_count == reply->vecServers.size());
  } else {
    FUZZ_CHECK(target.session->redirects == before);
  }
  reply->Release();
}

void authorityBody(const unsigned char* bytes, uint32_t n) {
  authority::CCmdCodec codec;
  authority::tagResponse* reply = nullptr;
  FUZZ_CHECK(codec.Decode(bytes, n, &reply, nullptr));
  FUZZ_CHECK(reply->bufSubMessage.GetSize() <= n);
  if (n == 0 || bytes[0] != authority::kOpen) FUZZ_CHECK(reply->dwSubResult == 0);
  reply->Release();
}

}  // namespace av_multiapp_replies_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace f = av_multiapp_replies_fuzz;
  static const bool quiet = [] {
    FuzzQuietProtobuf();
    return true;
  }();
  (void)quiet;
  if (size == 0 || size > 65536) return 0;
  // An exact heap copy, so that the sanitizers see any read past the end.
  const uint32_t n = static_cast<uint32_t>(size - 1);
  unsigned char* reply = static_cast<unsigned char*>(std::malloc(n ? n : 1));
  if (n) std::memcpy(reply, data + 1, n);
  switch (data[0] % 5) {
    case 0:
      f::packet(reply, n)->Release();
      break;
    case 1:
      f::enterBody(reply, n);
      break;
    case 2:
      f::authorityBody(reply, n);
      break;
    default: {
      AVMulti::App::tagCsCmdPacketResponse* p = f::packet(reply, n);
      if (data[0] % 5 == 3) f::enterBody(p->body.GetBuf(), p->body.GetSize());
      else f::authorityBody(p->body.GetBuf(), p->body.GetSize());
      p->Release();
      break;
    }
  }
  std::free(reply);
  return 0;
}
