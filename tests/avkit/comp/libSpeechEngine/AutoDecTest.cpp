// The decoder node: relabelling, the status board's stream records, the
// speaker ring, the statistics query and the network-stream tap through the
// shared converter slots.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "avkit/comp/libKAVO/KAVODataObserver.h"
#include "avkit/comp/libKAVO/KAVOEngineStat.h"
#include "avkit/comp/libKAVO/KavoEngineStatics.h"
#include "avkit/comp/libSpeechEngine/AutoDec.h"
#include "avkit/comp/libSpeechEngine/CodecBase.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"
#include "platform/Clock.h"
#include "platform/ConsoleLog.h"
#include "tests/avkit/comp/libKAVO/KavoLogTestSupport.h"
#include "tests/avkit/comp/libSpeechEngine/CodecTestSupport.h"

namespace auto_dec_test {

using codec_test::MakeOutputBlock;
using codec_test::MakePcmBlock;
using codec_test::MakeType;

// A decoded frame as the jitter node hands it on, labelled with its codec.
CDatBuf* DecodedFrame(int32_t codec, int32_t rate, int32_t channels, uint32_t flags, uint32_t speaker,
                      int64_t timestamp = 200000) {
  const auto pcm = codec_test::Tone(500, rate, channels, rate / 50, timestamp / 100);
  CDatBuf* in = MakePcmBlock(pcm.data(), rate / 50 * channels, flags, timestamp);
  if ((flags & 0x80) != 0) {
    CParStrmType* type = MakeType(codec, rate, channels);
    in->SetMediaType(type);
    type->Release();
  }
  in->sourceIdLow = speaker;
  in->sourceIdHigh = 0;
  return in;
}

// ProcessInput then ProcessOutput; the output block (one reference).
CDatBuf* Pass(CAutoDec& node, CDatBuf* in, int32_t* answer = nullptr) {
  EXPECT_EQ(KAVO_TAKEN_NO_OUTPUT, node.ProcessInput(0, in));
  in->Release();
  CDatBuf* out = MakeOutputBlock(3840);
  const int32_t a = node.ProcessOutput(0, out);
  if (answer != nullptr) *answer = a;
  return out;
}

TEST(AutoDecTest, TypeChangeRelabelsAsPcmAndUpdatesTheSpeakersRecord) {
  CKAVOEngineStat& stat = KavoEngineStat();
  for (auto& slot : stat.decoders) slot.active = 0;
  stat.decoders[3].active = 1;
  const uint64_t id = 77;
  std::memcpy(stat.decoders[3].zeros, &id, sizeof id);
  stat.decoders[4].active = 0;
  stat.decoders[4].values[0] = -1;

  CAutoDec node;
  int32_t answer = 0;
  CDatBuf* out = Pass(node, DecodedFrame(4102, 16000, 1, 0x80 | 0x100, 77), &answer);
  EXPECT_EQ(KAVO_OK, answer);
  EXPECT_EQ(3, node.SelectedRow());
  ASSERT_NE(nullptr, node.Decoder());
  EXPECT_EQ(0x80u, out->flags & 0x80u);
  ASSERT_NE(nullptr, out->MediaType());
  EXPECT_TRUE(out->MediaType()->IsPCM());
  EXPECT_EQ(16000, out->MediaType()->AudioInfo()->sampleRate);
  EXPECT_EQ(640, out->length);
  EXPECT_EQ(200000, out->timestamp);
  out->Release();
  EXPECT_EQ(4102, stat.decoders[3].streamType);
  EXPECT_EQ(16000, stat.decoders[3].values[0]);
  EXPECT_EQ(1, stat.decoders[3].values[1]);
  EXPECT_EQ(-1, stat.decoders[4].values[0]);

  // The same row again keeps the decoder; the next frame is not relabelled.
  CDecBase* decoder = node.Decoder();
  out = Pass(node, DecodedFrame(4102, 16000, 1, 0x80, 77));
  EXPECT_EQ(decoder, node.Decoder());
  EXPECT_EQ(0u, out->flags & 0x80u);
  out->Release();
  // Another codec replaces it.
  out = Pass(node, DecodedFrame(4103, 48000, 2, 0x80, 77));
  EXPECT_EQ(5, node.SelectedRow());
  EXPECT_EQ(0x80u, out->flags & 0x80u);
  EXPECT_EQ(3840, out->length);
  out->Release();
}

// The graph's side of the node: records what the node sends upstream.
class UpstreamProbe : public CParserNotify {
 public:
  int32_t Deliver(int32_t, CDatBuf*) override { return 0; }
  int32_t GetOutputBuffer(int32_t, CDatBuf**) override { return -1; }
  int32_t GetInputBuffer(int32_t, CDatBuf**) override { return -1; }
  int32_t PullInput(int32_t, CDatBuf*, uint32_t) override { return -1; }
  int32_t SendUpstreamEvent(int32_t pin, int32_t code, intptr_t a, intptr_t) override {
    events.push_back({pin, code, static_cast<int32_t>(a)});
    return 0;
  }
  int32_t SendDownstreamEvent(int32_t, int32_t, intptr_t, intptr_t) override { return 0; }
  int32_t GetDownstreamInputType(int32_t, int32_t, CParStrmType**) override { return 3; }
  struct Event {
    int32_t pin;
    int32_t code;
    int32_t value;
  };
  std::vector<Event> events;
};

TEST(AutoDecTest, EachFramesLevelGoesUpstream) {
  CAutoDec node;
  UpstreamProbe probe;
  node.SetNotify(&probe);
  const std::vector<int16_t> loud(320, 1000);
  CDatBuf* in = MakePcmBlock(loud.data(), 320);
  Pass(node, in)->Release();
  CDatBuf* empty = codec_test::MakeBlock(nullptr, 0);
  Pass(node, empty)->Release();
  ASSERT_EQ(2u, probe.events.size());
  EXPECT_EQ(0, probe.events[0].pin);
  EXPECT_EQ(1, probe.events[0].code);
  EXPECT_EQ(1000 * 1000 / 32767, probe.events[0].value);
  EXPECT_EQ(0, probe.events[1].value);
  node.SetNotify(nullptr);
}

TEST(AutoDecTest, EndOfStreamIsTakenWithoutOutput) {
  CAutoDec node;
  CDatBuf* eos = DecodedFrame(4102, 16000, 1, 0x2, 1);
  EXPECT_EQ(KAVO_TAKEN_NO_OUTPUT, node.ProcessInput(0, eos));
  eos->Release();
  CDatBuf* out = MakeOutputBlock(3840);
  EXPECT_EQ(KAVO_NEED_INPUT, node.ProcessOutput(0, out));
  out->Release();
}

TEST(AutoDecTest, SpeakerRingKeepsTenIdsAndIgnoresKnownOnes) {
  CAutoDec node;
  for (int32_t i = 1; i <= 10; ++i) {
    const int32_t record[3] = {i, 100 + i, 1000 + i};
    EXPECT_EQ(KAVO_OK, node.DownstreamEvent(0, 2, reinterpret_cast<intptr_t>(record), 0));
  }
  const int32_t known[3] = {4, 104, 9};
  EXPECT_EQ(KAVO_OK, node.DownstreamEvent(0, 2, reinterpret_cast<intptr_t>(known), 0));
  EXPECT_EQ(1004, node.SpeakerAt(3).value);
  const int32_t eleventh[3] = {11, 111, 1011};
  EXPECT_EQ(KAVO_OK, node.DownstreamEvent(0, 2, reinterpret_cast<intptr_t>(eleventh), 0));
  EXPECT_EQ(11, node.SpeakerAt(0).idLow);
  EXPECT_EQ(111, node.SpeakerAt(0).idHigh);
  EXPECT_EQ(1011, node.SpeakerAt(0).value);
  EXPECT_EQ(2, node.SpeakerAt(1).idLow);
  // Half an id matching is not a match.
  const int32_t half[3] = {2, 999, 5};
  node.DownstreamEvent(0, 2, reinterpret_cast<intptr_t>(half), 0);
  EXPECT_EQ(999, node.SpeakerAt(1).idHigh);
  EXPECT_EQ(-1, node.DownstreamEvent(0, 3, reinterpret_cast<intptr_t>(half), 0));
}

TEST(AutoDecTest, StartCreatesTheRowsDecoderAndTheStatisticsQueryRestartsIt) {
  CAutoDec node;
  int32_t stat[2] = {9, 9};
  EXPECT_EQ(KAVO_OK, node.GetDecoderStat(stat));
  EXPECT_EQ(0, stat[0]);
  EXPECT_EQ(0, stat[1]);
  CParStrmType* type = MakeType(4102, 8000, 1);
  ASSERT_EQ(KAVO_OK, node.SetInputType(0, type));
  type->Release();
  EXPECT_EQ(4, node.SelectedRow());
  ASSERT_EQ(KAVO_OK, node.Start());
  for (const auto& slot : KavoEngineStat().decoders) {
    EXPECT_EQ(4102, slot.streamType);
    EXPECT_EQ(8000, slot.values[0]);
  }
  CDecBase* dec = node.Decoder();
  ASSERT_NE(nullptr, dec);
  CDatBuf* lost = codec_test::MakeBlock(nullptr, 0, 0x20);
  for (int32_t i = 0; i < 2; ++i) {
    dec->SetInput(lost);
    DecodeStatus status;
    int16_t pcm[160];
    dec->GetFrame(reinterpret_cast<uint8_t*>(pcm), sizeof pcm, &status);
  }
  lost->Release();
  EXPECT_EQ(KAVO_OK, node.GetDecoderStat(stat));
  EXPECT_EQ(2, stat[1]);
  EXPECT_EQ(KAVO_OK, node.GetDecoderStat(stat));
  EXPECT_EQ(0, stat[1]);
  EXPECT_EQ(KAVO_OK, node.Stop());
  EXPECT_EQ(nullptr, node.Decoder());
  EXPECT_EQ(0, node.GetDecoderError());
}

TEST(AutoDecTest, TypesAreCheckedAgainstTheTable) {
  CAutoDec node;
  CParStrmType* video = MakeType(4102, 16000, 1);
  video->SetCategory(CAT_VIDEO);
  EXPECT_EQ(-1, node.SetInputType(0, video));
  EXPECT_EQ(0xFFFFFFFFu, node.GetErrorFlags());
  video->Release();
  CAutoDec fresh;
  CParStrmType* unknown = MakeType(4102, 48000, 2);
  EXPECT_EQ(-1, fresh.SetInputType(0, unknown));
  unknown->Release();
  CParStrmType* pcm = MakeType(4097, 48000, 2);
  EXPECT_EQ(KAVO_OK, fresh.SetOutputType(0, pcm));
  CParStrmType* silk = MakeType(4102, 16000, 1);
  EXPECT_EQ(-1, fresh.SetInputType(0, silk));  // the output is 48 kHz stereo
  CParStrmType* aac = MakeType(4106, 48000, 2);
  EXPECT_EQ(KAVO_OK, fresh.SetInputType(0, aac));
  EXPECT_EQ(7, fresh.SelectedRow());
  aac->Release();
  silk->Release();
  pcm->Release();
  tagPinAllocInfo info{};
  ASSERT_EQ(KAVO_OK, fresh.GetOutputAllocInfo(0, &info));
  EXPECT_EQ(3840, info.size);
}

// What the network-stream callback was given: each frame's samples and
// the speaker's user number.
struct TapSeen {
  std::vector<std::vector<int16_t>> frames;
  std::vector<uint32_t> speakers;
};
TapSeen gTapSeen;
int32_t TapCallback(int32_t, uint8_t* data, int32_t* length, CKAVODataInterface::audio_param*, void* context) {
  const auto* samples = reinterpret_cast<const int16_t*>(data);
  gTapSeen.frames.emplace_back(samples, samples + *length / 2);
  gTapSeen.speakers.push_back(static_cast<const CKAVODataInterface::callback_context*>(context)->uin_low);
  return 0;
}

class AutoDecTapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_ = std::make_shared<plat::ManualClock>();
    scoped_ = std::make_unique<plat::ScopedClock>(clock_);
    ReleaseNetStreamResampleSlots();
    ClearNetStreamResampleSlotOwners();
    gTapSeen = TapSeen{};
  }
  void TearDown() override {
    ReleaseNetStreamResampleSlots();
    ClearNetStreamResampleSlotOwners();
  }
  // The observer running, with the network-stream callback registered.
  static void Listen(CKAVODataObserver& observer) {
    ASSERT_EQ(0, observer.RegisterCallback(CAutoDec::kNetStreamTap, &TapCallback, nullptr));
    ASSERT_EQ(0, observer.Start());
  }
  std::shared_ptr<plat::ManualClock> clock_;
  std::unique_ptr<plat::ScopedClock> scoped_;
};

