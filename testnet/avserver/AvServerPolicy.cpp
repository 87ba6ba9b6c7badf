// When the AV room server switches its members to reliable UDP, and how it
// relays a switched sender's data: the hello reports, the uplink periods,
// the push and the plain stream frame built from reliable-UDP data.
#include <algorithm>
#include <string>

#include "testnet/avserver/AvServerImpl.h"
#include "testnet/avserver/AvWire.h"

namespace testnet {

namespace avserver_policy {
constexpr uint8_t kStart = 0x02;
constexpr uint8_t kEnd = 0x03;
// A sender whose numbers jump this far has started a new stream (a new
// command processor counts from 1 again).
constexpr int32_t kSeqJumpBack = 1000;
constexpr int32_t kSeqJumpAhead = 10000;

bool isData(uint16_t sub) {
  const uint16_t base = sub & 0xFF;
  return (sub >> 8) <= 1 && (base == kAvUdtData || base == kAvUdtDataIn || base == kAvUdtResend);
}

// `lost` of `of` reaches the share that makes a period lossy.
bool lossy(uint32_t lost, uint32_t of) {
  return of >= kAvLossLeastPackets && uint64_t{lost} * 100 >= uint64_t{kAvLossPercent} * of;
}

uint32_t shortfall(uint32_t a, uint32_t b) { return a > b ? a - b : 0; }
}  // namespace avserver_policy

void AvSeqWindow::add(uint32_t seq) {
  const int32_t ahead = static_cast<int32_t>(seq - base);
  if (started && (ahead < -avserver_policy::kSeqJumpBack || ahead > avserver_policy::kSeqJumpAhead)) {
    started = false;
  }
  if (!started) {
    started = true;
    base = seq - 1;
    last = seq;
    received = 1;
    return;
  }
  // A frame of an earlier period.
  if (ahead <= 0) return;
  if (static_cast<int32_t>(seq - last) > 0) last = seq;
  ++received;
}

namespace avframe {

std::optional<std::string> streamFromData(const std::string& frame) {
  avwire::Reader r(frame);
  uint8_t kind = 0;
  uint16_t length = 0, sub = 0, shortTime = 0;
  uint32_t seq = 0, roomId = 0, roomTag = 0, tick = 0;
  uint64_t uin = 0;
  if (!r.u8(kind) || kind != avserver_policy::kStart || !r.u16(length) || length != frame.size() || !r.u32(seq) ||
      !r.u16(sub) || !avserver_policy::isData(sub) || static_cast<uint8_t>(frame.back()) != avserver_policy::kEnd) {
    return std::nullopt;
  }
  if (sub & kAvUdtV2) {
    uint64_t time = 0;
    uint8_t subtype = 0;
    uint32_t senderSeq = 0;
    uint16_t extension = 0;
    if (!r.u64(uin) || !r.u32(roomId) || !r.u32(roomTag) || !r.u16(shortTime) || !r.u64(time) || !r.u8(subtype) ||
        !r.u32(senderSeq) || !r.u16(extension) || !r.skip(extension)) {
      return std::nullopt;
    }
    tick = static_cast<uint32_t>(time);
  } else {
    uint32_t seqAgain = 0, uin32 = 0;
    if (!r.u32(seqAgain) || !r.u32(uin32) || !r.u32(roomId) || !r.u32(roomTag) || !r.u16(shortTime) || !r.u32(tick)) {
      return std::nullopt;
    }
    uin = uin32;
  }
  std::string payload;
  if (r.left() < 1 || !r.bytes(r.left() - 1, payload)) return std::nullopt;
  return stream(seq, uin, roomId, roomTag, tick, payload);
}

std::optional<AvHelloReport> helloReport(const std::string& body) {
  avwire::Reader r(body);
  AvHelloReport report;
  if (!r.skip(16) || !r.u32(report.expected) || !r.u32(report.received)) return std::nullopt;
  return report;
}

std::optional<AvHelloReport> pbHelloReport(const std::string& upload) {
  avwire::Reader r(upload);
  AvHelloReport report;
  uint32_t field = 0, type = 0;
  uint64_t value = 0;
  std::string bytes;
  while (r.left() > 0) {
    if (!avwire::pbNext(r, field, type, value, bytes)) return std::nullopt;
    if (type != 0) continue;
    if (field == 6) report.expected = static_cast<uint32_t>(value);
    if (field == 5) report.received = static_cast<uint32_t>(value);
  }
  return report;
}

}  // namespace avframe

uint16_t AvHelloPeriod::uplinkLoss() const {
  if (upExpected == 0) return 0;
  return static_cast<uint16_t>(uint64_t{avserver_policy::shortfall(upExpected, upReceived)} * 10000 / upExpected);
}

AvHelloPeriod AvServer::Impl::closePeriod(uint32_t roomId, uint64_t uin) {
  AvHelloPeriod period;
  auto room = rooms.find(roomId);
  if (room == rooms.end()) return period;
  auto found = room->second.members.find(uin);
  if (found == room->second.members.end()) return period;
  AvRoomMember& m = found->second;
  period.sent = m.mediaSent;
  period.upExpected = m.uplink.started ? m.uplink.expected() : 0;
  period.upReceived = m.uplink.received;
  m.mediaSent = 0;
  m.uplink.restart();
  return period;
}

void AvServer::Impl::onHello(uint32_t roomId, uint64_t uin, const AvHelloPeriod& period,
                             const std::optional<AvHelloReport>& report) {
  auto room = rooms.find(roomId);
  if (room == rooms.end()) return;
  auto found = room->second.members.find(uin);
  if (found == room->second.members.end()) return;
  AvRoomMember& m = found->second;
  m.saidHello = true;
  const uint32_t sent = period.sent;
  const uint32_t upExpected = period.upExpected;
  const uint32_t upReceived = period.upReceived;
  if (options.reliableUdp == AvReliableUdp::Never) return;
  if (options.reliableUdp == AvReliableUdp::Always) {
    pushReliableUdp(roomId, uin);
    return;
  }
  namespace p = avserver_policy;
  // The downlink lost what the server sent and the member did not receive,
  // but no more than the gaps the member saw: what it expected beyond the
  // server's frames was lost before the server (or never sent to it).
  bool downLossy = false;
  if (report) {
    const uint32_t seen = p::shortfall(report->expected, report->received);
    downLossy = p::lossy(std::min(seen, p::shortfall(sent, report->received)), sent);
  }
  m.downlinkLossy = downLossy ? m.downlinkLossy + 1 : 0;
  m.uplinkLossy = p::lossy(p::shortfall(upExpected, upReceived), upExpected) ? m.uplinkLossy + 1 : 0;
  if (m.downlinkLossy >= kAvLossReports && !m.dataIn) {
    m.dataIn = true;
    log("reliable UDP toward " + std::to_string(uin) + ": its downlink lost " + std::to_string(kAvLossPercent) +
        " % or more in " + std::to_string(kAvLossReports) + " reports in a row");
    wantReliableUdp(roomId, uin);
    // Its senders' data must reach the server as reliable-UDP data, which
    // the server keeps and sends again.
    for (const auto& [other, o] : room->second.members) {
      if (other != uin && o.uplink.started) wantReliableUdp(roomId, other);
    }
  }
  if (m.uplinkLossy >= kAvLossReports && !m.wantsReliableUdp) {
    log("reliable UDP from " + std::to_string(uin) + ": its uplink lost " + std::to_string(kAvLossPercent) +
        " % or more in " + std::to_string(kAvLossReports) + " reports in a row");
    wantReliableUdp(roomId, uin);
  }
  // Wanted before it said hello.
  pushReliableUdp(roomId, uin);
}

void AvServer::Impl::onMediaIn(uint32_t roomId, uint64_t uin, uint32_t seq) {
  auto room = rooms.find(roomId);
  if (room == rooms.end()) return;
  auto found = room->second.members.find(uin);
  if (found == room->second.members.end()) return;
  const bool firstMedia = !found->second.uplink.started;
  found->second.uplink.add(seq);
  if (!firstMedia || options.reliableUdp != AvReliableUdp::OnLoss) return;
  // A new sender heard by a listener on data-in.
  for (const auto& [other, o] : room->second.members) {
    if (other != uin && o.dataIn) {
      wantReliableUdp(roomId, uin);
      return;
    }
  }
}

void AvServer::Impl::wantReliableUdp(uint32_t roomId, uint64_t uin) {
  auto room = rooms.find(roomId);
  if (room == rooms.end()) return;
  auto found = room->second.members.find(uin);
  if (found == room->second.members.end()) return;
  found->second.wantsReliableUdp = true;
  pushReliableUdp(roomId, uin);
}

void AvServer::Impl::relayData(AvRoomMember& listener, uint64_t listenerUin, const std::string& in, bool firstCopy,
                               const std::optional<std::string>& plain) {
  if (options.reliableUdp != AvReliableUdp::OnLoss || listener.dataIn) {
    sendTo(listener.peerId, listenerUin, in, false);
    if (firstCopy) ++listener.mediaSent;
    return;
  }
  // A plain listener has no use for a second copy: it takes stream frames
  // as they come.
  if (!firstCopy || !plain) return;
  sendTo(listener.peerId, listenerUin, *plain, false);
  ++listener.mediaSent;
}

}  // namespace testnet
