/*
 * Checks how the video QoS strategy turns server pushes and hello results into encoder settings,
 * and which ability masks it announces. In server mode the selection bits of a push pick table
 * rows for the big and the small picture, and the result is cached for GetVideoQosParam. A push
 * with a UDT QoS block switches the strategy to local mode: pushes then yield no record, and hello
 * ends produce one from the block's size list and a bitrate target. Local tests must therefore go
 * through goLocal first, which sends a block built by UdtBlock.
 */
#include <gtest/gtest.h>

#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/VideoQosStrategy.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/VideoLogic/VideoQosTestSupport.h"

namespace videoqosstrategy_test {

using videoqostest::Bytes;
using videoqostest::ClockFixture;
using videoqostest::Counted;
using videoqostest::expectTier;
using videoqostest::OptionPtr;
using videoqostest::putLe16;
using videoqostest::setBuf;
using videoqostest::TierCase;
using Picture = tagVideoQosParam::Picture;

constexpr uint32_t kNone = tagVideoQosParam::kCodecNone;
constexpr uint32_t kVP8 = tagVideoQosParam::kCodecVP8;
constexpr uint32_t kH264 = tagVideoQosParam::kCodecH264;

// The expected values in the order codec, width, height, bitrate, frames per second. All five have
// the same type, so swapping two of them in a table compiles without complaint.
struct Pic {
  uint32_t codec, width, height, bitrate, fps;
};

void expectPicture(const Picture& p, const Pic& want, const char* which) {
  EXPECT_EQ(p.uiCodec, want.codec) << which;
  // A picture that was not chosen keeps whatever size and rate the caller's record had, so only
  // its codec is compared.
  if (want.codec == kNone) return;
  EXPECT_EQ(p.uiWidth, want.width) << which;
  EXPECT_EQ(p.uiHeight, want.height) << which;
  EXPECT_EQ(p.uiBitRate, want.bitrate) << which;
  EXPECT_EQ(p.uiFps, want.fps) << which;
}

// The UDT QoS block: the scalar fields at their offsets, then the list.
struct UdtBlock {
  // The defaults form a complete block, so a test changes only the fields it is about. The values
  // are picked to be recognised in the results, such as the default rate 210 and the QP 38.
  uint16_t gop = 25, fecI = 0, fecP = 0, fecSP = 0, qp = 38;
  uint16_t ascendLost = 150, descendLost = 400, udtUp = 20, udtDown = 100;
  uint16_t period = 6, defaultRate = 210, highRate = 500, lowRate = 100;
  uint16_t ascendDelay = 100, descendDelay = 250, ascendRate = 10, descendRate = 10;
  uint16_t firstDescend = 300, tenAscend = 180, fiveDescend = 140;
  uint16_t codeType = 2, bitDef = 7;
  std::vector<CVideoQosStrategy::EncListEntry> list;
  // A count other than the list's size (a block shorter than it says).
  int announced = -1;