TEST_F(AutoDecTapTest, EachSpeakersFrameReachesTheObserverInItsFormat) {
  CKAVODataObserver observer(48000);
  Listen(observer);
  CAutoDec node;
  node.SetDataObserver(&observer, 16000, 1);
  CDatBuf* out = Pass(node, DecodedFrame(4102, 16000, 1, 0x80 | 0x100, 42));
  ASSERT_EQ(1u, gTapSeen.frames.size());
  ASSERT_EQ(320u, gTapSeen.frames[0].size());
  EXPECT_EQ(0, std::memcmp(gTapSeen.frames[0].data(), out->Payload(), 640));
  EXPECT_EQ(42u, gTapSeen.speakers[0]);
  EXPECT_EQ(42u, NetStreamResampleSlotAt(0).uidLow);
  out->Release();
  // Converted to the observer's 48 kHz stereo: 20 ms of it per frame.
  node.SetDataObserver(&observer, 48000, 2);
  gTapSeen = TapSeen{};
  for (int32_t i = 0; i < 5; ++i) Pass(node, DecodedFrame(4102, 16000, 1, 0, 42, 400000 + 200000 * i))->Release();
  ASSERT_GE(gTapSeen.frames.size(), 4u);
  for (const auto& f : gTapSeen.frames) EXPECT_EQ(1920u, f.size());
  // No observer, no tap.
  node.SetDataObserver(nullptr, 0, 0);
  gTapSeen = TapSeen{};
  Pass(node, DecodedFrame(4102, 16000, 1, 0, 42))->Release();
  EXPECT_TRUE(gTapSeen.frames.empty());
}

