/*
 * Passes regular packets on at once and rebuilds lost ones when a parity packet makes their group
 * solvable. ProcessInput sorts a block by its version, splits a packet with appended parity and
 * runs DecodePacket, which queues, stores, recovers or raises an event. Rebuilt packets join the
 * same queue; ProcessOutput pulls from it and stamps the latest group shape and bit-rate class on
 * the packet. The statistics object is fed along the way and reports back through the private sink
 * methods. Reset clears stores and measurements but leaves the queue, which Start and Stop clear
 * too.
 */
#include "avkit/comp/libKAVO/CFECDecParser.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "avkit/comp/libKAVO/CQTPacket.h"
#include "avkit/comp/libKAVO/KAVOLogPrint.h"
#include "avkit/comp/libRSEngine/RSAlgorithmDecoder.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"
#include "platform/Clock.h"

namespace fec_dec {

constexpr int32_t kMaxGroup = CFECDecoder::kMaxGroup;
// Parity payload: marker, "RS", L (2), index, N, M, sequence (2), data, "CD".
constexpr int32_t kParityHeader = 10;
constexpr int32_t kParityOverhead = 12;
constexpr uint32_t kNetworkOrigin = 0x8;
constexpr uint8_t kControlValue3 = 3;
constexpr uint8_t kControlValue2 = 2;

// Reads a big-endian value: bytes 0x12, 0x34 give 0x1234.
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// Signed step between two sequence numbers across the 16-bit wrap: to 2 from 65534 gives 4, to
// 65534 from 2 gives -4.
int16_t Distance(uint16_t to, uint16_t from) { return static_cast<int16_t>(static_cast<uint16_t>(to - from)); }

// The block's valid bytes, or null when its range does not lie in its block.
uint8_t* Bytes(const CDatBuf& block) {
  const CDatBlk* data = block.Block();
  if (data == nullptr || data->Data() == nullptr || block.length <= 0 || block.offset < 0 ||
      block.length > data->Size() - block.offset) {
    return nullptr;
  }
  return block.Payload();
}

int32_t Capacity(const CDatBuf& block) {
  const CDatBlk* data = block.Block();
  return data != nullptr && data->Data() != nullptr ? data->Size() - block.offset : 0;
}

bool IsRegular(const QTPacketInfo& info) {
  return info.version == 0 || info.version == 5 || (info.version == 1 && info.controlCode == 2);
}

// Whether a store's key table and list disagree: another count, or the
// same packet twice in a row.
bool Inconsistent(const CFECDecoder::PacketStore& store) {
  if (store.OccupiedKeys() != store.Count()) return true;
  for (int slot = 0; slot + 1 < CFECDecoder::kStoreCapacity; ++slot) {
    const int32_t key = store.KeyAt(slot);
    if (key != CFECDecoder::kEmptyKey && key == store.KeyAt(slot + 1)) return true;
  }
  return false;
}

// Labels a block made here like the packet it came from.
void CopyOrigin(const CDatBuf& from, CDatBuf* to) {
  // Other flags are dropped, so an end-of-stream mark, for example, does not pass to the new
  // block.
  to->flags = from.flags & (KAVO_BUF_SOURCE_ID_VALID | kNetworkOrigin);
  to->sourceIdLow = from.sourceIdLow;
  to->sourceIdHigh = from.sourceIdHigh;
  to->arrivalTime = from.arrivalTime;
  to->arrivalMs = from.arrivalMs;
  to->sequence = from.sequence;
}

uint32_t NowMs() {
  const plat::MonoTime now = plat::Clock::current().monotonicNow();
  // The 32-bit count wraps after about 49.7 days, so compare two readings by their unsigned
  // difference.
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace fec_dec

CFECDecParser::CFECDecParser() : CParserBase("FEC Dec"), stat_(this) {}

CFECDecParser::~CFECDecParser() = default;

int32_t CFECDecParser::GetInputPinCount(int32_t* count) {
  if (count == nullptr) return KAVO_NULL_POINTER;
  *count = 1;
  return KAVO_OK;
}

int32_t CFECDecParser::GetOutputPinCount(int32_t* count) {
  if (count == nullptr) return KAVO_NULL_POINTER;
  *count = 2;
  return KAVO_OK;
}

int32_t CFECDecParser::GetInputType(int32_t pin, int32_t index, CParStrmType** out) {
  if (pin != 0 || out == nullptr) return KAVO_INVALID_ARG;
  if (index != 0) return KAVO_NO_MORE_ITEM;
  return CParStrmType::CreatePacketType(out);
}

int32_t CFECDecParser::SetInputType(int32_t pin, const CParStrmType*) {
  return pin == 0 ? KAVO_OK : KAVO_INVALID_ARG;
}

int32_t CFECDecParser::GetOutputType(int32_t pin, int32_t index, CParStrmType** out) {
  if ((pin != 0 && pin != 1) || out == nullptr) return KAVO_INVALID_ARG;
  if (index != 0) return KAVO_NO_MORE_ITEM;
  const int32_t r = CParStrmType::CreatePacketType(out);
  if (r == KAVO_OK && pin == 1) (*out)->SetSubtype(TYPE_RR);
  return r;
}

int32_t CFECDecParser::SetOutputType(int32_t pin, const CParStrmType*) {
  return pin == 0 || pin == 1 ? KAVO_OK : KAVO_INVALID_ARG;
}

int32_t CFECDecParser::GetInputAllocInfo(int32_t pin, tagPinAllocInfo* info) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (info == nullptr) return KAVO_NULL_POINTER;
  *info = {1, kBlockBytes, 0};
  return KAVO_OK;
}

int32_t CFECDecParser::GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) {
  if (pin != 0 && pin != 1) return KAVO_INVALID_ARG;
  if (info == nullptr) return KAVO_NULL_POINTER;
  *info = {1, kBlockBytes, 0};
  return KAVO_OK;
}

