/*
 * Exercises the node registry, the transform, source and sink base classes, and the passing of
 * events through a topology. Small nodes defined here or in StreamTestNodes.h are driven by direct
 * calls, without worker threads, and the results are read back through getters and recorded
 * fields. A node gets its id from the registry it joins, and property messages are later matched
 * against that id. A pin's type or mode, once set, decides what later queries on the node answer,
 * so the order of calls within a test matters. Events need vertices and links in a CTopo before
 * they can travel.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "StreamTestNodes.h"
#include "avkit/comp/libStreamFramework/CParserRegistry.h"
#include "avkit/comp/libStreamFramework/Topo.h"
#include "avkit/comp/libStreamFramework/TopoNode.h"

namespace parser_test {

using stream_test::MakePCM;
using stream_test::ProbeNode;
using stream_test::TypeRef;

// Ids count up from 0 in order of registration. Registering a node again with the same registry
// leaves its id alone and adds no second row.
TEST(ParserRegistryTest, RegisterTwiceKeepsTheFirstIdAndOneEntry) {
  CParserRegistry registry;
  ProbeNode a("a", 1, 1, 0);
  ProbeNode b("b", 1, 1, 0);
  EXPECT_EQ(KAVO_OK, a.Register(&registry));
  EXPECT_EQ(KAVO_OK, b.Register(&registry));
  EXPECT_EQ(0, a.GetId());
  EXPECT_EQ(1, b.GetId());
  EXPECT_EQ(KAVO_OK, a.Register(&registry));
  EXPECT_EQ(0, a.GetId());
  ASSERT_EQ(2u, registry.Entries().size());
  // Ids are not reused after a removal.
  registry.Remove(&a);
  // Removing null changes nothing: b is still listed, and c then joins as the second row.
  registry.Remove(nullptr);
  ProbeNode c("c", 1, 1, 0);
  c.Register(&registry);
  EXPECT_EQ(2, c.GetId());
  const auto entries = registry.Entries();
  // Rows keep the order of registration, so b moves to the front once a is gone and c follows it.
  ASSERT_EQ(2u, entries.size());
  EXPECT_STREQ("b", entries[0].name);
  EXPECT_STREQ("c", entries[1].name);
  EXPECT_EQ(&c, entries[1].node);
  // A null registry is stored and gives no id.
  ProbeNode d("d", 1, 1, 0);
  // The id stays 0 here, which is also the first id a registry hands out. Only Registry() tells an
  // unregistered node from the first registered one.
  EXPECT_EQ(KAVO_OK, d.Register(nullptr));
  EXPECT_EQ(0, d.GetId());
  EXPECT_EQ(nullptr, d.Registry());
}

TEST(ParserRegistryTest, LongNameIsKeptAs259Characters) {
  CParserRegistry registry;
  const std::string name(300, 'n');
  ProbeNode node(name.c_str(), 1, 1, 0);
  node.Register(&registry);
  const auto entries = registry.Entries();
  ASSERT_EQ(1u, entries.size());
  // Building a std::string from the stored name reads up to its NUL, so equality shows both the
  // cut at 259 characters and the terminator after them.
  EXPECT_EQ(std::string(259, 'n'), std::string(entries[0].name));
}

TEST(ParserRegistryTest, DestroyedNodeLeavesTheTable) {
  // The registry is declared before the nodes. Locals are destroyed in reverse order, so it still
  // exists when each node leaves its table on destruction.
  CParserRegistry registry;
  ProbeNode keep("keep", 1, 1, 0);
  keep.Register(&registry);
  {
    // Nothing calls Remove for this node; the end of the inner scope alone must take its row out.
    ProbeNode gone("gone", 1, 1, 0);
    gone.Register(&registry);
    EXPECT_EQ(2u, registry.Entries().size());
  }
  ASSERT_EQ(1u, registry.Entries().size());
  EXPECT_EQ(&keep, registry.Entries()[0].node);
}

// Appends each event to a vector that several listeners share, so the order of calls between
// listeners can be read from the tags. The vector must outlive the listener, which holds only a
// reference.
struct CountingListener : CParserEventNotify {
  void OnEvent(int32_t code, int32_t v1, int32_t v2) override {
    seen.push_back({code, v1, v2, tag});
  }
  struct Seen {
    int32_t code, v1, v2, tag;
  };
  int32_t tag = 0;
  std::vector<Seen>& seen;
  explicit CountingListener(std::vector<Seen>& s, int32_t t) : tag(t), seen(s) {}
};

TEST(ParserRegistryTest, ListenersHearTheirCodeInOrder) {
  CParserRegistry registry;
  std::vector<CountingListener::Seen> seen;
  CountingListener first(seen, 1);
  CountingListener second(seen, 2);
  CountingListener other(seen, 3);
  registry.AddEventNotify(3002, &first);
  registry.AddEventNotify(1001, &other);
  registry.AddEventNotify(3002, &second);
  registry.AddEventNotify(3002, nullptr);
  registry.NotifyEvent(3002, 7, 8);
  // Two records, not three or four: the listener for 1001 stays silent and the null registered for
  // 3002 is passed over.
  ASSERT_EQ(2u, seen.size());
  EXPECT_EQ(1, seen[0].tag);
  EXPECT_EQ(2, seen[1].tag);
  EXPECT_EQ(7, seen[1].v1);
  EXPECT_EQ(8, seen[1].v2);
  registry.ClearEventNotify();
  // With the listeners cleared, the same code reaches nobody and the count stays at 2.
  registry.NotifyEvent(3002, 0, 0);
  EXPECT_EQ(2u, seen.size());
}

// A transform recording what CheckInputType was asked.
class CheckingXForm : public CXFormParserBase {
 public:
  CheckingXForm() : CXFormParserBase("xform") {}
  int32_t EnumInputType(int32_t index, CParStrmType** out) override {
    // Offers a single type, 8000 Hz mono, and hands the caller a new reference that the caller
    // must release.
    if (index != 0) return KAVO_NO_MORE_ITEM;
    *out = MakePCM(8000, 1);
    return KAVO_OK;
  }
  int32_t CheckInputType(const CParStrmType* t) override {
    // Counts every call, null types included, so a test can tell a rejected pin (no check made)
    // from a rejected type.
    ++checks;
    lastChecked = t;
    return refuse;
  }
  int32_t EnumOutputType(int32_t, CParStrmType**) override { return KAVO_NO_MORE_ITEM; }
  int32_t CheckOutputType(const CParStrmType*) override { return KAVO_OK; }
  int32_t ProcessInput(int32_t, CDatBuf*) override { return KAVO_OK; }
  int32_t ProcessOutput(int32_t, CDatBuf*) override { return KAVO_NEED_INPUT; }
  int32_t Init() override { return KAVO_OK; }
  int32_t Uninit() override { return KAVO_OK; }

  int checks = 0;
  // Starts as a non-null marker that is never dereferenced. A recorded nullptr therefore proves
  // that the check ran with null, not that it never ran.
  const CParStrmType* lastChecked = reinterpret_cast<const CParStrmType*>(1);
  int32_t refuse = KAVO_OK;

  // Reads a property the way processing nodes do.
  int32_t SetProperty(const tagParserProperty* p) override {
    // The matching of message to node is left to IsPropertyFor. The mask keeps the lowest byte of
    // the value, so 0x100 reads as off and 0x01 as on.
    if (IsPropertyFor(p, "EnableInputDump")) dump = (p->value & 0xFF) != 0;
    return KAVO_OK;
  }
  bool dump = false;
};

TEST(XFormParserTest, SetInputTypeChecksThenCopiesOrResets) {
  CheckingXForm x;
  TypeRef pcm(MakePCM(48000, 2));
  ASSERT_EQ(KAVO_OK, x.SetInputType(0, pcm.get()));
  EXPECT_EQ(0, x.InputType()->Compare(pcm.get()));
  EXPECT_NE(pcm.get(), x.InputType());  // copied, not shared
  // The caller still holds the only reference, so the transform may not depend on the object it
  // was given.
  EXPECT_EQ(1, pcm.get()->RefCount());

  // Null is put to CheckInputType as well and, once accepted, empties the stored type.
  ASSERT_EQ(KAVO_OK, x.SetInputType(0, nullptr));
  EXPECT_EQ(2, x.checks);
  EXPECT_EQ(nullptr, x.lastChecked);
  EXPECT_EQ(CAT_NONE, x.InputType()->GetCategory());
  EXPECT_EQ(0, x.InputType()->AudioInfo()->sampleRate);

  // The pin is tested before the type: both calls fail without reaching CheckInputType, so the
  // count stays at 2.
  EXPECT_EQ(KAVO_INVALID_ARG, x.SetInputType(1, pcm.get()));
  EXPECT_EQ(KAVO_INVALID_ARG, x.SetInputType(1, nullptr));
  EXPECT_EQ(2, x.checks);

  // A refusal passes back unchanged and keeps the old type.
  x.SetInputType(0, pcm.get());
  x.refuse = 0x55;
  TypeRef other(MakePCM(8000, 1));
  EXPECT_EQ(0x55, x.SetInputType(0, other.get()));
  EXPECT_EQ(48000, x.InputType()->AudioInfo()->sampleRate);
}

TEST(XFormParserTest, GetInputTypeEnumeratesOnPinZeroOnly) {
  CheckingXForm x;
  CParStrmType* t = nullptr;
  ASSERT_EQ(KAVO_OK, x.GetInputType(0, 0, &t));
  EXPECT_EQ(8000, t->AudioInfo()->sampleRate);
  t->Release();
  // Index 1 is past the one type offered, and the enumerator's own answer comes back. A wrong pin
  // or a null result pointer gives KAVO_INVALID_ARG instead.
  EXPECT_EQ(KAVO_NO_MORE_ITEM, x.GetInputType(0, 1, &t));
  EXPECT_EQ(KAVO_INVALID_ARG, x.GetInputType(1, 0, &t));
  EXPECT_EQ(KAVO_INVALID_ARG, x.GetInputType(0, 0, nullptr));
}

// While the output side has no recorded mode, the input offers push at index 0 and pull at index
// 1. Once the output is set to pull, pull is the only offer, because both sides of a transform
// must run in the same mode.
TEST(XFormParserTest, ModesFollowWhatTheOtherSideRecorded) {
  CheckingXForm x;
  int32_t m = 0;
  EXPECT_EQ(KAVO_OK, x.GetInputMode(0, 0, &m));
  EXPECT_EQ(KAVO_MODE_PUSH, m);
  EXPECT_EQ(KAVO_OK, x.GetInputMode(0, 1, &m));
  EXPECT_EQ(KAVO_MODE_PULL, m);
  EXPECT_EQ(KAVO_NO_MORE_ITEM, x.GetInputMode(0, 2, &m));
  // A null result pointer has its own code here, unlike in GetInputType, where it gives
  // KAVO_INVALID_ARG.
  EXPECT_EQ(KAVO_NULL_POINTER, x.GetInputMode(0, 0, nullptr));
  EXPECT_EQ(KAVO_INVALID_ARG, x.GetInputMode(1, 0, &m));

  EXPECT_EQ(KAVO_OK, x.SetOutputMode(0, KAVO_MODE_PULL));
  EXPECT_EQ(KAVO_OK, x.GetInputMode(0, 0, &m));
  EXPECT_EQ(KAVO_MODE_PULL, m);
  EXPECT_EQ(KAVO_NO_MORE_ITEM, x.GetInputMode(0, 1, &m));

  // A fresh node is needed because x has already recorded a mode. This one goes the other way: the
  // input is fixed to pull first, which makes the output refuse push.
  CheckingXForm y;
  EXPECT_EQ(KAVO_OK, y.SetInputMode(0, KAVO_MODE_PULL));
  EXPECT_EQ(KAVO_GENERIC_ERROR, y.SetOutputMode(0, KAVO_MODE_PUSH));
  EXPECT_EQ(KAVO_OK, y.SetOutputMode(0, KAVO_MODE_PULL));
  EXPECT_EQ(KAVO_OK, y.GetOutputMode(0, 0, &m));
  EXPECT_EQ(KAVO_MODE_PULL, m);
}

TEST(XFormParserTest, AllocInfoFollowsThePinType) {
  CheckingXForm x;
  TypeRef pcm(MakePCM(48000, 2));
  x.SetInputType(0, pcm.get());
  // The fields start at 9 so that each value checked below must have been written by the call.
  tagPinAllocInfo info{9, 9, 9};
  ASSERT_EQ(KAVO_OK, x.GetInputAllocInfo(0, &info));
  EXPECT_EQ(1, info.count);
  // 48000 Hz for 20 ms is 960 samples; times 2 channels and 2 bytes that makes 3840.
  EXPECT_EQ(3840, info.size);
  EXPECT_EQ(0, info.reserved);
  CParStrmType* silk = nullptr;
  CParStrmType::Create(&silk, TYPE_SILK, 48000, 2, 16, 200000, 24000);
  x.SetInputType(0, silk);
  // The node copied the type, so the test can drop its own reference at once and the query below
  // still sees silk.
  silk->Release();
  ASSERT_EQ(KAVO_OK, x.GetInputAllocInfo(0, &info));
  EXPECT_EQ(1024, info.size);
  // The output pin's type is still empty: not PCM.
  ASSERT_EQ(KAVO_OK, x.GetOutputAllocInfo(0, &info));
  EXPECT_EQ(1024, info.size);
  EXPECT_EQ(KAVO_INVALID_ARG, x.GetInputAllocInfo(1, &info));
  EXPECT_EQ(KAVO_INVALID_ARG, x.GetInputAllocInfo(0, nullptr));
}

TEST(XFormParserTest, OwnersAreCopiedPerPin) {
  CheckingXForm x;
  tagStreamOwner got{};
  ASSERT_EQ(KAVO_OK, x.GetInputOwner(0, &got));
  // An owner that was never set reads as -1 in all three fields. The struct was zeroed above, so
  // the -1 must come from the call.
  EXPECT_EQ(-1, got.uidLow);
  EXPECT_EQ(-1, got.uidHigh);
  EXPECT_EQ(-1, got.reserved);
  const tagStreamOwner mine{1234, 5, 0};
  ASSERT_EQ(KAVO_OK, x.SetOutputOwner(0, &mine));
  ASSERT_EQ(KAVO_OK, x.GetOutputOwner(0, &got));
  EXPECT_EQ(1234, got.uidLow);
  EXPECT_EQ(5, got.uidHigh);
  // Setting the output owner leaves the input pin's owner at -1.
  x.GetInputOwner(0, &got);
  EXPECT_EQ(-1, got.uidLow);
  EXPECT_EQ(KAVO_INVALID_ARG, x.SetInputOwner(1, &mine));
  EXPECT_EQ(KAVO_INVALID_ARG, x.GetInputOwner(0, nullptr));
}

TEST(ParserBaseTest, DefaultModesAreOnlyPush) {
  ProbeNode n("n", 1, 1, 0);
  int32_t m = 0;
  // The qualified calls go straight to the base class and pass by any override in ProbeNode, which
  // would otherwise record the mode or use its own setting.
  EXPECT_EQ(KAVO_OK, n.CParserBase::GetOutputMode(0, 0, &m));
  EXPECT_EQ(KAVO_MODE_PUSH, m);
  EXPECT_EQ(KAVO_NO_MORE_ITEM, n.CParserBase::GetOutputMode(0, 1, &m));
  EXPECT_EQ(KAVO_OK, n.CParserBase::SetInputMode(0, KAVO_MODE_PUSH));
  EXPECT_EQ(KAVO_GENERIC_ERROR, n.CParserBase::SetInputMode(0, KAVO_MODE_PULL));
  tagStreamOwner o{};
  // The base keeps no owner: reading one fails, while setting one is accepted.
  EXPECT_EQ(KAVO_GENERIC_ERROR, n.GetInputOwner(0, &o));
  EXPECT_EQ(KAVO_OK, n.SetInputOwner(0, &o));
}

TEST(ParserBaseTest, PropertyMessagesMatchSizeNameAndId) {
  CParserRegistry registry;
  CheckingXForm x;
  x.Register(&registry);  // id 0
  tagParserProperty p{};
  p.size = sizeof(tagParserProperty);
  std::strcpy(p.targetName, "xform");
  // A target id of -1 matches whatever id the node has; a value of 0 or more must equal it.
  p.targetId = -1;
  std::strcpy(p.propertyName, "EnableInputDump");
  p.value = 1;

  tagParserProperty wrongSize = p;
  wrongSize.size = 535;
  // A message that does not match is not an error: the call still answers KAVO_OK and only the
  // missing effect shows the mismatch.
  EXPECT_EQ(KAVO_OK, x.SetProperty(&wrongSize));
  EXPECT_FALSE(x.dump);

  tagParserProperty wrongId = p;
  wrongId.targetId = 4;
  x.SetProperty(&wrongId);
  EXPECT_FALSE(x.dump);

  tagParserProperty wrongName = p;
  std::strcpy(wrongName.targetName, "prep");
  x.SetProperty(&wrongName);
  EXPECT_FALSE(x.dump);

  // A property name without its NUL is cut at the last byte.
  tagParserProperty unterminated = p;
  // Every byte of the field is filled, so no terminator is left and the comparison has to stay
  // within the array.
  std::memset(unterminated.propertyName, 'E', sizeof(unterminated.propertyName));
  x.SetProperty(&unterminated);
  EXPECT_FALSE(x.dump);

  EXPECT_EQ(KAVO_OK, x.SetProperty(&p));
  EXPECT_TRUE(x.dump);
  tagParserProperty off = p;
  // Id 0 is the node's real id, so this also covers an exact id match. The dump flag must be true
  // beforehand, or the switch to off would prove nothing.
  off.targetId = 0;
  off.value = 0x100;  // only the first byte counts
  x.SetProperty(&off);
  EXPECT_FALSE(x.dump);
  // The base ignores properties.
  ProbeNode plain("plain", 1, 1, 0);
  EXPECT_EQ(KAVO_OK, plain.SetProperty(&p));
}

TEST(SourceSinkBaseTest, DefaultsOfTheSourceAndSinkBases) {
  TypeRef pcm(MakePCM(16000, 1));
  stream_test::FrameSource src(pcm.get(), false);
  stream_test::FrameSink sink(pcm.get(), false);
  int32_t n = -1;
  src.GetInputPinCount(&n);
  EXPECT_EQ(0, n);
  src.GetOutputPinCount(&n);
  EXPECT_EQ(1, n);
  sink.GetInputPinCount(&n);
  EXPECT_EQ(1, n);
  sink.GetOutputPinCount(&n);
  EXPECT_EQ(0, n);
  // FrameSource does not override GetFlags, so this value comes from its base class.
  EXPECT_EQ(9u, src.GetFlags());
  CParStrmType* t = nullptr;
  tagPinAllocInfo info{};
  // A source has no input side, so its input calls fail, even with the type it produces itself.
  // The sink mirrors this for output below.
  EXPECT_EQ(KAVO_GENERIC_ERROR, src.GetInputType(0, 0, &t));
  EXPECT_EQ(KAVO_GENERIC_ERROR, src.SetInputType(0, pcm.get()));
  EXPECT_EQ(KAVO_GENERIC_ERROR, src.ProcessInput(0, nullptr));
  EXPECT_EQ(KAVO_GENERIC_ERROR, src.GetInputAllocInfo(0, &info));
  EXPECT_EQ(KAVO_OK, src.Init());
  EXPECT_EQ(KAVO_GENERIC_ERROR, sink.GetOutputType(0, 0, &t));
  EXPECT_EQ(KAVO_GENERIC_ERROR, sink.SetOutputType(0, pcm.get()));
  EXPECT_EQ(KAVO_GENERIC_ERROR, sink.ProcessOutput(0, nullptr));
  EXPECT_EQ(KAVO_GENERIC_ERROR, sink.GetOutputAllocInfo(0, &info));
}

TEST(ParserEventTest, UpstreamEventWithoutConsumerIsTheOrOfTheHops) {
  // a1, a2 ==> b ==> c; a1 and a2 answer the event themselves.
  TypeRef pcm(MakePCM(16000, 1));
  ProbeNode a1("a1", 0, 1, 0);
  ProbeNode a2("a2", 0, 1, 0);
  ProbeNode b("b", 2, 1, 0);
  ProbeNode c("c", 1, 0, 0);
  ProbeNode unlinked("unlinked", 1, 1, 0);
  CTopo topo;
  topo.Init();
  // The two answers use different bits, so 0x11 can only come from both sources being asked and
  // their results being combined with OR.
  a1.eventAnswer = 0x10;
  a2.eventAnswer = 0x01;
  CTopoNode* va1 = topo.AddNode(&a1);
  CTopoNode* va2 = topo.AddNode(&a2);
  CTopoNode* vb = topo.AddNode(&b);
  CTopoNode* vc = topo.AddNode(&c);
  // Node b has two input pins, so its links name the pins explicitly; b to c has one pin at each
  // end and can use Connect.
  ASSERT_EQ(KAVO_OK, topo.ConnectPins(va1, 0, vb, 0, pcm.get(), 0));
  ASSERT_EQ(KAVO_OK, topo.ConnectPins(va2, 0, vb, 1, pcm.get(), 0));
  ASSERT_EQ(KAVO_OK, topo.Connect(vb, vc, pcm.get(), 0));

  // c records the event and passes it on through its vertex to b, which forwards it from both
  // inputs to a1 and a2. They answer 0x10 and 0x01, and the OR of these returns to c.
  EXPECT_EQ(0x11, c.UpstreamEvent(0, 77, 5, 6));
  ASSERT_EQ(1u, a1.events.size());
  EXPECT_EQ(0, a1.events[0].pin);
  EXPECT_EQ(77, a1.events[0].code);
  EXPECT_EQ(5, a1.events[0].a);
  EXPECT_EQ(6, a1.events[0].b);
  // b hears the event once, although it passes it on to two upstream nodes.
  ASSERT_EQ(1u, b.events.size());

  // A node without a vertex, and a vertex's unlinked pin, count as -1.
  ProbeNode loose("loose", 1, 1, 0);
  EXPECT_EQ(-1, loose.UpstreamEvent(0, 77, 0, 0));
  CTopoNode* vu = topo.AddNode(&unlinked);
  EXPECT_EQ(KAVO_GENERIC_ERROR, vu->SendUpstreamEvent(0, 1, 0, 0));
  EXPECT_EQ(KAVO_GENERIC_ERROR, unlinked.UpstreamEvent(0, 1, 0, 0));
  // Valid pins are checked against the node's counts: b has inputs 0 and 1, and c has no output at
  // all.
  EXPECT_EQ(KAVO_INVALID_ARG, vb->SendUpstreamEvent(2, 1, 0, 0));
  EXPECT_EQ(KAVO_INVALID_ARG, vc->SendDownstreamEvent(0, 1, 0, 0));
  // Downstream from a source: c has no output, so its hop is 0.
  EXPECT_EQ(0, a1.CParserBase::DownstreamEvent(0, 9, 1, 2));
  ASSERT_FALSE(c.events.empty());
  // c.events already holds event 77 from c's own upstream call, so the newest entry is the one to
  // read. The downstream call had to name the base class, since a1's override would have answered
  // 0x10 and stopped there.
  EXPECT_EQ(9, c.events.back().code);
  EXPECT_EQ(1, c.events.back().a);
}

}  // namespace parser_test
