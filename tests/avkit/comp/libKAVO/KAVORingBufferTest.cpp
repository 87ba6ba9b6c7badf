// The taps' sample ring: counts, wrap-around, order and refusals.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "avkit/comp/libKAVO/KAVORingBuffer.h"

namespace kavo_ring_test {

std::vector<int16_t> run(int16_t first, int n) {
  std::vector<int16_t> v(static_cast<size_t>(n));
  std::iota(v.begin(), v.end(), first);
  return v;
}

TEST(KAVORingBufferTest, WrapsAroundAndKeepsTheOrder) {
  CKAVORingBuffer ring(8);
  const std::vector<int16_t> a = run(1, 6);
  const std::vector<int16_t> b = run(11, 6);
  std::vector<int16_t> out(8, 0);

  EXPECT_EQ(ring.Write(a.data(), 6), 6);
  EXPECT_EQ(ring.Read(out.data(), 4), 4);
  EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 4), (std::vector<int16_t>{1, 2, 3, 4}));
  // Two at the end, four at the start.
  EXPECT_EQ(ring.Write(b.data(), 6), 6);
  const int16_t one = 99;
  EXPECT_EQ(ring.Write(&one, 1), 0);  // full
  EXPECT_EQ(ring.Read(out.data(), 8), 8);
  EXPECT_EQ(out, (std::vector<int16_t>{5, 6, 11, 12, 13, 14, 15, 16}));
  EXPECT_EQ(ring.Read(out.data(), 1), 0);  // empty again
}

TEST(KAVORingBufferTest, TakesWhatFitsAndGivesWhatIsThere) {
  CKAVORingBuffer ring(8);
  std::vector<int16_t> out(8, 0);
  EXPECT_EQ(ring.Read(out.data(), 8), 0);  // empty
  const std::vector<int16_t> a = run(1, 8);
  EXPECT_EQ(ring.Write(a.data(), 5), 5);
  EXPECT_EQ(ring.Read(out.data(), 8), 5);  // only what is there
  EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 5), (std::vector<int16_t>{1, 2, 3, 4, 5}));
  // Wrapped with the read index at 5: room for 3 at the end and 5 before it.
  EXPECT_EQ(ring.Write(a.data(), 8), 8);
  EXPECT_EQ(ring.Write(a.data(), 1), 0);
  EXPECT_EQ(ring.Read(out.data(), 3), 3);
  EXPECT_EQ(ring.Write(a.data(), 5), 3);  // the excess is dropped
  EXPECT_EQ(ring.Read(out.data(), 8), 8);
  EXPECT_EQ(out, (std::vector<int16_t>{4, 5, 6, 7, 8, 1, 2, 3}));
}

TEST(KAVORingBufferTest, RefusesCountsOutsideTheCapacity) {
  CKAVORingBuffer ring(8);
  std::vector<int16_t> nine(9, 1);
  EXPECT_EQ(ring.Write(nine.data(), 9), -1);
  EXPECT_EQ(ring.Write(nine.data(), -1), -1);
  EXPECT_EQ(ring.Write(nine.data(), 0), 0);
  EXPECT_EQ(ring.Read(nine.data(), 9), -1);
  EXPECT_EQ(ring.Read(nine.data(), 0), -1);
  EXPECT_EQ(ring.Read(nine.data(), -2), -1);
  EXPECT_EQ(ring.Write(nullptr, 1), -1);
  EXPECT_EQ(ring.Read(nullptr, 1), -1);
  // A refused write left nothing behind.
  EXPECT_EQ(ring.Read(nine.data(), 8), 0);
  ring.Free();
  EXPECT_EQ(ring.Capacity(), 0);
  EXPECT_EQ(ring.Write(nine.data(), 1), -1);
}

}  // namespace kavo_ring_test