void CFECDecParser::SetStatOwner(void* owner, KavoStatCallback callback) {
  owner_.store(owner);
  callback_.store(callback);
}

// Tells whether the queue holds output, not whether this input produced some: a packet still
// waiting from before also gives KAVO_OUTPUT_READY.
int32_t CFECDecParser::InputResult() { return queue_.Count() > 0 ? KAVO_OUTPUT_READY : KAVO_TAKEN_NO_OUTPUT; }

// Leaves the queue alone, so packets queued before an end of stream can still be pulled.
void CFECDecParser::Reset() {
  stat_.ResetGroups();
  stat_.RequestRestart();
  decoder_.Reset();
}

int32_t CFECDecParser::ProcessInput(int32_t pin, CDatBuf* buffer) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (buffer == nullptr) return InputResult();
  if ((buffer->flags & KAVO_BUF_END_OF_STREAM) != 0) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[INFO] CFECDec: DBF_EOS.\n");
    Reset();
    QueuePacket(buffer);
    return InputResult();
  }
  const uint8_t* bytes = fec_dec::Bytes(*buffer);
  if (bytes != nullptr) {
    QTPacketInfo info;
    if (CQTPacket::Parse(bytes, buffer->length, &info) != 0) {
      KAVOLogPrint(1, __FILE__, __LINE__, "[ERROR] CFECDec: Fmt error.\n");
      DecodePacket(buffer);
    } else if (info.version == 0 || (info.version == 1 && info.controlCode == 2)) {
      // Parity, report and control packets leave this flag as it is; only a regular packet or one
      // of version 5 changes it.
      piggyback_ = false;
      DecodePacket(buffer);
    } else if (info.version == 5) {
      HandlePiggyback(buffer, info);
    } else {
      DecodePacket(buffer);
    }
  }
  UpdateBitRate(*buffer);
  return InputResult();
}

