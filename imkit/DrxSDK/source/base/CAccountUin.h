// CAccountUin: the account-number record of one SSO exchange: a type (20
// by default, 0 in the heartbeat probe) and the number as decimal digits.
// Written by itself it is little-endian: total length (9 + digits), type,
// the digits' length, the digits; inside SSO frames the frame classes write
// the number instead. Copied by value.
#pragma once

#include <cstdint>
#include <string>

#include "imkit/DrxSDK/source/base/CDRXBufStream.h"

class CAccountUin {
 public:
  static constexpr uint8_t kDefaultType = 20;

  CAccountUin() = default;
  CAccountUin(uint8_t accountType, std::string number) : type(accountType), uin(std::move(number)) {}
  CAccountUin(const CAccountUin&) = default;
  CAccountUin& operator=(const CAccountUin&) = default;
  virtual ~CAccountUin() = default;

  virtual void Encode(CDRXBufStream& stream) const;
  virtual int32_t GetSize() const;
  // Fails when a length is negative or runs past the data, or when the
  // total length cannot hold the fields; bytes the total length counts
  // beyond the fields are skipped.
  virtual bool Decode(CDRXBufStream& stream);

  uint8_t type = kDefaultType;
  std::string uin;
};
