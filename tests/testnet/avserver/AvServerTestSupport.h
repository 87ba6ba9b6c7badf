// Test support for the loopback AV room server: clients on its TCP, UDP and
// OC sockets (every read bounded), frames built by hand from the layouts in
// docs/wire/av-room.md, the kit's frame codecs used as a client, and a
// fixture that enters users into rooms.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCmdPackets.h"
#include "testnet/avserver/AvServer.h"
#include "testnet/avserver/AvWire.h"

namespace avtest {

constexpr int kWaitMs = 5000;
// How long a test looks for a frame that must not come; the server has
// already answered a later frame of the same client by then.
constexpr int kAbsentMs = 100;

using testnet::avwire::Reader;
using testnet::avwire::Writer;

// A client socket on one of the server's ports.
class Client {
 public:
  static std::unique_ptr<Client> tcp(uint16_t port) { return open(SOCK_STREAM, port); }
  static std::unique_ptr<Client> udp(uint16_t port) { return open(SOCK_DGRAM, port); }
  ~Client() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool send(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<size_t>(n);
      if (!stream_) break;
    }
    return true;
  }
  // The next frame: a datagram, or a TCP frame cut by its length.
  std::optional<std::string> recv(int ms = kWaitMs) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    bool first = true;
    while (true) {
      if (stream_) {
        const uint64_t length = testnet::avwire::frameLength(pending_);
        if (length > 0 && pending_.size() >= length) {
          std::string frame = pending_.substr(0, length);
          pending_.erase(0, length);
          return frame;
        }
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - std::chrono::steady_clock::now());
      if (left.count() <= 0 && !first) return std::nullopt;
      first = false;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(std::max<int64_t>(left.count(), 0))) <= 0) return std::nullopt;
      char buf[65536];
      const ssize_t n = ::recv(fd_, buf, sizeof(buf), 0);
      if (n <= 0) {
        closed_ = true;
        return std::nullopt;
      }
      if (!stream_) return std::string(buf, static_cast<size_t>(n));
      pending_.append(buf, static_cast<size_t>(n));
    }
  }
  // The next frame that `match` takes (others are skipped) within `ms`.
  template <class Match>
  std::optional<std::string> recvMatching(Match match, int ms = kWaitMs) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (true) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      auto frame = recv(static_cast<int>(left.count()));
      if (!frame) return std::nullopt;
      if (match(*frame)) return frame;
    }
  }
  // The next frame with `subCmd` at byte 7 (others are skipped).
  std::optional<std::string> recvSub(uint16_t subCmd, int ms = kWaitMs) {
    return recvMatching([subCmd](const std::string& f) { return f.size() >= 9 && subOf(f) == subCmd; }, ms);
  }
  bool closedWithin(int ms = kWaitMs) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!closed_ && std::chrono::steady_clock::now() < limit) recv(50);
    return closed_;
  }
  uint16_t localPort() const {
    sockaddr_in a{};
    socklen_t n = sizeof(a);
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
    return ntohs(a.sin_port);
  }
  static uint16_t subOf(const std::string& frame) {
    return static_cast<uint16_t>((static_cast<uint8_t>(frame[7]) << 8) | static_cast<uint8_t>(frame[8]));
  }

 private:
  static std::unique_ptr<Client> open(int type, uint16_t port) {
    const int fd = ::socket(AF_INET, type, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
      if (fd >= 0) ::close(fd);
      return nullptr;
    }
    if (type == SOCK_STREAM) {
      const int one = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    }
    auto c = std::unique_ptr<Client>(new Client(fd));
    c->stream_ = type == SOCK_STREAM;
    return c;
  }
  explicit Client(int fd) : fd_(fd) {}
  int fd_ = -1;
  bool stream_ = false;
  bool closed_ = false;
  std::string pending_;
};

// --- the kit's codecs as a client ---------------------------------------------

