// The tee: common input types from what its consumers accept, the modes,
// the per-output queues and the format announcement.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/CTee.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"
#include "tests/avkit/comp/libStreamFramework/StreamTestNodes.h"

namespace {


// The graph side of the tee: what the node behind each output accepts.
class TeeGraph : public CParserNotify {
 public:
  std::vector<std::vector<std::pair<int32_t, int32_t>>> accepts{{}, {}};
  int32_t Deliver(int32_t, CDatBuf*) override { return KAVO_OK; }
  int32_t GetOutputBuffer(int32_t, CDatBuf**) override { return KAVO_GENERIC_ERROR; }
  int32_t GetInputBuffer(int32_t, CDatBuf**) override { return KAVO_GENERIC_ERROR; }
  int32_t PullInput(int32_t, CDatBuf*, uint32_t) override { return KAVO_GENERIC_ERROR; }
  int32_t SendUpstreamEvent(int32_t, int32_t, intptr_t, intptr_t) override { return KAVO_OK; }
  int32_t SendDownstreamEvent(int32_t, int32_t, intptr_t, intptr_t) override { return KAVO_OK; }
  int32_t GetDownstreamInputType(int32_t pin, int32_t index, CParStrmType** out) override {
    const auto& list = accepts.at(static_cast<size_t>(pin));
    if (index < 0 || index >= static_cast<int32_t>(list.size())) return KAVO_NO_MORE_ITEM;
    *out = stream_test::MakePCM(list[index].first, list[index].second);
    return KAVO_OK;
  }
};

CDatBuf* NewBuf(int32_t sequence) {
  auto* b = new CDatBuf;
  b->AddRef();
  b->sequence = sequence;
  return b;
}

TEST(TeeTest, UnlinkedOutputsLeaveNoCommonTypes) {
  TeeGraph graph;
  CTee tee;
  tee.SetNotify(&graph);
  CParStrmType* got = nullptr;
  EXPECT_EQ(KAVO_NO_MORE_ITEM, tee.GetInputType(0, 0, &got));
  stream_test::TypeRef t(stream_test::MakePCM(16000, 1));
  EXPECT_EQ(KAVO_GENERIC_ERROR, tee.SetInputType(0, t.get()));
  stream_test::TypeRef other(stream_test::MakePCM(44100, 2));
  EXPECT_EQ(KAVO_OK, tee.SetOutputType(0, t.get()));
  EXPECT_EQ(KAVO_OK, tee.SetOutputType(1, other.get()));
  EXPECT_EQ(KAVO_INVALID_ARG, tee.SetOutputType(2, t.get()));
  EXPECT_EQ(KAVO_INVALID_ARG, tee.GetInputType(1, 0, &got));
}

TEST(TeeTest, InputOffersOnlyTypesEveryConsumerAccepts) {
  TeeGraph graph;
  graph.accepts = {{{16000, 1}, {48000, 1}}, {{48000, 1}}};
  CTee tee;
  tee.SetNotify(&graph);
  ASSERT_EQ(KAVO_OK, tee.Init());
  EXPECT_EQ(1, tee.CommonTypeCount());
  CParStrmType* got = nullptr;
  ASSERT_EQ(KAVO_OK, tee.GetInputType(0, 0, &got));
  stream_test::TypeRef held(got);
  EXPECT_EQ(48000, got->AudioInfo()->sampleRate);
  EXPECT_EQ(1, got->AudioInfo()->channels);
  CParStrmType* none = nullptr;
  EXPECT_EQ(KAVO_NO_MORE_ITEM, tee.GetInputType(0, 1, &none));
  stream_test::TypeRef wide(stream_test::MakePCM(16000, 1));
  EXPECT_EQ(KAVO_GENERIC_ERROR, tee.SetInputType(0, wide.get()));
  EXPECT_EQ(KAVO_OK, tee.SetInputType(0, got));
  // With an input type, the outputs offer exactly it and refuse others.
  CParStrmType* outType = nullptr;
  ASSERT_EQ(KAVO_OK, tee.GetOutputType(1, 0, &outType));
  stream_test::TypeRef outHeld(outType);
  EXPECT_EQ(48000, outType->AudioInfo()->sampleRate);
  EXPECT_EQ(KAVO_GENERIC_ERROR, tee.SetOutputType(0, wide.get()));
}

TEST(TeeTest, UnreadOutputKeepsTheTenNewestBuffers) {
  CTee tee;
  for (int32_t i = 0; i < 11; ++i) {
    CDatBuf* b = NewBuf(i);
    ASSERT_EQ(KAVO_OK, tee.ProcessInput(0, b));
    b->Release();
  }
  EXPECT_EQ(10, tee.QueuedOn(0));
  EXPECT_EQ(10, tee.QueuedOn(1));
  CDatBuf out;
  out.AddRef();
  ASSERT_EQ(KAVO_OK, tee.ProcessOutput(1, &out));
  EXPECT_EQ(1, out.sequence);  // the first was dropped
  EXPECT_EQ(10, tee.QueuedOn(0));
  for (int32_t i = 2; i <= 10; ++i) ASSERT_EQ(KAVO_OK, tee.ProcessOutput(1, &out));
  EXPECT_EQ(10, out.sequence);
  EXPECT_EQ(KAVO_NEED_INPUT, tee.ProcessOutput(1, &out));
  EXPECT_EQ(KAVO_INVALID_ARG, tee.ProcessOutput(2, &out));
  tee.Uninit();
  EXPECT_EQ(0, tee.QueuedOn(0));
}

TEST(TeeTest, ModesFollowTheOutputs) {
  CTee tee;
  int32_t mode = 0;
  ASSERT_EQ(KAVO_OK, tee.GetInputMode(0, 0, &mode));
  EXPECT_EQ(KAVO_MODE_PUSH, mode);
  EXPECT_EQ(KAVO_OK, tee.SetInputMode(0, KAVO_MODE_PUSH));
  EXPECT_EQ(KAVO_GENERIC_ERROR, tee.SetOutputMode(1, KAVO_MODE_PULL));
  EXPECT_EQ(KAVO_NO_MORE_ITEM, tee.GetOutputMode(1, 1, &mode));
  EXPECT_EQ(KAVO_OK, tee.SetInputMode(0, KAVO_MODE_NONE));
  ASSERT_EQ(KAVO_OK, tee.GetOutputMode(1, 1, &mode));
  EXPECT_EQ(KAVO_MODE_PULL, mode);
  EXPECT_EQ(KAVO_OK, tee.SetOutputMode(1, KAVO_MODE_PULL));
  ASSERT_EQ(KAVO_OK, tee.GetInputMode(0, 0, &mode));
  EXPECT_EQ(KAVO_MODE_PULL, mode);
  EXPECT_EQ(KAVO_GENERIC_ERROR, tee.SetInputMode(0, KAVO_MODE_PUSH));
  EXPECT_EQ(KAVO_OK, tee.SetInputMode(0, KAVO_MODE_PULL));
}

TEST(TeeTest, FirstBufferAnnouncesADifferingInputType) {
  TeeGraph graph;
  CTee tee;
  tee.SetNotify(&graph);
  stream_test::TypeRef mono(stream_test::MakePCM(48000, 1));
  stream_test::TypeRef stereo(stream_test::MakePCM(48000, 2));
  ASSERT_EQ(KAVO_OK, tee.SetOutputType(0, stereo.get()));
  graph.accepts = {{{48000, 1}, {48000, 2}}, {}};
  ASSERT_EQ(KAVO_OK, tee.Init());
  ASSERT_EQ(KAVO_OK, tee.SetInputType(0, mono.get()));
  CDatBuf* first = NewBuf(1);
  CDatBuf* second = NewBuf(2);
  ASSERT_EQ(KAVO_OK, tee.ProcessInput(0, first));
  ASSERT_EQ(KAVO_OK, tee.ProcessInput(0, second));
  EXPECT_EQ(KAVO_BUF_NEW_FORMAT, first->flags & KAVO_BUF_NEW_FORMAT);
  ASSERT_NE(nullptr, first->MediaType());
  EXPECT_EQ(1, first->MediaType()->AudioInfo()->channels);
  EXPECT_EQ(0u, second->flags & KAVO_BUF_NEW_FORMAT);
  CDatBuf out;
  out.AddRef();
  ASSERT_EQ(KAVO_OK, tee.ProcessOutput(0, &out));
  EXPECT_EQ(KAVO_BUF_NEW_FORMAT, out.flags & KAVO_BUF_NEW_FORMAT);
  first->Release();
  second->Release();
  tee.Uninit();
}

}  // namespace
