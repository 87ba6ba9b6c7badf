// IMMsgRecord: the chat record of a live event file (type 7, BaseRecord.h).
// Its blob is the chat type as a little-endian int32, then the sender and
// the text, each as NUL-ended UTF-8; an absent sender or text is written
// empty. Plain value; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/live/BaseRecord.h"

class IMMsgRecord : public BaseRecord {
 public:
  IMMsgRecord() { type_ = kLiveRecordChat; }
  // The blob is copied into the custom data; the fields stay unset until
  // the record is parsed.
  IMMsgRecord(int64_t beginMS, const uint8_t* data, int64_t datalen);

  // The chat blob into `out` (replaced); its length is the result.
  static size_t strToBytes(std::vector<uint8_t>& out, int32_t ct, const std::optional<std::string>& sd,
                           const std::optional<std::string>& txt);

  int32_t c_type() const { return c_type_; }
  void setC_type(int32_t value) { c_type_ = value; }
  const std::string& sender() const { return sender_; }
  void setSender(const std::string& value) { sender_ = value; }
  const std::string& text() const { return text_; }
  void setText(const std::string& value) { text_ = value; }

  std::optional<std::vector<uint8_t>> serials() const override;
  // A sender or text without its NUL inside the blob refuses the record.
  bool parseData(const uint8_t* data, int64_t length) override;

 private:
  int32_t c_type_ = 0;
  std::string sender_;
  std::string text_;
};