// Splits a version 5 packet in place. The appended frame begins with the regular list's closing
// zero length, and the parity packet follows that. With a one-byte prefix and the appended frame
// at offset 60, the regular packet becomes 61 bytes long and the parity packet starts at byte 61.
// Without an appended frame the length stays and only the first byte changes.
void CFECDecParser::HandlePiggyback(CDatBuf* block, const QTPacketInfo& info) {
  uint8_t* bytes = block->Payload();
  QTPacketInfo walk = info;
  const uint8_t* frame = nullptr;
  uint32_t frameLength = 0;
  const uint8_t* appended = nullptr;
  uint32_t appendedLength = 0;
  while (CQTPacket::NextFrame(&walk, &frame, &frameLength) == 0) {
    if (walk.appendedPart != 0) {
      appended = frame;
      appendedLength = frameLength;
      break;
    }
  }
  // The regular packet ends with its list's closing zero length.
  const int32_t terminator = CQTPacket::LengthPrefixBytes(info);
  if (appended != nullptr) block->length = static_cast<int32_t>(appended - bytes) + terminator;
  bytes[0] = 0;
  // The regular packet is stored first, so the parity packet decoded next can count it as present.
  DecodePacket(block);
  if (appended != nullptr && appendedLength > 3) {
    const uint8_t* parity = appended + terminator;
    const auto parityLength = static_cast<int32_t>(appendedLength) - terminator;
    CDatBuf* fresh = nullptr;
    // The parity needs a block of its own, because the regular packet still occupies this one. If
    // no block is available the parity is skipped, while the regular packet still goes on.
    if (TakeBlock(&fresh) == KAVO_OK && fresh != nullptr) {
      if (fresh->Payload() != nullptr && parityLength <= fec_dec::Capacity(*fresh)) {
        std::memcpy(fresh->Payload(), parity, static_cast<size_t>(parityLength));
        fresh->length = parityLength;
        fec_dec::CopyOrigin(*block, fresh);
        DecodePacket(fresh);
      }
      fresh->Release();
    }
  }
  piggyback_ = true;
}

void CFECDecParser::DecodePacket(CDatBuf* block) {
  if (block == nullptr) return;
  const uint8_t* bytes = fec_dec::Bytes(*block);
  QTPacketInfo info;
  if (bytes == nullptr || CQTPacket::Parse(bytes, block->length, &info) != 0) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[ERROR] CFECDec: Fmt error.\n");
    errors_.fetch_or(kErrorUnparsable);
    return;
  }
  if (info.version == 1 && info.controlCode == 1) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[INFO] CFECDec:  EOS pkt.\n");
    // The flag must be set before queueing so that the next node sees the end of stream. It also
    // makes the later UpdateBitRate skip this packet.
    block->flags |= KAVO_BUF_END_OF_STREAM;
    QueuePacket(block);
    Reset();
    return;
  }
  if (info.version == 2) {
    Recover(block, info);
    return;
  }
  if (info.version == 3) {
    // The event lives on the stack, so the receiver may use it only during the call. Its first
    // field is 1 for a received packet and 0 for the loss report of OnLossReport.
    KavoFecStatEvent event{1, block};
    RaiseEvent(kEventSenderFigures, reinterpret_cast<intptr_t>(&event));
    return;
  }
  if (info.version == 4) {
    QTPacketInfo walk = info;
    const uint8_t* frame = nullptr;
    uint32_t frameLength = 0;
    QTReport report;
    if (CQTPacket::NextFrame(&walk, &frame, &frameLength) != 0 ||
        CQTPacket::ParseReport(frame, static_cast<int32_t>(frameLength), &report) != 0) {
      return;
    }
    if (report.value == fec_dec::kControlValue3) block->flags |= kFlagControl3;
    if (report.value == fec_dec::kControlValue2) block->flags |= kFlagControl2;
    RaiseEvent(kEventReportPacket, reinterpret_cast<intptr_t>(block));
    return;
  }
  if (!fec_dec::IsRegular(info)) return;
  QueuePacket(block);
  decoder_.StorePacket(block, 1);
  stat_.OnRegularPacket(*block, info);
}

