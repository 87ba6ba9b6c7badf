// The AV room server's scripted answers: per request sub-command a reply
// sub-command, result code, return text, body and sequence high bits, given
// by tests in place of the server's own answer; one push written several
// times; raw frames written to a member as they stand; frames cut into the
// parts of a multi-part push; and the security push.
#include <algorithm>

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

uint32_t AvServer::Impl::memberRoom(uint64_t uin) const {
  for (const auto& [roomId, room] : rooms)
    if (room.members.count(uin)) return roomId;
  return 0;
}

bool AvServer::Impl::sendCut(uint64_t peerId, uint64_t uin, const std::string& frame) {
  AvPartCut cut;
  {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = partCuts.find(uin);
    if (it == partCuts.end()) return false;
    cut = it->second;
  }
  AvHead head;
  // The parts themselves go out whole.
  if (avframe::readHead(frame, head) && head.kind == 0x02 && head.subCmd == kAvPartPush) return false;
  sendParts(peerId, uin, frame, cut);
  return true;
}

void AvServer::Impl::sendParts(uint64_t peerId, uint64_t uin, const std::string& message, const AvPartCut& cut) {
  const size_t partBytes = std::clamp<size_t>(cut.partBytes, 1, kAvPartBytesMax);
  const size_t total = std::max<size_t>(1, (message.size() + partBytes - 1) / partBytes);
  std::vector<uint16_t> order = cut.order;
  if (order.empty())
    for (size_t i = 1; i <= total; ++i) order.push_back(static_cast<uint16_t>(i));
  const uint32_t roomId = memberRoom(uin);
  const uint32_t messageSeq = nextPartMessage++;
  for (uint16_t index : order) {
    // An index past the last part carries no data.
    const size_t at = index >= 1 ? (index - 1) * partBytes : message.size();
    const std::string data = at < message.size() ? message.substr(at, partBytes) : std::string();
    avwire::Writer body;
    body.u32(messageSeq).u16(static_cast<uint16_t>(total)).u16(index).u16(static_cast<uint16_t>(data.size())).raw(data);
    const uint32_t seq = nextPushSeq++;
    openPushes[{uin, seq}] = kAvPartPush;
    sendTo(peerId, uin, avframe::push(seq, kAvPartPush, uin, roomId, body.str()), false);
  }
}

void AvServer::setFetchAllResult(uint32_t result) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->fetchAllResult = result;
}

void AvServer::setPartCut(uint64_t uin, AvPartCut cut) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->partCuts[uin] = std::move(cut);
}

void AvServer::clearPartCut(uint64_t uin) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->partCuts.erase(uin);
}

bool AvServer::pushParts(uint64_t uin, const std::string& message, const AvPartCut& cut) {
  bool sent = false;
  Impl& d = *impl_;
  d.tasks.sync([&] {
    const uint64_t peer = d.memberPeer(uin);
    if (peer == 0) return;
    d.sendParts(peer, uin, message, cut);
    sent = true;
  }, d.thread.get_id());
  return sent;
}

bool AvServer::pushSecuritySet(uint64_t uin, uint8_t flag1, uint8_t flag2, uint8_t flag3, const std::string& text,
                               uint32_t value) {
  avwire::Writer body;
  body.u8(flag1).u8(flag2).u8(flag3).u16(static_cast<uint16_t>(text.size())).raw(text).u32(value);
  return push(uin, kAvSecurityPush, body.str());
}

}  // namespace testnet