inline std::string fromBuffer(const CBIBuffer& b) {
  return std::string(reinterpret_cast<const char*>(b.GetNativeBuf()), b.GetSize());
}
inline std::string fromField(const tag_bi_buf& b) {
  return b.GetSize() ? std::string(reinterpret_cast<const char*>(b.GetBuf()), b.GetSize()) : std::string();
}

inline std::string kitRequest(uint32_t seq, uint16_t sub, uint64_t uin, uint32_t roomId, uint32_t roomWord,
                              const std::string& key, const std::string& body) {
  auto* r = new tagCsCmdPacketSend();
  r->dwSeq = seq;
  r->wSubCmd = sub;
  r->u64Uin = uin;
  r->dwRoomID = roomId;
  r->dwRoomWord = roomWord;
  r->bufKey.Assign(key.data(), static_cast<int32_t>(key.size()));
  r->bufBody.Assign(body.data(), static_cast<int32_t>(body.size()));
  CAVGCsCmdPacketCodec codec;
  CBIBuffer out;
  const bool ok = codec.Encode(r, out);
  r->Release();
  return ok ? fromBuffer(out) : std::string();
}

struct KitReply {
  uint32_t seq = 0;
  uint16_t sub = 0;
  uint64_t uin = 0;
  uint32_t result = 1;
  std::string body;
};
inline KitReply kitReply(const std::string& frame) {
  CAVGCsCmdPacketCodec codec;
  tagCsCmdPacketReply* r = nullptr;
  KitReply out;
  if (!codec.Decode(reinterpret_cast<const unsigned char*>(frame.data()), static_cast<uint32_t>(frame.size()), &r,
                    nullptr) || !r) {
    return out;
  }
  out = {r->dwSeq, r->wSubCmd, r->u64Uin, r->nResult, fromField(r->bufBody)};
  r->Release();
  return out;
}

struct KitPush {
  uint32_t seq = 0;
  uint16_t sub = 0;
  uint64_t uin = 0;
  uint32_t roomId = 0;
  std::string body;
};
inline KitPush kitPush(const std::string& frame) {
  CAVGScPushPacketCodec codec;
  tagScPushPacketRecv* r = nullptr;
  KitPush out;
  if (!codec.Decode(reinterpret_cast<const unsigned char*>(frame.data()), static_cast<uint32_t>(frame.size()), &r,
                    nullptr) || !r) {
    return out;
  }
  out = {r->dwSeq, r->wSubCmd, r->u64Uin, r->dwRoomID, fromField(r->bufBody)};
  r->Release();
  return out;
}

inline std::string kitPushReply(const KitPush& push, uint32_t roomWord) {
  auto* r = new tagScPushPacketReply();
  r->dwSeq = push.seq;
  r->wSubCmd = static_cast<uint16_t>(push.sub + 1);
  r->u64Uin = push.uin;
  r->dwRoomID = push.roomId;
  r->dwRoomWord = roomWord;
  r->nResult = 1;
  const std::string body = Writer().u32(0).take();
  r->bufBody.Assign(body.data(), static_cast<int32_t>(body.size()));
  CAVGScPushPacketCodec codec;
  CBIBuffer out;
  const bool ok = codec.Encode(r, out);
  r->Release();
  return ok ? fromBuffer(out) : std::string();
}

inline std::string kitStream(uint32_t seq, uint64_t uin, uint32_t roomId, uint32_t roomWord,
                             const std::string& body) {
  auto* r = new tagStreamPacket();
  r->dwSeq = seq;
  r->wSubCmd = kStreamSubCmdClient;
  r->u64Uin = uin;
  r->dwRoomID = roomId;
  r->dwRoomWord = roomWord;
  r->dwSendTick = 77;
  r->bufBody.Assign(body.data(), static_cast<int32_t>(body.size()));
  CAVGStreamPacketCodec codec;
  CBIBuffer out;
  const bool ok = codec.Encode(r, out);
  r->Release();
  return ok ? fromBuffer(out) : std::string();
}

