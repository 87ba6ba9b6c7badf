/*
 * Turns server pushes and uplink measurements into encoder settings along two paths that share one
 * cached copy. In server mode a push is reset to defaults, filled from table rows and transport
 * bytes, then cached and reported. A push with the reliable-UDP block instead loads the flow
 * control and the encoder list, and from then on hello ends produce the settings: the flow control
 * gives a bitrate, and the list gives the picture size for it. The abilities set beforehand limit
 * both what is announced to the server and which list entries may be picked.
 */
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/VideoQosStrategy.h"

#include <cstring>

#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/VideoQosBlocks.h"

namespace videoqosstrategy_detail {
constexpr const char* kSource = "platform_client/Mobile/AVGSDK/VideoLogic/VideoQosStrategy";
constexpr const char* kModule = "AVGSDK";
constexpr int kLevel = 4;
// The list follows 20 fields and 3 further values of two bytes each: 23 * 2 = 46. An entry is four
// 16-bit values, hence 8 bytes.
constexpr uint32_t kUdtListOffset = 46;
constexpr uint32_t kUdtEntrySize = 8;

// A macro, so that __LINE__ gives the line of the call. The names are fully qualified because the
// class methods outside the namespace use it too.
#define VQS_LOG(function, ...)                                                                   \
  LogWriter::Print(LogWriter::Instance(), videoqosstrategy_detail::kLevel,                       \
                   videoqosstrategy_detail::kModule, videoqosstrategy_detail::kSource, __LINE__, \
                   function, __VA_ARGS__)

// The push defaults: what a QoS push starts from before its parts apply.
void resetToPushDefaults(tagVideoQosParam* out) {
  // With no codec a picture counts as not selected; a later selection has to name it before it
  // carries a size and bitrate from this push.
  out->big.uiCodec = tagVideoQosParam::kCodecNone;
  out->small.uiCodec = tagVideoQosParam::kCodecNone;
  out->uiFecType = 1;
  // The MTUs stay 0 unless the push also carries the QoS parameter block, which sets them even
  // when it is only one byte long.
  out->uiIMtu = out->uiSPMtu = out->uiPMtu = 0;
  out->uiIFecPrecent = 20;
  out->uiSPFecPercent = 20;
  out->uiPFecPercent = 0;
  out->uiIFecMinPkg = 2;
  out->uiSPFecMinPkg = 1;
  out->uiPFecMinPkg = 0;
  out->uiIMinPkgSize = 700;
  out->uiSPMinPkgSize = 650;
  out->uiPMinPkgSize = 600;
  out->uiGop = 15;
  out->big.uiMinQP = 0;
  out->big.uiMaxQP = 40;
  out->small.uiMinQP = 26;
  out->small.uiMaxQP = 40;
  out->uiEncMode = 0;
  out->uiUseHWAccelerate = 0;
  out->uiRcVbvRate = 30;
  out->uiFecOutBand = 0;
}

// Copies the row's size, rate and bitrate but leaves the QP limits alone, so those set by the push
// defaults stay in force.
void setPicture(tagVideoQosParam::Picture* picture, uint32_t codec,
                const CVideoQosStrategy::EncRow& row, uint32_t gopType) {
  picture->uiCodec = codec;
  picture->uiWidth = row.uiWidth;
  picture->uiHeight = row.uiHeight;
  picture->uiFps = row.uiFps;
  picture->uiBitRate = row.uiBitrate;
  picture->uiGopType = gopType;
}

// The selection bytes: bits 0-3 of byte 0 name small-picture rows 0-3,
// bits 4-7 big-picture rows 4-7 (the highest set bit wins); byte 1 names
// rows 8-11 and 12-15 when byte 0 named none of that picture; for H.264
// bytes 2 and 3 name big rows 16-23 and 24-31 the same way.
int handleEncSelection(const unsigned char* data, uint32_t length,
                       const CVideoQosStrategy::EncRow* table, uint32_t rows, bool h264,
                       tagVideoQosParam* out) {
  // The counts, not the row numbers, tell whether something was found, since row 0 is a valid
  // choice.
  uint32_t small = 0, big = 0, smallCount = 0, bigCount = 0;
  const auto scan = [&](uint8_t byte, int firstBit, int lastBit, uint32_t base, uint32_t* row,
                        uint32_t* count) {
    // Going upwards and overwriting makes the highest set bit win. Byte 0 = 0x28 has bits 3 and 5
    // set, which gives small row 3 and big row 5.
    for (int i = firstBit; i <= lastBit; ++i) {
      if (byte & (1u << i)) {
        *row = base + static_cast<uint32_t>(i);
        ++*count;
      }
    }
  };
  if (length > 0) {
    scan(data[0], 0, 3, 0, &small, &smallCount);
    scan(data[0], 4, 7, 0, &big, &bigCount);
  }
  if (length > 1) {
    // The two halves fall through independently: with byte 0 = 0x02 the small picture is settled
    // at row 1, while the big one is still looked for in the upper half of byte 1, where bit 4
    // means row 8 + 4 = 12.
    if (smallCount == 0) scan(data[1], 0, 3, 8, &small, &smallCount);
    if (bigCount == 0) scan(data[1], 4, 7, 8, &big, &bigCount);
  }
  if (h264) {
    // Here the whole byte belongs to the big picture, so bit 0 of byte 2 is row 16 and bit 7 of
    // byte 3 is row 31. VP8 stops at row 15, the end of its table.
    if (length > 2 && bigCount == 0) scan(data[2], 0, 7, 16, &big, &bigCount);
    if (length > 3 && bigCount == 0) scan(data[3], 0, 7, 24, &big, &bigCount);
  }
  if (smallCount == 0 && bigCount == 0) return 0;

  const uint32_t codec = h264 ? tagVideoQosParam::kCodecH264 : tagVideoQosParam::kCodecVP8;
  // A picture without a set bit keeps what `out` held. That matters when a push carries both
  // codecs: the second selection replaces just the pictures it names.
  if (bigCount > 0 && big < rows) setPicture(&out->big, codec, table[big], 1);
  if (smallCount > 0 && small < rows) setPicture(&out->small, codec, table[small], 5);
  if (h264) {
    VQS_LOG("Handle0x1BScPush_H264Enc",
            "Handle0x1BScPush_H264Enc uMajorCount[%d] uMajorEncTablePos[%d] uMiniCount[%d] "
            "uMiniEncTablePos[%d]",
            bigCount, big, smallCount, small);
    VQS_LOG("Handle0x1BScPush_H264Enc",
            "Handle0x1BScPush_H264Enc MajorVideo:uiWidth[%u] uiHeight[%u] uiFPS[%u] "
            "uiBitrate[%u]",
            out->big.uiWidth, out->big.uiHeight, out->big.uiFps, out->big.uiBitRate);
    VQS_LOG("Handle0x1BScPush_H264Enc",
            "Handle0x1BScPush_H264Enc MiniVideo:uiWidth[%u] uiHeight[%u] uiFPS[%u] "
            "uiBitrate[%u]",
            out->small.uiWidth, out->small.uiHeight, out->small.uiFps, out->small.uiBitRate);
  } else {
    VQS_LOG("Handle0x1BScPush_VP8Enc",
            "Handle0x1BScPush_VP8Enc uMajorCount[%d] uMajorEncTablePos[%d] uMiniCount[%d] "
            "uMiniEncTablePos[%d]",
            bigCount, big, smallCount, small);
  }
  return 1;
}

// The codec a list entry is sent with, by the list's code type (1 VP8,
// 2 H.264); `otherwise` for any other type.
uint32_t codecOfCodeType(uint32_t codeType, uint32_t otherwise) {
  if (codeType == 2) return tagVideoQosParam::kCodecH264;
  if (codeType == 1) return tagVideoQosParam::kCodecVP8;
  return otherwise;
}
}  // namespace videoqosstrategy_detail

