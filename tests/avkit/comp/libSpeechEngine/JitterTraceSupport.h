// A receive chain under a network trace, on the platform's manual clock:
// a tone whose loudness switches (400 ms loud, 200 ms quiet, so every frame
// carries it and each loud burst has an onset to time) is encoded with one
// of the graph's codecs, framed into audio packets, delivered at the
// trace's arrival times to the packet node and the jitter node, and pulled
// every 20 ms through the decoder node. Beside it the same packets decoded
// directly (the codec's own delay) and a fixed-delay playout of the same
// trace. Shared by the jitter tests and the jitter benchmark; decides
// nothing itself.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "avkit/comp/libKAVO/CQTPacket.h"
#include "avkit/comp/libKAVO/KavoRecvStat.h"
#include "avkit/comp/libSpeechEngine/AutoDec.h"
#include "avkit/comp/libSpeechEngine/CJitter.h"
#include "avkit/comp/libSpeechEngine/CQTDec.h"
#include "avkit/comp/libSpeechEngine/CodecBase.h"
#include "avkit/comp/libSpeechEngine/ECELTCodec.h"
#include "avkit/comp/libSpeechEngine/FDKAACCodec.h"
#include "avkit/comp/libSpeechEngine/SILKCodec.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"
#include "platform/Clock.h"

