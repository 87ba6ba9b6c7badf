// Test support for the video QoS strategies and their flow controls: a
// fixture on a manual clock, the AV log capture, and push options built
// from blocks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"
#include "platform/Clock.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/RoomLogic/RoomLogicTestSupport.h"

namespace videoqostest {

using Lines = roomtest::WriterLines;
using Bytes = std::vector<uint8_t>;

// The flow controls read the monotonic clock; the manual clock starts an
// hour in, so the first round is long after the controls' last step (0).
class ClockFixture : public ::testing::Test {
 protected:
  void advance(int64_t ms) { clock_->advance(plat::millis(ms)); }

  std::shared_ptr<plat::ManualClock> clock_ = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scoped_{clock_};
};

inline void setBuf(tag_bi_buf& field, const Bytes& bytes) {
  field.SetBuf(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

inline void putLe16(Bytes& bytes, size_t offset, uint16_t value) {
  if (bytes.size() < offset + 2) bytes.resize(offset + 2);
  bytes[offset] = static_cast<uint8_t>(value);
  bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// An option freed with the test.
struct OptionPtr {
  OptionPtr() : option(new tagAVGAbilityOption()) {}
  explicit OptionPtr(tagAVGAbilityOption* decoded) : option(decoded) {}
  ~OptionPtr() {
    if (option) option->Release();
  }
  OptionPtr(const OptionPtr&) = delete;
  OptionPtr& operator=(const OptionPtr&) = delete;
  tagAVGAbilityOption* operator->() const { return option; }
  tagAVGAbilityOption* get() const { return option; }
  tagAVGAbilityOption* option;
};

// A strategy (or other counted object) released with the test.
template <class T>
struct Counted {
  template <class... Args>
  explicit Counted(Args... args) : object(new T(args...)) {}
  ~Counted() { object->Release(); }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
  T* operator->() const { return object; }
  T* get() const { return object; }
  T* object;
};

// The FEC packet tier a loss gives: minimum packets and packet sizes of
// I, SP and P frames.
struct TierCase {
  int32_t upLoss;
  uint32_t iPkg, spPkg, pPkg, iSize, spSize, pSize;
};

inline void expectTier(const tagVideoQosParam& out, const TierCase& c) {
  EXPECT_EQ(out.uiIFecMinPkg, c.iPkg) << c.upLoss;
  EXPECT_EQ(out.uiSPFecMinPkg, c.spPkg) << c.upLoss;
  EXPECT_EQ(out.uiPFecMinPkg, c.pPkg) << c.upLoss;
  EXPECT_EQ(out.uiIMinPkgSize, c.iSize) << c.upLoss;
  EXPECT_EQ(out.uiSPMinPkgSize, c.spSize) << c.upLoss;
  EXPECT_EQ(out.uiPMinPkgSize, c.pSize) << c.upLoss;
}

inline Bytes bytesOf(const tag_bi_buf& buffer) {
  return Bytes(buffer.GetBuf(), buffer.GetBuf() + buffer.GetSize());
}

// The option's TLV body, as the room request carries it.
inline Bytes encodeOption(tagAVGAbilityOption* option) {
  AVGRoomLogic::CmdCodec::CAVGAbilityCodec codec;
  CBIBuffer body;
  EXPECT_TRUE(codec.Encode(option, body));
  return roomtest::bytesOf(body);
}

// The option a push body decodes to (null when it does not decode).
inline tagAVGAbilityOption* decodeOption(const Bytes& body) {
  AVGRoomLogic::CmdCodec::CAVGAbilityCodec codec;
  tagAVGAbilityOption* decoded = nullptr;
  EXPECT_TRUE(codec.Decode(body.data(), static_cast<uint32_t>(body.size()), &decoded, nullptr));
  return decoded;
}

}  // namespace videoqostest