// Columns are width, height, bitrate and frame rate. A row's position is its bit number in the
// selection bytes, so rows must not be reordered or inserted. That is also why 192x144 comes after
// 320x240: rows 8-11 belong to the small picture.
const CVideoQosStrategy::EncRow CVideoQosStrategy::kVP8Table[kVP8Rows] = {
    {160, 120, 80, 15},  {160, 120, 100, 15}, {160, 120, 60, 10},  {160, 120, 80, 10},
    {320, 240, 120, 10}, {320, 240, 140, 10}, {320, 240, 160, 10}, {320, 240, 200, 10},
    {192, 144, 100, 15}, {192, 144, 120, 15}, {192, 144, 80, 10},  {192, 144, 100, 10},
    {480, 360, 250, 15}, {480, 360, 300, 15}, {480, 360, 200, 10}, {480, 360, 250, 10},
};

// Rows 0-15 match the VP8 table except for rows 4 and 5, which run at 15 frames instead of 10.
// Rows 16-31 can be reached for the big picture alone.
const CVideoQosStrategy::EncRow CVideoQosStrategy::kH264Table[kH264Rows] = {
    {160, 120, 80, 15},    {160, 120, 100, 15},   {160, 120, 60, 10},    {160, 120, 80, 10},
    {320, 240, 120, 15},   {320, 240, 140, 15},   {320, 240, 160, 10},   {320, 240, 200, 10},
    {192, 144, 100, 15},   {192, 144, 120, 15},   {192, 144, 80, 10},    {192, 144, 100, 10},
    {480, 360, 250, 15},   {480, 360, 300, 15},   {480, 360, 200, 10},   {480, 360, 250, 10},
    {640, 480, 350, 15},   {640, 480, 400, 15},   {640, 480, 450, 15},   {640, 480, 500, 15},
    {960, 540, 550, 15},   {960, 540, 600, 15},   {960, 540, 650, 15},   {960, 540, 700, 15},
    {1280, 720, 700, 15},  {1280, 720, 800, 15},  {1280, 720, 900, 15},  {1280, 720, 1000, 15},
    {1280, 720, 1200, 15}, {1280, 720, 1400, 15}, {1280, 720, 1700, 15}, {1280, 720, 2000, 30},
};