// Stores one parity packet and tries to rebuild its group. The group is the N media sequence
// numbers from start; its M parity packets use start to start + M - 1 in a separate store. With N
// = 4, M = 2, start 100, and media 100, 101 and 103 plus parity 100 present, 3 + 1 reaches 4, so
// missing becomes {2} and packet 102 is rebuilt.
void CFECDecParser::Recover(CDatBuf* block, const QTPacketInfo& info) {
  QTPacketInfo walk = info;
  const uint8_t* frame = nullptr;
  uint32_t frameLength = 0;
  if (CQTPacket::NextFrame(&walk, &frame, &frameLength) != 0 || frame == nullptr ||
      frameLength < static_cast<uint32_t>(fec_dec::kParityOverhead)) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[ERROR][CFECDec]: Decode RS packet Fmt error.\n");
    errors_.fetch_or(kErrorUnparsable);
    return;
  }
  // Clamped because both values come from the packet and bound the fixed arrays below.
  const int32_t n = std::min<int32_t>(frame[6], fec_dec::kMaxGroup);
  const int32_t m = std::min<int32_t>(frame[7], fec_dec::kMaxGroup);
  // Kept even when the packet is rejected below; ProcessOutput stamps them on outgoing packets.
  groupN_ = n;
  groupM_ = m;
  if (frame[0] != 1) return;
  const int32_t length = fec_dec::Get16(frame + 3);
  if (length > kMaxParityData) return;
  // A data length of 100 needs a frame of at least 112 bytes.
  if (static_cast<uint32_t>(length + fec_dec::kParityOverhead) > frameLength) {
    // L runs past the frame: nothing of it can be trusted.
    errors_.fetch_or(kErrorUnparsable);
    return;
  }
  // An index outside the group names no row of the code (j XOR (M + k)
  // could be 0, which has no inverse).
  const int32_t index = frame[5];
  if (n < 1 || m < 1 || index < n || index >= n + m) return;
  decoder_.StorePacket(block, 0);
  const uint16_t sequence = fec_dec::Get16(frame + 8);
  // A parity packet's sequence is start plus its place among the parities: N = 4, index 5 and
  // sequence 101 give start 100. The cast keeps the result right across the 16-bit wrap.
  const auto start = static_cast<uint16_t>(index == n ? sequence : sequence + n - index);

  const CFECDecoder::PacketStore& media = decoder_.MediaStore();
  const CFECDecoder::PacketStore& parities = decoder_.ParityStore();
  const bool consistent = !fec_dec::Inconsistent(media) && !fec_dec::Inconsistent(parities);
  bool near = false;
  for (const CFECDecoder::Packet* p = media.First(); p != nullptr && !near; p = p->next) {
    // At least one stored media packet must lie closer than N to this parity's sequence, wrap
    // included; otherwise the group is not solved.
    near = std::abs(fec_dec::Distance(static_cast<uint16_t>(p->key), sequence)) < n;
  }
  CRSAlgorithmDecoder::Row rows[2 * fec_dec::kMaxGroup];
  int32_t rowCount = 0;
  int32_t mediaKeys[fec_dec::kMaxGroup];
  int32_t parityKeys[fec_dec::kMaxGroup];
  int32_t missing[fec_dec::kMaxGroup];
  int32_t present = 0;
  int32_t missingCount = 0;
  for (int32_t k = 0; k < n; ++k) {
    const auto key = static_cast<uint16_t>(start + k);
    const CFECDecoder::Packet* p = media.Find(key);
    if (p != nullptr) {
      mediaKeys[present++] = key;
      // A media packet's row is its place k in the group; parity rows carry indices from N up.
      rows[rowCount++] = CRSAlgorithmDecoder::Row{k, p->data};
    } else {
      missing[missingCount++] = k;
    }
  }
  int32_t parityCount = 0;
  for (int32_t j = 0; j < m; ++j) {
    const auto key = static_cast<uint16_t>(start + j);
    const CFECDecoder::Packet* p = parities.Find(key);
    if (p == nullptr) continue;
    parityKeys[parityCount++] = key;
    // The row is the one the stored packet names; two naming one row
    // conflict.
    rows[rowCount++] = CRSAlgorithmDecoder::Row{p->data[5], p->data + fec_dec::kParityHeader};
  }
  const bool lastParityStored = parities.Find(static_cast<uint16_t>(start + m - 1)) != nullptr;
  const bool solvable = consistent && near && present + parityCount >= n;
  // Reported before the returns below, so groups that cannot be solved reach the statistics as
  // well.
  stat_.OnGroup(n, m, present, parityCount, solvable, lastParityStored, start);
  if (!consistent) {
    decoder_.ReleaseUsed(0);
    return;
  }
  // Nothing is released here, so a later parity packet of the same group can try again.
  if (!solvable) return;

  bool lastParsed = true;
  if (missingCount > 0) {
    CFECDecoder::Group& group = decoder_.CurrentGroup();
    group.k = static_cast<uint8_t>(n);
    group.m = static_cast<uint8_t>(m);
    decoder_.SetupCode();
    uint8_t* out[fec_dec::kMaxGroup];
    for (int32_t i = 0; i < missingCount; ++i) out[i] = decoder_.WorkBuffer(i);
    // Output i receives the packet at place missing[i]. A failed decode returns before
    // ReleaseUsed, so the packets are not released as used.
    if (CRSAlgorithmDecoder::Decode(*decoder_.Field(), n, m, rows, rowCount, length, missing, missingCount, out) !=
        CRSAlgorithmDecoder::kDecoded) {
      return;
    }
    HandOut(*block, n, start, length, missing, missingCount, &lastParsed);
  }
  decoder_.SetUsedKeys(mediaKeys, present, parityKeys, parityCount);
  decoder_.ReleaseUsed(lastParsed ? 1 : 0);
}

