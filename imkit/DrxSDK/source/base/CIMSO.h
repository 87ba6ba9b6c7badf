// CIMSO: the base of the transport's records that are kept as bytes (the
// SSO frames, the server lists, the server-list info table, the
// connection-mode info): each writes itself into a CDRXBufStream, tells its
// size and reads itself back. SerializeToString and ParseFromString turn any
// record of this shape (CAccountUin too, which has no base) into a new byte
// string and back.
#pragma once

#include <cstdint>
#include <string>

#include "imkit/DrxSDK/source/base/CDRXBufStream.h"

class CIMSO {
 public:
  virtual ~CIMSO() = default;
  virtual void Encode(CDRXBufStream& stream) const = 0;
  // The number of bytes Encode writes.
  virtual int32_t GetSize() const = 0;
  virtual bool Decode(CDRXBufStream& stream) = 0;
};

template <class Record>
std::string SerializeToString(const Record& record) {
  std::string bytes;
  CDRXBufStream stream(&bytes);
  record.Encode(stream);
  return bytes;
}

template <class Record>
bool ParseFromString(Record& record, const std::string& bytes) {
  std::string copy = bytes;
  CDRXBufStream stream(&copy);
  return record.Decode(stream);
}