TEST_F(AutoDecTapTest, NothingIsConvertedWhileNoOneListens) {
  CKAVODataObserver observer(48000);
  CAutoDec node;
  node.SetDataObserver(&observer, 48000, 2);
  std::vector<int16_t> kept(1920);
  // Running without a callback, then with a callback but stopped: the frame
  // takes no remote-user converter and reaches no ring.
  ASSERT_EQ(0, observer.Start());
  Pass(node, DecodedFrame(4102, 16000, 1, 0x80 | 0x100, 42))->Release();
  EXPECT_EQ(0u, NetStreamResampleSlotAt(0).uidLow);
  EXPECT_EQ(0, observer.PullData(CAutoDec::kNetStreamTap, kept.data(), 1920));
  ASSERT_EQ(0, observer.Stop());
  ASSERT_EQ(0, observer.RegisterCallback(CAutoDec::kNetStreamTap, &TapCallback, nullptr));
  Pass(node, DecodedFrame(4102, 16000, 1, 0, 42, 400000))->Release();
  EXPECT_EQ(0u, NetStreamResampleSlotAt(0).uidLow);
  EXPECT_TRUE(gTapSeen.frames.empty());
  // Started with the callback in place, the next frame goes through.
  ASSERT_EQ(0, observer.Start());
  Pass(node, DecodedFrame(4102, 16000, 1, 0, 42, 600000))->Release();
  EXPECT_EQ(42u, NetStreamResampleSlotAt(0).uidLow);
  ASSERT_EQ(1u, gTapSeen.frames.size());
  EXPECT_EQ(1920u, gTapSeen.frames[0].size());
}