CVideoQosStrategy::CVideoQosStrategy() = default;

// Defined here because the header only declares tagVideoQosParam, and delete needs the complete
// type. The pointer is null if no settings were ever kept, which delete accepts.
CVideoQosStrategy::~CVideoQosStrategy() { delete m_pCached; }

// Takes effect the next time the abilities are written or a list entry is picked; settings already
// cached are not recomputed.
void CVideoQosStrategy::SetCameraAbility(uint16_t ability) {
  m_wCameraAbility = ability;
  VQS_LOG("SetCameraAbility", "CVideoQosStrategy::SetCameraAbility(%u)",
          static_cast<unsigned>(ability));
}

void CVideoQosStrategy::SetCPUVideoAbility(uint16_t ability) {
  m_wCPUVideoAbility = ability;
  VQS_LOG("SetCPUVideoAbility", "CVideoQosStrategy::SetCPUVideoAbility(%u)",
          static_cast<unsigned>(ability));
}

// Keeps a plain pointer without taking a reference. The logic already holds one on this strategy,
// and a second one back would keep both alive.
void CVideoQosStrategy::SetVideoLogic(CRefCountSafe* logic) { m_pVideoLogic = logic; }

int CVideoQosStrategy::FillVideoLimit(const tagAVGVideoCodecLimit* list,
                                      tagAVGAbilityOption* option, CRefCountSafe* logic) {
  VQS_LOG("FillVideoLimit", "CVideoQosStrategy::FillVideoLimit()");
  if (!option || !logic) return 0;

  uint32_t vp8Enc, h264Enc, vp8Dec, h264Dec;
  const uint16_t cpu = m_wCPUVideoAbility;
  // The bits stand for table rows. 0x0F0F covers the small rows 0-3 and 8-11, 0x0FFF adds 320x240,
  // 0xFFFF adds 480x360, 0xFFFFF adds the 640x480 rows and 0xFFFFFF those of 960x540. Decoding is
  // granted at least as much as encoding in each tier. The initial CPU ability of 12 falls in the
  // second tier.
  if (cpu < 12) {
    vp8Enc = h264Enc = 0x0F0F;
    vp8Dec = h264Dec = 0x0FFF;
  } else if (cpu <= 24) {
    vp8Enc = h264Enc = 0x0FFF;
    vp8Dec = h264Dec = 0xFFFF;
  } else if (cpu <= 39) {
    vp8Enc = h264Enc = vp8Dec = 0xFFFF;
    h264Dec = 0xFFFFFF;
  } else {
    vp8Enc = vp8Dec = 0xFFFF;
    h264Enc = 0xFFFFF;
    h264Dec = 0xFFFFFFFF;
  }
  // The cast yields null for a logic of another type, which is then skipped. The masks passed on
  // reflect the CPU tier, before the camera narrows H.264.
  if (auto* core = dynamic_cast<CAVGVideoLogic*>(logic)) core->SetEncodeAbility(h264Enc, vp8Enc);

  const uint32_t cameraMask = (m_wCameraAbility == 1 || m_wCameraAbility == 3) ? 0xFFFFF
                              : m_wCameraAbility == 2                          ? 0xFFFFFFFF
                                                                               : 0xFFFF;
  // Rows the camera cannot supply are removed from the H.264 encoder mask. A CPU ability of 40
  // gives 0xFFFFF; with camera ability 0 the mask 0xFFFF cuts that to rows 0-15. The decoder masks
  // do not depend on the camera.
  h264Enc &= cameraMask;
  VQS_LOG("FillVideoLimit",
          "m_nVideoAbilityH264:0x%08x m_nVideoAbilityVP8:0x%08x nVideoAbilityH264Dec:0x%08x "
          "nVideoAbilityVP8Dec:0x%08x wCPUVideoAbility:%u wCameraAbility:%u",
          h264Enc, vp8Enc, h264Dec, vp8Dec, static_cast<unsigned>(m_wCPUVideoAbility),
          static_cast<unsigned>(m_wCameraAbility));

  SetAbilityMask(option, kTagVP8Enc, vp8Enc, 4);
  SetAbilityMask(option, kTagVP8Dec, vp8Dec, 4);
  SetAbilityMask(option, kTagH264Enc, h264Enc, 4);
  SetAbilityMask(option, kTagH264Dec, h264Dec, 4);

  tagVideoLimit& video = option->video;
  // Without a list or an attached logic the option's codec limits stay as the caller left them.
  // `list` must hold kCodecLimits entries, as its length cannot be checked here.
  if (list && m_pVideoLogic) {
    video.dwArq = video.dwKalman = video.dwREvuz = video.dwHwacc = 0;
    for (int i = 0; i < tagVideoLimit::kCodecLimits; ++i) video.codecLimits[i] = list[i];
    video.pacList.clear();
  }
  // The video limit's own copies, in the order the server reads them.
  const uint32_t limitMasks[4] = {vp8Enc, vp8Dec, vp8Enc, h264Dec};
  for (int i = 0; i < 4; ++i) WriteMaskBytes(&video.bufMask[i], limitMasks[i], 4);
  return 1;
}