namespace jitter_trace {

struct Codec {
  const char* name;
  int32_t subtype;
  int32_t rate;
  int32_t channels;
  int32_t bitRate;
};

inline constexpr Codec kSilk16{"SILK 16 kHz mono", kAudioCodecSILK, 16000, 1, 24000};
inline constexpr Codec kEcelt48{"enhanced CELT 48 kHz stereo", kAudioCodecECELT, 48000, 2, 64000};
inline constexpr Codec kAac48{"AAC 48 kHz stereo", kAudioCodecAAC, 48000, 2, 96000};

inline constexpr double kLoud = 9000.0;
inline constexpr double kQuiet = 2500.0;
inline constexpr int32_t kLoudMs = 400;
inline constexpr int32_t kCycleMs = 600;

struct Packet {
  std::vector<uint8_t> bytes;
  int64_t sendMs;
};

inline std::vector<int16_t> ToneBlock(const Codec& c, int64_t block) {
  const int32_t n = c.rate / 50;
  std::vector<int16_t> out(static_cast<size_t>(n * c.channels));
  for (int32_t i = 0; i < n; ++i) {
    const int64_t at = block * n + i;
    const int64_t ms = at * 1000 / c.rate;
    const double amp = ms % kCycleMs < kLoudMs ? kLoud : kQuiet;
    const auto v = static_cast<int16_t>(amp * std::sin(2 * M_PI * 440.0 * static_cast<double>(at) / c.rate));
    for (int32_t ch = 0; ch < c.channels; ++ch) out[static_cast<size_t>(i * c.channels + ch)] = v;
  }
  return out;
}

inline std::unique_ptr<CEncBase> MakeEncoder(const Codec& c) {
  CEncBase* e = nullptr;
  switch (c.subtype) {
    case kAudioCodecSILK:
      e = CSILKEnc::Create(c.rate, c.channels, 200000, c.subtype, c.bitRate, c.channels);
      break;
    case kAudioCodecECELT:
      e = CECELTEnc::Create(c.rate, c.channels, 200000, c.subtype, c.bitRate, c.channels);
      break;
    default:
      e = CFDKAACEnc::Create(c.rate, c.channels, 200000, c.subtype, c.bitRate, c.channels);
  }
  if (e != nullptr) {
    e->SetFramesPerPacket(1);
    e->SetBitRate(c.bitRate);
  }
  return std::unique_ptr<CEncBase>(e);
}

// `blocks` 20 ms blocks of the tone, encoded and framed one codec packet to
// an audio packet, stamped with the time of the block the packet begins at.
inline std::vector<Packet> EncodeAndPack(const Codec& c, int32_t blocks) {
  std::unique_ptr<CEncBase> enc = MakeEncoder(c);
  std::vector<Packet> out;
  if (enc == nullptr) return out;
  QTHeaderTemplate t;
  t.flags = 0x1F;
  t.version = 0;
  t.senderId = 0x77;
  t.channels = static_cast<uint8_t>(c.channels);
  t.rateIndex = static_cast<uint8_t>(CQTPacket::RateIndex(c.rate));
  t.codecIndex = static_cast<uint8_t>(CQTPacket::CodecIndex(c.subtype));
  t.framesPerPacket = 1;
  std::vector<uint8_t> coded(4096);
  std::vector<uint8_t> packet(4200);
  for (int32_t b = 0; b < blocks; ++b) {
    const auto pcm = ToneBlock(c, b);
    auto* in = new CDatBuf();
    in->AddRef();
    auto* blk = new CDatBlk(static_cast<int32_t>(pcm.size() * 2));
    std::memcpy(blk->Data(), pcm.data(), pcm.size() * 2);
    in->SetBlock(blk);
    in->length = static_cast<int32_t>(pcm.size() * 2);
    in->timestamp = static_cast<int64_t>(b) * kAudioFrameTicks;
    enc->SetInput(in);
    in->Release();
    const int32_t n = enc->GetEncoded(coded.data(), static_cast<int32_t>(coded.size()));
    if (n <= 0) continue;
    const int32_t offset = std::max(enc->GetPacketFrameOffset(), 0);
    const int64_t stamp = static_cast<int64_t>(b - offset) * 20;
    t.timestamp = CQTPacket::TimeToTicks(static_cast<uint64_t>(stamp) * 10000, t.rateIndex);
    QTFrameWriter w;
    int32_t length = 0;
    if (CQTPacket::BuildV3(&t, packet.data(), static_cast<int32_t>(packet.size()), &w) != 0 ||
        CQTPacket::AddFrame(&w, coded.data(), n) != 0 || CQTPacket::Finish(&w, &length) != 0) {
      continue;
    }
    out.push_back(Packet{std::vector<uint8_t>(packet.begin(), packet.begin() + length), stamp});
    ++t.sequence;
  }
  return out;
}

// The network traces: a steady 5 ms; a seeded jitter of 20 to 80 ms; the
// same jitter with delay spikes every 2 to 3 s in which the packets sent
// during the spike are held and released together (the first one up to
// 400 ms late).
enum class Trace { kSteady, kJitter, kSpikes };

// Arrival times (ms) of `packets` under `trace`.
inline std::vector<int64_t> Arrivals(const std::vector<Packet>& packets, Trace trace, uint32_t seed) {
  std::vector<int64_t> at(packets.size());
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> spread(0, 60);
  std::uniform_int_distribution<int> spacing(100, 150);
  std::uniform_int_distribution<int> height(200, 380);
  int64_t nextSpike = 100 * 20;
  int64_t releaseAt = -1;
  int64_t spikeEnd = -1;
  for (size_t k = 0; k < packets.size(); ++k) {
    const int64_t send = packets[k].sendMs;
    if (trace == Trace::kSteady) {
      at[k] = send + 5;
      continue;
    }
    int64_t arrival = send + 20 + spread(rng);
    if (trace == Trace::kSpikes && send >= nextSpike) {
      const int h = height(rng);
      spikeEnd = send + h;
      releaseAt = send + h + 20;
      nextSpike = send + 20 * spacing(rng);
    }
    if (send < spikeEnd) arrival = std::max(arrival, releaseAt);
    at[k] = std::min(arrival, send + 400);
  }
  return at;
}

// The steady trace, or (`jitter`) the one with spikes.
inline std::vector<int64_t> Arrivals(const std::vector<Packet>& packets, bool jitter, uint32_t seed) {
  return Arrivals(packets, jitter ? Trace::kSpikes : Trace::kSteady, seed);
}

struct Run {
  std::vector<int16_t> output;  // the decoder node's frames, interleaved
  int64_t concealedFrames = 0;  // pulls that underran plus frames the decoder concealed
  int64_t framesLost = 0;
  int64_t underrunPulls = 0;
  int64_t pulls = 0;
};

// The chain on `clock`: packets delivered at their arrival times, a pull
// every 20 ms from time 0 until `endMs`; `minDelayMs` is the jitter node's
// minimum-delay setting (0: its default).
inline Run RunChain(const Codec& c, const std::vector<Packet>& packets, const std::vector<int64_t>& arrivals,
                    int64_t endMs, plat::ManualClock& clock, int32_t minDelayMs = 0) {
  CQTDec unpack;
  CJitter node;
  CAutoDec dec;
  node.SetMinDelay(minDelayMs);
  unpack.Start();
  node.Start();
  dec.Start();
  std::vector<size_t> order(packets.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return arrivals[a] < arrivals[b]; });
  const int32_t frameSamples = c.rate / 50 * c.channels;
  Run run;
  auto* pcm = new CDatBuf();
  pcm->AddRef();
  {
    auto* blk = new CDatBlk(3840);
    pcm->SetBlock(blk);
  }
  auto* relabelled = new CDatBuf();
  relabelled->AddRef();
  {
    auto* blk = new CDatBlk(3840);
    relabelled->SetBlock(blk);
  }
  size_t next = 0;
  for (int64_t t = 0; t < endMs; t += 20) {
    while (next < order.size() && arrivals[order[next]] <= t) {
      const Packet& p = packets[order[next++]];
      auto* in = new CDatBuf();
      in->AddRef();
      auto* blk = new CDatBlk(static_cast<int32_t>(p.bytes.size()));
      std::memcpy(blk->Data(), p.bytes.data(), p.bytes.size());
      in->SetBlock(blk);
      in->length = static_cast<int32_t>(p.bytes.size());
      if (unpack.ProcessInput(0, in) == KAVO_OUTPUT_READY) {
        for (int i = 0; i < 8; ++i) {
          auto* frame = new CDatBuf();
          frame->AddRef();
          const int32_t r = unpack.ProcessOutput(0, frame);
          if (r == KAVO_MORE_ITEMS || r == KAVO_NO_MORE_ITEM) node.ProcessInput(0, frame);
          frame->Release();
          if (r != KAVO_MORE_ITEMS) break;
        }
      }
      in->Release();
    }
    ++run.pulls;
    pcm->offset = 0;
    const int32_t got = node.ProcessOutput(0, pcm);
    std::vector<int16_t> frame(static_cast<size_t>(frameSamples), 0);
    if (got == KAVO_OK && dec.ProcessInput(0, pcm) == KAVO_TAKEN_NO_OUTPUT &&
        dec.ProcessOutput(0, relabelled) == KAVO_OK) {
      const int32_t n = std::min(relabelled->length / 2, frameSamples);
      std::memcpy(frame.data(), relabelled->Payload(), static_cast<size_t>(n) * 2);
    }
    run.output.insert(run.output.end(), frame.begin(), frame.end());
    clock.advance(plat::millis(20));
  }
  KavoJitterSample s;
  node.TakeStat(&s);
  run.framesLost = node.FramesLost();
  run.underrunPulls = s.underflowFrames / 2;
  run.concealedFrames = run.framesLost + run.underrunPulls;
  pcm->Release();
  relabelled->Release();
  node.Stop();
  dec.Stop();
  unpack.Stop();
  return run;
}

