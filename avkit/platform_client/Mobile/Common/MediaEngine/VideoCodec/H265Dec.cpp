/*
 * Cuts an access unit into NAL units, decodes them one after another through the shim and delivers
 * each accepted picture synchronously, inside Process. Init opens the shim and allocates the
 * output buffer, and Process refuses work until that has succeeded. The pictures share this one
 * buffer, so each overwrites the one before. Uninit closes the shim and gives the memory back.
 */
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/H265Dec.h"

#include <cstring>

#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/HevcShim.h"
#include "avkit/platform_client/Mobile/Common/TerminalInfo/TerminalInfo.h"

namespace h265dec_detail {

constexpr int32_t kCapWidth = 1280;
constexpr int32_t kCapHeight = 720;
constexpr int32_t kCapRate = 90000;
constexpr int32_t kCapFrameRate = 15;

// The length of the start code at `p` (3 or 4), 0 when there is none.
inline int startCodeAt(const uint8_t* p, int32_t left) {
  if (left >= 3 && p[0] == 0 && p[1] == 0 && p[2] == 1) return 3;
  if (left >= 4 && p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 1) return 4;
  return 0;
}

// The descriptor placed before the picture when it is switched on.
struct tagPictureDescriptor {
  uint8_t* planes[3];
  int32_t strides[3];
  int32_t width;
  int32_t height;
  int32_t reserved;
  int32_t one;
};
static_assert(sizeof(tagPictureDescriptor) <= H265Dec::kDescriptorBytes);

}  // namespace h265dec_detail

using namespace h265dec_detail;

H265Dec::H265Dec() : H265Dec(CDeviceModel().Code()) {}

H265Dec::H265Dec(int32_t modelCode) : m_nModelCode(modelCode) {}

H265Dec::~H265Dec() {
  if (m_bInit) Uninit();
}

int H265Dec::Init(const void* param) {
  if (m_bInit) Uninit();
  TakeExpectedSize(param);
  // A thread count of 0 leaves the choice to libavcodec.
  m_pShim = HevcShimOpen(0);
  if (!m_pShim) return 0;
  // Sized once for the largest accepted picture, 2560 x 1600 x 3 / 2 + 64 = 6144064 bytes, so
  // DecodeUnit never has to grow it.
  m_output.assign(static_cast<size_t>(kOutputBytes), 0);
  m_bInit = true;
  return 1;
}

int H265Dec::Uninit() {
  if (!m_bInit) return 0;
  HevcShimClose(m_pShim);
  m_pShim = nullptr;
  m_output.clear();
  m_output.shrink_to_fit();
  ResetState();
  m_bInit = false;
  return 1;
}

int H265Dec::GetCapability(tagVCodecCapability* capability) {
  if (!capability) return 0;
  const bool small = (m_nModelCode >= 1 && m_nModelCode <= 4) ||
                     (m_nModelCode >= 50 && m_nModelCode <= 53);
  capability->maxWidth = kCapWidth;
  capability->maxHeight = kCapHeight;
  capability->rate = kCapRate;
  capability->frameRate = kCapFrameRate;
  capability->reserved = 0;
  capability->codecClass = small ? 4 : 6;
  return 1;
}

int H265Dec::DecodeUnit(const uint8_t* unit, int32_t length, uint32_t counter) {
  const int got = HevcShimDecode(m_pShim, unit, length);
  if (got < 0) return 0;
  // The unit was taken but gave no picture, as with a parameter set; that counts as success.
  if (got == 0) return 1;
  int lines[3] = {0, 0, 0};
  int w = 0;
  int h = 0;
  HevcShimFrameInfo(m_pShim, lines, &w, &h);
  // The size limits keep the copy below inside m_output. A rejected picture still returns 1, so
  // Process carries on with the units after it.
  if (w < 0 || h < 0 || w > kMaxWidth || h > kMaxHeight || !HevcShimIsI420(m_pShim)) return 1;
  uint8_t* base = m_output.data() + (m_bDescriptor ? kDescriptorBytes : 0);
  uint8_t* y = base;
  // For 1280 x 720, U starts 921600 bytes after Y and V another 230400 bytes on.
  uint8_t* u = y + static_cast<size_t>(w) * h;
  uint8_t* v = u + static_cast<size_t>(w) * h / 4;
  HevcShimCopyPicture(m_pShim, y, u, v);
  ++m_nDecoded;
  m_nWidth = w;
  m_nHeight = h;
  if (w == 0) return 1;
  if (m_bDescriptor) {
    tagPictureDescriptor d{{y, u, v}, {w, w / 2, w / 2}, w, h, 0, 1};
    std::memcpy(m_output.data(), &d, sizeof(d));
  }
  // The pointer passed on is the first luma byte; with the descriptor on, the descriptor lies
  // kDescriptorBytes in front of it and is not counted in the length.
  Deliver(base, w * h * 3 / 2, counter, 0.0f);
  return 1;
}

int H265Dec::Process(const uint8_t* data, int32_t length, uint32_t counter, int32_t /*frameType*/) {
  if (!m_bInit || !data || length < 4) return 0;
  const uint8_t* part = data;
  int32_t left = length;
  while (left > 0) {
    // The next start code, searched from byte 4 of what is left.
    int32_t next = left;
    // Starting at 4 steps over the start code that opens this part. A four-byte code is matched at
    // its first zero, so that zero does not end up on the tail of the previous unit.
    for (int32_t i = 4; i < left; ++i) {
      if (startCodeAt(part + i, left - i)) {
        next = i;
        break;
      }
    }
    const int own = startCodeAt(part, next);
    // With a four-byte code at 0 and the next code at 14, own is 4 and ten bytes are decoded. A
    // failing unit abandons the rest of the access unit, but pictures already delivered from it
    // stand.
    if (next - own > 0 && !DecodeUnit(part + own, next - own, counter)) return 0;
    part += next;
    left -= next;
  }
  return 1;
}