// Returns 0 until a server push or a hello end has produced the first settings, and leaves `out`
// untouched then.
int CVideoQosStrategy::GetVideoQosParam(tagVideoQosParam* out, bool) {
  if (!out || !m_pCached) return 0;
  *out = *m_pCached;
  return 1;
}

// Allocates on first use and overwrites afterwards, so a null cache keeps meaning that no settings
// exist yet.
void CVideoQosStrategy::KeepSettings(const tagVideoQosParam& settings) {
  if (!m_pCached)
    m_pCached = new tagVideoQosParam(settings);
  else
    *m_pCached = settings;
}

int CVideoQosStrategy::Handle0x1BScPush_VP8Enc(const unsigned char* data, uint32_t length,
                                               tagVideoQosParam* out) {
  return videoqosstrategy_detail::handleEncSelection(data, length, kVP8Table, kVP8Rows, false, out);
}

int CVideoQosStrategy::Handle0x1BScPush_H264Enc(const unsigned char* data, uint32_t length,
                                                tagVideoQosParam* out) {
  return videoqosstrategy_detail::handleEncSelection(data, length, kH264Table, kH264Rows, true,
                                                     out);
}

// Each byte the block is too short for gets its own default, so `out` needs no earlier values for
// these fields.
void CVideoQosStrategy::Handle0x1BScPush_QosParam(tagVideoQosParam* out, const unsigned char* data,
                                                  uint32_t length) {
  out->uiGop = length > 0 ? data[0] : 15;
  out->uiFecType = length > 1 ? data[1] : 1;
  out->uiIFecPrecent = length > 2 ? data[2] : 20;
  out->uiSPFecPercent = length > 3 ? data[3] : 20;
  // The byte counts tens: 130 gives an MTU of 1300, and 2550 is the largest that fits. I, SP and P
  // frames share the value.
  const uint32_t mtu = length > 4 ? data[4] * 10u : 1000;
  out->uiIMtu = out->uiSPMtu = out->uiPMtu = mtu;
  VQS_LOG("Handle0x1BScPush_QosParam",
          "Handle0x1BScPush_QosParam uiGop[%d] uiFecType[%d] uiIFecPrecent[%d] "
          "uiSPFecPercent[%d] uiIMtu[%d] uiSPMtu[%d] uiPMtu[%d]",
          out->uiGop, out->uiFecType, out->uiIFecPrecent, out->uiSPFecPercent, out->uiIMtu,
          out->uiSPMtu, out->uiPMtu);
}

