/*
 * Turns live-class events into bytes and back. Writing starts with the type, a zero length and the
 * begin time, appends the fields of the type, and lets finish() fill in the length last. For
 * reading, LiveRecordOfType() makes an empty record from the type, and its parseData() takes the
 * body that starts at the begin time, so body offsets are 8 less than offsets in the whole record.
 * Whiteboard records keep their frame in the shared custom data and use the blob helpers.
 */
#include "app/live/BaseRecord.h"

#include <cstring>

#include "app/live/IMMsgRecord.h"
#include "app/whiteboard/RoomMsg.h"

namespace baserecord {

static_assert(kLiveRecordMaxBlob == kRoomMsgMaxFrame, "a recorded frame reads back whole");

// Lowest byte first: 258 in 4 bytes becomes 02 01 00 00. A negative time cast to uint64_t keeps
// its two's complement bits.
void putLe(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The inverse of putLe(). It checks no bounds, so callers make sure that `bytes` bytes are
// readable.
uint64_t getLe(const uint8_t* at, int bytes) {
  uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= static_cast<uint64_t>(at[i]) << (8 * i);
  return value;
}

// The low 32 bits of a stored time, sign-extended.
int64_t time32(const uint8_t* at) { return static_cast<int32_t>(static_cast<uint32_t>(getLe(at, 4))); }

}  // namespace baserecord

std::optional<std::vector<uint8_t>> BaseRecord::serials() const { return std::nullopt; }

bool BaseRecord::parseData(const uint8_t*, int64_t) { return false; }

void BaseRecord::setCustomData(const uint8_t* data, int64_t length) {
  // Cleared before the checks, so refused input leaves no old data behind.
  customData_.clear();
  if (!data || length <= 0) return;
  const size_t count = static_cast<size_t>(std::min<int64_t>(length, kLiveRecordMaxCustomData));
  customData_.assign(data, data + count);
}

std::vector<uint8_t> BaseRecord::head() const {
  std::vector<uint8_t> bytes;
  bytes.reserve(32);
  baserecord::putLe(bytes, type_, 4);
  baserecord::putLe(bytes, 0, 4);
  // The time is narrowed to 32 bits and widened again, which matches what time32() reads back.
  // Values up to 2147483647 ms, about 24.8 days, survive; 2147483648 would be written as
  // -2147483648.
  baserecord::putLe(bytes, static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(beginMS_))), 8);
  return bytes;
}

void BaseRecord::finish(std::vector<uint8_t>& bytes) {
  // The type and length fields, 8 bytes together, are not counted: a time-only record of 16 bytes
  // gets length 8, a pause record of 24 gets 16. Call this after the last field is appended, on a
  // buffer that already holds those 8 bytes.
  const uint32_t length = static_cast<uint32_t>(bytes.size() - 8);
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<uint8_t>(length >> (8 * i));
}

bool BaseRecord::parseBegin(const uint8_t* data, int64_t length, int64_t minimum) {
  // On refusal beginMS_ keeps its value. `minimum` lets a caller ask for its own fixed fields in
  // the same check, as the pause record does with 16.
  if (!data || length < minimum || length < 8) return false;
  beginMS_ = baserecord::time32(data);
  return true;
}

std::optional<std::vector<uint8_t>> PauseRecord::serials() const {
  // head() is not used here because it would narrow the begin time; this record writes both times
  // in full 64 bits.
  std::vector<uint8_t> bytes;
  baserecord::putLe(bytes, type_, 4);
  baserecord::putLe(bytes, 0, 4);
  baserecord::putLe(bytes, static_cast<uint64_t>(beginMS_), 8);
  baserecord::putLe(bytes, static_cast<uint64_t>(pauseMs_), 8);
  finish(bytes);
  return bytes;
}

bool PauseRecord::parseData(const uint8_t* data, int64_t length) {
  if (!parseBegin(data, length, 16)) return false;
  pauseMs_ = baserecord::time32(data + 8);
  return true;
}

template <uint64_t kType>
std::optional<std::vector<uint8_t>> TimeOnlyRecord<kType>::serials() const {
  std::vector<uint8_t> bytes = head();
  finish(bytes);
  return bytes;
}

template <uint64_t kType>
bool TimeOnlyRecord<kType>::parseData(const uint8_t* data, int64_t length) {
  return parseBegin(data, length, 8);
}

