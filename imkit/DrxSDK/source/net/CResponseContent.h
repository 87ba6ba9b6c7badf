// CResponseContent: the content of one SSO response, carried (usually
// encrypted) as the body of a CResponseBase.
//
// Wire order (big-endian; docs/wire/sso-frames.md gives every byte): head
// length (u32 = 28 + the lengths of the three strings; counts itself);
// sequence number (u32); return code (u32, signed); error message, command,
// cookie (each a u32 length that counts itself, then the bytes);
// compression flag (u32: 0 the data as sent, 1 the data deflated with
// zlib); the data, not length-prefixed. Parsing inflates compressed data;
// the data() of a parsed content is always the plain data.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Compression flags of the response content.
inline constexpr uint32_t kSsoDataPlain = 0;
inline constexpr uint32_t kSsoDataZlib = 1;

class CResponseContent {
 public:
  // Most bytes a compressed body may inflate to; a larger one fails.
  static constexpr size_t kMaxInflatedSize = 16u * 1024 * 1024;

  int32_t seq() const { return seq_; }
  void setSeq(int32_t v) { seq_ = v; }
  int32_t retCode() const { return retCode_; }
  void setRetCode(int32_t v) { retCode_ = v; }
  const std::string& errMsg() const { return errMsg_; }
  void setErrMsg(std::string v) { errMsg_ = std::move(v); }
  const std::string& cmd() const { return cmd_; }
  void setCmd(std::string v) { cmd_ = std::move(v); }
  const std::string& cookie() const { return cookie_; }
  void setCookie(std::string v) { cookie_ = std::move(v); }
  const std::string& data() const { return data_; }
  void setData(std::string v) { data_ = std::move(v); }
  // Whether the parsed content came compressed.
  bool wasCompressed() const { return compressed_; }

  size_t HeadLength() const;
  // With `compress`, the data is deflated and flagged 1.
  std::string Serialize(bool compress = false) const;
  // False when a field runs past the data, a prefix is smaller than itself,
  // the head's fields do not end exactly at the head length, the flag is
  // unknown, or a compressed body does not inflate.
  bool Parse(std::string_view bytes);

 private:
  int32_t seq_ = 0;
  int32_t retCode_ = 0;
  std::string errMsg_;
  std::string cmd_;
  std::string cookie_;
  std::string data_;
  bool compressed_ = false;
};