// The packets decoded one after another by a decoder of the stream's row.
inline std::vector<int16_t> DecodeDirectly(const Codec& c, const std::vector<Packet>& packets) {
  std::vector<int16_t> out;
  const CAutoDec::FormatRow* row = nullptr;
  for (const auto& r : AutoDecFormatTable) {
    if (r.codecType == c.subtype && r.sampleRate == c.rate && r.channels == c.channels) row = &r;
  }
  if (row == nullptr) return out;
  std::unique_ptr<CDecBase> dec(row->create(row->sampleRate, row->channels, row->duration, row->codecType));
  const int32_t frameBytes = c.rate / 50 * c.channels * 2;
  std::vector<int16_t> frame(static_cast<size_t>(frameBytes / 2));
  for (const Packet& p : packets) {
    QTPacketInfo info;
    if (CQTPacket::Parse(p.bytes.data(), static_cast<int32_t>(p.bytes.size()), &info) != 0) continue;
    const uint8_t* f = nullptr;
    uint32_t fl = 0;
    if (CQTPacket::NextFrame(&info, &f, &fl) != 0 || f == nullptr) continue;
    auto* in = new CDatBuf();
    in->AddRef();
    auto* blk = new CDatBlk(static_cast<int32_t>(std::max<uint32_t>(fl, 1)));
    std::memcpy(blk->Data(), f, fl);
    in->SetBlock(blk);
    in->length = static_cast<int32_t>(fl);
    dec->SetInput(in);
    in->Release();
    DecodeStatus status;
    for (int pass = 0; pass < 6; ++pass) {
      if (pass > 0 && status.more <= 0) break;
      const int32_t n = dec->GetFrame(reinterpret_cast<uint8_t*>(frame.data()), frameBytes, &status);
      if (n <= 0) break;
      out.insert(out.end(), frame.begin(), frame.begin() + n / 2);
    }
  }
  return out;
}