// The template members are defined in this source file, so each type needs an explicit
// instantiation here to link. A new time-only record needs its own line.
template class TimeOnlyRecord<kLiveRecordResume>;
template class TimeOnlyRecord<kLiveRecordOpenSketchpad>;
template class TimeOnlyRecord<kLiveRecordCloseSketchpad>;
template class TimeOnlyRecord<kLiveRecordEnd>;

PlayVideoRecord::PlayVideoRecord(int64_t beginMS, const char* url) : BaseRecord(beginMS) {
  type_ = kLiveRecordPlayVideo;
  if (url) url_ = url;
}

std::optional<std::vector<uint8_t>> PlayVideoRecord::serials() const {
  std::vector<uint8_t> bytes = head();
  // A longer URL is cut so the record keeps its fixed-size form.
  const size_t count = std::min(url_.size(), kLiveRecordMaxUrl);
  bytes.insert(bytes.end(), url_.begin(), url_.begin() + static_cast<std::ptrdiff_t>(count));
  bytes.push_back(0);
  finish(bytes);
  return bytes;
}

bool PlayVideoRecord::parseData(const uint8_t* data, int64_t length) {
  if (!parseBegin(data, length, 8)) return false;
  const uint8_t* start = data + 8;
  const size_t rest = static_cast<size_t>(length - 8);
  // The search stays inside the body, so a URL without its NUL is refused instead of being read
  // past the end. A body of just 8 bytes fails here too, while an empty URL still needs its NUL.
  const void* nul = std::memchr(start, 0, rest);
  if (!nul) return false;
  url_.assign(reinterpret_cast<const char*>(start), static_cast<const uint8_t*>(nul) - start);
  return true;
}

WBDrawRecord::WBDrawRecord(int64_t beginMS, const uint8_t* drawData, int64_t datalen) : BaseRecord(beginMS) {
  type_ = kLiveRecordWhiteBoard;
  setCustomData(drawData, datalen);
}

std::optional<std::vector<uint8_t>> WBDrawRecord::serials() const {
  std::vector<uint8_t> bytes = head();
  LiveRecordWriteBlob(bytes, customData_);
  finish(bytes);
  return bytes;
}

bool WBDrawRecord::parseData(const uint8_t* data, int64_t length) {
  const uint8_t* frame = nullptr;
  int32_t n = 0;
  if (!parseBegin(data, length, 8) || !LiveRecordReadBlob(data, length, frame, n)) return false;
  // What follows the frame's header must parse as a room message before anything is stored; the
  // frame is then kept whole, header included.
  if (!ParseRoomMsg(frame + RoomMsgHeaderSize(), static_cast<size_t>(n) - RoomMsgHeaderSize())) return false;
  setCustomData(frame, n);
  return true;
}

void LiveRecordWriteBlob(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& blob) {
  // A 100-byte blob after head() gives 16 + 4 + 100 = 120 bytes, so finish() writes 112.
  baserecord::putLe(bytes, static_cast<uint32_t>(blob.size()), 4);
  bytes.insert(bytes.end(), blob.begin(), blob.end());
}

bool LiveRecordReadBlob(const uint8_t* data, int64_t length, const uint8_t*& blob, int32_t& n) {
  if (length < 12) return false;
  n = static_cast<int32_t>(static_cast<uint32_t>(baserecord::getLe(data + 8, 4)));
  // n comes from the data, so it is checked before use; a negative n fails the lower bound. The 12
  // bytes are the begin time and n itself: a body of 112 allows n up to 100.
  if (n > kLiveRecordMaxBlob || n < 8 || n > length - 12) return false;
  // The blob points into the caller's buffer and is not a copy, so use or copy it while that
  // buffer lives.
  blob = data + 12;
  return true;
}

// Each stored type needs a case here; for any other value the caller gets null and must check for
// it.
std::unique_ptr<BaseRecord> LiveRecordOfType(uint64_t type) {
  switch (type) {
    case kLiveRecordPause: return std::make_unique<PauseRecord>();
    case kLiveRecordResume: return std::make_unique<ResumeRecord>();
    case kLiveRecordPlayVideo: return std::make_unique<PlayVideoRecord>();
    case kLiveRecordOpenSketchpad: return std::make_unique<OpenSketchpadRecord>();
    case kLiveRecordCloseSketchpad: return std::make_unique<CloseSketchpadRecord>();
    case kLiveRecordWhiteBoard: return std::make_unique<WBDrawRecord>();
    case kLiveRecordChat: return std::make_unique<IMMsgRecord>();
    case kLiveRecordEnd: return std::make_unique<EndRecord>();
    default: return nullptr;
  }
}