TEST_F(AutoDecTapTest, SeventhSpeakerTakesOverTheSlotUsedLongestAgo) {
  CKAVODataObserver observer(48000);
  Listen(observer);
  std::vector<std::unique_ptr<CAutoDec>> nodes;
  for (uint32_t speaker = 1; speaker <= 7; ++speaker) {
    nodes.push_back(std::make_unique<CAutoDec>());
    nodes.back()->SetDataObserver(&observer, 16000, 1);
  }
  for (uint32_t speaker = 1; speaker <= 6; ++speaker) {
    Pass(*nodes[speaker - 1], DecodedFrame(4102, 16000, 1, 0x80 | 0x100, speaker))->Release();
    clock_->advance(std::chrono::milliseconds(20));
  }
  // Speaker 1 speaks again; speaker 2's slot is now the oldest.
  Pass(*nodes[0], DecodedFrame(4102, 16000, 1, 0, 1))->Release();
  clock_->advance(std::chrono::milliseconds(20));
  plat::ConsoleLog::Capture capture;
  Pass(*nodes[6], DecodedFrame(4102, 16000, 1, 0x80 | 0x100, 7))->Release();
  EXPECT_EQ(7u, NetStreamResampleSlotAt(1).uidLow);
  EXPECT_EQ(1u, NetStreamResampleSlotAt(0).uidLow);
  bool logged = false;
  for (const auto& m : kavo_log_test::KavoMessages(capture)) {
    if (m.rfind("[Info][DataObserver][warning] NetStremOutputResampleIndex OverWrite 1 index,the old uidHigh = 0,uidLow = 2,", 0) == 0) {
      logged = true;
    }
  }
  EXPECT_TRUE(logged);
}

}  // namespace auto_dec_test