// Times (ms) at which the first channel turns loud after at least 100 ms
// without a loud millisecond.
inline std::vector<double> Onsets(const std::vector<int16_t>& s, const Codec& c) {
  std::vector<double> out;
  const int32_t perMs = c.rate / 1000;
  const size_t ms = s.size() / static_cast<size_t>(perMs * c.channels);
  int quiet = 0;
  for (size_t m = 0; m < ms; ++m) {
    int32_t peak = 0;
    for (int32_t i = 0; i < perMs; ++i) {
      peak = std::max(peak, std::abs(static_cast<int32_t>(s[(m * static_cast<size_t>(perMs) + static_cast<size_t>(i)) *
                                                           static_cast<size_t>(c.channels)])));
    }
    if (peak > 6000) {
      if (quiet >= 100) out.push_back(static_cast<double>(m));
      quiet = 0;
    } else if (peak < 4500) {
      ++quiet;
    }
  }
  return out;
}

// Each burst's onset in `played` less the same burst's onset in
// `reference`, the bursts paired in order.
inline std::vector<double> AddedDelays(const std::vector<double>& played, const std::vector<double>& reference) {
  std::vector<double> out;
  size_t j = 0;
  for (double r : reference) {
    while (j < played.size() && played[j] + 1.0 < r) ++j;
    if (j == played.size()) break;
    if (played[j] - r < 2000.0) out.push_back(played[j++] - r);
  }
  return out;
}

// Frames a playout at a fixed `delayMs` after the first arrival misses.
inline int64_t FixedBufferConcealed(const std::vector<Packet>& packets, const std::vector<int64_t>& arrivals,
                                    int64_t delayMs) {
  if (packets.empty()) return 0;
  const int64_t start = arrivals[0] - packets[0].sendMs + delayMs;
  int64_t missed = 0;
  for (size_t k = 0; k < packets.size(); ++k) missed += arrivals[k] > start + packets[k].sendMs;
  return missed;
}

// What that playout adds to each frame's time from its sending: the first
// packet's transit and the fixed delay.
inline int64_t FixedBufferAddedDelay(const std::vector<Packet>& packets, const std::vector<int64_t>& arrivals,
                                     int64_t delayMs) {
  return packets.empty() ? delayMs : arrivals[0] - packets[0].sendMs + delayMs;
}

}  // namespace jitter_trace
