// Test help for the redundancy encoder and decoder nodes: a stand-in for
// the graph (pools of 2560-byte blocks, the events sent downstream), the
// field arithmetic of GF(2^8) worked out here on its own (shift and add, no
// tables), hand-made media packets and parity packets laid out byte by byte
// from the parity format, and a recorder of the statistics events.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "avkit/comp/libKAVO/CFECDecStat.h"
#include "avkit/comp/libKAVO/KavoRecvStat.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"
#include "tests/avkit/comp/libKAVO/FecGraphStandIn.h"
#include "tests/avkit/comp/libSpeechEngine/CodecTestSupport.h"

namespace fec_test {

using Bytes = std::vector<uint8_t>;

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline Bytes Be16(uint32_t v) { return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}; }
inline Bytes Be32(uint32_t v) {
  return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
          static_cast<uint8_t>(v)};
}

// GF(2^8) with x^8 + x^4 + x^3 + x^2 + 1, by shift and add.
inline uint8_t GfMul(uint8_t a, uint8_t b) {
  uint32_t product = 0;
  uint32_t x = a;
  for (int bit = 0; bit < 8; ++bit) {
    if ((b >> bit) & 1) product ^= x;
    x <<= 1;
    if (x & 0x100) x ^= 0x11D;
  }
  return static_cast<uint8_t>(product);
}

inline uint8_t GfInverse(uint8_t a) {
  for (int c = 1; c < 256; ++c) {
    if (GfMul(a, static_cast<uint8_t>(c)) == 1) return static_cast<uint8_t>(c);
  }
  return 0;
}

// Parity row j of m over `sources` (each zero-padded to the longest).
inline Bytes ParityRow(int j, int m, const std::vector<Bytes>& sources) {
  size_t longest = 0;
  for (const Bytes& s : sources) longest = std::max(longest, s.size());
  Bytes row(longest, 0);
  for (size_t k = 0; k < sources.size(); ++k) {
    const uint8_t c = GfInverse(static_cast<uint8_t>(j ^ (m + static_cast<int>(k))));
    for (size_t b = 0; b < sources[k].size(); ++b) row[b] ^= GfMul(c, sources[k][b]);
  }
  return row;
}

// The parity payload of row j: 01 'R' 'S', L, index, N, M, sequence, data, 'C' 'D'.
inline Bytes ParityPayload(int n, int m, int j, uint16_t sequence, const Bytes& row) {
  return Cat({{0x01, 0x52, 0x53}, Be16(static_cast<uint32_t>(row.size())),
              {static_cast<uint8_t>(n + j), static_cast<uint8_t>(n), static_cast<uint8_t>(m)}, Be16(sequence), row,
              {0x43, 0x44}});
}

// The payload on the wire: 20 03 0D, sequence, stream identity, length, payload, 00 00.
inline Bytes ParityPacket(uint16_t paritySequence, uint32_t identity, const Bytes& payload) {
  return Cat({{0x20, 0x03, 0x0D}, Be16(paritySequence), Be32(identity),
              Be16(static_cast<uint32_t>(payload.size())), payload, {0x00, 0x00}});
}

// The wire parity packet of row j of a group whose first sequence is `first`.
inline Bytes GroupParity(int n, int m, int j, uint16_t first, const std::vector<Bytes>& sources,
                         uint16_t paritySequence = 1, uint32_t identity = 0x0A0B0C0D) {
  return ParityPacket(paritySequence, identity,
                      ParityPayload(n, m, j, static_cast<uint16_t>(first + j), ParityRow(j, m, sources)));
}

// A media packet: layout 3, version 0, flags 0x0F (two-byte frame lengths,
// sequence, time, stream identity), one frame.
inline Bytes MediaPacket(uint16_t sequence, uint32_t time, const Bytes& frame, uint32_t identity = 0x0A0B0C0D) {
  return Cat({{0x00, 0x03, 0x0F}, Be16(sequence), Be32(time), Be32(identity),
              Be16(static_cast<uint32_t>(frame.size())), frame, {0x00, 0x00}});
}

// A frame of `length` bytes that depends on `seed`.
inline Bytes Frame(size_t length, uint32_t seed) {
  Bytes frame(length);
  for (size_t i = 0; i < length; ++i) frame[i] = static_cast<uint8_t>((seed * 131 + i * 29 + 7) & 0xFF);
  return frame;
}

// A block holding `bytes` in a payload of `capacity` bytes (at least the
// packet's own length).
inline CDatBuf* RoomyBlock(const Bytes& bytes, int32_t capacity, uint32_t flags = 0) {
  auto* buf = new CDatBuf();
  buf->AddRef();
  auto* block = new CDatBlk(std::max<int32_t>(capacity, static_cast<int32_t>(bytes.size())));
  buf->SetBlock(block);
  if (!bytes.empty()) std::memcpy(block->Data(), bytes.data(), bytes.size());
  buf->length = static_cast<int32_t>(bytes.size());
  buf->flags = flags;
  return buf;
}

inline Bytes BytesOf(const CDatBuf* buffer) {
  const uint8_t* p = buffer->Payload();
  return p != nullptr ? Bytes(p, p + buffer->length) : Bytes();
}

using GraphStandIn = FecGraphStandIn;

// What a node handed on: bytes and the fields the tests read.
struct Out {
  Bytes bytes;
  uint32_t flags;
  int32_t sequence;
  int32_t attribute;
  int32_t rateClass;
  int32_t groupM;
  int32_t groupShape;
};

// Pulls every queued block from pin 0 of `node` as the graph does.
template <typename Node>
std::vector<Out> PullAll(Node& node) {
  std::vector<Out> out;
  for (int i = 0; i < 64; ++i) {
    CDatBuf* pulled = codec_test::MakeOutputBlock(16);
    const int32_t r = node.ProcessOutput(0, pulled);
    if (r == KAVO_MORE_ITEMS || r == KAVO_NO_MORE_ITEM) {
      out.push_back(Out{BytesOf(pulled), pulled->flags, pulled->sequence, pulled->packetWord,
                        pulled->redundancyWord1, pulled->redundancyWord2, pulled->redundancyWord3});
    }
    pulled->Release();
    if (r != KAVO_MORE_ITEMS) break;
  }
  return out;
}

// The statistics events a decoder raised: (code, kind, record copy, flags of a block).
struct StatEvent {
  int32_t code;
  int32_t kind;
  SenderStatRecord record;
  const CDatBuf* block;
  uint32_t blockFlags;
};

class StatRecorder {
 public:
  static int32_t Callback(void* owner, int32_t code, intptr_t* a1, intptr_t* a2) {
    auto* self = static_cast<StatRecorder*>(owner);
    EXPECT_NE(a2, nullptr);
    if (a2 != nullptr) {
      EXPECT_EQ(*a2, 0);
    }
    StatEvent e{code, -1, SenderStatRecord{}, nullptr, 0};
    if (code == 3001) {
      const auto* event = reinterpret_cast<const KavoFecStatEvent*>(*a1);
      e.kind = event->subType;
      if (event->subType == 0) e.record = *static_cast<const SenderStatRecord*>(event->payload);
      if (event->subType == 1) e.block = static_cast<const CDatBuf*>(event->payload);
    } else {
      e.block = reinterpret_cast<const CDatBuf*>(*a1);
    }
    if (e.block != nullptr) e.blockFlags = e.block->flags;
    self->events.push_back(e);
    return 0;
  }
  std::vector<StatEvent> events;
};

}  // namespace fec_test
