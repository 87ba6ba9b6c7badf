// Test help for the packet nodes: the packet builder node driven as the
// send chain drives it (encoded frames in, finished packets pulled), the
// packet node of a receive chain unpacked frame by frame, and a recorder of
// the engine events the nodes raise.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <tuple>
#include <vector>

#include "avkit/comp/libSpeechEngine/CQTDec.h"
#include "avkit/comp/libSpeechEngine/CQTEnc.h"
#include "avkit/comp/libSpeechEngine/CodecBase.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"
#include "tests/avkit/comp/libSpeechEngine/AudioDeviceTestSupport.h"
#include "tests/avkit/comp/libSpeechEngine/CodecTestSupport.h"

namespace packet_node_test {

using Bytes = std::vector<uint8_t>;

// A packet as the builder node handed it on.
struct Built {
  Bytes bytes;
  int32_t sequence;
  uint32_t flags;
  int64_t time;
  int32_t codecFrames;
};

// A frame as the packet node of a receive chain handed it on.
struct Unpacked {
  Bytes bytes;
  int64_t time;
  int64_t arrival;
  uint32_t flags;
  uint32_t keyLow;
  uint32_t keyHigh;
  int32_t serial;
  int32_t framesInPacket;
  uint16_t headerSequence;
  int32_t subtype;
  int32_t rate;
  int32_t channels;
};

// The packet builder node of one send chain, for stream `identity`.
class BuilderHarness {
 public:
  explicit BuilderHarness(uint32_t identity) : graph_(CQTEnc::kPacketBytes) {
    node_.SetNotify(&graph_);
    const tagStreamOwner owner{static_cast<int32_t>(identity), 0, 0};
    node_.SetInputOwner(0, &owner);
  }
  ~BuilderHarness() { node_.Stop(); }

  CQTEnc& Node() { return node_; }

  // Hands in one encoded frame taken at `time`; the first frame of a
  // stream carries the type (flag 0x80) and, with `annotation` > 0, the
  // encoder's annotation (flag 0x400). The packets it finished, in order.
  std::vector<Built> Feed(const Bytes& frame, int64_t time, CParStrmType* type = nullptr,
                          int32_t annotation = 0) {
    CDatBuf* in = codec_test::MakeBlock(frame, kAudioBufLocalOrigin, time);
    if (type != nullptr) {
      in->SetMediaType(type);
      in->flags |= KAVO_BUF_NEW_FORMAT;
    }
    if (annotation > 0) {
      in->flags |= kAudioBufEncParam;
      in->encParam.framesPerPacket = annotation;
    }
    last_ = node_.ProcessInput(0, in);
    in->Release();
    return Pull();
  }
  std::vector<Built> EndOfStream() {
    CDatBuf* in = codec_test::MakeBlock(nullptr, 0, KAVO_BUF_END_OF_STREAM);
    last_ = node_.ProcessInput(0, in);
    in->Release();
    return Pull();
  }
  // The packets the node hands on, pulled as the graph does: while it
  // answers "more".
  std::vector<Built> Pull() {
    std::vector<Built> out;
    for (int i = 0; i < 16; ++i) {
      CDatBuf* pulled = codec_test::MakeOutputBlock(16);
      const int32_t r = node_.ProcessOutput(0, pulled);
      if (r == KAVO_MORE_ITEMS || r == KAVO_NO_MORE_ITEM) {
        const uint8_t* p = pulled->Payload();
        out.push_back(Built{Bytes(p, p + pulled->length), pulled->sequence, pulled->flags, pulled->timestamp,
                            pulled->packetWord});
      }
      pulled->Release();
      if (r != KAVO_MORE_ITEMS) break;
    }
    return out;
  }
  int32_t LastResult() const { return last_; }

 private:
  audio_device_test::GraphStandIn graph_;
  CQTEnc node_;
  int32_t last_ = 0;
};

// Hands `packet` (exactly its bytes, so a read past it is a read past the
// heap block) to `node` and takes every frame it gives; the input result
// in *result.
inline std::vector<Unpacked> Unpack(CQTDec& node, const Bytes& packet, int32_t* result = nullptr,
                                    uint32_t flags = 0, uint32_t keyLow = 0, uint32_t keyHigh = 0,
                                    int64_t arrival = 0, int32_t serial = 0) {
  CDatBuf* in = codec_test::MakeBlock(packet, flags);
  in->sourceIdLow = keyLow;
  in->sourceIdHigh = keyHigh;
  in->arrivalTime = arrival;
  in->sequence = serial;
  const int32_t r = node.ProcessInput(0, in);
  if (result != nullptr) *result = r;
  std::vector<Unpacked> out;
  for (size_t i = 0; r == KAVO_OUTPUT_READY && i <= packet.size(); ++i) {
    CDatBuf* frame = codec_test::MakeOutputBlock(CQTDec::kOutputBytes);
    const int32_t got = node.ProcessOutput(0, frame);
    if (got == KAVO_MORE_ITEMS || got == KAVO_NO_MORE_ITEM) {
      const uint8_t* p = frame->Payload();
      const CParStrmType* type = frame->MediaType();
      out.push_back(Unpacked{Bytes(p, p + frame->length), frame->timestamp, frame->arrivalTime, frame->flags,
                             frame->sourceIdLow, frame->sourceIdHigh, frame->sequence, frame->codecWord1,
                             static_cast<uint16_t>(frame->codecHalf), type != nullptr ? type->GetSubtype() : 0,
                             type != nullptr ? type->AudioInfo()->sampleRate : 0,
                             type != nullptr ? type->AudioInfo()->channels : 0});
    }
    frame->Release();
    if (got != KAVO_MORE_ITEMS) break;
  }
  in->Release();
  return out;
}

// The events nodes raise to the engine, in order.
class EventRecorder : public CEngineEventSink {
 public:
  using Event = std::tuple<int32_t, int32_t, int32_t>;
  int32_t OnEngineEvent(int32_t code, int32_t value, int32_t extra) override {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.emplace_back(code, value, extra);
    return 0;
  }
  std::vector<Event> Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Event> out;
    out.swap(events_);
    return out;
  }

 private:
  std::mutex mutex_;
  std::vector<Event> events_;
};

}  // namespace packet_node_test
