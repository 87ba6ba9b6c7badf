#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoUtil/MediaBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace mediabuffer_test {

// A pool that reports its destruction (the region goes with it).
class ObservedPool : public MediaBufferPool {
 public:
  ObservedPool(uint32_t count, uint32_t size, bool* destroyed)
      : MediaBufferPool(count, size), destroyed_(destroyed) {}
  ~ObservedPool() override { *destroyed_ = true; }

 private:
  bool* destroyed_;
};

TEST(XpSharedPtrTest, CountsCopiesAndDestroysWithTheLast) {
  bool destroyed = false;
  xp_shared_ptr<MediaBufferPool> a(new ObservedPool(1, 4, &destroyed));
  EXPECT_EQ(a.use_count(), 1);
  xp_shared_ptr<MediaBufferPool> b(a);
  EXPECT_EQ(a.use_count(), 2);
  // Assigning a handle of the same block keeps the count.
  b = a;
  EXPECT_EQ(a.use_count(), 2);
  xp_shared_ptr<MediaBufferPool> c;
  c = b;
  EXPECT_EQ(a.use_count(), 3);
  c = xp_shared_ptr<MediaBufferPool>();
  EXPECT_FALSE(c);
  EXPECT_EQ(a.use_count(), 2);
  a.release();
  EXPECT_FALSE(a);
  EXPECT_EQ(a.get(), nullptr);
  a.release();  // an empty handle: nothing
  EXPECT_FALSE(destroyed);
  b.release();
  EXPECT_TRUE(destroyed);
}

TEST(MediaBufferPoolTest, HandsOutItsBlocksFirstInFirstOut) {
  xp_shared_ptr<MediaBufferPool> pool(new MediaBufferPool(4, 16));
  std::vector<xp_shared_ptr<CMediaBuffer>> out(4);
  for (auto& buffer : out) ASSERT_TRUE(MediaBufferPool::GetBuffer(pool, &buffer));
  for (int i = 1; i < 4; ++i) EXPECT_EQ(out[i]->GetData(), out[0]->GetData() + 16 * i);
  EXPECT_EQ(out[0]->GetSize(), 16);
  EXPECT_EQ(out[0]->GetLength(), 0);
  out[0]->SetLength(9);
  EXPECT_EQ(out[0]->GetLength(), 9);

  xp_shared_ptr<CMediaBuffer> fifth;
  EXPECT_FALSE(MediaBufferPool::GetBuffer(pool, &fifth));
  EXPECT_FALSE(fifth);

  // With all four out, blocks 0 and 1 come back, 0 first: they are handed
  // out again in that order.
  uint8_t* block0 = out[0]->GetData();
  uint8_t* block1 = out[1]->GetData();
  out[0].release();
  out[1].release();
  ASSERT_TRUE(MediaBufferPool::GetBuffer(pool, &fifth));
  EXPECT_EQ(fifth->GetData(), block0);
  xp_shared_ptr<CMediaBuffer> sixth;
  ASSERT_TRUE(MediaBufferPool::GetBuffer(pool, &sixth));
  EXPECT_EQ(sixth->GetData(), block1);
}

TEST(MediaBufferPoolTest, AReleasedBlockQueuesBehindTheFreeOnes) {
  xp_shared_ptr<MediaBufferPool> pool(new MediaBufferPool(4, 8));
  xp_shared_ptr<CMediaBuffer> first;
  ASSERT_TRUE(MediaBufferPool::GetBuffer(pool, &first));
  uint8_t* region = first->GetData();
  first.release();
  EXPECT_EQ(pool->FreeCount(), 4u);
  // Free list now 1, 2, 3, 0.
  std::vector<uint8_t*> order;
  std::vector<xp_shared_ptr<CMediaBuffer>> held(4);
  for (auto& buffer : held) {
    ASSERT_TRUE(MediaBufferPool::GetBuffer(pool, &buffer));
    order.push_back(buffer->GetData());
  }
  EXPECT_EQ(order, (std::vector<uint8_t*>{region + 8, region + 16, region + 24, region}));
}

TEST(MediaBufferPoolTest, ReusingAnOutHandleOfTheSamePoolDoesNotDeadlock) {
  xp_shared_ptr<MediaBufferPool> pool(new MediaBufferPool(2, 8));
  xp_shared_ptr<CMediaBuffer> buffer;
  ASSERT_TRUE(MediaBufferPool::GetBuffer(pool, &buffer));
  uint8_t* was = buffer->GetData();
  // The old buffer goes back to the same pool as the new one is handed out.
  ASSERT_TRUE(MediaBufferPool::GetBuffer(pool, &buffer));
  EXPECT_NE(buffer->GetData(), was);
  EXPECT_EQ(pool->FreeCount(), 1u);
}

TEST(MediaBufferPoolTest, ACountOrSizeOfZeroGivesNoRegion) {
  const uint32_t cases[][2] = {{0, 16}, {4, 0}, {0, 0}};
  for (const auto& c : cases) {
    xp_shared_ptr<MediaBufferPool> pool(new MediaBufferPool(c[0], c[1]));
    xp_shared_ptr<CMediaBuffer> buffer;
    EXPECT_FALSE(MediaBufferPool::GetBuffer(pool, &buffer)) << c[0] << " x " << c[1];
    EXPECT_EQ(pool->FreeCount(), 0u);
  }
}

TEST(MediaBufferPoolTest, BuffersKeepTheirPoolAliveUntilTheLastIsReleased) {
  bool destroyed = false;
  xp_shared_ptr<MediaBufferPool> pool(new ObservedPool(2, 32, &destroyed));
  xp_shared_ptr<CMediaBuffer> a, b;
  ASSERT_TRUE(MediaBufferPool::GetBuffer(pool, &a));
  ASSERT_TRUE(MediaBufferPool::GetBuffer(pool, &b));
  pool.release();
  EXPECT_FALSE(destroyed);
  std::memset(a->GetData(), 0x5A, 32);
  a.release();
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(b->GetSize(), 32);
  b.release();
  EXPECT_TRUE(destroyed);
}

TEST(MediaBufferPoolTest, ReturnBufferRefusesNullAndForeignBlocks) {
  xp_shared_ptr<MediaBufferPool> pool(new MediaBufferPool(2, 8));
  EXPECT_EQ(pool->ReturnBuffer(nullptr), 0);
  EXPECT_EQ(pool->FreeCount(), 2u);
  uint8_t foreign[8] = {};
  CMediaBuffer stray(xp_shared_ptr<MediaBufferPool>(), foreign, 8);
  EXPECT_EQ(pool->ReturnBuffer(&stray), 0);
  EXPECT_EQ(pool->FreeCount(), 2u);
}

TEST(MediaBufferPoolTest, AutoFreeBufferOwnsItsBlockAndNoPool) {
  xp_shared_ptr<MediaBufferPool> pool(new MediaBufferPool(1, 8));
  xp_shared_ptr<CMediaBuffer> own(new CAutoFreeMediaBuffer(new uint8_t[64], 64));
  xp_shared_ptr<CMediaBuffer> copy = own;
  EXPECT_EQ(own.use_count(), 2);
  EXPECT_EQ(copy->GetSize(), 64);
  std::memset(copy->GetData(), 1, 64);
  own.release();
  copy.release();  // frees the block (once: the sanitizer run checks)
  EXPECT_EQ(pool->FreeCount(), 1u);
}

}  // namespace mediabuffer_test
