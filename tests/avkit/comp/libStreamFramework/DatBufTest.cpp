/*
 * Checks the reference-counted buffers that carry media data, the pools that recycle them, the
 * ring queue that passes them on and the WAV dump writer. A taken buffer starts with one reference
 * owned by the taker, and its last Release puts it back on the pool's free list, or deletes it if
 * the pool is gone. Descriptors, queues and copies add references of their own to what they share,
 * so most tests follow the counts step by step. Tests give back what they took before they release
 * the pool, except where the pool's early end is the point.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/CSafeBufQueue.h"
#include "avkit/comp/libStreamFramework/CWavDump.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"
#include "platform/AppPaths.h"
#include "platform/Thread.h"

namespace datbuf_test {

// A descriptor whose deletion the test can see.
struct TracedBuf : CDatBuf {
  // The counter belongs to the test and must outlive the descriptor, since the destructor writes
  // to it.
  explicit TracedBuf(std::atomic<int>* deleted) : deleted_(deleted) {}
  ~TracedBuf() override { deleted_->fetch_add(1); }
  std::atomic<int>* deleted_;
};

struct TracedBufAlloc : CDatBufAlloc {
  explicit TracedBufAlloc(std::atomic<int>* deleted) : deleted_(deleted) {}
  // The pool makes its buffers through this call, so overriding it is enough to have the pool hand
  // out traced ones.
  CRefBlk* NewBlock() override { return new TracedBuf(deleted_); }
  std::atomic<int>* deleted_;
};

TEST(DatBufPoolTest, ReleasedBuffersAreReusedWhilePoolLives) {
  CDatBufAlloc* pool = CDatBufAlloc::Create();
  ASSERT_EQ(KAVO_OK, pool->Preallocate(2));
  EXPECT_EQ(2, pool->CreatedCount());
  CDatBuf* a = pool->TakeBuf();
  CDatBuf* b = pool->TakeBuf();
  CDatBuf* c = pool->TakeBuf();  // the list is empty: a new one
  EXPECT_EQ(3, pool->CreatedCount());
  EXPECT_EQ(1, a->RefCount());
  a->sequence = 77;
  a->Release();
  EXPECT_EQ(1, pool->FreeCount());
  // Only a is on the free list, so it must come back, and its sequence of 77 must have been reset.
  CDatBuf* again = pool->TakeBuf();
  EXPECT_EQ(a, again);
  EXPECT_EQ(-1, again->sequence);  // recycled
  EXPECT_EQ(3, pool->CreatedCount());
  // Zero and negative counts succeed and create nothing.
  EXPECT_EQ(KAVO_OK, pool->Preallocate(0));
  EXPECT_EQ(KAVO_OK, pool->Preallocate(-3));
  EXPECT_EQ(3, pool->CreatedCount());
  again->Release();
  b->Release();
  c->Release();
  EXPECT_EQ(3, pool->FreeCount());
  pool->Release();
}

TEST(DatBufPoolTest, BufferReleasedAfterItsPoolIsGoneIsDeleted) {
  std::atomic<int> deleted{0};
  auto* pool = new TracedBufAlloc(&deleted);
  // An allocator made with new starts without a reference, unlike one from Create, so the test
  // takes its own.
  pool->AddRef();
  pool->Preallocate(3);
  CDatBuf* held = pool->TakeBuf();
  // Of the three buffers two are free and die with the pool. The held one stays valid with its
  // single reference, and with no list to return to, its Release deletes it.
  pool->Release();
  EXPECT_EQ(2, deleted.load());  // the free ones went with the pool
  EXPECT_EQ(1, held->RefCount());
  held->Release();
  EXPECT_EQ(3, deleted.load());
}

TEST(DatBufPoolTest, BlockPoolMakesBlocksOfItsSize) {
  CDatBlkAlloc* pool = CDatBlkAlloc::Create();
  ASSERT_EQ(KAVO_OK, pool->SetBlockSize(3840, 2));
  EXPECT_EQ(-1, pool->Reserved());
  CDatBlk* blk = pool->TakeBlock();
  ASSERT_NE(nullptr, blk);
  EXPECT_EQ(3840, blk->Size());
  EXPECT_NE(nullptr, blk->Data());
  // The second argument of SetBlockSize is the number of blocks made in advance. Taking one of the
  // two creates no third.
  EXPECT_EQ(2, pool->CreatedCount());
  blk->Release();
  pool->Release();
}

TEST(DatBufTest, RecycleClearsTheDescriptorButKeepsCodecWords) {
  CDatBufAlloc* bufs = CDatBufAlloc::Create();
  CDatBlkAlloc* blks = CDatBlkAlloc::Create();
  blks->SetBlockSize(64, 1);
  CDatBuf* buf = bufs->TakeBuf();
  // A new descriptor starts with 1 in these words, not 0.
  EXPECT_EQ(1, buf->codecWord1);
  EXPECT_EQ(1, buf->packetWord);
  EXPECT_EQ(1, buf->redundancyWord3);
  CDatBlk* blk = blks->TakeBlock();
  buf->SetBlock(blk);
  // SetBlock adds a reference, so the test and the descriptor each hold one and both must let go.
  EXPECT_EQ(2, blk->RefCount());
  CParStrmType* type = nullptr;
  CPCMStrmType::Create(&type, 16000, 1, 16, 200000);
  buf->SetMediaType(type);
  buf->offset = 4;
  buf->length = 10;
  buf->timestamp = 5;
  buf->arrivalTime = 6;
  buf->flags = KAVO_BUF_NEW_FORMAT;
  buf->sourceIdLow = 1;
  buf->sourceIdHigh = 2;
  buf->sequence = 3;
  buf->arrivalMs = 9;
  buf->codecWord2 = 42;
  buf->redundancyWord1 = 43;
  // The last release recycles the descriptor, which drops its block and its type at once and does
  // not wait for the next take.
  buf->Release();
  EXPECT_EQ(1, blk->RefCount());  // the descriptor let its block go
  EXPECT_EQ(1, type->RefCount());
  CDatBuf* same = bufs->TakeBuf();
  ASSERT_EQ(buf, same);
  EXPECT_EQ(0, same->offset);
  EXPECT_EQ(0, same->length);
  EXPECT_EQ(nullptr, same->Block());
  EXPECT_EQ(nullptr, same->MediaType());
  EXPECT_EQ(0, same->timestamp);
  EXPECT_EQ(0, same->arrivalTime);
  EXPECT_EQ(0u, same->flags);
  EXPECT_EQ(0u, same->sourceIdLow);
  EXPECT_EQ(0u, same->sourceIdHigh);
  EXPECT_EQ(-1, same->sequence);
  EXPECT_EQ(0, same->arrivalMs);
  // Codec and redundancy words keep the values of the previous use. Code that takes a recycled
  // descriptor and relies on them has to set them itself.
  EXPECT_EQ(42, same->codecWord2);
  EXPECT_EQ(43, same->redundancyWord1);
  same->Release();
  blk->Release();
  type->Release();
  bufs->Release();
  blks->Release();
}

TEST(DatBufTest, CopyAttrCarriesTheCopiedFieldsAndSharesBlockAndType) {
  CDatBlkAlloc* blks = CDatBlkAlloc::Create();
  blks->SetBlockSize(32, 2);
  CDatBufAlloc* bufs = CDatBufAlloc::Create();
  CDatBuf* src = bufs->TakeBuf();
  CDatBuf* dst = bufs->TakeBuf();
  CDatBlk* srcBlk = blks->TakeBlock();
  CDatBlk* dstBlk = blks->TakeBlock();
  src->SetBlock(srcBlk);
  dst->SetBlock(dstBlk);
  CParStrmType* srcType = nullptr;
  CParStrmType* dstType = nullptr;
  CPCMStrmType::Create(&srcType, 48000, 2, 16, 200000);
  CPCMStrmType::Create(&dstType, 8000, 1, 16, 200000);
  src->SetMediaType(srcType);
  dst->SetMediaType(dstType);

  // Each field gets a different value, so a copy that mixes up two fields fails as surely as one
  // that leaves a field out.
  src->offset = 1;
  src->length = 2;
  src->timestamp = 3;
  src->arrivalTime = 4;
  src->flags = 5;
  src->sourceIdLow = 6;
  src->sourceIdHigh = 7;
  src->codecWord1 = 8;
  src->codecWord2 = 9;
  src->codecHalf = 10;
  src->codecWord3 = 11;
  src->sequence = 12;
  src->arrivalMs = 13;
  src->packetWord = 14;
  src->codecWord4 = 15;
  src->codecWord5 = 16;
  // Not carried:
  src->redundancyWord1 = 101;
  src->redundancyWord2 = 102;
  src->redundancyWord3 = 103;

  ASSERT_EQ(KAVO_OK, CDatBuf::CopyAttr(src, dst));
  EXPECT_EQ(1, dst->offset);
  EXPECT_EQ(2, dst->length);
  EXPECT_EQ(3, dst->timestamp);
  EXPECT_EQ(4, dst->arrivalTime);
  EXPECT_EQ(5u, dst->flags);
  EXPECT_EQ(6u, dst->sourceIdLow);
  EXPECT_EQ(7u, dst->sourceIdHigh);
  EXPECT_EQ(8, dst->codecWord1);
  EXPECT_EQ(9, dst->codecWord2);
  EXPECT_EQ(10, dst->codecHalf);
  EXPECT_EQ(11, dst->codecWord3);
  EXPECT_EQ(12, dst->sequence);
  EXPECT_EQ(13, dst->arrivalMs);
  EXPECT_EQ(14, dst->packetWord);
  EXPECT_EQ(15, dst->codecWord4);
  EXPECT_EQ(16, dst->codecWord5);
  // The destination keeps its own starting values of 0, 0 and 1 here, so the source's 101 to 103
  // did not get across.
  EXPECT_EQ(0, dst->redundancyWord1);
  EXPECT_EQ(0, dst->redundancyWord2);
  EXPECT_EQ(1, dst->redundancyWord3);
  EXPECT_EQ(srcBlk, dst->Block());
  EXPECT_EQ(srcType, dst->MediaType());
  EXPECT_EQ(3, srcBlk->RefCount());   // ours, src's and dst's
  EXPECT_EQ(1, dstBlk->RefCount());   // dst let its old block go
  EXPECT_EQ(3, srcType->RefCount());
  // The old type was let go as well, which leaves only the test's reference.
  EXPECT_EQ(1, dstType->RefCount());
  EXPECT_EQ(KAVO_NULL_POINTER, CDatBuf::CopyAttr(src, nullptr));

  src->Release();
  dst->Release();
  srcBlk->Release();
  dstBlk->Release();
  srcType->Release();
  dstType->Release();
  bufs->Release();
  blks->Release();
}

// Threads take and release blocks of one pool: no block is ever held by
// two takers at once, none is lost, and after warm-up none is made.
TEST(DatBufPoolTest, ConcurrentTakeAndReleaseKeepEveryBlockOnce) {
  constexpr int kThreads = 4;
  constexpr int kHeld = 4;
  constexpr int kRounds = 20000;
  CDatBlkAlloc* pool = CDatBlkAlloc::Create();
  // Sixteen blocks are exactly what four threads holding four each can need at once. The free list
  // can always serve a take, so any rise in the created count means that a block was lost.
  pool->SetBlockSize(16, kThreads * kHeld);
  const int32_t afterWarmUp = pool->CreatedCount();
  // Each block carries the id of its current taker in its first byte.
  std::atomic<int> doubleHandOuts{0};
  std::atomic<bool> go{false};
  auto work = [&](uint8_t me) {
    // Threads wait here until all have been started, so that their rounds overlap.
    while (!go.load()) {
    }
    CDatBlk* held[kHeld] = {};
    for (int r = 0; r < kRounds; ++r) {
      for (auto& h : held) {
        h = pool->TakeBlock();
        // Byte 1 marks a block as in use. If it is set on a fresh take, another taker still has
        // the block.
        if (h->Data()[1] != 0) doubleHandOuts.fetch_add(1);
        h->Data()[1] = 1;
        h->Data()[0] = me;
      }
      for (auto& h : held) {
        // A changed id means that another thread wrote to the block while this one held it.
        if (h->Data()[0] != me) doubleHandOuts.fetch_add(1);
        // The mark has to be cleared before Release. Afterwards another thread may already own the
        // block, and the write would wipe out its mark.
        h->Data()[1] = 0;
        h->Release();
      }
    }
  };
  {
    // Holding all sixteen at once is the way to reach every block and clear its mark. Taking and
    // releasing one at a time could return the same block again and again.
    std::vector<CDatBlk*> all;
    for (int i = 0; i < kThreads * kHeld; ++i) {
      all.push_back(pool->TakeBlock());
      all.back()->Data()[1] = 0;
    }
    for (CDatBlk* b : all) b->Release();
  }
  std::vector<std::unique_ptr<plat::Thread>> threads;
  for (int i = 0; i < kThreads; ++i) {
    // i is captured by value because the loop changes it while earlier threads run. Adding 1 gives
    // ids 1 to 4, so none is zero.
    threads.push_back(std::make_unique<plat::Thread>(
        "pool-" + std::to_string(i), [&work, i] { work(static_cast<uint8_t>(i + 1)); }));
    threads.back()->start();
  }
  go.store(true);
  for (auto& t : threads) t->join();
  EXPECT_EQ(0, doubleHandOuts.load());
  EXPECT_EQ(afterWarmUp, pool->CreatedCount());
  EXPECT_EQ(kThreads * kHeld, pool->FreeCount());
  // Every block is on the free list exactly once.
  std::set<CDatBlk*> distinct;
  std::vector<CDatBlk*> all;
  for (int i = 0; i < kThreads * kHeld; ++i) {
    all.push_back(pool->TakeBlock());
    // A block listed twice would be inserted twice but counted once, leaving fewer than sixteen.
    // The created count below shows that no new block filled a gap.
    distinct.insert(all.back());
  }
  EXPECT_EQ(static_cast<size_t>(kThreads * kHeld), distinct.size());
  EXPECT_EQ(afterWarmUp, pool->CreatedCount());
  for (CDatBlk* b : all) b->Release();
  pool->Release();
}

TEST(BufQueueTest, SixtyFifthBufferGrowsTheRingAndKeepsOrder) {
  CDatBufAlloc* pool = CDatBufAlloc::Create();
  // Once straight, once with the ring wrapped (read index in the middle).
  for (int shift : {0, 10}) {
    CSafeBufQueue queue;
    EXPECT_EQ(64, queue.Capacity());
    int next = 0;
    int expect = 0;
    // Pushing and popping ten buffers moves the ring's indexes on while leaving it empty. The next
    // 64 then fill it from slot 10 to 63 and on from 0 to 9, so growing has to put the two parts
    // back in order.
    for (int i = 0; i < shift; ++i) {
      CDatBuf* b = pool->TakeBuf();
      b->sequence = next++;
      queue.Push(b);
      b->Release();
    }
    for (int i = 0; i < shift; ++i) {
      CDatBuf* out = nullptr;
      queue.Pop(&out);
      ASSERT_NE(nullptr, out);
      EXPECT_EQ(expect++, out->sequence);
      // Pop passes the queue's reference to the caller, who has to release it.
      out->Release();
    }
    for (int i = 0; i < 64; ++i) {
      CDatBuf* b = pool->TakeBuf();
      b->sequence = next++;
      ASSERT_EQ(KAVO_OK, queue.Push(b));
      b->Release();
    }
    EXPECT_EQ(64, queue.Capacity());
    CDatBuf* b = pool->TakeBuf();
    b->sequence = next++;
    queue.Push(b);
    // One reference is the test's and one the queue's, so the push that grows the ring still
    // counts once.
    EXPECT_EQ(2, b->RefCount());
    b->Release();
    EXPECT_EQ(128, queue.Capacity());
    EXPECT_EQ(65, queue.Size());
    for (int i = 0; i < 65; ++i) {
      CDatBuf* out = nullptr;
      queue.Pop(&out);
      ASSERT_NE(nullptr, out);
      EXPECT_EQ(expect++, out->sequence);
      out->Release();
    }
    // The pointer starts as a non-null marker that is never followed, which proves that Pop on an
    // empty queue writes null and does not just leave the argument alone.
    CDatBuf* none = reinterpret_cast<CDatBuf*>(1);
    queue.Pop(&none);
    EXPECT_EQ(nullptr, none);
    EXPECT_EQ(KAVO_GENERIC_ERROR, queue.Push(nullptr));
  }
  pool->Release();
}

TEST(BufQueueTest, ClearReleasesQueuedBuffers) {
  CDatBufAlloc* pool = CDatBufAlloc::Create();
  CSafeBufQueue queue;
  CDatBuf* a = pool->TakeBuf();
  CDatBuf* b = pool->TakeBuf();
  queue.Push(a);
  queue.Push(b);
  EXPECT_EQ(2, a->RefCount());
  queue.Clear();
  EXPECT_EQ(0, queue.Size());
  EXPECT_EQ(1, a->RefCount());
  EXPECT_EQ(1, b->RefCount());
  // The queue can be used again after Clear. The popped buffer carries the queue's reference, so b
  // is released twice, once through out and once for the test.
  queue.Push(b);
  CDatBuf* out = nullptr;
  queue.Pop(&out);
  EXPECT_EQ(b, out);
  out->Release();
  a->Release();
  b->Release();
  pool->Release();
}

TEST(WavDumpTest, FileHasTheHeaderWithTheFinalCount) {
  plat::ScopedTestHome home;
  const std::string file = home.path() + "/dump.wav";
  const char* path = file.c_str();
  {
    CWavDump dump;
    ASSERT_EQ(0, dump.Open(path, 2, 16000));
    EXPECT_TRUE(dump.IsActive());
    const int16_t samples[6] = {1, -1, 2, -2, 3, -3};
    // Write returns the number of bytes taken. The second call writes the first three samples
    // again, so the total is 12 + 6 = 18.
    EXPECT_EQ(12, dump.Write(samples, sizeof(samples)));
    EXPECT_EQ(6, dump.Write(samples, 6));
    dump.Close();
    EXPECT_EQ(18u, dump.DataBytes());
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(44u + 18u, bytes.size());
  // Numbers are stored low byte first: 0x80, 0x3E is 16000. The RIFF size is 54, the 36 header
  // bytes after that field plus 18 of data, and 4 is the size of one sample for both channels.
  const std::vector<uint8_t> header = {
      'R', 'I', 'F', 'F', 54, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
      16, 0, 0, 0, 1, 0, 2, 0, 0x80, 0x3E, 0, 0,
      0x00, 0xFA, 0x00, 0x00,  // 2 x 2 x 16000 = 64000
      4, 0, 16, 0, 'd', 'a', 't', 'a', 18, 0, 0, 0};
  EXPECT_EQ(header, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 44));
  // The data starts at byte 44 with the sample 1, stored as 1, 0. The -1 after it begins at byte
  // 46 with 0xFF.
  EXPECT_EQ(1, bytes[44]);
  EXPECT_EQ(0xFF, bytes[46]);
}

TEST(WavDumpTest, OpenFailureLeavesNoFile) {
  CWavDump dump;
  EXPECT_EQ(-1, dump.Open("/nonexistent-dir/x.wav", 1, 8000));
  // After a failed Open, writing does nothing and reports 0 bytes, so a caller can go on without a
  // dump.
  EXPECT_EQ(0, dump.Write("ab", 2));
  EXPECT_EQ(0u, dump.DataBytes());
}

}  // namespace datbuf_test