  Bytes bytes() const {
    Bytes b;
    // The array order is the wire order. Moving an entry would shift every later field to another
    // offset and feed the strategy the wrong values.
    const uint16_t fields[] = {gop,         fecI,        fecP,         fecSP,       qp,
                               ascendLost,  descendLost, udtUp,        udtDown,     period,
                               defaultRate, highRate,    lowRate,      ascendDelay, descendDelay,
                               ascendRate,  descendRate, firstDescend, tenAscend,   fiveDescend,
                               codeType,    bitDef};
    size_t offset = 0;
    for (uint16_t f : fields) {
      putLe16(b, offset, f);
      offset += 2;
    }
    // The 22 fields of two bytes end at offset 44, where the count stands. The entries follow from
    // 46 at eight bytes each, so a list of six gives 46 + 48 = 94 bytes.
    putLe16(b, 44, static_cast<uint16_t>(announced >= 0 ? announced : list.size()));
    offset = 46;
    for (const auto& e : list) {
      putLe16(b, offset, e.wWidth);
      putLe16(b, offset + 2, e.wHeight);
      putLe16(b, offset + 4, e.wBitrate);
      putLe16(b, offset + 6, e.wFps);
      offset += 8;
    }
    return b;
  }
};

// Fills the buffer and sets its presence bit together. The bit is added with an or, so encoder
// flags can be set on the same option before or after.
void setUdtBlock(const OptionPtr& option, const UdtBlock& block) {
  setBuf(option->bufUDTQosParam, block.bytes());
  option->dwFlag |= EAOF_UDTQOS;
}

// ---- server mode ----

TEST(VideoQosStrategyTest, H264SelectionByte0x30PicksBigRowFiveAndNoSmallPicture) {
  // Before the first push nothing is cached, so the strategy reports 0 and there is no record to
  // use.
  Counted<CVideoQosStrategy> strategy;
  tagVideoQosParam cached;
  EXPECT_EQ(strategy->GetVideoQosParam(&cached, true), 0);

  OptionPtr option;
  option->dwFlag = EAOF_H264ENC;
  // 0x30 has bits 4 and 5 set, and the higher one decides: row 5 is 320 x 240 at 140. With bit 4
  // alone the rate would be 120, as the case "first" below shows. The low four bits, which name
  // the small picture, are clear.
  setBuf(option->bufCodec[1], {0x30});
  tagVideoQosParam out;
  ASSERT_EQ(strategy->OnRecv0x1BScPush(option.get(), &out), 1);
  expectPicture(out.big, {kH264, 320, 240, 140, 15}, "big");
  EXPECT_EQ(out.big.uiGopType, 1u);
  EXPECT_EQ(out.small.uiCodec, kNone);

  // The push result must also be what a later GetVideoQosParam returns, so a caller that missed
  // the push still gets the same settings.
  ASSERT_EQ(strategy->GetVideoQosParam(&cached, true), 1);
  EXPECT_EQ(cached.big.uiBitRate, 140u);
  EXPECT_EQ(cached.big.uiWidth, 320u);
}

// One push and the pictures it must give. The two selections are independent, and a case may leave
// either out by clearing its flag.
struct SelectionCase {
  const char* name;
  Bytes vp8;  // empty with no flag: not in the push
  bool vp8Flag;
  Bytes h264;
  bool h264Flag;
  Pic big;
  Pic small;
};

class VideoQosSelectionTest : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(VideoQosSelectionTest, PicksTheNamedRows) {
  const SelectionCase& c = GetParam();
  Counted<CVideoQosStrategy> strategy;
  OptionPtr option;
  // The buffer is filled only together with its flag, so a case without the flag stands for a push
  // that does not carry this selection.
  if (c.vp8Flag) {
    option->dwFlag |= EAOF_VP8ENC;
    setBuf(option->bufCodec[0], c.vp8);
  }
  if (c.h264Flag) {
    option->dwFlag |= EAOF_H264ENC;
    setBuf(option->bufCodec[1], c.h264);
  }
  tagVideoQosParam out;
  ASSERT_EQ(strategy->OnRecv0x1BScPush(option.get(), &out), 1);
  expectPicture(out.big, c.big, "big");
  expectPicture(out.small, c.small, "small");
  // The GOP type is checked only for a picture that was chosen: 1 for the big one and 5 for the
  // small one.
  if (c.big.codec != kNone) {
    EXPECT_EQ(out.big.uiGopType, 1u);
  }
  if (c.small.codec != kNone) {
    EXPECT_EQ(out.small.uiGopType, 5u);
  }
}

// Stands for "not chosen". The zeros are never compared, because expectPicture stops at the codec.
const Pic kNoPicture{kNone, 0, 0, 0, 0};

// In bytes 0 and 1 the high four bits name a big picture and the low four a small one. In "byte1",
// 0x21 has bit 5 for 480 x 360 at 300 and bit 0 for 192 x 144 at 100. In "both", VP8's 0x11 names
// one of each, then H.264's 0x20 replaces only the big one, so the VP8 small picture stays.
INSTANTIATE_TEST_SUITE_P(
    Rows, VideoQosSelectionTest,
    ::testing::Values(
        SelectionCase{
            "byte2", {}, false, {0x00, 0x00, 0x01}, true, {kH264, 640, 480, 350, 15}, kNoPicture},
        SelectionCase{"byte3",
                      {},
                      false,
                      {0x00, 0x00, 0x00, 0x80},
                      true,
                      {kH264, 1280, 720, 2000, 30},
                      kNoPicture},
        SelectionCase{"small", {}, false, {0x03}, true, kNoPicture, {kH264, 160, 120, 100, 15}},
        SelectionCase{"byte1",
                      {},
                      false,
                      {0x00, 0x21},
                      true,
                      {kH264, 480, 360, 300, 15},
                      {kH264, 192, 144, 100, 15}},
        // Byte 0 already named a big row: bytes 1 and 2 do not override it.
        SelectionCase{
            "first", {}, false, {0x10, 0x80, 0x01}, true, {kH264, 320, 240, 120, 15}, kNoPicture},
        SelectionCase{"vp8", {0x50}, true, {}, false, {kVP8, 320, 240, 160, 10}, kNoPicture},
        SelectionCase{"vp8byte1",
                      {0x00, 0x84},
                      true,
                      {},
                      false,
                      {kVP8, 480, 360, 250, 10},
                      {kVP8, 192, 144, 80, 10}},
        // H.264 runs after VP8 and overrides the big picture it names.
        SelectionCase{"both",
                      {0x11},
                      true,
                      {0x20},
                      true,
                      {kH264, 320, 240, 140, 15},
                      {kVP8, 160, 120, 80, 15}}),
    [](const ::testing::TestParamInfo<SelectionCase>& info) { return info.param.name; });

TEST(VideoQosStrategyTest, ASelectionWithoutUsableBitsLogsAndKeepsThePushDefaults) {
  videoqostest::Lines lines;
  // Three ways to select nothing: an empty buffer, a zero byte, and a bit in a byte that VP8 does
  // not look at. H.264 gets a zero byte in each round, so both error lines appear once per round.
  const Bytes selections[] = {{}, {0x00}, {0x00, 0x00, 0x01}};
  for (const Bytes& selection : selections) {
    Counted<CVideoQosStrategy> strategy;
    OptionPtr option;
    option->dwFlag = EAOF_VP8ENC | EAOF_H264ENC;
    setBuf(option->bufCodec[0], selection);  // VP8 reads no byte 2
    setBuf(option->bufCodec[1], {0x00});
    tagVideoQosParam out;
    out.uiFms = 7;  // not a push field: kept
    // The odd width shows that a push without a selection leaves the picture's size alone while it
    // still writes the defaults checked below.
    out.big.uiWidth = 999;
    // The answer is 1 although no picture was chosen, so a caller has to look at the codec fields
    // and not just at the return value.
    ASSERT_EQ(strategy->OnRecv0x1BScPush(option.get(), &out), 1);
    EXPECT_EQ(out.big.uiCodec, kNone);
    EXPECT_EQ(out.small.uiCodec, kNone);
    EXPECT_EQ(out.big.uiWidth, 999u);
    EXPECT_EQ(out.uiFecType, 1u);
    // The fields are unsigned, so one sum covers all three. They are 0 here because the push has
    // no QoS block; a block that is present but empty gives 1000 instead.
    EXPECT_EQ(out.uiIMtu + out.uiSPMtu + out.uiPMtu, 0u);
    EXPECT_EQ(out.uiIFecPrecent, 20u);
    EXPECT_EQ(out.uiSPFecPercent, 20u);
    EXPECT_EQ(out.uiPFecPercent, 0u);
    EXPECT_EQ(out.uiIFecMinPkg, 2u);
    EXPECT_EQ(out.uiSPFecMinPkg, 1u);
    EXPECT_EQ(out.uiPFecMinPkg, 0u);
    EXPECT_EQ(out.uiIMinPkgSize, 700u);
    EXPECT_EQ(out.uiSPMinPkgSize, 650u);
    EXPECT_EQ(out.uiPMinPkgSize, 600u);
    EXPECT_EQ(out.uiGop, 15u);
    EXPECT_EQ(out.big.uiMinQP, 0u);
    EXPECT_EQ(out.big.uiMaxQP, 40u);
    EXPECT_EQ(out.small.uiMinQP, 26u);
    EXPECT_EQ(out.small.uiMaxQP, 40u);
    EXPECT_EQ(out.uiRcVbvRate, 30u);
    EXPECT_EQ(out.uiFms, 7u);
  }
  EXPECT_EQ(lines.count("CVideoQosStrategy::OnRecv0x1BScPush() - VP8Enc Error!"), 3);
  EXPECT_EQ(lines.count("CVideoQosStrategy::OnRecv0x1BScPush() - H264Enc Error!"), 3);
  EXPECT_EQ(lines.count("CVideoQosStrategy::OnRecv0x1BScPush EAOF_H264ENC"), 3);
}

TEST(VideoQosStrategyTest, TheQosBlockSetsGopFecAndMtus) {
  const Bytes block = {10, 0, 30, 40, 120};
  const struct {
    uint32_t length;
    uint32_t gop, fecType, iFec, spFec, mtu;
  } cases[] = {
      {5, 10, 0, 30, 40, 1200},
      {0, 15, 1, 20, 20, 1000},  // a present block of length 0: all defaults
      {3, 10, 0, 30, 20, 1000},  // a short block: what it holds
      {4, 10, 0, 30, 40, 1000},
  };
  // The full five bytes are always there and only the stated length changes. With length 3 the SP
  // percentage falls back to 20 although the array holds 40, which shows that nothing past the
  // length is used.
  for (const auto& c : cases) {
    tagVideoQosParam out;
    CVideoQosStrategy::Handle0x1BScPush_QosParam(&out, block.data(), c.length);
    EXPECT_EQ(out.uiGop, c.gop) << c.length;
    EXPECT_EQ(out.uiFecType, c.fecType) << c.length;
    EXPECT_EQ(out.uiIFecPrecent, c.iFec) << c.length;
    EXPECT_EQ(out.uiSPFecPercent, c.spFec) << c.length;
    EXPECT_EQ(out.uiIMtu, c.mtu) << c.length;
    EXPECT_EQ(out.uiSPMtu, c.mtu) << c.length;
    EXPECT_EQ(out.uiPMtu, c.mtu) << c.length;
  }
}

TEST(VideoQosStrategyTest, ADecodedPushBodyGivesTheRowAndTheQosBlock) {
  videoqostest::Lines lines;
  // count 2; tag 3 (H.264 selection) {30}; tag 11 (QoS block) {0a 00 1e 28 78}.
  const Bytes body = roomtest::hex("0002 0003 0001 30 000b 0005 0a 00 1e 28 78");
  OptionPtr option(videoqostest::decodeOption(body));
  // Decoding must succeed before the option is used. The body has a count of two bytes, then for
  // each item a tag and a length of two bytes each, high byte first, followed by the value.
  ASSERT_NE(option.get(), nullptr);
  Counted<CVideoQosStrategy> strategy;
  tagVideoQosParam out;
  ASSERT_EQ(strategy->OnRecv0x1BScPush(option.get(), &out), 1);
  expectPicture(out.big, {kH264, 320, 240, 140, 15}, "big");
  EXPECT_EQ(out.uiGop, 10u);
  EXPECT_EQ(out.uiSPFecPercent, 40u);
  EXPECT_EQ(out.uiIMtu, 1200u);
  // The count 2 is the number of big picture bits set in 0x30, and the position 5 is the higher of
  // them. No small bit is set, so its count is 0.
  EXPECT_EQ(lines.count("Handle0x1BScPush_H264Enc uMajorCount[2] uMajorEncTablePos[5] "
                        "uMiniCount[0] uMiniEncTablePos[0]"),
            1);
  EXPECT_EQ(lines.count("Handle0x1BScPush_QosParam uiGop[10] uiFecType[0] uiIFecPrecent[30] "
                        "uiSPFecPercent[40] uiIMtu[1200] uiSPMtu[1200] uiPMtu[1200]"),
            1);
}

TEST(VideoQosStrategyTest, TheUdtParameterByteSetsTheFlowControlMode) {
  videoqostest::Lines lines;
  Counted<CVideoQosStrategy> strategy;
  OptionPtr on;
  // No presence flag is set here, so the buffer alone is enough for this parameter. The second
  // byte differs from the first to show that only the first decides.
  setBuf(on->bufUDTParam, {1, 9});
  tagVideoQosParam out;
  strategy->OnRecv0x1BScPush(on.get(), &out);
  EXPECT_TRUE(strategy->UdtParamFlag());
  EXPECT_TRUE(strategy->LocalFlowCtrl().IsUdtMode());
  OptionPtr off;
  // Only the value 1 switches the mode on. A 2 switches it off again, and the log line shows the
  // resulting flag, which is why it reads 0 and not 2.
  setBuf(off->bufUDTParam, {2});
  strategy->OnRecv0x1BScPush(off.get(), &out);
  EXPECT_FALSE(strategy->UdtParamFlag());
  EXPECT_FALSE(strategy->LocalFlowCtrl().IsUdtMode());
  EXPECT_EQ(lines.count("CVideoQosStrategy::OnRecv0x1BScPush UDTParam = [1]"), 1);
  EXPECT_EQ(lines.count("CVideoQosStrategy::OnRecv0x1BScPush UDTParam = [0]"), 1);
}

// ---- local mode ----

class VideoQosLocalTest : public ClockFixture {
 protected:
  // A push with the UDT QoS block (and H.264 bits) switching local mode on.
  void goLocal(const UdtBlock& block) {
    // The push carries H.264 bits as well, and those alone would give a record in server mode. The
    // answer 0 shows that the UDT block takes over within the same push. A failed assertion leaves
    // only this helper, not the test that called it.
    OptionPtr option;
    setUdtBlock(option, block);
    option->dwFlag |= EAOF_H264ENC;
    setBuf(option->bufCodec[1], {0x30});
    tagVideoQosParam out;
    ASSERT_EQ(strategy->OnRecv0x1BScPush(option.get(), &out), 0);
    ASSERT_TRUE(strategy->UsesLocalFlowCtrl());
  }
  static UdtBlock listedBlock() {
    // Each entry is width, height, bitrate and frames per second. The smallest size stands last on
    // purpose of the data's order being irrelevant: a choice has to go by size and rate, not by
    // position.
    UdtBlock block;
    block.list = {{176, 144, 100, 15}, {320, 240, 200, 15},  {640, 480, 400, 15},
                  {960, 540, 600, 15}, {1280, 720, 900, 15}, {128, 96, 30, 10}};
    return block;
  }