// Turns work buffer i into the packet at start + missing[i] and queues it. One failure does not
// stop the loop, and lastParsed ends up describing only the last packet handled. A packet that
// parses but has a distant sequence number is dropped, yet still sets it to true.
void CFECDecParser::HandOut(const CDatBuf& parity, int32_t n, uint16_t start, int32_t length, const int32_t* missing,
                            int32_t missingCount, bool* lastParsed) {
  for (int32_t i = 0; i < missingCount; ++i) {
    const auto expected = static_cast<uint16_t>(start + missing[i]);
    CDatBuf* fresh = nullptr;
    if (TakeBlock(&fresh) != KAVO_OK || fresh == nullptr) {
      *lastParsed = false;
      continue;
    }
    QTPacketInfo info;
    const bool fits = fresh->Payload() != nullptr && length > 0 && length <= fec_dec::Capacity(*fresh);
    if (fits) {
      std::memcpy(fresh->Payload(), decoder_.WorkBuffer(i), static_cast<size_t>(length));
      fresh->length = length;
      // The parity packet supplies the sender and arrival data, since the lost packet never
      // arrived.
      fec_dec::CopyOrigin(parity, fresh);
    }
    if (!fits || CQTPacket::Parse(fresh->Payload(), length, &info) != 0) {
      KAVOLogPrint(1, __FILE__, __LINE__, "[ERROR] CFECDec: Recovery Redundant Packet Formate error [SN = %d]\n",
                   expected);
      errors_.fetch_or(kErrorRecovered);
      *lastParsed = false;
    } else if (std::abs(fec_dec::Distance(info.sequence, start)) < n) {
      // The test is nearness to start, not equality with expected: start 100 and N = 4 accept 97
      // to 103.
      QueuePacket(fresh);
      *lastParsed = true;
    } else {
      KAVOLogPrint(1, __FILE__, __LINE__, "[ERROR] CFECDec: Recovery Redundant Packet Formate error [SN = %d]\n",
                   info.sequence);
      KAVOLogPrint(1, __FILE__, __LINE__, "[ERROR] CFECDec: Recovery Redundant Packet Should be: [SN = %d, %d)]\n",
                   static_cast<uint16_t>(start - n), static_cast<uint16_t>(start + n));
      errors_.fetch_or(kErrorRecovered);
      *lastParsed = true;
    }
    fresh->Release();
  }
}

void CFECDecParser::UpdateBitRate(const CDatBuf& block) {
  if ((block.flags & KAVO_BUF_END_OF_STREAM) != 0) return;
  const uint8_t* bytes = fec_dec::Bytes(block);
  if (bytes == nullptr) return;
  QTPacketInfo info;
  if (CQTPacket::Parse(bytes, block.length, &info) != 0) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[CFECDecParser] Fmt error.\n");
    return;
  }
  if (info.version == 0 || info.version == 5 || (info.version == 1 && info.controlCode == 2)) {
    // A split packet is counted with its shortened length, because HandlePiggyback changed the
    // block before.
    stat_.OnBitRate(block.length, fec_dec::NowMs());
  }
}

