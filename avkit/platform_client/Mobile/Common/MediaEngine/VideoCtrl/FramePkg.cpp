/*
 * Rebuilds one video frame, or one part of a frame, from its packets. WriteData checks each packet
 * and StorePacket files its payload by index; once enough distinct packets are in,
 * CalculateFrameData fills gaps from parity. A single-part frame is then joined straight into the
 * caller's record, while a part of a larger frame waits for GetPartData. Both routes use Join and
 * TakeTrailer and depend on m_nStoredBytes, which counts data payload bytes, heads included. A
 * failure is recorded in m_nState, and later packets do not lift it.
 */
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/FramePkg.h"

#include <algorithm>
#include <cstring>

#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoFecCoder.h"

namespace framepkg_detail {

constexpr const char* kPkgSource = "platform_client/Mobile/Common/MediaEngine/VideoCtrl/FramePkg";
constexpr const char* kPkgModule = "VideoRecv";

constexpr const char* kErrFrameIndex = "error frameIndex [%d]";
constexpr const char* kErrCurFrameIndex = "error CurframeIndex[%d]  LastFrameIndex[%d]";
constexpr const char* kErrDataLen = "Data Len %d  error SigPkglen:%d";
constexpr const char* kErrPkgLen =
    "error pkgLen[%d]  SigPkglen[%d]  nGopIndex%d,nFrameIndex%d,nPkgIndex%d";
constexpr const char* kSamePacket = "WriteData ADD same paccket";
constexpr const char* kXorRecovered = " recovery 1 pkg data";
constexpr const char* kXorLost = "pkgnum:%d, lostcount:%d feccount";
constexpr const char* kRsTooMany = "RSFEC ERROR: m_nFecCount:%d >= _countof(puPackOutID):%d";
constexpr const char* kRsRecovery = "N:%d M:%d input:%d fec:%d recovery %d pkg data";
constexpr const char* kRsDataId = "data pack InID=%d rtpindex=%d ";
constexpr const char* kRsFecId = "fec pack OUTID=%d rtpindex=%d";

// Option item types of the frame extension.
constexpr uint8_t kItemQuality = 2;
constexpr uint8_t kItemTail = 3;
// Parts longer than this are not taken into a merged frame.
constexpr int32_t kMaxPartSlot = 1999;
// The trailer: 0x22 0x22, six bytes, 0x44 0x44, counted from the end of
// the stored payload.
constexpr int32_t kTrailerMin = 27;
// With 100 stored bytes the start mark is at 74 and 75, the body at 76 to 81 and the end mark at
// 82 and 83: ten bytes in total.
constexpr int32_t kTrailerEndMark = 18;
constexpr int32_t kTrailerStartMark = 26;
constexpr int32_t kTrailerBody = 24;
constexpr int32_t kTrailerLength = 10;

}  // namespace framepkg_detail

using namespace framepkg_detail;

// Wire ids 1, 2, 3 and 5 map to 3, 4, 5 and 6; every other id, 4 included, falls back to 2.
int32_t CodecTypeOfWireId(uint8_t wireId) {
  switch (wireId) {
    case 1:
      return 3;
    case 2:
      return 4;
    case 3:
      return 5;
    case 5:
      return 6;
    default:
      return 2;
  }
}

CFramePkg::CFramePkg(int32_t frameIndex, int32_t gopIndex, int32_t pkgLen, int32_t partCount,
                     int32_t partIndex, int32_t frameType, bool layout, bool optionBlock)
    : m_nFrameIndex(frameIndex),
      m_nGopIndex(gopIndex),
      m_nPkgLen(pkgLen),
      m_nPartCount(partCount),
      m_nPartIndex(partIndex),
      m_nFrameType(frameType),
      m_bLayout(layout),
      m_bOptionBlock(optionBlock) {}

CFramePkg::~CFramePkg() = default;

// Only the slots are emptied; the caller resets the counters that describe them.
void CFramePkg::ClearSlots() {
  for (Slot& s : m_data) s = Slot();
  for (Slot& s : m_parity) s = Slot();
}

