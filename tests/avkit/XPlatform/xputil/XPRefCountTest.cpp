// Reference counts, owning pointers and the holders queued calls ask.
#include <gtest/gtest.h>

#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/XPlatform/xputil/xptask.h"
#include "tests/avkit/XPlatform/xputil/XPTaskTestSupport.h"

namespace xprefcount_test {

using xptasktest::Counter;
using xptasktest::Tracked;

// Counted the plain way, to show both counters destroy at 0.
class PlainTracked : public CRefCount {
 public:
  explicit PlainTracked(Counter* destroyed) : destroyed_(destroyed) {}
  ~PlainTracked() override { destroyed_->bump(); }

 private:
  Counter* destroyed_;
};

template <class T>
class RefCountTest : public ::testing::Test {};
using CountedKinds = ::testing::Types<PlainTracked, Tracked>;
TYPED_TEST_SUITE(RefCountTest, CountedKinds);

TYPED_TEST(RefCountTest, ReleaseAtOneDestroysAndAnswersOneAtTwoAnswersZero) {
  Counter destroyed;
  CRefCount* object = new TypeParam(&destroyed);
  EXPECT_EQ(object->AddRef(), 2);
  EXPECT_EQ(object->Release(), 0);
  EXPECT_EQ(destroyed.value(), 0) << "the object lives on at a count of 1";
  EXPECT_EQ(object->GetHolder(), object);
  EXPECT_EQ(object->IsValid(), 1);
  EXPECT_EQ(object->Release(), 1);
  EXPECT_EQ(destroyed.value(), 1);
}

// What its destructor's TryAddRef and TryScopePtr answered: a call
// finishing inside an object whose last holder let go must not take it
// back.
class TriesInItsEnd : public CRefCountSafe {
 public:
  TriesInItsEnd(int* answered, int* held) : answered_(answered), held_(held) {}
  ~TriesInItsEnd() override {
    *answered_ = TryAddRef() ? 1 : 0;
    *held_ = TryScopePtr(this) ? 1 : 0;
  }