// A protobuf request as the kit frames it.
inline std::string pbRequest(uint32_t seq, uint16_t sub, uint64_t uin, uint32_t roomId, uint32_t roomWord,
                             const std::string& key, const std::string& body) {
  auto* p = new tagPBCmdPacket();
  p->dwSeq = seq;
  p->dwSubCmd = sub;
  p->u64Uin = uin;
  p->dwRoomID = roomId;
  p->dwRoomWord = roomWord;
  p->bufKey.Assign(key.data(), static_cast<int32_t>(key.size()));
  p->bufBody.Assign(body.data(), static_cast<int32_t>(body.size()));
  CPBCmdPacketCodec codec;
  CBIBuffer out;
  const bool ok = codec.Encode(p, out);
  p->Release();
  return ok ? fromBuffer(out) : std::string();
}

// A frame of kind 0x02 with its length (bytes 1 and 2) set.
inline std::string setLength(std::string frame) {
  frame[1] = static_cast<char>(frame.size() >> 8);
  frame[2] = static_cast<char>(frame.size() & 0xFF);
  return frame;
}

// --- application commands, by hand ------------------------------------------

// An enter-room request packet: head (0, 462, seq, 0, 0x01, tiny id, no app
// data, room id 0), then relation type 6, a request time and the TLVs the
// server reads (relation id in tag 3, client type in tag 4).
inline std::string enterRoomPacket(uint64_t tinyId, uint32_t relation, uint16_t seq = 1) {
  Writer w;
  w.u16(0).u16(462).u16(seq).u32(0).u16(0x01).u64(tinyId).u8(0).u32(0);
  w.u16(6).u32(1234).u16(3);
  w.u16(1).u16(1).u8(1);
  w.u16(3).u16(4).u32(relation);
  w.u16(4).u16(1).u8(7);
  w.u32(0);
  return w.take();
}

struct EnterAnswer {
  uint32_t result = 1;
  std::string signature;
  struct Entry {
    uint32_t ip = 0;
    uint16_t port = 0;
    uint8_t tcp = 0;
  };
  std::vector<Entry> servers;
};
inline EnterAnswer readEnterAnswer(const std::string& reply) {
  EnterAnswer a;
  Reader r(reply);
  uint16_t w16 = 0, messageLength = 0;
  uint32_t w32 = 0;
  std::string message;
  uint8_t sigLength = 0, b = 0, count = 0;
  if (!r.u16(w16) || !r.u16(w16) || !r.u16(w16) || !r.u32(w32) || !r.u16(w16) || !r.u32(a.result) ||
      !r.u16(messageLength) || !r.bytes(messageLength, message) || a.result != 0) {
    return a;
  }
  if (!r.u8(sigLength) || !r.bytes(sigLength, a.signature) || !r.u8(b) || !r.u8(b) || !r.u16(w16) || !r.u16(w16) ||
      !r.u8(count)) {
    a.result = 1;
    return a;
  }
  for (uint8_t i = 0; i < count; ++i) {
    EnterAnswer::Entry e;
    if (!r.u32(e.ip) || !r.u16(e.port) || !r.u8(e.tcp)) {
      a.result = 1;
      return a;
    }
    a.servers.push_back(e);
  }
  return a;
}

// The five words of a room reply body.
struct RoomWords {
  uint32_t word1 = 0, roomId = 0, roomWord = 0, existing = 0, extra = 0;
};
inline std::optional<RoomWords> readRoomWords(const std::string& body) {
  Reader r(body);
  RoomWords w;
  if (!r.u32(w.word1) || !r.u32(w.roomId) || !r.u32(w.roomWord) || !r.u32(w.existing) || !r.u32(w.extra)) {
    return std::nullopt;
  }
  return w;
}

