// The AV room server's scripted answers: per request sub-command a reply
// sub-command, result code, return text, body and sequence high bits, given
// by tests in place of the server's own answer; one push written several
// times; and raw frames written to a member as they stand.
#include "testnet/avserver/AvServerImpl.h"
#include "testnet/avserver/AvWire.h"

namespace testnet {

namespace avframe {

std::string replyWithText(uint32_t seq, uint16_t subCmd, uint64_t uin, uint32_t result,
                          const std::string& text, const std::string& body) {
  avwire::Writer w;
  w.u8(0x02).u16(0).u32(seq).u16(subCmd).u64(uin).u32(result);
  w.u16(static_cast<uint16_t>(text.size())).raw(text).raw(body).u8(0x03);
  w.patch16(1, static_cast<uint16_t>(w.size()));
  return w.take();
}

}  // namespace avframe

bool AvServer::Impl::answerScripted(uint64_t peerId, const AvHead& head) {
  AvScript script;
  {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = scripts.find(head.subCmd);
    if (it == scripts.end()) return false;
    script = it->second;
  }
  const uint16_t subCmd = script.replySubCmd ? script.replySubCmd : static_cast<uint16_t>(head.subCmd + 1);
  const uint32_t seq = (head.seq & 0xFFFF) | (uint32_t{script.seqHigh} << 16);
  sendTo(peerId, head.uin, avframe::replyWithText(seq, subCmd, head.uin, script.result, script.text, script.body),
         true);
  return true;
}

uint64_t AvServer::Impl::memberPeer(uint64_t uin) const {
  for (const auto& [roomId, room] : rooms) {
    auto member = room.members.find(uin);
    if (member != room.members.end()) return member->second.peerId;
  }
  return 0;
}

void AvServer::setScript(uint16_t subCmd, AvScript script) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->scripts[subCmd] = std::move(script);
}

void AvServer::clearScripts() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->scripts.clear();
}

bool AvServer::pushRepeated(uint64_t uin, uint16_t subCmd, const std::string& body, int copies) {
  bool sent = false;
  Impl& d = *impl_;
  d.tasks.sync([&] {
    for (const auto& [roomId, room] : d.rooms) {
      auto member = room.members.find(uin);
      if (member == room.members.end()) continue;
      const uint32_t seq = d.nextPushSeq++;
      d.openPushes[{uin, seq}] = subCmd;
      const std::string frame = avframe::push(seq, subCmd, uin, roomId, body);
      for (int i = 0; i < copies; ++i) d.sendTo(member->second.peerId, uin, frame, false);
      sent = true;
      return;
    }
  }, d.thread.get_id());
  return sent;
}

bool AvServer::sendRaw(uint64_t uin, const std::string& frame) {
  bool sent = false;
  Impl& d = *impl_;
  d.tasks.sync([&] {
    const uint64_t peer = d.memberPeer(uin);
    if (peer == 0) return;
    d.sendTo(peer, uin, frame, false);
    sent = true;
  }, d.thread.get_id());
  return sent;
}

}  // namespace testnet