// Returns the frame's state after the packet. The header bytes used here are 5 frame type, 6
// packet index, 7 data packet count, 8 parity packet count, 10 frame index and 11 GOP index.
int CFramePkg::WriteData(const uint8_t* packet, int32_t length, tagRecvVideoFrame* record) {
  LogWriter* log = LogWriter::Instance();
  // A packet without a whole header carries nothing to store.
  if (!packet || length < kHeader) return m_nState;
  const int32_t frameIndex = packet[10];
  // A packet of another frame fails this whole frame, so the caller must pick the object by frame
  // index before calling.
  if (frameIndex != m_nFrameIndex) {
    LogWriter::Print(log, 5, kPkgModule, kPkgSource, __LINE__, "WriteData", kErrFrameIndex, frameIndex);
    LogWriter::Print(log, 5, kPkgModule, kPkgSource, __LINE__, "WriteData", kErrCurFrameIndex, frameIndex,
                     m_nFrameIndex);
    m_nState = kFailed;
    return m_nState;
  }
  const int32_t pkgIndex = packet[6];
  // All packets of a frame must have one length, because parity is worked out byte by byte over
  // equal spans. A packet of another length is normally dropped without changing the state.
  if (length != m_nPkgLen) {
    LogWriter::Print(log, 5, kPkgModule, kPkgSource, __LINE__, "WriteData", kErrDataLen, length,
                     m_nPkgLen);
    LogWriter::Print(log, 5, kPkgModule, kPkgSource, __LINE__, "WriteData", kErrPkgLen, length,
                     m_nPkgLen, m_nGopIndex, m_nFrameIndex, pkgIndex);
    // m_nStoredBytes counts data packets only, so parity packets that came earlier do not prevent
    // the restart; they are thrown away with the old length.
    if (pkgIndex != 0 || m_nStoredBytes != 0) return m_nState;
    // Packet 0 before any data: the frame restarts with its length.
    ClearSlots();
    m_nRecvPkgs = 0;
    m_nFecStored = 0;
    m_nPkgLen = length;
  }
  const int stored = StorePacket(packet, length);
  // A duplicate leaves before the counter below. If it were counted, recovery could start with too
  // few distinct packets.
  if (stored == 0) {
    LogWriter::Print(log, 4, kPkgModule, kPkgSource, __LINE__, "WriteData", "%s", kSamePacket);
    return m_nState;
  }
  if (stored < 0) {
    m_nState = kFailed;
    return m_nState;
  }
  ++m_nRecvPkgs;
  m_nPkgNum = packet[7];
  m_nFecCount = packet[8];
  m_uCaptureTime = PacketCaptureTime(packet);
  // Data and parity count alike here: with 10 data and 3 parity packets, the tenth distinct packet
  // of either kind gets past this test.
  if (m_nPkgNum == 0 || m_nRecvPkgs < m_nPkgNum) return m_nState;
  const int32_t payload = length - kHeader;
  if (!CalculateFrameData(payload)) return m_nState;
  m_nState = kComplete;
  // The slots of a multi-part frame stay filled, since its bytes are fetched later with
  // GetPartData.
  if (m_nPartCount > 1 || !record) return m_nState;
  GetFrameData(record, payload);
  // Join may have failed the frame, and then the record's identity fields stay untouched.
  if (m_nState == kFailed) return m_nState;
  record->nGopIndex = packet[11];
  record->nFrameType = packet[5];
  record->nFrameIndex = packet[10];
  record->uCaptureTime = PacketCaptureTime(packet);
  return m_nState;
}

// Answers 1 when the payload was stored, 0 when its slot is already taken and -1 when the packet
// is refused, which WriteData turns into a failed frame.
int CFramePkg::StorePacket(const uint8_t* packet, int32_t length) {
  const int32_t payload = length - kHeader;
  // Empty payloads are refused because an empty buffer is what marks a free slot.
  if (m_nRecvPkgs > kDataSlots || m_nState == kFailed || payload < 1) return -1;
  const int32_t index = packet[6];
  const int32_t count = packet[7];
  // Parity packets are numbered after the data packets: with a count of 10, index 9 is data slot 9
  // and index 10 is parity slot 0.
  if (index < count) {
    Slot& slot = m_data[index];
    if (!slot.buffer.empty()) return 0;
    slot.buffer.assign(packet + kHeader, packet + length);
    slot.index = index;
    slot.length = payload;
    m_nStoredBytes += payload;
    return 1;
  }
  const int32_t fecIndex = index - count;
  if (fecIndex >= kParitySlots) return -1;
  Slot& slot = m_parity[fecIndex];
  if (!slot.buffer.empty()) return 0;
  slot.buffer.assign(packet + kHeader, packet + length);
  slot.index = fecIndex;
  slot.length = payload;
  // Parity is counted in packets, not in m_nStoredBytes, because its bytes are no part of the
  // joined frame.
  ++m_nFecStored;
  return 1;
}

