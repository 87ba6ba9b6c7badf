// The encoder node: row selection, the stamps and flags of its output
// blocks, parameter application, end of stream and a codec change.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "avkit/comp/libKAVO/KAVOEngineStat.h"
#include "avkit/comp/libSpeechEngine/AutoEnc.h"
#include "avkit/comp/libSpeechEngine/CodecBase.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"
#include "platform/ConsoleLog.h"
#include "tests/avkit/comp/libKAVO/KavoLogTestSupport.h"
#include "tests/avkit/comp/libSpeechEngine/CodecTestSupport.h"

namespace auto_enc_test {

using codec_test::MakeBlock;
using codec_test::MakeOutputBlock;
using codec_test::MakePcmBlock;
using codec_test::MakeType;

// The type reference made here is dropped right after the call, so a node that needs the type
// later must hold its own. The answer of SetInputType is not looked at; the test of an unmatched
// rate calls it directly instead.
void SetInput(CAutoEnc& node, int32_t rate, int32_t channels) {
  CParStrmType* type = MakeType(4097, rate, channels);
  node.SetInputType(0, type);
  type->Release();
}

// One block in, one out: the answer of ProcessOutput and the block.
struct Output {
  // Holds the caller's reference to the output buffer and gives it back on destruction. In
  // `Push(...)->answer` the temporary lives to the end of the full expression, so the value is
  // read before the release. A copy would release the same reference twice, hence the unique_ptr.
  int32_t answer;
  CDatBuf* block;
  ~Output() { block->Release(); }
};

// Sends one 20 ms block: rate / 50 frames, so 320 samples at 16000 Hz mono and 1920 at 48000 Hz
// stereo. Timestamps count 100 ns units, which makes consecutive blocks 200000 apart. The input
// reference is released before ProcessOutput, so the node has to keep what it still needs.
std::unique_ptr<Output> Push(CAutoEnc& node, int32_t rate, int32_t channels, int64_t timestamp,
                             int32_t* inAnswer = nullptr) {
  const auto pcm = codec_test::Tone(440, rate, channels, rate / 50, timestamp / 100);
  CDatBuf* in = MakePcmBlock(pcm.data(), rate / 50 * channels, 0x4 | 0x8, timestamp);
  const int32_t a = node.ProcessInput(0, in);
  if (inAnswer != nullptr) *inAnswer = a;
  in->Release();
  auto out = std::make_unique<Output>();
  out->block = MakeOutputBlock(420);
  out->answer = node.ProcessOutput(0, out->block);
  return out;
}

// The flag decides whether the preferred codec counts. At 8000 Hz mono with 4097 preferred, false
// gives row 6 and true gives row 1 with codec 4102. A preference without a row for the rate falls
// back to the row of the format: 4097 at 16000 Hz still ends in row 0.
TEST(AutoEncTest, RowFollowsFormatAndPreferredCodec) {
  struct Case {
    int32_t rate;
    int32_t channels;
    bool byFormat;
    int32_t preferred;
    int32_t row;
    int32_t codec;
  };
  const Case cases[] = {
      {16000, 1, true, 0, 0, 4102},     {16000, 1, false, 4097, 0, 4102}, {8000, 1, false, 4097, 6, 4097},
      {8000, 1, false, 4102, 1, 4102},  {8000, 1, true, 4097, 1, 4102},   {48000, 2, false, 4106, 7, 4106},
      {48000, 2, false, 4099, 4, 4099}, {48000, 2, true, 4106, 2, 4103},  {48000, 1, false, 4099, 5, 4099},
      {48000, 1, true, 0, 3, 4103},
  };
  for (const auto& c : cases) {
    // A new node for each case keeps the row chosen by one case from reaching the next.
    CAutoEnc node;
    SetInput(node, c.rate, c.channels);
    node.SetCodec(c.preferred, c.byFormat);
    ASSERT_EQ(KAVO_OK, node.Start()) << c.rate << " " << c.preferred;
    EXPECT_EQ(c.row, node.FormatIndex()) << c.rate << " " << c.preferred;
    CParStrmType* type = nullptr;
    ASSERT_EQ(KAVO_OK, node.GetOutputType(0, 0, &type));
    EXPECT_EQ(c.codec, type->GetSubtype());
    EXPECT_EQ(AutoEncFormatTable[c.row].defaultBitRate, type->GetBitRate());
    type->Release();
    EXPECT_EQ(c.codec, KavoEngineStat().encoderStreamType);
    node.Stop();
    // A row is selected only while the node runs; Stop sets the index back to -1.
    EXPECT_EQ(-1, node.FormatIndex());
  }
  // Row 0's default bit rate, 42200 bit/s, and row 6's 320-byte packets.
  EXPECT_EQ(42200, AutoEncFormatTable[0].defaultBitRate);
  CAutoEnc pcm;
  SetInput(pcm, 8000, 1);
  pcm.SetCodec(4097, false);
  ASSERT_EQ(KAVO_OK, pcm.Start());
  const auto out = Push(pcm, 8000, 1, 2000000);
  // A delivered packet is answered with KAVO_NO_MORE_ITEM, not KAVO_OK, here and in the tests
  // below.
  EXPECT_EQ(KAVO_NO_MORE_ITEM, out->answer);
  EXPECT_EQ(320, out->block->length);
}

// An unmatched rate can arrive in two ways, by SetInputType before the start or by a type attached
// to a data block, and the two leave different error flags.
TEST(AutoEncTest, UnmatchedRateGivesNoEncoder) {
  CAutoEnc node;
  CParStrmType* type = MakeType(4097, 44100, 1);
  EXPECT_EQ(-1, node.SetInputType(0, type));
  EXPECT_EQ(-1, node.Start());
  EXPECT_EQ(0xFFFFFFFFu, node.GetErrorFlags());

  CAutoEnc running;
  // 1764 bytes are 20 ms at 44100 Hz mono: 882 samples of 2 bytes.
  CDatBuf* in = MakeBlock(std::vector<uint8_t>(1764), 0x80, 1000);
  in->SetMediaType(type);
  // The cast is needed because 0x80000001 does not fit a positive int32_t while ProcessInput
  // answers a signed value.
  EXPECT_EQ(static_cast<int32_t>(0x80000001u), running.ProcessInput(0, in));
  EXPECT_EQ(0x80000001u, running.GetErrorFlags() & 0x80000001u);
  EXPECT_EQ(nullptr, running.Encoder());
  CDatBuf* out = MakeOutputBlock(420);
  // Without an encoder the node asks for input and does not report an error.
  EXPECT_EQ(KAVO_NEED_INPUT, running.ProcessOutput(0, out));
  out->Release();

  // A running node whose input turns to 44100 Hz drops its encoder.
  CAutoEnc switching;
  // The same block is sent again to a node that already encodes, so its reference is given back
  // only after this second use.
  SetInput(switching, 16000, 1);
  ASSERT_EQ(KAVO_OK, switching.Start());
  EXPECT_EQ(KAVO_NO_MORE_ITEM, Push(switching, 16000, 1, 200000)->answer);
  EXPECT_EQ(static_cast<int32_t>(0x80000001u), switching.ProcessInput(0, in));
  EXPECT_EQ(nullptr, switching.Encoder());
  EXPECT_EQ(-1, switching.FormatIndex());
  in->Release();
  type->Release();
}

TEST(AutoEncTest, TypesOnOfferAndAccepted) {
  CAutoEnc node;
  tagPinAllocInfo info{};
  ASSERT_EQ(KAVO_OK, node.GetInputAllocInfo(0, &info));
  // Room for 20 ms at 48000 Hz stereo: 960 frames x 2 channels x 2 bytes. The size is available
  // before an input type is set.
  EXPECT_EQ(3840, info.size);
  ASSERT_EQ(KAVO_OK, node.GetOutputAllocInfo(0, &info));
  EXPECT_EQ(420, info.size);
  // Input types are offered in table order, and an offered type must also be accepted. Index 8,
  // one past the last row, ends the list.
  for (int32_t i = 0; i < 8; ++i) {
    CParStrmType* type = nullptr;
    ASSERT_EQ(KAVO_OK, node.GetInputType(0, i, &type));
    EXPECT_EQ(AutoEncFormatTable[i].sampleRate, type->AudioInfo()->sampleRate);
    EXPECT_EQ(KAVO_OK, node.CheckInputType(type));
    type->Release();
  }
  CParStrmType* none = nullptr;
  EXPECT_EQ(KAVO_NO_MORE_ITEM, node.GetInputType(0, 8, &none));
  EXPECT_EQ(KAVO_NO_MORE_ITEM, node.GetOutputType(0, 1, &none));
  CParStrmType* silk = MakeType(4102, 16000, 1);
  // 4102 is refused as input but accepted as output once the input is 16000 Hz mono.
  EXPECT_EQ(-1, node.CheckInputType(silk));
  SetInput(node, 16000, 1);
  EXPECT_EQ(KAVO_OK, node.CheckOutputType(silk));
  CParStrmType* celt = MakeType(4099, 48000, 2);
  // Row 4 does hold 4099 at 48000 Hz stereo, but the output has to agree with the input set above.
  EXPECT_EQ(-1, node.CheckOutputType(celt));
  celt->Release();
  silk->Release();
}

TEST(AutoEncTest, ThreeFramePacketIsStampedWithItsFirstFrame) {
  CAutoEnc node;
  SetInput(node, 16000, 1);
  node.SetFramesPerPacket(3, false);
  ASSERT_EQ(KAVO_OK, node.Start());
  const int64_t t0 = 10000000;
  // KAVO_GENERIC_ERROR is also the answer while a packet is still being gathered, so a caller must
  // not take it for a broken encoder.
  EXPECT_EQ(KAVO_GENERIC_ERROR, Push(node, 16000, 1, t0)->answer);
  EXPECT_EQ(KAVO_GENERIC_ERROR, Push(node, 16000, 1, t0 + 200000)->answer);
  const auto third = Push(node, 16000, 1, t0 + 400000);
  ASSERT_EQ(KAVO_NO_MORE_ITEM, third->answer);
  EXPECT_EQ(t0, third->block->timestamp);
  const uint8_t* p = third->block->Payload();
  // The packet opens with the length of the rest, low byte first: 302 bytes in all would begin
  // with 44 and 1, since 44 + 256 = 300.
  EXPECT_EQ(third->block->length - 2, p[0] | (p[1] << 8));
  // The start announces the encoder's type.
  EXPECT_EQ(0x4u | 0x80u, third->block->flags);
  EXPECT_EQ(4102, third->block->MediaType()->GetSubtype());
}

TEST(AutoEncTest, AnnotationRidesOnTheBlockAfterTheReconfiguringOne) {
  CAutoEnc node;
  SetInput(node, 8000, 1);
  node.SetCodec(4097, false);
  node.SetPacketLoss(7, false);
  ASSERT_EQ(KAVO_OK, node.Start());
  const auto first = Push(node, 8000, 1, 200000);
  // The block that applies the settings carries no annotation; the next one does, once, and the
  // third is plain again.
  EXPECT_EQ(0u, first->block->flags & 0x400u);
  const auto second = Push(node, 8000, 1, 400000);
  ASSERT_EQ(0x400u, second->block->flags & 0x400u);
  EXPECT_EQ(1, second->block->encParam.framesPerPacket);
  EXPECT_EQ(1, second->block->encParam.internalSampleRate);
  EXPECT_EQ(1, second->block->encParam.complexity);
  EXPECT_EQ(7, second->block->encParam.packetLoss);
  EXPECT_EQ(0u, Push(node, 8000, 1, 600000)->block->flags & 0x400u);
  // A parameter write applies with the next block and is announced after it.
  node.SetPacketLoss(9, true);
  EXPECT_EQ(0u, Push(node, 8000, 1, 800000)->block->flags & 0x400u);
  const auto announced = Push(node, 8000, 1, 1000000);
  EXPECT_EQ(0x400u, announced->block->flags & 0x400u);
  // With true as the second argument the 9 is not used: the announced loss is 0. The annotation
  // still comes one block late.
  EXPECT_EQ(0, announced->block->encParam.packetLoss);
}

TEST(AutoEncTest, CodecChangeWhileRunningIsLoggedAndAnnounced) {
  CAutoEnc node;
  SetInput(node, 48000, 2);
  ASSERT_EQ(KAVO_OK, node.Start());
  // No codec was asked for, so the format alone picks row 2.
  EXPECT_EQ(2, node.FormatIndex());
  EXPECT_EQ(0x80u, Push(node, 48000, 2, 200000)->block->flags & 0x80u);
  EXPECT_EQ(0u, Push(node, 48000, 2, 400000)->block->flags & 0x80u);
  // The capture must exist before SetCodec, or the line about the change could be missed.
  plat::ConsoleLog::Capture capture;
  node.SetCodec(4099, false);
  const auto changed = Push(node, 48000, 2, 600000);
  EXPECT_TRUE(kavo_log_test::KavoLogged(capture, "[Info][CAutoEnc]: Codec Change, new codec is 4099"));
  EXPECT_EQ(4, node.FormatIndex());
  ASSERT_EQ(KAVO_NO_MORE_ITEM, changed->answer);
  // A new encoder announces its type again on its first block and is quiet on the following one.
  EXPECT_EQ(0x80u, changed->block->flags & 0x80u);
  EXPECT_EQ(4099, changed->block->MediaType()->GetSubtype());
  EXPECT_EQ(100, changed->block->length);  // 40000 bit/s: 100 bytes a frame
  EXPECT_EQ(0u, Push(node, 48000, 2, 800000)->block->flags & 0x80u);
}

TEST(AutoEncTest, EndOfStreamGivesExactlyOneEndOfStreamBlock) {
  CAutoEnc node;
  SetInput(node, 16000, 1);
  ASSERT_EQ(KAVO_OK, node.Start());
  CDatBuf* eos = MakeBlock(nullptr, 0, 0x2);
  EXPECT_EQ(KAVO_OK, node.ProcessInput(0, eos));
  eos->Release();
  CDatBuf* out = MakeOutputBlock(420);
  // A length other than 0 shows that the node itself clears the field.
  out->length = 5;
  EXPECT_EQ(KAVO_NO_MORE_ITEM, node.ProcessOutput(0, out));
  EXPECT_EQ(0x2u, out->flags);
  EXPECT_EQ(0, out->length);
  // The payload block is taken off the buffer, so a reader must check for null before touching the
  // payload.
  EXPECT_EQ(nullptr, out->Block());
  EXPECT_EQ(KAVO_NEED_INPUT, node.ProcessOutput(0, out));
  out->Release();
}

TEST(AutoEncTest, StopCollectsTheEncoderError) {
  CAutoEnc node;
  SetInput(node, 48000, 1);
  node.SetCodec(4103, false);
  node.SetFramesPerPacket(5, false);
  node.SetBitRate(128000, false);
  ASSERT_EQ(KAVO_OK, node.Start());
  // Six blocks complete one packet of five frames, at 128000 / 8 / 50 = 320 bytes a frame, yet the
  // error still reads 0 while the node runs. It is expected only after Stop.
  for (int32_t i = 0; i < 6; ++i) Push(node, 48000, 1, 200000 * (i + 1));
  EXPECT_EQ(0u, node.GetEncoderError());
  // Five frames of 320 bytes do not fit the 420-byte output block.
  for (int32_t i = 0; i < 5; ++i) Push(node, 48000, 1, 200000 * (i + 7));
  node.Stop();
  EXPECT_NE(0u, node.GetEncoderError());
}

}  // namespace auto_enc_test
