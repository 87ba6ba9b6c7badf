/*
 * Turns received bytes into audio settings along two separate paths. One walks a big-endian
 * capability blob record by record and gives back a list that is either marked valid or, once the
 * parameter check has passed, left zeroed. The other takes a QoS push, lets each carried encoder
 * mask pick a row from a fixed stereo or mono table, and copies that row and the push's other
 * fields into an AudioParam. Apart from VAD, settings the push does not carry keep the values the
 * caller put there.
 */
#include "avkit/platform_client/Mobile/AVGSDK/AudioLogic/AudioParamBlocks.h"

#include "avkit/XPlatform/xputil/bi_fields.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"

namespace audioparamblocks_detail {
constexpr int32_t kHeaderBytes = 6;
constexpr int32_t kRecordBytes = 10;
constexpr int32_t kEndBytes = 4;

// Neither reader checks bounds, so the caller must know that two or four bytes are there. Widening
// before the shift keeps the arithmetic unsigned, so a top byte such as 0x87 never lands in a sign
// bit.
uint32_t Big16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }
uint32_t Big32(const uint8_t* p) { return Big16(p) << 16 | Big16(p + 2); }

// Rows not listed are {0, channels, 0, 0}.
constexpr tagAudioEncRow kStereo[kAudioEncRows] = {
    {0, 2, 0, 0},
    {48000, 2, 4103, 84000},
    {0, 2, 0, 0},
    {48000, 2, 4099, 70000},
    {0, 2, 0, 0},
    {48000, 2, 4103, 48000},
    {0, 2, 0, 0},
    {48000, 2, 4099, 41000},
    {0, 2, 0, 0},
    {0, 2, 0, 0},
    {0, 2, 0, 0},
    {16000, 2, 4098, 50000},
    {0, 2, 0, 0},
    {0, 2, 0, 0},
    {0, 2, 0, 0},
    {8000, 2, 4098, 36000},
};
// Rows 8, 9, 12 and 13 are filled here but empty in the stereo table, so one mask can be good for
// mono and fail for stereo.
constexpr tagAudioEncRow kMono[kAudioEncRows] = {
    {0, 1, 0, 0},
    {48000, 1, 4103, 48000},
    {0, 1, 0, 0},
    {48000, 1, 4099, 42000},
    {0, 1, 0, 0},
    {48000, 1, 4103, 32000},
    {0, 1, 0, 0},
    {48000, 1, 4099, 24000},
    {16000, 1, 4102, 40000},
    {16000, 1, 4102, 30000},
    {0, 1, 0, 0},
    {16000, 1, 4098, 28000},
    {8000, 1, 4102, 32000},
    {8000, 1, 4102, 20000},
    {0, 1, 0, 0},
    {8000, 1, 4098, 15000},
};
}  // namespace audioparamblocks_detail

namespace apb = audioparamblocks_detail;

// A macro, so that __LINE__ is the line of the call.
#define APB_LOG(level, ...)                                                                        \
  LogWriter::Print(LogWriter::Instance(), level, kAudioLogicLogModule, kAudioLogicLogSource, __LINE__, \
                   "AudioCapabilityDec", \
                   __VA_ARGS__)

bool AudioCapabilityDec(const uint8_t* data, int32_t length, tagAudioCapList* out) {
  if (data == nullptr || length <= 0 || out == nullptr) {
    APB_LOG(4, "param err");
    return false;
  }
  *out = tagAudioCapList();
  if (length < 4) {
    APB_LOG(4, " unse_cap_magicword_begin err: %u ", 0u);
    return false;
  }
  const uint32_t begin = apb::Big32(data);
  if (begin != kAudioCapMagicBegin) {
    APB_LOG(4, " unse_cap_magicword_begin err: %u ", begin);
    return false;
  }
  // With 4 or 5 bytes there is no whole version field; it counts as version 0 and is refused
  // without reading past the end.
  const uint32_t version = length >= apb::kHeaderBytes ? apb::Big16(data + 4) : 0;
  if (version != kAudioCapVersion) {
    APB_LOG(4, " ucCap_ver unKnow version : %u ", version);
    return false;
  }
  int32_t at = apb::kHeaderBytes;
  // A record only with its 10 bytes and the end magic behind it.
  while (length - at >= apb::kRecordBytes + apb::kEndBytes) {
    const uint8_t* r = data + at;
    APB_LOG(5, "AUDIO LIMITED *********************nLen : %u", static_cast<unsigned>(length - at));
    tagAudioCodecCap cap;
    cap.uiType = apb::Big16(r);
    // Rates travel in tens: a field of 4800 becomes 48000, and the largest, 65535, still fits as
    // 655350.
    cap.uiMinRate = apb::Big16(r + 2) * 10;
    cap.uiMaxRate = apb::Big16(r + 4) * 10;
    cap.uiTypicalRate = apb::Big16(r + 6) * 10;
    // The upper clamp runs last, so the maximum wins if a record has its limits crossed: minimum
    // 100, maximum 50 and typical 70 gives 100, then 50.
    if (cap.uiTypicalRate < cap.uiMinRate) cap.uiTypicalRate = cap.uiMinRate;
    if (cap.uiTypicalRate > cap.uiMaxRate) cap.uiTypicalRate = cap.uiMaxRate;
    const uint8_t flags = r[9];
    // For example, flags 0xA5 give DTX 1, RS 0, FEC 1 and complexity 5.
    cap.ucDTX = (flags >> 7) & 1;
    cap.ucRS = (flags >> 6) & 1;
    cap.ucFEC = (flags >> 5) & 1;
    cap.ucComplexity = flags & 0x1F;
    APB_LOG(5, "Codec.cCodecType : %u", cap.uiType);
    APB_LOG(5, "Codec.nMaxRate : %u", cap.uiMaxRate);
    APB_LOG(5, "Codec.nMinRate : %u", cap.uiMinRate);
    APB_LOG(5, "Codec.nTypicalRate : %u", cap.uiTypicalRate);
    APB_LOG(5, "Codec.ucCodec_FEC_cap : %u", static_cast<unsigned>(cap.ucFEC));
    APB_LOG(5, "Codec.ucComplexity : %u", static_cast<unsigned>(cap.ucComplexity));
    APB_LOG(5, "Codec.ucDTX_Cap: %u", static_cast<unsigned>(cap.ucDTX));
    APB_LOG(5, "Codec.ucRS_Cap: %u", static_cast<unsigned>(cap.ucRS));
    // A full list does not stop the walk: later records must still be stepped over to reach the
    // end magic.
    if (out->uiCount < tagAudioCapList::kMaxCodecs) {
      out->codecs[out->uiCount++] = cap;
    } else {
      APB_LOG(4, "codec cap num is not enough");
    }
    at += apb::kRecordBytes;
  }
  // What is left must be the end magic alone: a partial record fails.
  const uint32_t end = length - at >= apb::kEndBytes ? apb::Big32(data + at) : 0;
  // A blob with no records passes: 10 bytes leave exactly the end magic here. On failure the
  // records stored so far are wiped too.
  if (length - at != apb::kEndBytes || end != kAudioCapMagicEnd) {
    APB_LOG(4, "unse_cap_magicword_end : %u ", end);
    *out = tagAudioCapList();
    return false;
  }
  out->uiValid = 1;
  return true;
}