int CFramePkg::CalculateFrameData(int32_t payloadLength) {
  // Received packets minus parity packets is the number of data packets; when it equals the
  // expected count nothing was lost and parity is ignored.
  if (m_nRecvPkgs - m_nFecStored == m_nPkgNum) return 1;
  if (m_nFecCount == 0) return 1;
  if (m_nState == kFailed || m_nPkgNum < 1) return 0;
  bool any = false;
  // Recovery is not tried from parity alone; at least one data packet must be there.
  for (int i = 0; i < m_nPkgNum; ++i) any = any || !m_data[i].buffer.empty();
  if (!any) return 0;
  if (m_nFecCount == 1) return RecoverXor(payloadLength);
  return RecoverReedSolomon(payloadLength);
}

// One parity packet is the XOR of all data payloads, so XORing it with the survivors leaves the
// lost one. With data 0x12, 0x34, 0x56 the parity is 0x70; without 0x34, 0x70 ^ 0x12 ^ 0x56 gives
// 0x34 back.
int CFramePkg::RecoverXor(int32_t payloadLength) {
  int lost = 0;
  int lostIndex = -1;
  for (int i = 0; i < m_nPkgNum; ++i) {
    if (m_data[i].buffer.empty()) {
      ++lost;
      lostIndex = i;
    }
  }
  Slot& parity = m_parity[0];
  if (lost != 1 || parity.buffer.empty() || payloadLength < 1) {
    LogWriter::Print(LogWriter::Instance(), 5, kPkgModule, kPkgSource, __LINE__, "CalculateFrameData",
                     kXorLost, m_nPkgNum, lost);
    return 0;
  }
  Slot& target = m_data[lostIndex];
  // The target is zero-filled before the loop, which runs over every slot, so its own XOR changes
  // nothing.
  target.buffer.assign(static_cast<size_t>(payloadLength), 0);
  target.index = lostIndex;
  target.length = payloadLength;
  for (int i = 0; i < m_nPkgNum; ++i) {
    const std::vector<uint8_t>& d = m_data[i].buffer;
    const size_t n = std::min(d.size(), parity.buffer.size());
    // The result builds up in the parity buffer itself, which no longer holds parity afterwards.
    for (size_t b = 0; b < n; ++b) parity.buffer[b] ^= d[b];
  }
  std::copy_n(parity.buffer.begin(), std::min(parity.buffer.size(), target.buffer.size()),
              target.buffer.begin());
  // The rebuilt payload must be counted, as Join takes the frame's length and its room from this
  // sum.
  m_nStoredBytes += payloadLength;
  LogWriter::Print(LogWriter::Instance(), 5, kPkgModule, kPkgSource, __LINE__, "CalculateFrameData",
                   "%s", kXorRecovered);
  return 1;
}

