/*
 * Checks the stream type classes and the list that picks a PCM format for an upstream type.
 * Parameterised tests compare derived figures and picked formats with worked tables, while plain
 * tests follow one object through changes, copies and resets. Types are reference counted: the
 * tests release what Create, Clone and GetMediaType give them. A CPCMStrmType keeps its
 * description and its derived figures apart, so several tests change the one and watch when the
 * other follows.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

#include "avkit/comp/libStreamFramework/CPCMTypeList.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"

namespace strmtype_test {

// The first row of fields is the input and the second the expected result. num/den is the rate per
// 100 ns unit in lowest terms: 44100 / 10000000 = 441 / 100000. A duration of 200000 then gives
// 200000 x 441 / 100000 = 882 samples, and 882 x 4 bytes is a frame of 3528. bitRate is rate x
// bits per sample.
struct PCMCase {
  int32_t rate, channels, bits, duration;
  int32_t num, den, samples, frame, blockAlign, bitRate;
};

// GoogleTest finds this overload by argument type and uses it to name the failing case in readable
// form.
void PrintTo(const PCMCase& c, std::ostream* os) {
  *os << c.rate << "Hz/" << c.channels << "ch/" << c.bits << "b/" << c.duration;
}

class PCMFiguresTest : public ::testing::TestWithParam<PCMCase> {};

TEST_P(PCMFiguresTest, CreateKeepsValuesAndDerivesFigures) {
  const PCMCase& c = GetParam();
  CParStrmType* t = nullptr;
  ASSERT_EQ(KAVO_OK, CPCMStrmType::Create(&t, c.rate, c.channels, c.bits, c.duration));
  ASSERT_NE(nullptr, t);
  EXPECT_EQ(1, t->RefCount());
  auto* pcm = static_cast<CPCMStrmType*>(t);
  EXPECT_EQ(CAT_AUDIO, t->GetCategory());
  EXPECT_EQ(TYPE_PCM, t->GetSubtype());
  // The description keeps what was passed in, even zeros. In the first case the rate still reads 0
  // while the figures below are derived from 8000 Hz.
  EXPECT_EQ(c.rate, t->AudioInfo()->sampleRate);
  EXPECT_EQ(c.channels, t->AudioInfo()->channels);
  EXPECT_EQ(c.bits, t->AudioInfo()->bitsPerSample);
  EXPECT_EQ(c.duration, t->GetDuration());
  EXPECT_EQ(c.num, pcm->RateNumerator());
  EXPECT_EQ(c.den, pcm->RateDenominator());
  // The bounds are the largest factors that still fit in 31 bits when multiplied by the
  // denominator or the numerator. For 441 the bound is 4869577, so a duration of 5000000 exceeds
  // it and a plain 32-bit product would overflow.
  EXPECT_EQ(0x7FFFFFFF / c.den, pcm->DenominatorBound());
  EXPECT_EQ(0x7FFFFFFF / c.num, pcm->NumeratorBound());
  EXPECT_EQ(c.samples, pcm->SamplesPerFrame());
  EXPECT_EQ(c.frame, pcm->FrameSize());
  EXPECT_EQ(c.blockAlign, pcm->BlockAlign());
  EXPECT_EQ(c.bitRate, t->GetBitRate());
  EXPECT_EQ(c.frame, CPCMStrmType::FrameBytes(c.rate, c.channels, c.bits, c.duration));
  t->Release();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PCMFiguresTest,
    ::testing::Values(
        // Nothing given: derived as 8000 Hz mono 16-bit.
        PCMCase{0, 0, 0, 200000, 1, 1250, 160, 320, 2, 128000},
        PCMCase{44100, 2, 16, 200000, 441, 100000, 882, 3528, 4, 705600},
        PCMCase{48000, 2, 16, 200000, 3, 625, 960, 3840, 4, 768000},
        PCMCase{16000, 1, 16, 200000, 1, 625, 320, 640, 2, 256000},
        // Past the 32-bit bound of duration x numerator (441 x 5000000).
        PCMCase{44100, 1, 16, 5000000, 441, 100000, 22050, 44100, 2, 705600}));

TEST(StrmTypeTest, TextForm) {
  CParStrmType* t = nullptr;
  ASSERT_EQ(KAVO_OK, CPCMStrmType::Create(&t, 16000, 1, 16, 200000));
  EXPECT_EQ("[CAT_AUDIO : TYPE_PCM : [sr=16000, ch=1, b=16] ]", t->ToString());
  t->SetCategory(CAT_VIDEO);
  t->SetSubtype(0x1234);
  // The audio description is still stored, but the text leaves it out once the type is no longer
  // PCM audio.
  EXPECT_EQ("[CAT_VIDEO : TYPE_UNKNOWN : [] ]", t->ToString());
  // Category and subtype are named independently: an unknown category does not hide a known
  // subtype.
  t->SetCategory(9);
  t->SetSubtype(TYPE_RR);
  EXPECT_EQ("[CAT_UNKNOWN : TYPE_RR : [] ]", t->ToString());
  t->Release();
}

TEST(StrmTypeTest, CompareGivesTheFirstDifference) {
  CParStrmType* a = nullptr;
  CParStrmType* b = nullptr;
  CParStrmType::Create(&a, TYPE_PCM, 16000, 1, 16, 200000, 0);
  CParStrmType::Create(&b, TYPE_PCM, 8000, 1, 16, 200000, 0);
  // The result is this object's value minus the other's, 16000 - 8000, so swapping the two flips
  // the sign.
  EXPECT_EQ(8000, a->Compare(b));
  EXPECT_EQ(-8000, b->Compare(a));
  tagAudioInfo info{};
  b->GetAudioInfo(&info);
  info.sampleRate = 16000;
  info.channels = 2;
  b->SetAudioInfo(&info);
  // Rates are equal now, so the channels decide: 1 - 2.
  EXPECT_EQ(-1, a->Compare(b));
  info.channels = 1;
  info.bitsPerSample = 8;
  b->SetAudioInfo(&info);
  EXPECT_EQ(8, a->Compare(b));
  b->SetSubtype(TYPE_SILK);
  // The sample sizes still differ by 8, yet the result is 1, so the subtype is compared before the
  // audio description.
  EXPECT_EQ(1, a->Compare(b));
  // Equal non-audio types compare as 0 whatever their descriptions.
  a->SetCategory(CAT_VIDEO);
  b->SetCategory(CAT_VIDEO);
  b->SetSubtype(TYPE_PCM);
  EXPECT_EQ(0, a->Compare(b));
  a->Release();
  b->Release();
}

TEST(StrmTypeTest, CloneOfPCMIsABaseTypeWithEqualFields) {
  CParStrmType* pcm = nullptr;
  CPCMStrmType::Create(&pcm, 44100, 2, 16, 200000);
  uint8_t* extra = nullptr;
  // The type owns these bytes and lends a pointer for filling them, so the test never frees them.
  ASSERT_EQ(KAVO_OK, pcm->AllocExtraData(3, &extra));
  extra[0] = 7;
  extra[1] = 8;
  extra[2] = 9;
  CParStrmType* copy = nullptr;
  ASSERT_EQ(KAVO_OK, pcm->Clone(&copy));
  ASSERT_NE(nullptr, copy);
  // A clone has the fields but not the derived figures of CPCMStrmType, so it must not be cast to
  // that class.
  EXPECT_EQ(nullptr, dynamic_cast<CPCMStrmType*>(copy));
  EXPECT_EQ(1, copy->RefCount());
  EXPECT_EQ(pcm->GetCategory(), copy->GetCategory());
  EXPECT_EQ(pcm->GetSubtype(), copy->GetSubtype());
  EXPECT_EQ(pcm->GetDuration(), copy->GetDuration());
  EXPECT_EQ(pcm->GetBitRate(), copy->GetBitRate());
  EXPECT_EQ(0, std::memcmp(pcm->AudioInfo(), copy->AudioInfo(), sizeof(tagAudioInfo)));
  int32_t len = 0;
  const uint8_t* bytes = nullptr;
  copy->GetExtraData(&len, &bytes);
  ASSERT_EQ(3, len);
  EXPECT_NE(extra, bytes);  // a deep copy
  EXPECT_EQ(9, bytes[2]);
  EXPECT_EQ(KAVO_NULL_POINTER, pcm->Clone(nullptr));
  copy->Release();
  pcm->Release();
}

TEST(StrmTypeTest, PCMTypeDerivesItsBitRateAndRecomputesOnChange) {
  CParStrmType* t = nullptr;
  CPCMStrmType::Create(&t, 16000, 1, 16, 200000);
  auto* pcm = static_cast<CPCMStrmType*>(t);
  // The call succeeds but the value is not used: the bit rate stays at 16000 x 16 = 256000.
  EXPECT_EQ(KAVO_OK, t->SetBitRate(5));
  EXPECT_EQ(256000, t->GetBitRate());
  // Half the duration gives 160 samples of 2 bytes, so the figures were worked out again at once.
  t->SetDuration(100000);
  EXPECT_EQ(320, pcm->FrameSize());
  EXPECT_EQ(KAVO_NULL_POINTER, t->SetAudioInfo(nullptr));
  // Category changes store only; the next recompute sees a non-PCM type.
  t->SetCategory(CAT_VIDEO);
  EXPECT_EQ(320, pcm->FrameSize());
  // This is the recompute that notices the changed category: the frame size and bit rate drop to 0
  // and the rate falls back to a numerator of 1.
  t->SetDuration(200000);
  EXPECT_EQ(0, pcm->FrameSize());
  EXPECT_EQ(1, pcm->RateNumerator());
  EXPECT_EQ(0, t->GetBitRate());
  // Copying a PCM description in makes it PCM again.
  CParStrmType* src = nullptr;
  CParStrmType::Create(&src, TYPE_PCM, 48000, 2, 16, 200000, 1);
  // The source carries a bit rate of 1, but the copy derives its own, 768000.
  t->CopyFrom(src);
  EXPECT_EQ(3840, pcm->FrameSize());
  EXPECT_EQ(768000, t->GetBitRate());
  t->Reset();
  EXPECT_EQ(0, pcm->FrameSize());
  EXPECT_EQ(CAT_NONE, t->GetCategory());
  src->Release();
  t->Release();
}

TEST(StrmTypeTest, CopyToNullResetsAndCopyFromNullResets) {
  CParStrmType* t = nullptr;
  CParStrmType::Create(&t, TYPE_SILK, 16000, 1, 16, 200000, 24000);
  // With no destination, it is the object itself that gets emptied, and the call still reports
  // success.
  EXPECT_EQ(KAVO_OK, t->CopyTo(nullptr));
  EXPECT_EQ(CAT_NONE, t->GetCategory());
  EXPECT_EQ(0, t->AudioInfo()->sampleRate);
  CParStrmType* u = nullptr;
  CParStrmType::Create(&u, TYPE_SILK, 16000, 1, 16, 200000, 24000);
  u->CopyFrom(nullptr);
  EXPECT_EQ(0, u->GetBitRate());
  EXPECT_EQ(KAVO_NULL_POINTER, CParStrmType::Create(nullptr, TYPE_PCM, 1, 1, 1, 1, 1));
  t->Release();
  u->Release();
}

// The order matters, because indexes refer to positions in this table.
constexpr tagPCMTypeItem kEightPairs[] = {{8000, 1},  {8000, 2},  {16000, 1}, {16000, 2},
                                          {44100, 1}, {44100, 2}, {48000, 1}, {48000, 2}};

// An upstream format, the index asked for and the entry expected. With an upstream type, index 0
// is the best match and index i from 1 to 8 is table entry i - 1, so index 1 gives 8000 Hz mono
// and index 8 gives 48000 Hz stereo.
struct FitCase {
  int32_t upRate, upChannels, index;
  int32_t wantRate, wantChannels;
};

void PrintTo(const FitCase& c, std::ostream* os) {
  *os << c.upRate << "Hz/" << c.upChannels << "ch@" << c.index;
}

class PCMTypeListTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(PCMTypeListTest, PicksTheListedFormat) {
  const FitCase& c = GetParam();
  CPCMTypeList list(kEightPairs, 8);
  CParStrmType* up = nullptr;
  CPCMStrmType::Create(&up, c.upRate, c.upChannels, 16, 200000);
  CParStrmType* got = nullptr;
  ASSERT_EQ(KAVO_OK, list.GetMediaType(c.index, &got, up));
  ASSERT_NE(nullptr, got);
  EXPECT_EQ(c.wantRate, got->AudioInfo()->sampleRate);
  EXPECT_EQ(c.wantChannels, got->AudioInfo()->channels);
  EXPECT_EQ(16, got->AudioInfo()->bitsPerSample);
  EXPECT_EQ(200000, got->GetDuration());
  EXPECT_TRUE(got->IsPCM());
  EXPECT_EQ(1, got->RefCount());
  got->Release();
  up->Release();
}

// At index 0 the lowest listed rate that is not below the upstream rate wins, with the channel
// count kept: 32000 mono goes to 44100 mono and 12000 stereo to 16000 stereo. Nothing reaches
// 96000, so the highest rate is taken.
INSTANTIATE_TEST_SUITE_P(Cases, PCMTypeListTest,
                         ::testing::Values(FitCase{32000, 1, 0, 44100, 1},
                                           FitCase{32000, 1, 1, 8000, 1},
                                           FitCase{96000, 2, 0, 48000, 2},
                                           FitCase{16000, 2, 0, 16000, 2},
                                           FitCase{12000, 2, 0, 16000, 2},
                                           FitCase{96000, 2, 8, 48000, 2}));

TEST(PCMTypeListEdgesTest, HighestRateKeepsTheChannelsNearestUpstream) {
  // No entry covers 96000 Hz mono: of the highest rate, the mono entry
  // wins even when listed after a stereo one.
  constexpr tagPCMTypeItem items[] = {{48000, 2}, {32000, 1}, {48000, 1}};
  CPCMTypeList list(items, 3);
  CParStrmType* up = nullptr;
  CPCMStrmType::Create(&up, 96000, 1, 16, 200000);
  CParStrmType* got = nullptr;
  ASSERT_EQ(KAVO_OK, list.GetMediaType(0, &got, up));
  EXPECT_EQ(48000, got->AudioInfo()->sampleRate);
  EXPECT_EQ(1, got->AudioInfo()->channels);
  got->Release();
  up->Release();
}

TEST(PCMTypeListEdgesTest, IndexesWithoutUpstreamAndOutOfRange) {
  CPCMTypeList list(kEightPairs, 8);
  CParStrmType* got = nullptr;
  // Without an upstream type there is no best match in front, so index 3 is simply the fourth
  // entry, 16000 Hz stereo.
  ASSERT_EQ(KAVO_OK, list.GetMediaType(3, &got, nullptr));
  EXPECT_EQ(16000, got->AudioInfo()->sampleRate);
  EXPECT_EQ(2, got->AudioInfo()->channels);
  got->Release();
  EXPECT_EQ(KAVO_NO_MORE_ITEM, list.GetMediaType(8, &got, nullptr));
  // The variable still held the released pointer from above, so null here shows that the failing
  // call clears its output.
  EXPECT_EQ(nullptr, got);
  CParStrmType* up = nullptr;
  CPCMStrmType::Create(&up, 8000, 1, 16, 200000);
  // The best match takes up one more index, which moves the end of the list from 8 to 9.
  EXPECT_EQ(KAVO_NO_MORE_ITEM, list.GetMediaType(9, &got, up));
  up->Release();
  // The largest entry sets the figure for 20 ms of 16-bit sound: 48000 Hz stereo needs 960 x 4 =
  // 3840 bytes, and 16000 Hz mono below needs 320 x 2 = 640.
  EXPECT_EQ(3840, list.GetMaxFrameBytes());
  constexpr tagPCMTypeItem narrow[] = {{8000, 1}, {16000, 1}};
  EXPECT_EQ(640, CPCMTypeList(narrow, 2).GetMaxFrameBytes());
}

}  // namespace strmtype_test