const tagAudioEncRow& AudioEncRow(bool stereo, int row) {
  // A row out of range falls back to row 0, which is empty in both tables and so reads as
  // unusable.
  const tagAudioEncRow* table = stereo ? apb::kStereo : apb::kMono;
  return table[row >= 0 && row < kAudioEncRows ? row : 0];
}

int PickAudioEncRow(bool stereo, const tag_bi_buf& mask) {
  const unsigned char* bytes = mask.GetBuf();
  const uint32_t size = mask.GetSize();
  int row = -1;
  for (uint32_t k = 0; bytes != nullptr && k < size; ++k) {
    for (int j = 7; j >= 0; --j) {
      if (bytes[k] & (1u << j)) {
        const int64_t named = static_cast<int64_t>(k) * 8 + j;
        // One bit at 16 or above rejects the whole mask, even if lower bits name good rows.
        if (named >= kAudioEncRows) return -1;
        if (named > row) row = static_cast<int>(named);
        break;
      }
    }
  }
  // Bytes 0x02 0x08 name rows 1 and 11, so 11 is picked. Bytes 0x00 0x01 name row 8, which gives 8
  // for mono but -1 for stereo.
  if (row < 0 || AudioEncRow(stereo, row).uiSampleRate == 0) return -1;
  return row;
}

namespace audioparamblocks_detail {
// A carried mask: its row's values into `param`; false when it names none.
bool ApplyRow(const tagAVGAbilityOption& push, int tag, bool stereo, AudioParam* param) {
  // Tags 6 and 7 use bufCodec entries 4 and 5. A mask without a usable row returns before `param`
  // is touched.
  const int row = PickAudioEncRow(stereo, push.bufCodec[tag - 2]);
  if (row < 0) return false;
  const tagAudioEncRow& values = AudioEncRow(stereo, row);
  param->uiSampleRate = values.uiSampleRate;
  param->uiCodecType = values.uiCodecType;
  param->uiChannels = values.uiChannels;
  param->uiBitRate = values.uiBitRate;
  return true;
}
}  // namespace audioparamblocks_detail

void ApplyAudioQosPush(const tagAVGAbilityOption& push, AudioParam* param, bool* stereoError, bool* monoError) {
  *stereoError = false;
  *monoError = false;
  if (push.dwFlag & (1u << (kTagStereoEnc - 1))) *stereoError = !apb::ApplyRow(push, kTagStereoEnc, true, param);
  // Must follow the stereo step for the mono row to win; if this mask fails, the stereo values
  // stay.
  if (push.dwFlag & (1u << (kTagMonoEnc - 1))) *monoError = !apb::ApplyRow(push, kTagMonoEnc, false, param);
  const tag_bi_buf& fec = push.bufTag13;
  if (fec.GetSize() > 2 && fec.GetBuf() != nullptr) {
    param->uiFecArg1 = fec.GetBuf()[0];
    param->uiFecArg2 = fec.GetBuf()[1];
    param->uiFecArg3 = fec.GetBuf()[2];
  }
  if (push.dwTag14 != 0) param->uiPacketMs = push.dwTag14;
  if (push.dwFlag & EAOF_BYTE15) {
    const uint32_t switches = push.cByte15;
    param->bAEC = switches & 1;
    param->bAGC = (switches >> 1) & 1;
    param->bNS = (switches >> 2) & 1;
    param->bDTX = (switches >> 3) & 1;
    param->bVAD = (switches >> 4) & 1;
    param->bFB = (switches >> 5) & 1;
  }
  param->bVAD = 1;
}