// Gives the coder one equally long buffer for every data and parity slot, plus lists of the
// indexes that really arrived. The coder object is made on first need and kept for the life of
// this frame.
int CFramePkg::RecoverReedSolomon(int32_t payloadLength) {
  LogWriter* log = LogWriter::Instance();
  if (!m_pFec) m_pFec = std::make_unique<CVideoFecCoder>();
  if (m_nFecCount >= kParitySlots) {
    LogWriter::Print(log, 5, kPkgModule, kPkgSource, __LINE__, "CalculateFrameData", kRsTooMany,
                     m_nFecCount, kParitySlots);
    return 0;
  }
  if (!m_pFec->SetupCode(m_nPkgNum, m_nFecCount) || payloadLength < 1) return 0;
  std::vector<int> dataIds;
  std::vector<int> fecIds;
  std::vector<uint8_t*> data(static_cast<size_t>(m_nPkgNum));
  std::vector<const uint8_t*> fec(static_cast<size_t>(m_nFecCount));
  // True means the slot holds a received payload. On false the slot now has a zeroed buffer of the
  // right length, so the pointer handed to the coder is usable.
  auto fill = [payloadLength](Slot& slot, int index) {
    if (slot.buffer.size() != static_cast<size_t>(payloadLength)) {
      // An empty slot (or one of another length, which the equal packet
      // length rule keeps from happening) is zero-filled to the span.
      slot.buffer.assign(static_cast<size_t>(payloadLength), 0);
      slot.index = index;
      slot.length = payloadLength;
      return false;
    }
    return true;
  };
  // Example with 4 data and 2 parity packets: if data 0, 1, 3 and parity 0 arrived, dataIds is 0,
  // 1, 3 and fecIds is 0. Data slot 2 is zeroed, ready for the rebuilt payload. The ids must be
  // collected while filling, since afterwards no slot is empty.
  for (int i = 0; i < m_nPkgNum; ++i) {
    if (fill(m_data[i], i)) dataIds.push_back(i);
    data[static_cast<size_t>(i)] = m_data[i].buffer.data();
  }
  for (int i = 0; i < m_nFecCount; ++i) {
    if (fill(m_parity[i], i)) fecIds.push_back(i);
    fec[static_cast<size_t>(i)] = m_parity[i].buffer.data();
  }
  LogWriter::Print(log, 5, kPkgModule, kPkgSource, __LINE__, "CalculateFrameData", kRsRecovery,
                   m_nPkgNum, m_nFecCount, static_cast<int>(dataIds.size()),
                   static_cast<int>(fecIds.size()), m_nFecStored);
  if (m_pFec->Recover(data.data(), fec.data(), dataIds.data(), static_cast<int>(dataIds.size()),
                      fecIds.data(), static_cast<int>(fecIds.size()), payloadLength)) {
    // When the received count just reaches the data count, each stored parity packet stands for
    // one lost data packet: 3 data and 1 parity out of 4 means one payload to add.
    m_nStoredBytes += m_nFecStored * payloadLength;
    return 1;
  }
  for (size_t i = 0; i < dataIds.size(); ++i) {
    LogWriter::Print(log, 5, kPkgModule, kPkgSource, __LINE__, "PrintFec", kRsDataId,
                     static_cast<int>(i), dataIds[i]);
  }
  for (size_t i = 0; i < fecIds.size(); ++i) {
    LogWriter::Print(log, 5, kPkgModule, kPkgSource, __LINE__, "PrintFec", kRsFecId, static_cast<int>(i),
                     fecIds[i]);
  }
  return 0;
}

// Reads the head at the start of packet 0: reference frame index, rotation, codec id and, with an
// option block, a length byte and that many option bytes. Returns the head's size so that Join can
// skip it, or -1 when the payload is too short.
int CFramePkg::ReadFrameHead(const uint8_t* payload, int32_t payloadLength,
                             tagRecvVideoFrame* record) {
  const int32_t base = m_bOptionBlock ? 4 : 3;
  if (payloadLength < base) return -1;
  record->nRefFrameIndex = payload[0];
  record->nRotation = payload[1];
  record->nCodecType = CodecTypeOfWireId(payload[2]);
  if (!m_bOptionBlock) return 3;
  int32_t x = payload[3];
  // An option length above the record's room is read as 0, so the head is then 4 bytes and what
  // follows counts as picture data.
  if (x > tagRecvVideoFrame::kMaxOptionBytes) x = 0;
  if (payloadLength < base + x) return -1;
  std::memcpy(record->option, payload + 4, static_cast<size_t>(x));
  record->nOptionLen = x;
  WalkOptionItems(record->option, x, [record](uint8_t type, const uint8_t* value, int32_t len) {
    if (type == kItemQuality && len >= 1) record->nQuality = value[0];
  });
  // Six option bytes make a head of 10: three fixed bytes, the length byte and the options.
  return x + 4;
}