void CVideoQosStrategy::Handle0x1BScPush_UdtQosParam(const unsigned char* data, uint32_t length) {
  using videoqosstrategy_detail::kUdtEntrySize;
  using videoqosstrategy_detail::kUdtListOffset;
  // Works on the stored member, so a value the block does not reach keeps what an earlier push
  // set.
  tagLocalFlowAdjustParam& p = m_udtParam;
  // The order of this array is the block's layout: entry n is read from offset 2 * n, so wQP,
  // entry 4, comes from offset 8. Reordering it would silently assign values to the wrong fields.
  uint16_t* const fields[] = {&p.wGop,
                              &p.wFecI,
                              &p.wFecP,
                              &p.wFecSP,
                              &p.wQP,
                              &p.wAscendLostRate,
                              &p.wDescendLostRate,
                              &p.wUdtUpLoss,
                              &p.wUdtDownLoss,
                              &p.wAdjustPeriod,
                              &p.wDefaultRate,
                              &p.wHighRate,
                              &p.wLowRate,
                              &p.wAscendDelay,
                              &p.wDescendDelay,
                              &p.wAscendRate,
                              &p.wDescendRate,
                              &p.w1stDescendRate,
                              &p.w10AscendRate,
                              &p.w5DescendRate};
  uint32_t offset = 0;
  for (uint16_t* field : fields) {
    ReadLe16(data, length, offset, field);
    offset += 2;
  }
  // These three members are wider than the 16-bit values in the block, so each goes through a
  // temporary and is stored only when it was read whole.
  uint16_t value = 0;
  if (ReadLe16(data, length, 40, &value)) p.dwCodeType = value;
  if (ReadLe16(data, length, 42, &value)) p.dwBitDef = value;
  if (ReadLe16(data, length, 44, &value)) p.dwListCount = value;

  const uint32_t count = p.dwListCount;
  // The list is taken whole or not at all: two entries need 46 + 2 * 8 = 62 bytes. With a shorter
  // block the current list stays and the flow control is not given the parameters. Longer blocks
  // pass, with the rest ignored. The count comes from 16 bits, so the product cannot overflow.
  if (length >= kUdtListOffset + kUdtEntrySize * count) {
    std::vector<EncListEntry> fresh(count);
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t at = kUdtListOffset + kUdtEntrySize * i;
      ReadLe16(data, length, at, &fresh[i].wWidth);
      ReadLe16(data, length, at + 2, &fresh[i].wHeight);
      ReadLe16(data, length, at + 4, &fresh[i].wBitrate);
      ReadLe16(data, length, at + 6, &fresh[i].wFps);
    }
    // Tells the flow control whether this push repeated the list already in use. The comparison
    // covers the entries and their order.
    const bool same = fresh == m_encList;
    m_encList.swap(fresh);
    m_flowCtrl.SetAdjustParam(p, same);
  }

  VQS_LOG("Handle0x1BScPush_UdtQosParam",
          "CVideoQosStrategy::Handle0x1BScPush_QosParam ulen[%u] codetype[%u] bitDef[%u] "
          "count[%u]",
          length, p.dwCodeType, p.dwBitDef, p.dwListCount);
  VQS_LOG("Handle0x1BScPush_UdtQosParam", "CVideoQosStrategy::Handle0x1BScPush_QosParam:");
  LogLocalFlowParam("CVideoQosStrategy", videoqosstrategy_detail::kSource,
                    "Handle0x1BScPush_UdtQosParam", p);
  VQS_LOG("Handle0x1BScPush_UdtQosParam", "CVideoQosStrategy VideoEncList: size[%u]",
          static_cast<unsigned>(m_encList.size()));
  for (size_t i = 0; i < m_encList.size(); ++i) {
    const EncListEntry& e = m_encList[i];
    VQS_LOG("Handle0x1BScPush_UdtQosParam",
            "CVideoQosStrategy enclist index:[%u] width[%u] height[%u] kps[%u] fps[%u]",
            static_cast<unsigned>(i), static_cast<unsigned>(e.wWidth),
            static_cast<unsigned>(e.wHeight), static_cast<unsigned>(e.wBitrate),
            static_cast<unsigned>(e.wFps));
  }
}