  Counted<CVideoQosStrategy> strategy;
};

TEST_F(VideoQosLocalTest, TheUdtBlockFillsParametersListAndFlowControl) {
  videoqostest::Lines lines;
  const UdtBlock block = listedBlock();
  // The block is kept in a variable so that the list the strategy holds can be compared with
  // exactly what was sent.
  goLocal(block);
  const tagLocalFlowAdjustParam& p = strategy->UdtQosParam();
  EXPECT_EQ(p.wGop, 25);
  EXPECT_EQ(p.wQP, 38);
  EXPECT_EQ(p.wAscendLostRate, 150);
  EXPECT_EQ(p.wUdtDownLoss, 100);
  EXPECT_EQ(p.wAdjustPeriod, 6);
  EXPECT_EQ(p.wDefaultRate, 210);
  EXPECT_EQ(p.wHighRate, 500);
  EXPECT_EQ(p.wLowRate, 100);
  EXPECT_EQ(p.w5DescendRate, 140);
  EXPECT_EQ(p.dwCodeType, 2u);
  EXPECT_EQ(p.dwBitDef, 7u);
  EXPECT_EQ(p.dwListCount, 6u);
  EXPECT_EQ(strategy->EncList(), block.list);
  // The flow control gets the same parameters as the strategy when the block is complete. The next
  // test shows the two drifting apart when it is not.
  EXPECT_EQ(strategy->LocalFlowCtrl().GetAdjustParam(), p);
  // A new list restarts the flow control.
  EXPECT_EQ(strategy->LocalFlowCtrl().GetBitrateTarget(), 210);
  EXPECT_EQ(strategy->LocalFlowCtrl().GetBitrateUpLimit(), 300);
  // The length 94 is 46 bytes of fields and count plus six entries of eight bytes.
  EXPECT_EQ(lines.count("CVideoQosStrategy::OnRecv0x1BScPush OnRecv0x1BScPush bufUDTQosParam "
                        "len[94], m_bUseLocalFlowCtrl[1]"),
            1);
  EXPECT_EQ(lines.count("CVideoQosStrategy::Handle0x1BScPush_QosParam ulen[94] codetype[2] "
                        "bitDef[7] count[6]"),
            1);
  // Entries are numbered from 0 in the log, so index 1 is the second entry, 320 x 240.
  EXPECT_EQ(lines.count("CVideoQosStrategy enclist index:[1] width[320] height[240] kps[200] "
                        "fps[15]"),
            1);
  EXPECT_EQ(lines.count("CVideoQosStrategy wGop[25] wFecI[0] wFecP[0] wFecSP[0] wQP[38]"), 1);

  // Local for good: a later push with encoder bits and no UDT block still
  // yields nothing, and nothing was ever cached.
  OptionPtr later;
  later->dwFlag = EAOF_H264ENC;
  setBuf(later->bufCodec[1], {0x30});
  tagVideoQosParam out;
  EXPECT_EQ(strategy->OnRecv0x1BScPush(later.get(), &out), 0);
  EXPECT_EQ(strategy->GetVideoQosParam(&out, true), 0);
}

TEST_F(VideoQosLocalTest, AShortBlockKeepsTheListAndTheFlowControlParameters) {
  goLocal(listedBlock());
  // Copied before the next push, so that a change to the live parameters cannot also change what
  // they are compared with.
  const tagLocalFlowAdjustParam before = strategy->LocalFlowCtrl().GetAdjustParam();

  UdtBlock shortBlock;
  shortBlock.gop = 60;
  // The list differs from the installed one, so the check below would fail if even its one
  // complete entry were taken.
  shortBlock.list = {{320, 240, 200, 15}};
  shortBlock.announced = 3;  // 46 + 8 bytes for an announced 46 + 24
  OptionPtr option;
  setUdtBlock(option, shortBlock);
  tagVideoQosParam out;
  EXPECT_EQ(strategy->OnRecv0x1BScPush(option.get(), &out), 0);
  EXPECT_EQ(strategy->UdtQosParam().wGop, 60);  // the scalar fields are taken
  // The count is the announced 3, while the list kept from the earlier push still has six entries.
  // Code that walks the list must use the list's own size and not this field.
  EXPECT_EQ(strategy->UdtQosParam().dwListCount, 3u);
  EXPECT_EQ(strategy->EncList(), listedBlock().list);
  // The new GOP of 60 reaches the strategy's parameters but not the flow control, which stays on
  // the last complete block.
  EXPECT_EQ(strategy->LocalFlowCtrl().GetAdjustParam(), before);

  // A block cut inside its scalar fields takes the whole ones only.
  Bytes cut = shortBlock.bytes();
  putLe16(cut, 0, 61);
  putLe16(cut, 2, 9);
  // Three bytes hold the first field and half of the second. The GOP becomes 61, while the 9 is
  // cut in two and the old 0 stays.
  cut.resize(3);
  OptionPtr cutOption;
  // The buffer and the flag are set by hand, because setUdtBlock can only produce a block with all
  // its fields.
  setBuf(cutOption->bufUDTQosParam, cut);
  cutOption->dwFlag |= EAOF_UDTQOS;
  strategy->OnRecv0x1BScPush(cutOption.get(), &out);
  EXPECT_EQ(strategy->UdtQosParam().wGop, 61);
  EXPECT_EQ(strategy->UdtQosParam().wFecI, 0);
}

TEST_F(VideoQosLocalTest, TheSameListKeepsTheFlowControlTarget) {
  UdtBlock block = listedBlock();
  goLocal(block);
  tagVideoQosParam out;
  // One hello end moves the target from 210 to 225. Without this step a restart could not be told
  // from a target that was kept.
  strategy->OnHelloEnd(50, 0, &out);
  ASSERT_EQ(strategy->LocalFlowCtrl().GetBitrateTarget(), 225);
  // Only the default rate changes and the list stays the same. The parameters follow to 400, but
  // the running target is not thrown back.
  block.defaultRate = 400;
  OptionPtr same;
  setUdtBlock(same, block);
  strategy->OnRecv0x1BScPush(same.get(), &out);
  EXPECT_EQ(strategy->LocalFlowCtrl().GetAdjustParam().wDefaultRate, 400);
  EXPECT_EQ(strategy->LocalFlowCtrl().GetBitrateTarget(), 225);

  // A single changed frame rate makes it a different list. That restarts the flow control, and the
  // target then becomes the new default rate of 400.
  block.list[0].wFps = 10;
  OptionPtr changed;
  setUdtBlock(changed, block);
  strategy->OnRecv0x1BScPush(changed.get(), &out);
  EXPECT_EQ(strategy->LocalFlowCtrl().GetBitrateTarget(), 400);
}

TEST_F(VideoQosLocalTest, HelloEndsProduceSettingsOnlyInLocalModeAndOnlyWhenChanged) {
  videoqostest::Lines lines;
  tagVideoQosParam out;
  EXPECT_EQ(strategy->OnHelloEnd(50, 0, &out), 0);  // server mode

  goLocal(listedBlock());
  // The chosen entry supplies the size and the 15 frames per second, while the bitrate is the
  // target itself: 320 x 240 is listed at 200 but is sent at 225.
  ASSERT_EQ(strategy->OnHelloEnd(50, 0, &out), 1);
  // Target 210 + 15; camera ability 0 allows nothing from 640x480 up.
  expectPicture(out.big, {kH264, 320, 240, 225, 15}, "big");
  EXPECT_EQ(out.big.uiGopType, 1u);
  EXPECT_EQ(out.small.uiCodec, kNone);
  EXPECT_EQ(out.uiFecType, 0u);
  EXPECT_EQ(out.uiIMtu, 1300u);
  EXPECT_EQ(out.uiSPMtu, 1300u);
  EXPECT_EQ(out.uiPMtu, 1300u);
  EXPECT_EQ(out.uiIFecPrecent, 5u);  // smoothed loss 0: 5 / 0 / 0
  EXPECT_EQ(out.uiPFecPercent, 0u);
  EXPECT_EQ(out.uiSPFecPercent, 0u);
  EXPECT_EQ(out.uiIFecMinPkg, 2u);
  EXPECT_EQ(out.uiSPFecMinPkg, 1u);
  EXPECT_EQ(out.uiPFecMinPkg, 0u);
  EXPECT_EQ(out.uiIMinPkgSize, 700u);
  EXPECT_EQ(out.uiSPMinPkgSize, 650u);
  EXPECT_EQ(out.uiPMinPkgSize, 600u);
  // The GOP and the upper QP come from the pushed block, 25 and 38, and not from the defaults 15
  // and 40 that a push uses in server mode.
  EXPECT_EQ(out.uiGop, 25u);
  EXPECT_EQ(out.big.uiMinQP, 0u);
  EXPECT_EQ(out.big.uiMaxQP, 38u);
  EXPECT_EQ(out.uiRcVbvRate, 30u);
  EXPECT_EQ(lines.count("CVideoQosStrategy m_nUpLoss[0] nTargetBitrate[225] nFps[10] nIFec[5] "
                        "nPFec[0] nSPFec[0] nMaxQP[38] nMinQP[38] nGop[25]"),
            1);
  tagVideoQosParam cached;
  // A record produced by a hello end is cached as well, so GetVideoQosParam works in local mode
  // from the first such result on.
  ASSERT_EQ(strategy->GetVideoQosParam(&cached, true), 1);
  EXPECT_EQ(cached.big.uiBitRate, 225u);

  // Same loss, same result (within the adjust period): nothing, out untouched.
  tagVideoQosParam untouched;
  // A marker value: it would be lost if the strategy wrote the record and then still reported that
  // nothing changed.
  untouched.big.uiWidth = 12345;
  EXPECT_EQ(strategy->OnHelloEnd(50, 0, &untouched), 0);
  EXPECT_EQ(untouched.big.uiWidth, 12345u);
  EXPECT_EQ(untouched.big.uiCodec, kNone);

  // A new loss alone is news.
  EXPECT_EQ(strategy->OnHelloEnd(50, 1, &untouched), 1);
}

class VideoQosTierTest : public VideoQosLocalTest,
                         public ::testing::WithParamInterface<TierCase> {};

TEST_P(VideoQosTierTest, PacketTiersFollowTheLossPercent) {
  const TierCase c = GetParam();
  // Hello ends give nothing in server mode, so the block has to be pushed first. Each case has its
  // own strategy, so the loss it passes is the first one seen.
  goLocal(listedBlock());
  tagVideoQosParam out;
  ASSERT_EQ(strategy->OnHelloEnd(50, c.upLoss, &out), 1);
  expectTier(out, c);
}

// The cases stand on both sides of the two limits. Going from 799 to 800 raises all three packet
// counts and lowers the sizes by 100; going from 1799 to 1800 raises only the last two counts and
// leaves the sizes alone.
INSTANTIATE_TEST_SUITE_P(Tiers, VideoQosTierTest,
                         ::testing::Values(TierCase{799, 2, 1, 0, 700, 650, 600},
                                           TierCase{800, 3, 2, 1, 600, 550, 500},
                                           TierCase{1799, 3, 2, 1, 600, 550, 500},
                                           TierCase{1800, 3, 3, 2, 600, 550, 500}));

// The camera ability and the bitrate both limit which entry may be taken, and the code type
// decides the codec written for it.
struct ListCase {
  uint16_t camera;
  uint32_t bitrate;
  uint16_t codeType;
  Pic big;
  Pic small;
};

class VideoQosListTest : public VideoQosLocalTest,
                         public ::testing::WithParamInterface<ListCase> {};

TEST_P(VideoQosListTest, PicksTheLargestAllowedEntryAtOrBelowTheRate) {
  const ListCase c = GetParam();
  UdtBlock block = listedBlock();
  block.codeType = c.codeType;
  goLocal(block);
  // Set after the push and before the choice, because SetVideoParam looks at the ability in force
  // when it runs.
  strategy->SetCameraAbility(c.camera);
  tagVideoQosParam out;
  // Marker values that separate written fields from kept ones. The big bitrate stays 77 even when
  // an entry is chosen, since SetVideoParam does not set it, while a chosen small picture gets the
  // passed rate.
  out.big.uiCodec = 9;  // what the caller had
  out.big.uiBitRate = 77;
  out.small.uiCodec = 9;
  // Called directly with the rate, so that the choice is tested without the flow control moving
  // the target first.
  strategy->SetVideoParam(c.bitrate, &out);
  expectPicture(out.big, c.big, "big");
  expectPicture(out.small, c.small, "small");
  // True only when a small picture was really chosen: neither cleared nor still holding the marker
  // 9. In that case the big picture must be wiped, its marker bitrate included.
  if (c.small.codec != kNone && c.small.codec != 9) {
    EXPECT_EQ(out.small.uiMinQP, 0u);
    EXPECT_EQ(out.small.uiMaxQP, 42u);
    EXPECT_EQ(out.big.uiWidth + out.big.uiHeight + out.big.uiFps + out.big.uiBitRate, 0u);
  }
}

// An entry fits when its own rate is at or below the given one. At 899 the 1280 x 720 entry misses
// its 900 by one, so 960 x 540 at 600 is taken. At 99 the 176 x 144 entry misses its 100, and the
// remaining 128 x 96 is too small, so nothing is written.
INSTANTIATE_TEST_SUITE_P(Entries, VideoQosListTest,
                         ::testing::Values(
                             // Camera 0: nothing from 640x480 up, even with the rate for it.
                             ListCase{0, 2000, 2, {kH264, 320, 240, 77, 15}, {kNone, 0, 0, 0, 0}},
                             // Camera 1: up to 640x480; 960x540 and up need camera 2.
                             ListCase{1, 2000, 2, {kH264, 640, 480, 77, 15}, {kNone, 0, 0, 0, 0}},
                             ListCase{2, 2000, 2, {kH264, 1280, 720, 77, 15}, {kNone, 0, 0, 0, 0}},
                             ListCase{2, 899, 2, {kH264, 960, 540, 77, 15}, {kNone, 0, 0, 0, 0}},
                             ListCase{1, 450, 1, {kVP8, 640, 480, 77, 15}, {kNone, 0, 0, 0, 0}},
                             // Another code type leaves the big codec as it was.
                             ListCase{0, 300, 3, {9, 320, 240, 77, 15}, {kNone, 0, 0, 0, 0}},
                             // 176x144 at or below the rate: the small picture.
                             ListCase{0, 150, 2, {kNone, 0, 0, 0, 0}, {kH264, 176, 144, 150, 15}},
                             ListCase{0, 100, 1, {kNone, 0, 0, 0, 0}, {kVP8, 176, 144, 100, 15}},
                             // 128x96 is below the smallest allowed size: no level, out as it was.
                             ListCase{2, 99, 2, {9, 0, 0, 77, 0}, {9, 0, 0, 0, 0}}));

// ---- abilities ----

struct AbilityCase {
  uint16_t cpu;
  uint16_t camera;
  uint32_t vp8Enc, h264Enc, vp8Dec, h264Dec;
  uint32_t h264ToLogic;
};

class VideoQosAbilityTest : public ::testing::TestWithParam<AbilityCase> {};

// Masks travel as four bytes with the lowest first: 0x0FFF becomes ff 0f 00 00. Comparing whole
// byte strings checks the length too.
Bytes le32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

TEST_P(VideoQosAbilityTest, WritesTheFourMasksWithTheirPresenceBits) {
  const AbilityCase c = GetParam();
  Counted<CVideoQosStrategy> strategy;
  strategy->SetCPUVideoAbility(c.cpu);
  strategy->SetCameraAbility(c.camera);
  Counted<CAVGVideoLogic> logic;
  OptionPtr option;
  ASSERT_EQ(strategy->FillVideoLimit(nullptr, option.get(), logic.get()), 1);
  // 0x1E is bits 1 to 4, one for each of the four codec buffers. Any further bit would announce an
  // item that was not filled.
  EXPECT_EQ(option->dwFlag, 0x1Eu);
  EXPECT_EQ(videoqostest::bytesOf(option->bufCodec[0]), le32(c.vp8Enc));
  EXPECT_EQ(videoqostest::bytesOf(option->bufCodec[1]), le32(c.h264Enc));
  EXPECT_EQ(videoqostest::bytesOf(option->bufCodec[2]), le32(c.vp8Dec));
  EXPECT_EQ(videoqostest::bytesOf(option->bufCodec[3]), le32(c.h264Dec));
  EXPECT_EQ(videoqostest::bytesOf(option->video.bufMask[0]), le32(c.vp8Enc));
  EXPECT_EQ(videoqostest::bytesOf(option->video.bufMask[1]), le32(c.vp8Dec));
  EXPECT_EQ(videoqostest::bytesOf(option->video.bufMask[2]), le32(c.vp8Enc));
  EXPECT_EQ(videoqostest::bytesOf(option->video.bufMask[3]), le32(c.h264Dec));
  // The logic hears the H.264 mask before the camera limits it.
  EXPECT_EQ(logic->encodeAbilityH264(), c.h264ToLogic);
  EXPECT_EQ(logic->encodeAbilityVP8(), c.vp8Enc);
}

// The CPU values stand on both sides of the steps at 12, 25 and 40. The camera matters only in the
// last step: with CPU 40, abilities 1, 2 and 3 keep 0xFFFFF for H.264 encoding, while 0 and 4 cut
// it to 0xFFFF. The logic is told 0xFFFFF in all of these.
INSTANTIATE_TEST_SUITE_P(
    Masks, VideoQosAbilityTest,
    ::testing::Values(AbilityCase{11, 2, 0x0F0F, 0x0F0F, 0x0FFF, 0x0FFF, 0x0F0F},
                      AbilityCase{12, 2, 0x0FFF, 0x0FFF, 0xFFFF, 0xFFFF, 0x0FFF},
                      AbilityCase{24, 0, 0x0FFF, 0x0FFF, 0xFFFF, 0xFFFF, 0x0FFF},
                      AbilityCase{25, 2, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFFFF, 0xFFFF},
                      AbilityCase{39, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFFFF, 0xFFFF},
                      AbilityCase{40, 2, 0xFFFF, 0xFFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFF},
                      AbilityCase{40, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFF},
                      AbilityCase{40, 1, 0xFFFF, 0xFFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFF},
                      AbilityCase{40, 3, 0xFFFF, 0xFFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFF},
                      AbilityCase{40, 4, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFF}));

TEST(VideoQosStrategyTest, TheDefaultAbilityOptionEncodesToTheMaskItems) {
  videoqostest::Lines lines;
  Counted<CVideoQosStrategy> strategy;  // CPU ability 12, camera 0
  Counted<CAVGVideoLogic> logic;
  OptionPtr option;
  ASSERT_EQ(strategy->FillVideoLimit(nullptr, option.get(), logic.get()), 1);
  // The count 4 is followed by items of tag, length and value. Tags and lengths are written high
  // byte first but the masks low byte first, so 0x0FFF appears as ff0f0000.
  EXPECT_EQ(videoqostest::encodeOption(option.get()), roomtest::hex("0004"
                                                                    "0002 0004 ff0f0000"
                                                                    "0003 0004 ff0f0000"
                                                                    "0004 0004 ffff0000"
                                                                    "0005 0004 ffff0000"));
  EXPECT_EQ(lines.count("CVideoQosStrategy::FillVideoLimit()"), 1);
  EXPECT_EQ(lines.count("m_nVideoAbilityH264:0x00000fff m_nVideoAbilityVP8:0x00000fff "
                        "nVideoAbilityH264Dec:0x0000ffff nVideoAbilityVP8Dec:0x0000ffff "
                        "wCPUVideoAbility:12 wCameraAbility:0"),
            1);
}

TEST(VideoQosStrategyTest, TheCodecListReplacesTheLimitsOnlyWithAnAttachedLogic) {
  Counted<CVideoQosStrategy> strategy;
  Counted<CAVGVideoLogic> logic;
  tagAVGVideoCodecLimit list[16];
  // Each slot gets its own value, so slot 5 must read 105 and slot 15 must read 115. A shifted or
  // shortened copy would show.
  for (int i = 0; i < 16; ++i) list[i].dwValue[0] = 100 + i;

  OptionPtr detached;
  // Non-zero markers: they must survive here, because passing the logic as an argument is not the
  // same as attaching it.
  detached->video.dwArq = 3;
  detached->video.pacList.resize(2);
  ASSERT_EQ(strategy->FillVideoLimit(list, detached.get(), logic.get()), 1);
  EXPECT_EQ(detached->video.dwArq, 3u);
  EXPECT_EQ(detached->video.pacList.size(), 2u);
  EXPECT_EQ(detached->video.codecLimits[5].dwValue[0], 0u);

  // The only difference from the call above. With the logic attached, the list is copied in and
  // the other settings of the video part are reset.
  strategy->SetVideoLogic(logic.get());
  OptionPtr attached;
  // Set to non-zero values so that the zero sum below shows an actual reset and not just untouched
  // defaults.
  attached->video.dwArq = attached->video.dwKalman = attached->video.dwREvuz = 3;
  attached->video.dwHwacc = 3;
  attached->video.pacList.resize(2);
  ASSERT_EQ(strategy->FillVideoLimit(list, attached.get(), logic.get()), 1);
  EXPECT_EQ(attached->video.dwArq + attached->video.dwKalman + attached->video.dwREvuz +
                attached->video.dwHwacc,
            0u);
  EXPECT_TRUE(attached->video.pacList.empty());
  EXPECT_EQ(attached->video.codecLimits[5].dwValue[0], 105u);
  EXPECT_EQ(attached->video.codecLimits[15].dwValue[0], 115u);

  // Both the option and the logic are required. If either is null the answer is 0, even with a
  // strategy that is already attached.
  EXPECT_EQ(strategy->FillVideoLimit(list, nullptr, logic.get()), 0);
  EXPECT_EQ(strategy->FillVideoLimit(list, attached.get(), nullptr), 0);
}

TEST(VideoQosStrategyTest, LogsTheAbilitiesItIsGivenAndLeavesTheScreenOperationsAlone) {
  videoqostest::Lines lines;
  Counted<CVideoQosStrategy> strategy;
  strategy->SetCameraAbility(2);
  strategy->SetCPUVideoAbility(40);
  EXPECT_EQ(lines.count("CVideoQosStrategy::SetCameraAbility(2)"), 1);
  EXPECT_EQ(lines.count("CVideoQosStrategy::SetCPUVideoAbility(40)"), 1);
  tagVideoQosParam out;
  out.big.uiWidth = 5;
  EXPECT_EQ(strategy->UpdateEncodeSize(tagVideoEncodeSize{640, 480, 10, 3}, &out), 0);
  // This answers 1 without writing the record, unlike UpdateEncodeSize above, which answers 0. For
  // this strategy a 1 does not mean that a size was filled in.
  EXPECT_EQ(strategy->GetEncodeSize(&out), 1);
  EXPECT_EQ(out.big.uiWidth, 5u);
  // A marker again: the call must leave the caller's variable alone, so callers have to initialise
  // it themselves.
  uint32_t state = 77;
  strategy->GetAdjustState(&state);
  EXPECT_EQ(state, 77u);
  // A null push is accepted and yields nothing.
  EXPECT_EQ(strategy->OnRecv0x1BScPush(nullptr, &out), 0);
}

}  // namespace videoqosstrategy_test
