#include "avkit/comp/libSpeechEngine/FECDecoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "avkit/comp/libSpeechEngine/FECFieldTables.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"

namespace fec_decoder_test {

using Bytes = std::vector<uint8_t>;

// A data buffer holding `bytes` at an offset, as a receive chain hands it on.
class Packet {
 public:
  explicit Packet(const Bytes& bytes, int32_t offset = 3) : buf_(new CDatBuf()) {
    buf_->AddRef();
    CDatBlk* blk = new CDatBlk(static_cast<int32_t>(bytes.size()) + offset);
    blk->AddRef();
    if (!bytes.empty()) std::memcpy(blk->Data() + offset, bytes.data(), bytes.size());
    buf_->SetBlock(blk);
    blk->Release();
    buf_->offset = offset;
    buf_->length = static_cast<int32_t>(bytes.size());
  }
  ~Packet() { buf_->Release(); }
  Packet(const Packet&) = delete;
  Packet& operator=(const Packet&) = delete;
  CDatBuf* get() const { return buf_; }

 private:
  CDatBuf* buf_;
};

// A media packet: version 0, layout 3, flags 0x04 (a sequence and nothing
// else), then the payload.
Bytes Media(uint16_t sequence, size_t payload = 4, uint8_t fill = 0x5A) {
  Bytes b = {0x00, 0x03, 0x04, static_cast<uint8_t>(sequence >> 8), static_cast<uint8_t>(sequence)};
  b.resize(b.size() + payload, fill);
  return b;
}

// A parity frame: marker 1, five header bytes, k, the extra figure, the key,
// then parity bytes.
Bytes ParityFrame(uint8_t k, uint8_t extra, uint16_t key, size_t data = 6) {
  Bytes f = {0x01, 0x00, 0x20, 0x02, 0x03, 0x04, k, extra, static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key)};
  for (size_t i = 0; i < data; ++i) f.push_back(static_cast<uint8_t>(0xC0 + i));
  return f;
}

// A parity packet: version 2, layout 3, flags 0x04 with a header sequence of
// its own, the frame after it.
Bytes Parity(const Bytes& frame, uint16_t headerSequence = 0x0102) {
  Bytes b = {0x20, 0x03, 0x04, static_cast<uint8_t>(headerSequence >> 8), static_cast<uint8_t>(headerSequence)};
  b.insert(b.end(), frame.begin(), frame.end());
  return b;
}

void Store(CFECDecoder* d, const Bytes& bytes, uint8_t isMedia) {
  Packet p(bytes);
  d->StorePacket(p.get(), isMedia);
}

std::vector<int32_t> Table(const CFECDecoder::PacketStore& s) {
  std::vector<int32_t> keys;
  for (int i = 0; i < CFECDecoder::kStoreCapacity; ++i) keys.push_back(s.KeyAt(i));
  return keys;
}

std::vector<int32_t> ListKeys(const CFECDecoder::PacketStore& s) {
  std::vector<int32_t> keys;
  for (const CFECDecoder::Packet* p = s.First(); p != nullptr; p = p->next) keys.push_back(p->key);
  return keys;
}

// `keys` followed by empty slots up to 20.
std::vector<int32_t> Slots(std::vector<int32_t> keys) {
  keys.resize(CFECDecoder::kStoreCapacity, CFECDecoder::kEmptyKey);
  return keys;
}

// The stored bytes: exactly `bytes`, then zeros to the end of the slot.
void ExpectStoredAs(const CFECDecoder::Packet* p, const Bytes& bytes) {
  ASSERT_NE(nullptr, p);
  ASSERT_EQ(static_cast<int32_t>(bytes.size()), p->length);
  EXPECT_EQ(0, std::memcmp(p->data, bytes.data(), bytes.size()));
  for (size_t i = bytes.size(); i < static_cast<size_t>(CFECDecoder::kSlotBytes); ++i) {
    ASSERT_EQ(0, p->data[i]) << "byte " << i << " after the packet";
  }
}

// Carry-less product modulo 0x11D, bit by bit, independent of the tables.
uint8_t SlowMul(uint8_t a, uint8_t b) {
  uint32_t x = a;
  uint8_t r = 0;
  for (; b != 0; b >>= 1) {
    if (b & 1) r = static_cast<uint8_t>(r ^ x);
    x <<= 1;
    if (x & 0x100) x ^= 0x11D;
  }
  return r;
}