// Copies the payloads in index order to dest without the head, which only packet 0 carries.
// Returns the head size and sets joined to the usable length, or fails the frame and returns -1.
// The caller must give dest room for m_nStoredBytes bytes.
int CFramePkg::Join(uint8_t* dest, tagRecvVideoFrame* record, bool part, int32_t* joined) {
  const Slot& first = m_data[0];
  if (first.buffer.empty()) {
    m_nState = kFailed;
    return -1;
  }
  const int head = ReadFrameHead(first.buffer.data(), first.length, record);
  if (head < 0) {
    m_nState = kFailed;
    return -1;
  }
  // Tail bytes of a part: the zero padding of its last packet.
  uint32_t tail = 0;
  if (part) {
    WalkOptionItems(record->option, record->nOptionLen,
                    [&tail](uint8_t type, const uint8_t* v, int32_t len) {
                      if (type != kItemTail || len < 4) return;
                      // The tail length is a big-endian 32-bit number: bytes 0, 0, 1, 44 mean 300.
                      tail = static_cast<uint32_t>(v[0]) << 24 | static_cast<uint32_t>(v[1]) << 16 |
                             static_cast<uint32_t>(v[2]) << 8 | v[3];
                    });
  }
  int32_t copied = first.length - head;
  // The join's room is the stored-bytes count; a slot 0 that the count
  // does not cover (a zero-filled slot of a failed recovery) cannot join.
  if (copied > m_nStoredBytes) {
    m_nState = kFailed;
    return -1;
  }
  std::memcpy(dest, first.buffer.data() + head, static_cast<size_t>(copied));
  int32_t lastCopyLen = copied;
  for (int i = 1; i < kDataSlots; ++i) {
    const Slot& s = m_data[i];
    if (s.buffer.empty()) continue;
    if (part && (s.length < 1 || s.length > kMaxPartSlot)) continue;
    // The sum includes the head but copied does not, so the last packet still fits below it: two
    // payloads of 1000 with a head of 3 reach 1997 of 2000. Stopping here keeps every write inside
    // the room of dest.
    if (m_nStoredBytes <= copied || m_nStoredBytes <= copied + s.length) break;
    lastCopyLen = s.length;
    std::memcpy(dest + copied, s.buffer.data(), static_cast<size_t>(s.length));
    copied += s.length;
  }
  // The tail is cut from the last packet of the part (the part's length
  // leaves it out, so the next part overwrites it); one that would take
  // that packet's whole copy, or the whole part, is not a tail.
  if (part && tail > 0 &&
      (tail >= static_cast<uint32_t>(lastCopyLen) ||
       tail >= static_cast<uint32_t>(m_nStoredBytes - head))) {
    m_nState = kFailed;
    return -1;
  }
  *joined = m_nStoredBytes - head - static_cast<int32_t>(tail);
  return head;
}

// Recognises the trailer by both marks, saves its body in the record and takes its ten bytes off
// the length. The bytes themselves stay in dest.
void CFramePkg::TakeTrailer(const uint8_t* dest, int32_t* length,
                            tagRecvVideoFrame* record) const {
  const int32_t sb = m_nStoredBytes;
  // Offsets count back from the stored total, which still includes the head that Join left out.
  // The minimum keeps them from going below the start of dest.
  if (sb < kTrailerMin) return;
  if (dest[sb - kTrailerEndMark] != 0x44 || dest[sb - kTrailerEndMark + 1] != 0x44) return;
  if (dest[sb - kTrailerStartMark] != 0x22 || dest[sb - kTrailerStartMark + 1] != 0x22) return;
  *length -= kTrailerLength;
  std::memcpy(record->trailer, dest + sb - kTrailerBody,
              static_cast<size_t>(tagRecvVideoFrame::kTrailerBytes));
}

void CFramePkg::GetFrameData(tagRecvVideoFrame* record, int32_t /*payloadLength*/) {
  if (!record) return;
  if (m_data[0].buffer.empty() || m_nStoredBytes < 1) {
    m_nState = kFailed;
    return;
  }
  std::vector<uint8_t> buffer(static_cast<size_t>(m_nStoredBytes), 0);
  int32_t length = 0;
  if (Join(buffer.data(), record, false, &length) < 0) return;
  TakeTrailer(buffer.data(), &length, record);
  // The vector keeps its full m_nStoredBytes size, so readers must go by nLength and not by the
  // vector's size.
  record->frame = std::move(buffer);
  record->nLength = length;
}

// Writes one part into the caller's buffer, which needs m_nStoredBytes bytes of room. outLength
// stays 0 on every failure, so a caller adding up part lengths does not move forward.
void CFramePkg::GetPartData(uint8_t* dest, int32_t* outLength, tagRecvVideoFrame* record) {
  *outLength = 0;
  if (!dest || !record || m_data[0].buffer.empty() || m_nStoredBytes < 1) {
    m_nState = kFailed;
    return;
  }
  int32_t length = 0;
  if (Join(dest, record, true, &length) < 0) return;
  TakeTrailer(dest, &length, record);
  *outLength = std::max<int32_t>(length, 0);
  // A part is labelled with the values given at construction, unlike a single-part frame, which
  // takes them from its completing packet. The capture time is that of the last packet stored.
  record->nFrameType = m_nFrameType;
  record->nGopIndex = m_nGopIndex;
  record->nFrameIndex = m_nFrameIndex;
  record->uCaptureTime = m_uCaptureTime;
}