 private:
  int* answered_;
  int* held_;
};

TEST(RefCountSafeTest, TryAddRefAddsWhileTheObjectLivesAndRefusesOnceItsCountReachedZero) {
  int answered = -1;
  int held = -1;
  auto* object = new TriesInItsEnd(&answered, &held);
  EXPECT_TRUE(object->TryAddRef());
  EXPECT_EQ(object->Release(), 0) << "the added reference keeps it";
  {
    CScopePtr<TriesInItsEnd> pointer = TryScopePtr(object);
    EXPECT_EQ(pointer.get(), object);
    EXPECT_EQ(object->Release(), 0) << "the pointer's reference keeps it";
    object->AddRef();
  }
  EXPECT_EQ(answered, -1);
  EXPECT_EQ(object->Release(), 1);
  EXPECT_EQ(answered, 0) << "refused in the destructor: nothing to release a second time";
  EXPECT_EQ(held, 0) << "an empty pointer in the destructor";
}

TEST(ScopePtrTest, TakesAReferenceAndReleasesTheOldObjectOnAssignment) {
  Counter firstGone;
  Counter secondGone;
  auto* first = new Tracked(&firstGone);
  auto* second = new Tracked(&secondGone);
  {
    CScopePtr<Tracked> p(first);
    first->Release();  // the creator's reference: the pointer now owns it
    EXPECT_EQ(firstGone.value(), 0);
    CScopePtr<Tracked> copy = p;
    p = second;
    second->Release();
    EXPECT_EQ(firstGone.value(), 0) << "the copy still holds the first";
    copy = nullptr;
    EXPECT_EQ(firstGone.value(), 1);
    p = p.get();  // assigning the held object keeps it
    EXPECT_EQ(secondGone.value(), 0);
    CScopePtr<Tracked> moved(std::move(p));
    EXPECT_FALSE(p);
    EXPECT_EQ(moved.get(), second);
  }
  EXPECT_EQ(secondGone.value(), 1);
}

// A holder base that reports its destruction to a counter set beforehand.
Counter* gHolderGone = nullptr;
class ReportingBase : public CRefCountSafe {
 public:
  ~ReportingBase() override {
    if (gHolderGone) gHolderGone->bump();
  }
};

// An owner whose queued calls are dropped after its death.
class ReportingOwner : public xptasktest::HolderOwner<ReportingOwner, ReportingBase> {
 public:
  int32_t Work(CRefCount*) {
    ++runs;
    return 5;
  }
  int runs = 0;
};

TEST(ScopeHolderTest, ACallForADeadOwnerAnswersNineUnrunAndTheLastCallFreesTheHolder) {
  Counter holderGone;
  gHolderGone = &holderGone;
  auto* owner = new ReportingOwner();
  EXPECT_EQ(owner->GetHolder()->GetHolder(), nullptr);
  EXPECT_EQ(owner->GetHolder()->IsValid(), 1);

  int32_t result = -1;
  auto* call = new tagXPTaskCall(owner->GetHolder(), owner, &ReportingOwner::Work,
                                 static_cast<CRefCount*>(nullptr), &result);
  EXPECT_EQ(call->Run(), 5);
  EXPECT_EQ(result, 5);
  EXPECT_EQ(owner->runs, 1);

  tagXPTaskCall copy(*call);
  delete owner;
  EXPECT_EQ(holderGone.value(), 0) << "the queued calls keep the holder";
  result = -1;
  EXPECT_EQ(call->Run(), 9);
  EXPECT_EQ(result, -1) << "nothing was called, nothing stored";
  delete call;
  EXPECT_EQ(holderGone.value(), 0);
  EXPECT_EQ(copy.Run(), 9);
  copy = tagXPTaskCall();
  EXPECT_EQ(holderGone.value(), 1) << "the last call let go of the holder";
  gHolderGone = nullptr;
}

TEST(RefPtrHolderTest, HandsOutTheHeldObjectWithAReferenceAndDropsItWhenReplaced) {
  Counter firstGone;
  Counter secondGone;
  auto* box = new CRefPtrHolder<CScopePtr<Tracked>, Tracked*>();
  Tracked* out = nullptr;
  EXPECT_FALSE(box->GetPtr(out));
  EXPECT_EQ(out, nullptr);

  auto* first = new Tracked(&firstGone);
  box->SetPtr(first);
  first->Release();
  ASSERT_TRUE(box->GetPtr(out));
  EXPECT_EQ(out, first);
  box->SetPtr(new Tracked(&secondGone));  // the box's reference plus the creator's
  EXPECT_EQ(firstGone.value(), 0) << "the caller still holds the one it got";
  out->Release();
  EXPECT_EQ(firstGone.value(), 1);

  ASSERT_TRUE(box->GetPtr(out));
  out->Release();
  out->Release();  // the creator's reference of the second
  EXPECT_EQ(secondGone.value(), 0);
  box->Release();
  EXPECT_EQ(secondGone.value(), 1);
}

TEST(ThreadEndingTest, ItsHolderAnswersValidAndItsOperationDoesNothing) {
  CXPThreadEnding& ending = CXPThreadEnding::Instance();
  EXPECT_EQ(&ending, &CXPThreadEnding::Instance());
  EXPECT_EQ(ending.GetHolder()->IsValid(), 1);
  tagXPTaskCall quit(ending.GetHolder(), &ending, &CXPThreadEnding::Nothing,
                     static_cast<CRefCount*>(nullptr));
  EXPECT_EQ(quit.Run(), 0);
}

struct SinkHost {
  int calls = 0;
  void Ping() { ++calls; }
};

TEST(RefSinkPtrTest, CopiesShareTheSinkAndACallStopsAtTheSinkOnceTheHostIsGone) {
  SinkHost host;
  CRefSinkPtr<SinkHost> sink(&host);
  CRefSinkPtr<SinkHost> copy = sink;
  ASSERT_TRUE(copy.HasHost());
  copy->Ping();
  EXPECT_EQ(host.calls, 1);
  sink.ClearHost();
  EXPECT_FALSE(copy.HasHost()) << "copies share one sink";
}

using RefSinkPtrDeathTest = ::testing::Test;

TEST_F(RefSinkPtrDeathTest, NullHostAndDeadHostAreProgrammingErrors) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(CRefSinkPtr<SinkHost>(nullptr), "pHost != NULL");
  SinkHost host;
  CRefSinkPtr<SinkHost> sink(&host);
  sink.ClearHost();
  EXPECT_DEATH(sink->Ping(), "m_pRefSink->GetHost\\(\\) != NULL");
}

}  // namespace xprefcount_test