int CVideoQosStrategy::OnRecv0x1BScPush(const tagAVGAbilityOption* option, tagVideoQosParam* out) {
  if (!option || !out) return 0;
  // Happens before the mode is known, so `out` is overwritten with defaults even when the push
  // then returns 0. Callers must not read it as settings in that case.
  videoqosstrategy_detail::resetToPushDefaults(out);

  if (option->bufUDTParam.GetSize() > 0) {
    m_bUdtParam = option->bufUDTParam.GetBuf()[0] == 1;
    m_flowCtrl.SetUdtMode(m_bUdtParam);
    VQS_LOG("OnRecv0x1BScPush", "CVideoQosStrategy::OnRecv0x1BScPush UDTParam = [%d]",
            m_bUdtParam ? 1 : 0);
  }
  // The flag alone is enough: an empty block changes no parameter, because the reads fail on
  // length, but it still switches to local mode.
  if ((option->dwFlag & EAOF_UDTQOS) || option->bufUDTQosParam.GetSize() > 0) {
    Handle0x1BScPush_UdtQosParam(option->bufUDTQosParam.GetBuf(), option->bufUDTQosParam.GetSize());
    m_bUseLocalFlowCtrl = true;
    VQS_LOG("OnRecv0x1BScPush",
            "CVideoQosStrategy::OnRecv0x1BScPush OnRecv0x1BScPush bufUDTQosParam len[%u], "
            "m_bUseLocalFlowCtrl[%d]",
            option->bufUDTQosParam.GetSize(), 1);
  }
  // Local mode: the hello ends decide, not the server's tables.
  if (m_bUseLocalFlowCtrl) return 0;

  // VP8 goes first, so where both selections name the same picture H.264 has the last word. A
  // selection without a usable bit is just logged, and the push still goes on.
  if (option->dwFlag & EAOF_VP8ENC) {
    VQS_LOG("OnRecv0x1BScPush", "CVideoQosStrategy::OnRecv0x1BScPush EAOF_VP8ENC");
    const tag_bi_buf& selection = option->bufCodec[0];
    if (!Handle0x1BScPush_VP8Enc(selection.GetBuf(), selection.GetSize(), out))
      VQS_LOG("OnRecv0x1BScPush", "CVideoQosStrategy::OnRecv0x1BScPush() - VP8Enc Error!");
  }
  if (option->dwFlag & EAOF_H264ENC) {
    VQS_LOG("OnRecv0x1BScPush", "CVideoQosStrategy::OnRecv0x1BScPush EAOF_H264ENC");
    const tag_bi_buf& selection = option->bufCodec[1];
    if (!Handle0x1BScPush_H264Enc(selection.GetBuf(), selection.GetSize(), out))
      VQS_LOG("OnRecv0x1BScPush", "CVideoQosStrategy::OnRecv0x1BScPush() - H264Enc Error!");
  }
  if (option->bufQosParam.GetSize() > 0) {
    VQS_LOG("OnRecv0x1BScPush", "CVideoQosStrategy::OnRecv0x1BScPush bufQosParam");
    Handle0x1BScPush_QosParam(out, option->bufQosParam.GetBuf(), option->bufQosParam.GetSize());
  }
  // Kept and reported even if no selection matched; both pictures then have no codec.
  KeepSettings(*out);
  return 1;
}