int32_t CFECDecParser::ProcessOutput(int32_t pin, CDatBuf* buffer) {
  if (pin != 0 && pin != 1) return KAVO_INVALID_ARG;
  if (buffer == nullptr) return KAVO_NULL_POINTER;
  if (pin == 1) {
    if (!recordPending_) return KAVO_PULL_EMPTY;
    if (buffer->Payload() == nullptr || fec_dec::Capacity(*buffer) < 8) return KAVO_INVALID_ARG;
    std::memcpy(buffer->Payload(), pendingRecord_, sizeof(pendingRecord_));
    buffer->length = sizeof(pendingRecord_);
    recordPending_ = false;
    return KAVO_NO_MORE_ITEM;
  }
  CDatBuf* next = nullptr;
  queue_.Pop(&next);
  if (next == nullptr) return KAVO_PULL_EMPTY;
  CDatBuf::CopyAttr(next, buffer);
  next->Release();
  // The three words hold the state at the time of the pull, not when this packet arrived. With N =
  // 4 and M = 2 the last word is 6 after a packet of version 5 and 4 after a regular one.
  buffer->redundancyWord1 = stat_.BitRateClass();
  buffer->redundancyWord2 = groupM_;
  buffer->redundancyWord3 = piggyback_ ? groupN_ + groupM_ : groupN_;
  return queue_.Count() > 0 ? KAVO_MORE_ITEMS : KAVO_NO_MORE_ITEM;
}

int32_t CFECDecParser::QueuePacket(CDatBuf* block) { return queue_.Push(block); }

int32_t CFECDecParser::TakeBlock(CDatBuf** out) {
  if (out == nullptr) return KAVO_NULL_POINTER;
  *out = nullptr;
  if (Notify() == nullptr) return KAVO_GENERIC_ERROR;
  return Notify()->GetOutputBuffer(0, out);
}

// Keeps one record only: a new one replaces a record that pin 1 has not delivered yet.
int32_t CFECDecParser::PostRecord(const uint8_t* record) {
  if (record == nullptr) return KAVO_NULL_POINTER;
  std::memcpy(pendingRecord_, record, sizeof(pendingRecord_));
  recordPending_ = true;
  return KAVO_OK;
}

int32_t CFECDecParser::RaiseEvent(int32_t code, intptr_t record) {
  void* owner = owner_.load();
  KavoStatCallback callback = callback_.load();
  if (owner == nullptr || callback == nullptr) return KAVO_GENERIC_ERROR;
  if (code != kEventSenderFigures && code != kEventReportPacket) return KAVO_GENERIC_ERROR;
  intptr_t zero = 0;
  // Both pointers refer to local variables, so the receiver must not keep them after the call.
  return callback(owner, code, &record, &zero);
}

int32_t CFECDecParser::NotifyWindow(const FECWindowNotice& notice) {
  if (Notify() == nullptr) return KAVO_GENERIC_ERROR;
  return Notify()->SendDownstreamEvent(0, kWindowNoticeCode, reinterpret_cast<intptr_t>(&notice), 0);
}

void CFECDecParser::OnWindowNotice(const FECWindowNotice& notice) { NotifyWindow(notice); }

// Fills member storage, so the record stays readable through LastReport until the next report
// overwrites it.
void CFECDecParser::OnLossReport(const FECLossReport& report) {
  report_ = SenderStatRecord{};
  report_.kind = 0;
  report_.senderIdLow = report.keyLow;
  report_.senderIdHigh = report.keyHigh;
  report_.figureA = report.jitterMs;
  report_.figureB = report.durationMs;
  report_.figureC = report.runningSum;
  report_.lossRate = report.lossRate;
  report_.ratio = report.burst;
  report_.figureD = report.r1;
  report_.figureE = report.r2;
  report_.figureF = report.r3;
  report_.lossNumerator = report.heavyTotal;
  report_.lossDenominator = report.evaluatedTotal;
  reportEvent_ = KavoFecStatEvent{0, &report_};
  RaiseEvent(kEventSenderFigures, reinterpret_cast<intptr_t>(&reportEvent_));
}

int32_t CFECDecParser::Uninit() {
  queue_.Clear();
  return KAVO_OK;
}

// Unlike Reset alone, this also drops packets not yet pulled.
int32_t CFECDecParser::Start() {
  Reset();
  queue_.Clear();
  return KAVO_OK;
}

int32_t CFECDecParser::Stop() { return Start(); }