constexpr int kTestRows = 5;

TEST(FECDecoderCodeTest, GeneratorForThreeDataAndTwoParityPackets) {
  CFECDecoder d;
  d.CurrentGroup().k = 3;
  d.CurrentGroup().m = 2;
  d.SetupCode();
  ASSERT_NE(nullptr, d.Field());
  // inv(2) = 0x8E, inv(3) = 0xF4, inv(4) = 0x47, inv(5) = 0xA7.
  const uint8_t rows[kTestRows][10] = {
      {1, 0, 0, 0, 0, 0, 0, 0, 0, 0},       {0, 1, 0, 0, 0, 0, 0, 0, 0, 0},
      {0, 0, 1, 0, 0, 0, 0, 0, 0, 0},       {0x8E, 0xF4, 0x47, 0, 0, 0, 0, 0, 0, 0},
      {0xF4, 0x8E, 0xA7, 0, 0, 0, 0, 0, 0, 0},
  };
  const int rowIndex[kTestRows] = {0, 1, 2, 10, 11};
  for (int i = 0; i < kTestRows; ++i) {
    const uint8_t* row = d.GeneratorRow(rowIndex[i]);
    for (int c = 0; c < 10; ++c) EXPECT_EQ(rows[i][c], row[c]) << "row " << rowIndex[i] << " column " << c;
  }
  for (int r : {3, 4, 9, 12, 19}) {
    for (int c = 0; c < 10; ++c) EXPECT_EQ(0, d.GeneratorRow(r)[c]) << "row " << r;
  }
  EXPECT_EQ(1, SlowMul(0x8E, 2));
  EXPECT_EQ(1, SlowMul(0xF4, 3));
  EXPECT_EQ(1, SlowMul(0x47, 4));
  EXPECT_EQ(1, SlowMul(0xA7, 5));
  EXPECT_EQ(nullptr, d.GeneratorRow(20));
}

TEST(FECDecoderCodeTest, FullGroupRowsAreInversesAndFiguresAboveTenAreClamped) {
  CFECDecoder d;
  d.CurrentGroup().k = 14;
  d.CurrentGroup().m = 12;
  d.SetupCode();
  for (int r = 0; r < 10; ++r) {
    for (int c = 0; c < 10; ++c) {
      EXPECT_EQ(r == c ? 1 : 0, d.GeneratorRow(r)[c]);
      EXPECT_EQ(1, SlowMul(d.GeneratorRow(10 + r)[c], static_cast<uint8_t>(r ^ (10 + c)))) << r << "," << c;
    }
  }
  const CFECFieldTables* t = d.Field();
  for (int i = 0; i < 255; ++i) EXPECT_EQ(i, t->log[t->exp[i]]);
  for (int v = 1; v < 256; ++v) EXPECT_EQ(v, t->exp[t->log[v]]);
}

TEST(FECDecoderCodeTest, ResetDropsFieldAndGeneratorUntilSetupRunsAgain) {
  CFECDecoder d;
  EXPECT_EQ(nullptr, d.Field());
  d.CurrentGroup().k = 3;
  d.CurrentGroup().m = 2;
  d.SetupCode();
  d.GroupSequences()[20] = 7;
  d.WorkBuffer(20)[2047] = 0xEE;
  d.Reset();
  EXPECT_EQ(nullptr, d.Field());
  for (int r = 0; r < 20; ++r) {
    for (int c = 0; c < 10; ++c) ASSERT_EQ(0, d.GeneratorRow(r)[c]);
  }
  EXPECT_EQ(0, d.CurrentGroup().k);
  EXPECT_EQ(0, d.CurrentGroup().m);
  EXPECT_EQ(0, d.GroupSequences()[20]);
  EXPECT_EQ(0, d.WorkBuffer(20)[2047]);
  EXPECT_EQ(nullptr, d.WorkBuffer(21));
  d.CurrentGroup().k = 3;
  d.CurrentGroup().m = 2;
  d.SetupCode();
  EXPECT_EQ(0xA7, d.GeneratorRow(11)[2]);
}

