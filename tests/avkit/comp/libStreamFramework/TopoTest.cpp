#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "StreamTestNodes.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/Topo.h"
#include "avkit/comp/libStreamFramework/TopoNode.h"
#include "platform/ConsoleLog.h"

namespace topo_test {

using stream_test::MakePCM;
using stream_test::ProbeNode;
using stream_test::TypeRef;

class TopoFixture : public ::testing::Test {
 protected:
  bool Journaled(const std::string& entry) const {
    return std::find(journal.begin(), journal.end(), entry) != journal.end();
  }
  size_t IndexOf(const std::string& entry) const {
    return static_cast<size_t>(std::find(journal.begin(), journal.end(), entry) - journal.begin());
  }

  // Each test declares its graph after its nodes: the graph's teardown
  // still reaches the nodes.
  std::vector<std::string> journal;
  TypeRef pcm16{MakePCM(16000, 1)};
};

TEST_F(TopoFixture, TwelvePinsAreUsedAsEleven) {
  ProbeNode wide("wide", 12, 12, 0);
  ProbeNode other("other", 12, 12, 0);
  CTopo topo;
  topo.Init();
  CTopoNode* v = topo.AddNode(&wide);
  CTopoNode* w = topo.AddNode(&other);
  EXPECT_EQ(11, v->GetOutputCount());
  EXPECT_EQ(11, v->GetInputCount());
  EXPECT_EQ(KAVO_INVALID_ARG, topo.ConnectPins(v, 11, w, 0, pcm16.get(), 0));
  EXPECT_EQ(KAVO_INVALID_ARG, topo.ConnectPins(v, 0, w, 11, pcm16.get(), 0));
  EXPECT_EQ(KAVO_OK, topo.ConnectPins(v, 10, w, 10, pcm16.get(), 0));
  CTopoNode* peer = nullptr;
  EXPECT_EQ(KAVO_GENERIC_ERROR, v->GetOutputPeer(11, &peer));
  ASSERT_EQ(KAVO_OK, v->GetOutputPeer(10, &peer));
  EXPECT_EQ(w, peer);
  EXPECT_EQ(10, w->InputPin(10).peerPin);
}

TEST_F(TopoFixture, LinkingAMissingOutputPinChangesNothing) {
  ProbeNode sink("sink", 1, 0, KAVO_NODE_SINK);
  ProbeNode down("down", 1, 1, 0);
  CTopo topo;
  topo.Init();
  CTopoNode* vs = topo.AddNode(&sink);
  CTopoNode* vd = topo.AddNode(&down);
  EXPECT_EQ(KAVO_INVALID_ARG, topo.Connect(vs, vd, pcm16.get(), KAVO_MODE_PUSH));
  EXPECT_EQ(KAVO_INVALID_ARG, topo.ConnectPins(vd, -1, vs, 0, pcm16.get(), 0));
  EXPECT_EQ(KAVO_INVALID_ARG, topo.ConnectPins(vd, 0, nullptr, 0, pcm16.get(), 0));
  EXPECT_EQ(nullptr, vd->InputPin(0).peer);
  EXPECT_EQ(-1, vd->InputPin(0).peerPin);
  EXPECT_EQ(0, down.inTypeSet);
  EXPECT_EQ(-1, down.lastInputMode);
  EXPECT_EQ(nullptr, vd->InputPin(0).bufPool);
}

TEST_F(TopoFixture, RefusedProposalLinksOnAnEnumeratedType) {
  ProbeNode up("up", 0, 1, 0);
  ProbeNode down("down", 1, 0, 0);
  up.outOffers = {MakePCM(8000, 1), MakePCM(16000, 1)};
  down.refuseInRate = 48000;
  down.refuseOutRate = 8000;  // never asked: down has no output
  CTopo topo;
  topo.Init();
  CTopoNode* vu = topo.AddNode(&up);
  CTopoNode* vd = topo.AddNode(&down);
  TypeRef proposed(MakePCM(48000, 2));
  plat::ConsoleLog::Capture log;
  ASSERT_EQ(KAVO_OK, topo.Connect(vu, vd, proposed.get(), 0));
  EXPECT_EQ(8000, up.outTypeSet);
  EXPECT_EQ(8000, down.inTypeSet);
  EXPECT_EQ(vd, vu->OutputPin(0).peer);
  bool logged = false;
  for (const auto& m : log.messages()) {
    logged |= m.find("type=[CAT_AUDIO : TYPE_PCM : [sr=8000, ch=1, b=16] ]") != std::string::npos;
  }
  EXPECT_TRUE(logged);
}

TEST_F(TopoFixture, DownstreamOffersAreTriedAfterTheUpstreamOnes) {
  ProbeNode up("up", 0, 1, 0);
  ProbeNode down("down", 1, 0, 0);
  up.outOffers = {MakePCM(8000, 1)};
  up.refuseOutRate = 8000;  // refuses even its own offer
  down.inOffers = {MakePCM(32000, 2)};
  CTopo topo;
  topo.Init();
  CTopoNode* vu = topo.AddNode(&up);
  CTopoNode* vd = topo.AddNode(&down);
  ASSERT_EQ(KAVO_OK, topo.Connect(vu, vd, nullptr, 0));
  EXPECT_EQ(32000, up.outTypeSet);
  EXPECT_EQ(32000, down.inTypeSet);
  // Each offered type went back to its owner.
  EXPECT_EQ(1, up.outOffers[0]->RefCount());
  EXPECT_EQ(1, down.inOffers[0]->RefCount());
}

TEST_F(TopoFixture, NoAcceptableTypeClearsBothSides) {
  ProbeNode up("up", 0, 1, 0);
  ProbeNode down("down", 1, 0, 0);
  up.outOffers = {MakePCM(8000, 1)};
  down.refuseInRate = 8000;
  CTopo topo;
  topo.Init();
  CTopoNode* vu = topo.AddNode(&up);
  CTopoNode* vd = topo.AddNode(&down);
  up.outTypeSet = 1;
  down.inTypeSet = 1;
  EXPECT_EQ(KAVO_GENERIC_ERROR, topo.Connect(vu, vd, nullptr, 0));
  EXPECT_EQ(0, up.outTypeSet);
  EXPECT_EQ(0, down.inTypeSet);
  EXPECT_EQ(nullptr, vu->OutputPin(0).peer);
  EXPECT_EQ(nullptr, vd->InputPin(0).peer);
}

TEST_F(TopoFixture, NoAgreedModeLeavesBothPinsUnlinkedWithModeZero) {
  ProbeNode up("up", 0, 1, 0);      // push only
  ProbeNode down("down", 1, 0, 0);  // pull only
  down.onlyInputMode = KAVO_MODE_PULL;
  ProbeNode puller("puller", 1, 0, 0);
  CTopo topo;
  topo.Init();
  CTopoNode* vu = topo.AddNode(&up);
  CTopoNode* vd = topo.AddNode(&down);
  EXPECT_EQ(KAVO_NO_MORE_ITEM, topo.Connect(vu, vd, pcm16.get(), 0));
  EXPECT_EQ(KAVO_MODE_NONE, vu->OutputPin(0).mode);
  EXPECT_EQ(KAVO_MODE_NONE, vd->InputPin(0).mode);
  EXPECT_EQ(KAVO_MODE_NONE, up.lastOutputMode);
  EXPECT_EQ(KAVO_MODE_NONE, down.lastInputMode);
  EXPECT_EQ(nullptr, vu->OutputPin(0).peer);
  EXPECT_EQ(-1, vu->OutputPin(0).peerPin);
  EXPECT_EQ(nullptr, vd->InputPin(0).peer);
  EXPECT_EQ(0, down.inTypeSet);
  EXPECT_EQ(nullptr, vu->OutputPin(0).bufPool);
  EXPECT_EQ(nullptr, vd->InputPin(0).blkPool);
  // A requested mode both sides take links at once.
  puller.onlyInputMode = KAVO_MODE_PUSH;
  EXPECT_EQ(KAVO_OK, topo.Connect(vu, topo.AddNode(&puller), pcm16.get(), KAVO_MODE_PUSH));
  EXPECT_EQ(KAVO_MODE_PUSH, vu->OutputPin(0).mode);
}

TEST_F(TopoFixture, LinkSharesOnePairOfPoolsSizedForBothEnds) {
  ProbeNode up("up", 0, 1, 0);
  ProbeNode down("down", 1, 0, 0);
  up.outCount = 3;
  up.outSize = 100;
  down.inCount = 2;
  down.inSize = 200;
  CTopo topo;
  topo.Init();
  CTopoNode* vu = topo.AddNode(&up);
  CTopoNode* vd = topo.AddNode(&down);
  ASSERT_EQ(KAVO_OK, topo.Connect(vu, vd, pcm16.get(), 0));
  const CTopoNode::Pin& o = vu->OutputPin(0);
  const CTopoNode::Pin& i = vd->InputPin(0);
  ASSERT_NE(nullptr, o.blkPool);
  EXPECT_EQ(o.blkPool, i.blkPool);
  EXPECT_EQ(o.bufPool, i.bufPool);
  EXPECT_EQ(200, o.blkPool->BlockSize());
  EXPECT_EQ(3, o.blkPool->CreatedCount());
  EXPECT_EQ(2, o.bufPool->CreatedCount());
  EXPECT_EQ(2, o.blkPool->RefCount());
  CDatBuf* buf = nullptr;
  ASSERT_EQ(KAVO_OK, vu->GetOutputBuffer(0, &buf));
  EXPECT_EQ(200, buf->length);
  EXPECT_EQ(0, buf->offset);
  buf->Release();
  EXPECT_EQ(KAVO_NULL_POINTER, vu->GetOutputBuffer(0, nullptr));
  EXPECT_EQ(KAVO_INVALID_ARG, vu->GetOutputBuffer(1, &buf));
  EXPECT_EQ(KAVO_INVALID_ARG, vd->GetInputBuffer(1, &buf));
  EXPECT_EQ(KAVO_OK, vd->GetInputBuffer(0, &buf));
  buf->Release();
}

TEST_F(TopoFixture, LinkLineShowsIdsInTheOrderOfAdding) {
  ProbeNode first("first", 0, 1, 0);
  ProbeNode second("second", 1, 1, 0);
  ProbeNode third("third", 1, 0, 0);
  CTopo topo;
  topo.Init();
  CTopoNode* v1 = topo.AddNode(&first);
  CTopoNode* v2 = topo.AddNode(&second);
  CTopoNode* v3 = topo.AddNode(&third);
  EXPECT_EQ(0, first.GetId());
  EXPECT_EQ(1, second.GetId());
  EXPECT_EQ(2, third.GetId());
  plat::ConsoleLog::Capture log;
  ASSERT_EQ(KAVO_OK, topo.Connect(v2, v3, pcm16.get(), 0));
  ASSERT_EQ(KAVO_OK, topo.Connect(v1, v2, pcm16.get(), 0));
  const auto messages = log.messages();
  std::vector<std::string> links;
  for (const auto& m : messages) {
    const auto at = m.find("[INFO] TopoNode: LINK [");
    if (at != std::string::npos) links.push_back(m.substr(at));
  }
  ASSERT_EQ(2u, links.size());
  EXPECT_EQ(
      "[INFO] TopoNode: LINK [second[1](0) ==> third[2](0), type=[CAT_AUDIO : TYPE_PCM : "
      "[sr=16000, ch=1, b=16] ]]",
      links[0]);
  EXPECT_EQ(
      "[INFO] TopoNode: LINK [first[0](0) ==> second[1](0), type=[CAT_AUDIO : TYPE_PCM : "
      "[sr=16000, ch=1, b=16] ]]",
      links[1]);
}

TEST_F(TopoFixture, StartRunsPhasesDownstreamFirstAndSkipsUnreachedVertices) {
  ProbeNode src("src", 0, 1, KAVO_NODE_SOURCE, &journal);
  ProbeNode mid("mid", 1, 1, 0, &journal);
  ProbeNode sink("sink", 1, 0, KAVO_NODE_SINK | KAVO_NODE_CLOCK, &journal);
  ProbeNode stray("stray", 0, 1, 0, &journal);  // no source reaches it
  ProbeNode joiner("joiner", 1, 0, 0, &journal);
  CTopo topo;
  topo.Init();
  CTopoNode* vs = topo.AddNode(&src);
  CTopoNode* vm = topo.AddNode(&mid);
  CTopoNode* vk = topo.AddNode(&sink);
  CTopoNode* vx = topo.AddNode(&stray);
  ASSERT_EQ(KAVO_OK, topo.Connect(vs, vm, pcm16.get(), 0));
  ASSERT_EQ(KAVO_OK, topo.Connect(vm, vk, pcm16.get(), 0));
  ASSERT_EQ(KAVO_OK, topo.Connect(vx, topo.AddNode(&joiner), pcm16.get(), 0));

  ASSERT_EQ(KAVO_OK, topo.Start());
  EXPECT_TRUE(topo.IsStarted());
  EXPECT_EQ(&sink, topo.Registry().ClockNode());
  EXPECT_EQ(1, src.started);
  EXPECT_EQ(1, mid.started);
  EXPECT_EQ(1, sink.started);
  EXPECT_TRUE(vm->IsActive());
  EXPECT_EQ(0, stray.prepared + stray.inited + stray.started);
  EXPECT_EQ(0, joiner.prepared + joiner.inited + joiner.started);
  EXPECT_FALSE(Journaled("stray:Prepare"));
  EXPECT_FALSE(vx->IsActive());
  // Each phase over all vertices, sink first.
  EXPECT_LT(IndexOf("sink:Prepare"), IndexOf("mid:Prepare"));
  EXPECT_LT(IndexOf("mid:Prepare"), IndexOf("src:Prepare"));
  EXPECT_LT(IndexOf("src:Prepare"), IndexOf("sink:Init"));
  EXPECT_LT(IndexOf("src:Init"), IndexOf("sink:Start"));
  EXPECT_LT(IndexOf("mid:Start"), IndexOf("src:Start"));

  journal.clear();
  ASSERT_EQ(KAVO_OK, topo.Stop());
  const std::vector<std::string> stopOrder = {
      "src:Stop",   "mid:Stop",   "sink:Stop",      "src:Uninit",    "mid:Uninit",
      "sink:Uninit", "src:Unprepare", "mid:Unprepare", "sink:Unprepare"};
  EXPECT_EQ(stopOrder, journal);
  EXPECT_EQ(0, src.prepared + src.inited + src.started);
  EXPECT_FALSE(vm->IsActive());
  EXPECT_FALSE(topo.IsStarted());
}

TEST_F(TopoFixture, StartOnAStartedGraphStopsItFirstAndStopWhenStoppedCallsNoNode) {
  ProbeNode src("src", 0, 1, KAVO_NODE_SOURCE, &journal);
  ProbeNode sink("sink", 1, 0, KAVO_NODE_SINK, &journal);
  CTopo topo;
  topo.Init();
  ASSERT_EQ(KAVO_OK, topo.Connect(topo.AddNode(&src), topo.AddNode(&sink), pcm16.get(), 0));
  EXPECT_EQ(KAVO_OK, topo.Stop());
  EXPECT_TRUE(journal.empty());
  ASSERT_EQ(KAVO_OK, topo.Start());
  journal.clear();
  ASSERT_EQ(KAVO_OK, topo.Start());
  ASSERT_FALSE(journal.empty());
  EXPECT_EQ("src:Stop", journal.front());
  EXPECT_LT(IndexOf("sink:Unprepare"), IndexOf("sink:Prepare"));
  EXPECT_EQ(1, src.started);
  EXPECT_EQ(1, sink.prepared);
  topo.Stop();
  journal.clear();
  EXPECT_EQ(KAVO_OK, topo.Stop());
  EXPECT_TRUE(journal.empty());
}

TEST_F(TopoFixture, StopReportsAFailedStepAfterFinishingEveryPass) {
  ProbeNode src("src", 0, 1, KAVO_NODE_SOURCE, &journal);
  ProbeNode sink("sink", 1, 0, KAVO_NODE_SINK, &journal);
  CTopo topo;
  topo.Init();
  ASSERT_EQ(KAVO_OK, topo.Connect(topo.AddNode(&src), topo.AddNode(&sink), pcm16.get(), 0));
  ASSERT_EQ(KAVO_OK, topo.Start());
  src.failStep = "Stop";
  EXPECT_EQ(KAVO_ERR_STOP_ENGINE, topo.Stop());
  EXPECT_TRUE(Journaled("sink:Unprepare"));
  EXPECT_FALSE(topo.IsStarted());
}

struct FailCase {
  const char* node;
  const char* step;
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.node << ":" << c.step; }

class TopoStartFailureTest : public ::testing::TestWithParam<FailCase> {};

TEST_P(TopoStartFailureTest, FailedStartLeavesNoVertexPreparedInitialisedOrStarted) {
  std::vector<std::string> journal;
  TypeRef pcm(MakePCM(16000, 1));
  ProbeNode src("src", 0, 1, KAVO_NODE_SOURCE, &journal);
  ProbeNode mid("mid", 1, 1, 0, &journal);
  ProbeNode sink("sink", 1, 0, KAVO_NODE_SINK, &journal);
  CTopo topo;
  topo.Init();
  ProbeNode* nodes[] = {&src, &mid, &sink};
  CTopoNode* vs = topo.AddNode(&src);
  CTopoNode* vm = topo.AddNode(&mid);
  ASSERT_EQ(KAVO_OK, topo.Connect(vs, vm, pcm.get(), 0));
  ASSERT_EQ(KAVO_OK, topo.Connect(vm, topo.AddNode(&sink), pcm.get(), 0));
  for (ProbeNode* n : nodes) {
    if (std::string(n->GetName()) == GetParam().node) {
      n->failStep = GetParam().step;
      n->failResult = 0x4321;
    }
  }
  EXPECT_EQ(0x4321, topo.Start());
  EXPECT_FALSE(topo.IsStarted());
  for (ProbeNode* n : nodes) {
    EXPECT_EQ(0, n->prepared) << n->GetName();
    EXPECT_EQ(0, n->inited) << n->GetName();
    EXPECT_EQ(0, n->started) << n->GetName();
  }
  EXPECT_FALSE(vm->IsActive());
  // The graph starts cleanly afterwards.
  EXPECT_EQ(KAVO_OK, topo.Start());
  for (ProbeNode* n : nodes) EXPECT_EQ(1, n->started) << n->GetName();
}

INSTANTIATE_TEST_SUITE_P(Cases, TopoStartFailureTest,
                         ::testing::Values(FailCase{"src", "Prepare"}, FailCase{"mid", "Prepare"},
                                           FailCase{"mid", "Init"}, FailCase{"src", "Init"},
                                           FailCase{"sink", "Init"}, FailCase{"mid", "Start"},
                                           FailCase{"src", "Start"}));

TEST_F(TopoFixture, UnlinkedPinsGetPoolsWhenTheGraphStarts) {
  ProbeNode src("src", 0, 2, KAVO_NODE_SOURCE);
  ProbeNode sink("sink", 2, 0, KAVO_NODE_SINK);
  src.outSize = 77;
  sink.inSize = 55;
  CTopo topo;
  topo.Init();
  CTopoNode* vs = topo.AddNode(&src);
  CTopoNode* vk = topo.AddNode(&sink);
  ASSERT_EQ(KAVO_OK, topo.Connect(vs, vk, pcm16.get(), 0));
  CDatBuf* buf = nullptr;
  EXPECT_EQ(KAVO_GENERIC_ERROR, vs->GetOutputBuffer(1, &buf));
  EXPECT_EQ(nullptr, buf);
  ASSERT_EQ(KAVO_OK, topo.Start());
  const CTopoNode::Pin& spare = vs->OutputPin(1);
  ASSERT_NE(nullptr, spare.blkPool);
  EXPECT_EQ(1, spare.blkPool->CreatedCount());
  EXPECT_EQ(77, spare.blkPool->BlockSize());
  EXPECT_EQ(topo.Registry().SharedPool(), spare.bufPool);
  ASSERT_NE(nullptr, vk->InputPin(1).blkPool);
  EXPECT_EQ(55, vk->InputPin(1).blkPool->BlockSize());
  ASSERT_EQ(KAVO_OK, vs->GetOutputBuffer(1, &buf));
  EXPECT_EQ(77, buf->length);
  // Delivering on a pin without a peer is fine and goes nowhere.
  EXPECT_EQ(KAVO_OK, vs->Deliver(1, buf));
  EXPECT_EQ(KAVO_GENERIC_ERROR, vs->Deliver(2, buf));
  buf->Release();
  // The linked pin keeps the link's pools.
  EXPECT_EQ(vk->InputPin(0).blkPool, vs->OutputPin(0).blkPool);
}

TEST_F(TopoFixture, DownstreamInputTypeAsksTheLinkedNode) {
  ProbeNode up("up", 0, 1, 0);
  ProbeNode down("down", 1, 0, 0);
  down.inOffers = {MakePCM(16000, 1), MakePCM(8000, 2)};
  CTopo topo;
  topo.Init();
  CTopoNode* vu = topo.AddNode(&up);
  CTopoNode* vd = topo.AddNode(&down);
  CParStrmType* t = nullptr;
  EXPECT_EQ(KAVO_NO_MORE_ITEM, vu->GetDownstreamInputType(0, 0, &t));
  ASSERT_EQ(KAVO_OK, topo.Connect(vu, vd, nullptr, 0));
  ASSERT_EQ(KAVO_OK, vu->GetDownstreamInputType(0, 1, &t));
  EXPECT_EQ(8000, t->AudioInfo()->sampleRate);
  t->Release();
  EXPECT_EQ(KAVO_NO_MORE_ITEM, vu->GetDownstreamInputType(1, 0, &t));
  EXPECT_EQ(KAVO_NO_MORE_ITEM, vu->GetDownstreamInputType(0, 2, &t));
}

TEST_F(TopoFixture, UninitUnlinksAndDropsTheVertices) {
  ProbeNode up("up", 0, 1, KAVO_NODE_SOURCE);
  ProbeNode down("down", 1, 0, 0);
  CTopo topo;
  topo.Init();
  ASSERT_EQ(KAVO_OK, topo.Connect(topo.AddNode(&up), topo.AddNode(&down), pcm16.get(), 0));
  ASSERT_EQ(KAVO_OK, topo.Start());
  EXPECT_EQ(KAVO_OK, topo.Uninit());
  EXPECT_TRUE(topo.Vertices().empty());
  EXPECT_FALSE(topo.IsStarted());
  EXPECT_EQ(0, up.started);  // stopped before its vertex went
  EXPECT_EQ(0, down.inTypeSet);
  EXPECT_EQ(nullptr, topo.Registry().SharedPool());
  EXPECT_EQ(nullptr, topo.AddNode(nullptr));
}

}  // namespace topo_test
