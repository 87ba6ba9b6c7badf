/*
 * Translates codec capabilities into rows of the ability table. Each codec present is queried,
 * hardware results are adjusted by device model and system version, and one row is written per
 * supported codec type; two fixed rows are then written whatever codecs exist. Rows that are not
 * written keep the caller's contents, so the caller must pass in a cleared table.
 */
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/VideoAbility.h"

#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/VCodec.h"

namespace videoability_detail {

constexpr const char* kModule = "CMultiMediaEngine";
constexpr const char* kSource = "platform_client/Mobile/Common/MediaEngine/MediaEngine/VideoAbility";
constexpr uint32_t kH264Word5 = 5120;
constexpr int kRoleEncoder = 1;
constexpr int kRoleDecoder = 2;

// The family's entries for codec types 3, 4 and 5.
struct Family {
  // Indexed by codec type minus 3, so the order within each family matters.
  int entry[3];
  int role;
  uint32_t hardware;
};

constexpr Family kSwEnc{{2, 4, 6}, kRoleEncoder, 0};
constexpr Family kSwDec{{3, 5, 7}, kRoleDecoder, 0};
constexpr Family kHwDec{{10, 11, 12}, kRoleDecoder, 1};
constexpr Family kHwEnc{{13, 14, 15}, kRoleEncoder, 1};

void fillEntry(uint32_t* e, int codecType, const Family& f, const tagVCodecCapability& c) {
  e[0] = static_cast<uint32_t>(codecType);
  // Height goes before width here, the reverse of the usual order; readers of the table depend on
  // these positions.
  e[1] = static_cast<uint32_t>(f.role);
  e[2] = static_cast<uint32_t>(c.maxHeight);
  e[3] = static_cast<uint32_t>(c.maxWidth);
  e[4] = static_cast<uint32_t>(c.frameRate);
  e[5] = kH264Word5;
  e[6] = static_cast<uint32_t>(c.rate);
  e[7] = 1;
  e[8] = f.hardware;
}

// The entry of the highest reported type and those of the lower types.
void fill(VideoAbilityTable table, const Family& f, const tagVCodecCapability& c) {
  // Any class other than 4 or 5 counts as 3. A software encoder of class 5 fills entries 6, 4 and
  // 2 with the same limits; one of class 3 fills only entry 2.
  const int top = c.codecClass == 4 || c.codecClass == 5 ? c.codecClass : 3;
  for (int type = top; type >= 3; --type) fillEntry(table[f.entry[type - 3]], type, f, c);
}

tagVCodecCapability query(VCodec* codec) {
  tagVCodecCapability c;
  if (codec) codec->GetCapability(&c);
  return c;
}

}  // namespace videoability_detail

using namespace videoability_detail;

int32_t FillVideoAbility(const tagVideoAbilityCodecs& codecs, int32_t modelCode, int32_t systemMajor,
                         VideoAbilityTable table) {
  if (codecs.pSwEnc) fill(table, kSwEnc, query(codecs.pSwEnc));
  if (codecs.pSwDec) fill(table, kSwDec, query(codecs.pSwDec));

  if (codecs.pHwDec) {
    tagVCodecCapability c = query(codecs.pHwDec);
    // Replaces the reported size before the zero test below, so on these models a codec that
    // reports no size still passes it.
    if (modelCode < 8) {
      c.maxWidth = 1920;
      c.maxHeight = 1080;
    }
    if (systemMajor >= 8 && c.maxWidth != 0 && c.maxHeight != 0) {
      LogWriter::Print(LogWriter::Instance(), 5, kModule, kSource, __LINE__, "DetectAbility",
                       "m_pHd264Dec stVideoAbility[enHd264DecHp].maxsize [%dx%d]", c.maxWidth, c.maxHeight);
      fill(table, kHwDec, c);
    }
  }
  if (codecs.pHwEnc) {
    tagVCodecCapability c = query(codecs.pHwEnc);
    // Codes up to 8 and 100 to 104 get 640x480 at 15, codes 9 to 11 and above 104 get 1280x720 at
    // 20, and codes 12 to 99 keep what the codec reports. The class and rate value come from the
    // codec in each case.
    if (modelCode < 9 || (modelCode >= 100 && modelCode <= 104)) {
      c.maxWidth = 640;
      c.maxHeight = 480;
      c.frameRate = 15;
    } else if (modelCode > 104 || (modelCode >= 9 && modelCode <= 11)) {
      c.maxWidth = 1280;
      c.maxHeight = 720;
      c.frameRate = 20;
    }
    // Below version 8, or with a zero side, the encoder's rows are left untouched.
    if (systemMajor >= 8 && c.maxWidth != 0 && c.maxHeight != 0) {
      LogWriter::Print(LogWriter::Instance(), 5, kModule, kSource, __LINE__, "DetectAbility",
                       "m_pHd264Enc stVideoAbility[enHd264DecHp].maxsize [%dx%d]", c.maxWidth, c.maxHeight);
      fill(table, kHwEnc, c);
    }
  }

  for (int i = 0; i < 2; ++i) {
    uint32_t* e = table[i];
    e[0] = 2;
    e[1] = static_cast<uint32_t>(i == 0 ? kRoleEncoder : kRoleDecoder);
    e[2] = 480;
    e[3] = 640;
    e[4] = 20;
    e[5] = 1024;
    e[6] = 24000;
    e[7] = 1;
    e[8] = 0;
  }
  return 1;
}