// A member of a room, on its client socket.
struct Member {
  uint64_t uin = 0;
  uint32_t roomId = 0;
  uint32_t roomWord = 0;
  std::string key;  // the signature it entered with
  std::unique_ptr<Client> client;
  uint32_t seq = 100;
  std::set<uint32_t> pushesTaken;  // sequences of the pushes `takePush` answered
};

// A version-2 reliable-UDP frame of `m`: head sequence `seq`, and
// `senderSeq` in the media subtype's own numbering.
inline std::string udtFrameV2(const Member& m, uint16_t sub, uint32_t seq, uint8_t subtype, uint32_t senderSeq,
                              const std::string& payload) {
  Writer w;
  w.u8(2).u16(0).u32(seq).u16(static_cast<uint16_t>(sub + 0x100)).u64(m.uin).u32(m.roomId).u32(m.roomWord);
  w.u16(5).u64(6).u8(subtype).u32(senderSeq).u16(2).raw("ex").raw(payload).u8(3);
  return setLength(w.take());
}

// The member's answer to the protobuf push `seq` (its sub-command + 1), as
// the kit frames it: a protobuf request without key or body.
inline std::string pbPushReply(uint32_t seq, uint16_t replySub, const Member& m) {
  return pbRequest(seq, replySub, m.uin, m.roomId, m.roomWord, "", "");
}

// The next push of `sub` to `m` under a sequence it has not taken before
// (the server sends the room's own pushes again until they are answered),
// answered as the kit answers it; none when none comes within `ms`.
inline std::optional<KitPush> takePush(Member& m, uint16_t sub, int ms = kWaitMs) {
  const auto frame = m.client->recvMatching(
      [&](const std::string& f) {
        return f.size() >= 9 && Client::subOf(f) == sub && m.pushesTaken.count(kitPush(f).seq) == 0;
      },
      ms);
  if (!frame) return std::nullopt;
  const KitPush push = kitPush(*frame);
  m.pushesTaken.insert(push.seq);
  m.client->send(kitPushReply(push, m.roomWord));
  return push;
}

class AvServerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Start(server_, "room-secret-one")); }
  void TearDown() override { server_.stop(); }

 public:
  static bool Start(testnet::AvServer& s, const std::string& secret) {
    testnet::AvServerOptions o;
    o.secret = secret;
    std::string why;
    const bool ok = s.start(o, &why);
    EXPECT_TRUE(ok) << why;
    return ok;
  }
  // Enters `uin` into room `relation` of `server` over TCP or UDP.
  static Member Join(testnet::AvServer& s, uint64_t uin, uint32_t relation, bool tcp = true) {
    Member m;
    m.uin = uin;
    m.client = tcp ? Client::tcp(s.tcpPort()) : Client::udp(s.udpPort());
    EXPECT_TRUE(m.client);
    if (!m.client) return m;
    const EnterAnswer enter = readEnterAnswer(s.appCommand(enterRoomPacket(uin, relation)));
    EXPECT_EQ(enter.result, 0u);
    m.key = enter.signature;
    m.client->send(kitRequest(1, testnet::kAvRoomRequest, uin, 0, 0, enter.signature, Writer().u32(0).take()));
    const auto frame = m.client->recvSub(testnet::kAvRoomReply);
    EXPECT_TRUE(frame);
    if (!frame) return m;
    const KitReply reply = kitReply(*frame);
    EXPECT_EQ(reply.result, 0u);
    const auto words = readRoomWords(reply.body);
    EXPECT_TRUE(words);
    if (words) {
      m.roomId = words->roomId;
      m.roomWord = words->roomWord;
    }
    return m;
  }
  static std::optional<KitReply> Ask(Member& m, uint16_t sub, const std::string& body) {
    m.client->send(kitRequest(++m.seq, sub, m.uin, m.roomId, m.roomWord, m.key, body));
    const auto frame = m.client->recvSub(static_cast<uint16_t>(sub + 1));
    if (!frame) return std::nullopt;
    return kitReply(*frame);
  }

 protected:
  testnet::AvServer server_;
};

}  // namespace avtest