TEST(FECDecoderStoreTest, TwentyFirstMediaPacketEvictsTheFirst) {
  CFECDecoder d;
  for (uint16_t key = 1; key <= 21; ++key) Store(&d, Media(key, 8, static_cast<uint8_t>(key)), 1);
  const CFECDecoder::PacketStore& s = d.MediaStore();
  EXPECT_EQ(20, s.Count());
  std::vector<int32_t> want;
  for (int32_t key = 2; key <= 21; ++key) want.push_back(key);
  EXPECT_EQ(want, Table(s));
  EXPECT_EQ(want, ListKeys(s));
  EXPECT_EQ(nullptr, s.Find(1));
  ExpectStoredAs(s.First(), Media(2, 8, 2));
  ExpectStoredAs(s.Find(21), Media(21, 8, 21));
  EXPECT_EQ(0, d.ParityStore().Count());
  EXPECT_TRUE(d.Initialised());
}

TEST(FECDecoderStoreTest, ReusedSlotsAreZeroFilledAfterTheShorterPacket) {
  CFECDecoder d;
  for (uint16_t key = 0; key < 20; ++key) Store(&d, Media(key, 2000, 0xFF), 1);
  for (uint16_t key = 20; key < 40; ++key) Store(&d, Media(key, 1, 0x11), 1);
  EXPECT_EQ(20, d.MediaStore().Count());
  for (uint16_t key = 20; key < 40; ++key) ExpectStoredAs(d.MediaStore().Find(key), Media(key, 1, 0x11));
}

struct ParityCase {
  uint8_t k;
  uint8_t extra;
  uint16_t key;
  uint8_t mBefore;
  uint8_t wantK;
  uint8_t wantM;
};

class FECDecoderParityTest : public ::testing::TestWithParam<ParityCase> {};

// k, the extra figure and the key come from bytes 6 to 9 of the first frame,
// not from the packet header; the frame is what is stored.
TEST_P(FECDecoderParityTest, FrameGivesGroupFiguresAndKey) {
  const ParityCase c = GetParam();
  CFECDecoder d;
  Store(&d, Media(500), 1);  // the first store initialises; m is set after it
  d.CurrentGroup().m = c.mBefore;
  const Bytes frame = ParityFrame(c.k, c.extra, c.key);
  Store(&d, Parity(frame), 0);
  EXPECT_EQ(c.wantK, d.CurrentGroup().k);
  EXPECT_EQ(c.extra, d.CurrentGroup().extra);
  EXPECT_EQ(c.wantM, d.CurrentGroup().m);
  const CFECDecoder::PacketStore& s = d.ParityStore();
  EXPECT_EQ(1, s.Count());
  EXPECT_EQ(Slots({c.key}), Table(s));
  ExpectStoredAs(s.Find(c.key), frame);
  EXPECT_EQ(Slots({500}), Table(d.MediaStore()));
}

INSTANTIATE_TEST_SUITE_P(Cases, FECDecoderParityTest,
                         ::testing::Values(ParityCase{3, 2, 0x0007, 2, 3, 2}, ParityCase{10, 9, 0xABCD, 0, 10, 0},
                                           ParityCase{12, 4, 0xFFFF, 15, 10, 10},
                                           ParityCase{0, 0, 0x0000, 10, 0, 10}));

TEST(FECDecoderStoreTest, ParityStoreKeepsTwentyAndTheMediaStoreApart) {
  CFECDecoder d;
  for (uint16_t key = 100; key < 125; ++key) Store(&d, Parity(ParityFrame(4, 2, key)), 0);
  std::vector<int32_t> want;
  for (int32_t key = 105; key < 125; ++key) want.push_back(key);
  EXPECT_EQ(want, Table(d.ParityStore()));
  EXPECT_EQ(want, ListKeys(d.ParityStore()));
  EXPECT_EQ(0, d.MediaStore().Count());
  EXPECT_EQ(Slots({}), Table(d.MediaStore()));
}

struct LengthCase {
  size_t bytes;  // whole media packet, or parity frame
  uint8_t isMedia;
  bool stored;
};

class FECDecoderLengthTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(FECDecoderLengthTest, PacketsLongerThanASlotAreCountedNotStored) {
  const LengthCase c = GetParam();
  CFECDecoder d;
  Bytes bytes;
  if (c.isMedia) {
    bytes = Media(9, c.bytes - 5);
  } else {
    bytes = Parity(ParityFrame(3, 2, 9, c.bytes - 10));
  }
  Store(&d, bytes, c.isMedia);
  const CFECDecoder::PacketStore& s = c.isMedia ? d.MediaStore() : d.ParityStore();
  EXPECT_EQ(c.stored ? 1 : 0, s.Count());
  EXPECT_EQ(c.stored ? 0 : 1, d.OversizedCount());
  EXPECT_EQ(0, d.UnreadableCount());
  if (c.stored) ExpectStoredAs(s.Find(9), c.isMedia ? bytes : Bytes(bytes.begin() + 5, bytes.end()));
  else EXPECT_EQ(Slots({}), Table(s));
}

INSTANTIATE_TEST_SUITE_P(Lengths, FECDecoderLengthTest,
                         ::testing::Values(LengthCase{2048, 1, true}, LengthCase{2049, 1, false},
                                           LengthCase{2048, 0, true}, LengthCase{2049, 0, false}));

TEST(FECDecoderStoreTest, UnreadablePacketsAreCountedNotStored) {
  CFECDecoder d;
  Store(&d, {0x00, 0x07, 0x04, 0x00, 0x01}, 1);       // layout 7
  Store(&d, {0x00, 0x03}, 1);                         // too short for a header
  Store(&d, Parity({0x01, 0, 0, 0, 0, 0, 3, 2, 0}), 0);  // frame too short for its key
  Store(&d, {}, 1);
  d.StorePacket(nullptr, 1);
  EXPECT_EQ(5, d.UnreadableCount());
  EXPECT_EQ(0, d.MediaStore().Count());
  EXPECT_EQ(0, d.ParityStore().Count());
  // A buffer whose length reaches past its block.
  Packet p(Media(3));
  p.get()->length += 1;
  d.StorePacket(p.get(), 1);
  EXPECT_EQ(6, d.UnreadableCount());
  EXPECT_EQ(0, d.MediaStore().Count());
}

TEST(FECDecoderStoreTest, RemoveKeyMovesLaterSlotsDownAndAnAbsentKeyEmptiesSlotNineteen) {
  CFECDecoder d;
  for (uint16_t key = 1; key <= 20; ++key) Store(&d, Media(key), 1);
  for (uint16_t key = 1; key <= 20; ++key) Store(&d, Parity(ParityFrame(3, 2, key)), 0);
  std::vector<int32_t> all;
  for (int32_t key = 1; key <= 20; ++key) all.push_back(key);

  d.RemoveKey(99, 1);
  std::vector<int32_t> want(all.begin(), all.end() - 1);
  EXPECT_EQ(Slots(want), Table(d.MediaStore()));
  EXPECT_EQ(all, Table(d.ParityStore()));
  EXPECT_EQ(20, d.MediaStore().Count());  // the table alone changes

  d.RemoveKey(5, 0);
  std::vector<int32_t> parity = all;
  parity.erase(parity.begin() + 4);
  EXPECT_EQ(Slots(parity), Table(d.ParityStore()));

  // A key held in slot 19 only is removed as the absent key is.
  d.RemoveKey(20, 0);
  parity.pop_back();
  EXPECT_EQ(Slots(parity), Table(d.ParityStore()));
  EXPECT_EQ(20, d.ParityStore().Count());
}

TEST(FECDecoderStoreTest, ListNeverExceedsTwentyWhenKeysWereRemovedAlone) {
  CFECDecoder d;
  for (uint16_t key = 1; key <= 20; ++key) Store(&d, Media(key), 1);
  d.RemoveKey(3, 1);
  Store(&d, Media(21), 1);
  EXPECT_EQ(20, d.MediaStore().Count());
  std::vector<int32_t> want;
  for (int32_t key = 2; key <= 21; ++key) want.push_back(key);
  EXPECT_EQ(want, ListKeys(d.MediaStore()));
  want.erase(want.begin() + 1);  // key 3 went from the table before
  EXPECT_EQ(Slots(want), Table(d.MediaStore()));
}