int CVideoQosStrategy::OnHelloEnd(int32_t ping, int32_t upLoss, tagVideoQosParam* out) {
  // In server mode a hello end changes nothing, since the pushes alone decide there.
  if (!m_bUseLocalFlowCtrl || !out) return 0;
  tagLocalFlowResult r;
  m_flowCtrl.CalcQosParam(upLoss, ping, &r);
  // The flow control has already been run for this round, so its state advances even if nothing is
  // reported. Both the result and the loss are compared because the FEC packet tier below depends
  // on the loss itself: the same result at another loss can need other settings.
  if (r == m_lastResult && upLoss == m_nLastUpLoss) return 0;
  m_nLastUpLoss = upLoss;
  m_lastResult = r;

  // From hundredths of a percent to whole percent, rounded down: 799 becomes 7 and stays in the
  // lowest tier, 800 becomes 8 and enters the middle one, 1800 becomes 18 and enters the highest.
  const int32_t lossPercent = upLoss / 100;
  out->big.uiCodec = tagVideoQosParam::kCodecH264;
  out->big.uiBitRate = static_cast<uint32_t>(r.nTargetBitrate);
  out->big.uiGopType = 1;
  // The fallback picture, which stands if no list entry fits. It has to be set before
  // SetVideoParam, which overwrites it on a match.
  out->big.uiWidth = 320;
  out->big.uiHeight = 240;
  out->big.uiFps = 10;
  out->uiFecType = 0;
  out->uiIMtu = out->uiSPMtu = out->uiPMtu = 1300;
  out->uiIFecPrecent = static_cast<uint32_t>(r.nIFec);
  out->uiSPFecPercent = static_cast<uint32_t>(r.nSPFec);
  out->uiPFecPercent = static_cast<uint32_t>(r.nPFec);
  // Higher loss raises the minimum FEC packet counts and lowers the minimum packet sizes; P frames
  // get a minimum above 0 from 8 percent on.
  if (lossPercent < 8) {
    SetFecPackets(out, 2, 1, 0, 700, 650, 600);
  } else if (lossPercent < 18) {
    SetFecPackets(out, 3, 2, 1, 600, 550, 500);
  } else {
    SetFecPackets(out, 3, 3, 2, 600, 550, 500);
  }
  out->uiEncMode = 0;
  out->uiUseHWAccelerate = 0;
  out->uiRcVbvRate = 30;
  out->uiFecOutBand = 0;
  // Zero means the flow control gave no value, so the caller's GOP stays in `out`. The QP limits
  // below follow the same rule, so `out` should come in with usable values.
  if (r.nGop != 0) out->uiGop = static_cast<uint32_t>(r.nGop);
  if (r.nMaxQP != 0) {
    out->big.uiMinQP = 0;
    out->big.uiMaxQP = static_cast<uint32_t>(r.nMaxQP);
  }
  SetVideoParam(static_cast<uint32_t>(r.nTargetBitrate), out);
  // Comes after the list pick so that GetVideoQosParam returns the final picture size, not the
  // fallback.
  KeepSettings(*out);
  VQS_LOG("OnHelloEnd",
          "CVideoQosStrategy m_nUpLoss[%d] nTargetBitrate[%d] nFps[%d] nIFec[%d] nPFec[%d] "
          "nSPFec[%d] nMaxQP[%d] nMinQP[%d] nGop[%d]",
          upLoss, r.nTargetBitrate, r.nFps, r.nIFec, r.nPFec, r.nSPFec, r.nMaxQP, r.nMinQP, r.nGop);
  return 1;
}

