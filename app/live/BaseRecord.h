// BaseRecord and its record classes: one event of a live class's event
// file. A record is little-endian with no padding: int32 type, int32 length
// (the bytes after this field), int64 begin time, then the type's fields:
//   1 pause          int64 pause length (ms)
//   2 resume, 4 open sketchpad, 5 close sketchpad, 8 end: nothing
//   3 play video     the URL and a NUL (at most 83 URL bytes are written)
//   6 whiteboard     int32 n and one whole whiteboard frame of n bytes
//   7 chat           int32 n and the chat blob of n bytes (IMMsgRecord.h)
// Readers keep the low 32 bits of each time and sign-extend them; writers
// write the begin time so too, except the pause record, which writes both
// times whole. Custom data (the blob of types 6 and 7) is at most 16384
// bytes; a blob above 10240 bytes (the largest frame the whiteboard
// writes) or below 8 is refused on reading. Plain values; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

inline constexpr uint64_t kLiveRecordPause = 1;
inline constexpr uint64_t kLiveRecordResume = 2;
inline constexpr uint64_t kLiveRecordPlayVideo = 3;
inline constexpr uint64_t kLiveRecordOpenSketchpad = 4;
inline constexpr uint64_t kLiveRecordCloseSketchpad = 5;
inline constexpr uint64_t kLiveRecordWhiteBoard = 6;
inline constexpr uint64_t kLiveRecordChat = 7;
inline constexpr uint64_t kLiveRecordEnd = 8;
// Custom data longer than this is cut.
inline constexpr size_t kLiveRecordMaxCustomData = 16384;
// A blob outside 8 to this many bytes is refused on reading: the largest
// whiteboard frame (a 2,400-point stroke or its redo), so that every frame
// the recorder was handed reads back. The record's own 12-byte head lies
// outside it.
inline constexpr int32_t kLiveRecordMaxBlob = 10240;
// The URL bytes a play-video record holds.
inline constexpr size_t kLiveRecordMaxUrl = 83;

class BaseRecord {
 public:
  BaseRecord() = default;
  explicit BaseRecord(int64_t beginMS) : beginMS_(beginMS) {}
  virtual ~BaseRecord() = default;

  uint64_t type() const { return type_; }
  void setType(uint64_t type) { type_ = type; }
  int64_t beginMS() const { return beginMS_; }
  void setBeginMS(int64_t beginMS) { beginMS_ = beginMS; }

  // The whole record; none for the base.
  virtual std::optional<std::vector<uint8_t>> serials() const;
  // The record's bytes after its length field: YES with the fields set.
  // Nothing beyond `length` is read; a missing field refuses the record.
  virtual bool parseData(const uint8_t* data, int64_t length);

  // Copies at most 16384 bytes; no bytes or a count of 0 or less leaves no
  // custom data.
  void setCustomData(const uint8_t* data, int64_t length);
  const uint8_t* getCustomData() const { return customData_.empty() ? nullptr : customData_.data(); }
  int32_t getCustomDataLen() const { return static_cast<int32_t>(customData_.size()); }

 protected:
  // Type, length placeholder and begin time (low 32 bits, sign-extended).
  std::vector<uint8_t> head() const;
  // Writes the length field from the bytes that follow it.
  static void finish(std::vector<uint8_t>& bytes);
  // The begin time of a body; false when the body is shorter than `minimum`.
  bool parseBegin(const uint8_t* data, int64_t length, int64_t minimum);

  uint64_t type_ = 0;
  int64_t beginMS_ = 0;
  std::vector<uint8_t> customData_;
};

class PauseRecord : public BaseRecord {
 public:
  PauseRecord() { type_ = kLiveRecordPause; }
  PauseRecord(int64_t beginMS, int64_t pauseMs) : BaseRecord(beginMS), pauseMs_(pauseMs) { type_ = kLiveRecordPause; }
  int64_t pauseMs() const { return pauseMs_; }
  void setPauseMs(int64_t pauseMs) { pauseMs_ = pauseMs; }
  std::optional<std::vector<uint8_t>> serials() const override;
  bool parseData(const uint8_t* data, int64_t length) override;

 private:
  int64_t pauseMs_ = 0;
};

// The records that carry nothing but their time.
template <uint64_t kType>
class TimeOnlyRecord : public BaseRecord {
 public:
  TimeOnlyRecord() { type_ = kType; }
  explicit TimeOnlyRecord(int64_t beginMS) : BaseRecord(beginMS) { type_ = kType; }
  std::optional<std::vector<uint8_t>> serials() const override;
  bool parseData(const uint8_t* data, int64_t length) override;
};

class ResumeRecord : public TimeOnlyRecord<kLiveRecordResume> {
 public:
  using TimeOnlyRecord::TimeOnlyRecord;
};
class OpenSketchpadRecord : public TimeOnlyRecord<kLiveRecordOpenSketchpad> {
 public:
  using TimeOnlyRecord::TimeOnlyRecord;
};
class CloseSketchpadRecord : public TimeOnlyRecord<kLiveRecordCloseSketchpad> {
 public:
  using TimeOnlyRecord::TimeOnlyRecord;
};
class EndRecord : public TimeOnlyRecord<kLiveRecordEnd> {
 public:
  using TimeOnlyRecord::TimeOnlyRecord;
};

class PlayVideoRecord : public BaseRecord {
 public:
  PlayVideoRecord() { type_ = kLiveRecordPlayVideo; }
  // `url`: NUL-ended bytes, none for an empty URL.
  PlayVideoRecord(int64_t beginMS, const char* url);
  const std::string& url() const { return url_; }
  void setUrl(const std::string& url) { url_ = url; }
  std::optional<std::vector<uint8_t>> serials() const override;
  bool parseData(const uint8_t* data, int64_t length) override;

 private:
  std::string url_;
};

class WBDrawRecord : public BaseRecord {
 public:
  WBDrawRecord() { type_ = kLiveRecordWhiteBoard; }
  // The frame is copied into the custom data.
  WBDrawRecord(int64_t beginMS, const uint8_t* drawData, int64_t datalen);
  std::optional<std::vector<uint8_t>> serials() const override;
  // The frame must be a whiteboard action.
  bool parseData(const uint8_t* data, int64_t length) override;
};

// The record of type `type` (1 to 8) made empty; none for any other type.
std::unique_ptr<BaseRecord> LiveRecordOfType(uint64_t type);
// Custom-data records (6, 7) write int32 n and the data.
void LiveRecordWriteBlob(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& blob);
// Reads the int32 n and the n blob bytes that follow the begin time; false
// when n is outside 8 to kLiveRecordMaxBlob or the blob is not whole in
// the body.
bool LiveRecordReadBlob(const uint8_t* data, int64_t length, const uint8_t*& blob, int32_t& n);