TEST(FECDecoderReleaseTest, CompletedGroupRemovesExactlyTheUsedKeys) {
  CFECDecoder d;
  for (uint16_t key = 1; key <= 6; ++key) Store(&d, Media(key), 1);
  for (uint16_t key = 100; key <= 103; ++key) Store(&d, Parity(ParityFrame(3, 2, key)), 0);
  const int32_t media[] = {2, 5, 6};
  const int32_t parity[] = {101};
  d.SetUsedKeys(media, 3, parity, 1);
  EXPECT_EQ(3, d.UsedMediaCount());
  EXPECT_EQ(1, d.UsedParityCount());
  EXPECT_EQ(101, d.UsedKeys()[3]);
  d.ReleaseUsed(1);
  EXPECT_EQ((std::vector<int32_t>{1, 3, 4}), ListKeys(d.MediaStore()));
  EXPECT_EQ(Slots({1, 3, 4}), Table(d.MediaStore()));
  EXPECT_EQ(3, d.MediaStore().Count());
  EXPECT_EQ((std::vector<int32_t>{100, 102, 103}), ListKeys(d.ParityStore()));
  EXPECT_EQ(Slots({100, 102, 103}), Table(d.ParityStore()));
  EXPECT_EQ(3, d.ParityStore().Count());
  // The freed slots take new packets again.
  Store(&d, Media(7), 1);
  EXPECT_EQ((std::vector<int32_t>{1, 3, 4, 7}), ListKeys(d.MediaStore()));
  EXPECT_EQ(Slots({1, 3, 4, 7}), Table(d.MediaStore()));
}

TEST(FECDecoderReleaseTest, AbandonedGroupEmptiesBothStores) {
  CFECDecoder d;
  for (uint16_t key = 1; key <= 4; ++key) Store(&d, Media(key), 1);
  Store(&d, Parity(ParityFrame(3, 2, 50)), 0);
  const int32_t media[] = {1};
  d.SetUsedKeys(media, 1, nullptr, 0);
  d.CurrentGroup().pending = 3;
  d.ReleaseUsed(0);
  EXPECT_EQ(0, d.MediaStore().Count());
  EXPECT_EQ(0, d.ParityStore().Count());
  EXPECT_EQ(nullptr, d.MediaStore().First());
  EXPECT_EQ(Slots({}), Table(d.MediaStore()));
  EXPECT_EQ(Slots({}), Table(d.ParityStore()));
  EXPECT_EQ(0, d.UsedMediaCount());
  EXPECT_EQ(0, d.UsedParityCount());
  EXPECT_EQ(0, d.CurrentGroup().pending);
  EXPECT_EQ(3, d.CurrentGroup().k);  // the group's shape stays
}

TEST(FECDecoderReleaseTest, FreePacketsKeepsTablesAndResetClearsEverything) {
  CFECDecoder d;
  Store(&d, Media(1), 1);
  Store(&d, Parity(ParityFrame(3, 2, 40)), 0);
  d.FreePackets();
  EXPECT_EQ(0, d.MediaStore().Count());
  EXPECT_EQ(0, d.ParityStore().Count());
  EXPECT_EQ(Slots({1}), Table(d.MediaStore()));
  EXPECT_EQ(Slots({40}), Table(d.ParityStore()));

  Store(&d, Media(2), 1);
  const int32_t media[] = {2};
  d.SetUsedKeys(media, 1, nullptr, 0);
  d.Reset();
  EXPECT_FALSE(d.Initialised());
  EXPECT_EQ(0, d.MediaStore().Count());
  EXPECT_EQ(Slots({}), Table(d.MediaStore()));
  EXPECT_EQ(Slots({}), Table(d.ParityStore()));
  EXPECT_EQ(0, d.UsedMediaCount());
  EXPECT_EQ(0, d.CurrentGroup().k);
  EXPECT_EQ(0, d.CurrentGroup().extra);
  // All twenty slots are free again.
  for (uint16_t key = 1; key <= 20; ++key) Store(&d, Media(key), 1);
  EXPECT_TRUE(d.Initialised());
  EXPECT_EQ(20, d.MediaStore().Count());
  EXPECT_EQ(1, d.MediaStore().First()->key);
}

}  // namespace fec_decoder_test