void CVideoQosStrategy::SetVideoParam(uint32_t bitrate, tagVideoQosParam* out) {
  const uint32_t ability = m_wCameraAbility >= 2   ? 0xFFFFFFFF
                           : m_wCameraAbility == 1 ? 0xFFFFF
                                                   : 0xFFFF;
  VQS_LOG("SetVideoParam", "CVideoQosStrategy: nVideoAbility 0x%08x", ability);

  int level = -1;
  // Searches from the end and stops at the first match, so the pick is the largest just when the
  // list is in ascending order. With 100, 200 and 350 in the list and a bitrate of 380, the last
  // entry is tried first; if it is 640x480 and the camera ability is 0, it is refused and the 200
  // entry is taken.
  for (int i = static_cast<int>(m_encList.size()) - 1; i >= 0; --i) {
    const EncListEntry& e = m_encList[static_cast<size_t>(i)];
    if (e.wBitrate > bitrate) continue;
    bool allowed;
    // Each size class needs its own bits of the mask, and both dimensions must reach it. A 640x360
    // entry fails the 640x480 test and is judged by the last branch, which needs no camera bits.
    // Entries below 160x120 are refused.
    if (e.wWidth >= 1280 && e.wHeight >= 720)
      allowed = (ability & 0xFF000000u) != 0;
    else if (e.wWidth >= 960 && e.wHeight >= 540)
      allowed = (ability & 0x00F00000u) != 0;
    else if (e.wWidth >= 640 && e.wHeight >= 480)
      allowed = (ability & 0x000F0000u) != 0;
    else
      allowed = e.wWidth >= 160 && e.wHeight >= 120;
    if (allowed) {
      level = i;
      break;
    }
  }

  // Without a match `out` is left alone, so OnHelloEnd's 320x240 at 10 frames remains. An empty
  // list ends up here too.
  if (level >= 0) {
    const EncListEntry& e = m_encList[static_cast<size_t>(level)];
    const uint32_t codeType = m_udtParam.dwCodeType;
    // Sizes up to 192x144 are sent as the small picture, with the full target bitrate rather than
    // the entry's. The big picture is then switched off and its size and rate cleared, so just one
    // of the two is encoded.
    if (e.wWidth <= 192 && e.wHeight <= 144) {
      out->small.uiWidth = e.wWidth;
      out->small.uiHeight = e.wHeight;
      out->small.uiFps = e.wFps;
      out->small.uiBitRate = bitrate;
      out->small.uiMinQP = 0;
      out->small.uiMaxQP = 42;
      out->small.uiCodec =
          videoqosstrategy_detail::codecOfCodeType(codeType, tagVideoQosParam::kCodecH264);
      out->big.uiCodec = tagVideoQosParam::kCodecNone;
      out->big.uiWidth = out->big.uiHeight = out->big.uiFps = out->big.uiBitRate = 0;
    } else {
      // The bitrate is not written here: the target OnHelloEnd stored stays, so a 200 entry picked
      // for 380 is still sent at 380. For a code type other than 1 or 2 the codec already in `out`
      // stays as well.
      out->big.uiWidth = e.wWidth;
      out->big.uiHeight = e.wHeight;
      out->big.uiFps = e.wFps;
      out->big.uiCodec = videoqosstrategy_detail::codecOfCodeType(codeType, out->big.uiCodec);
      out->small.uiCodec = tagVideoQosParam::kCodecNone;
    }
  }
  VQS_LOG("SetVideoParam",
          "CVideoQosStrategy::SetVideoParam MajorVideo:uiWidth[%u] uiHeight[%u] uiFPS[%u] "
          "uiBitrate[%u],MiniVideo:uiWidth[%d] uiHeight[%d] uiFPS[%d] uiBitrate[%d] Level[%d] "
          "srcnBitRate[%u] ",
          out->big.uiWidth, out->big.uiHeight, out->big.uiFps, out->big.uiBitRate,
          out->small.uiWidth, out->small.uiHeight, out->small.uiFps, out->small.uiBitRate, level,
          bitrate);
}

// The camera picture's size comes from the tables or the list, so a capture size has no effect:
// `out` is not touched and 0 means nothing to apply.
int CVideoQosStrategy::UpdateEncodeSize(const tagVideoEncodeSize&, tagVideoQosParam*) { return 0; }

// Returns 1 without writing to `out`, so the caller finds there what it passed in.
int CVideoQosStrategy::GetEncodeSize(tagVideoQosParam*) { return 1; }

// Reports no state: `out` is not written, and callers must check the 0 before reading it.
int CVideoQosStrategy::GetAdjustState(uint32_t*) { return 0; }

#undef VQS_LOG
