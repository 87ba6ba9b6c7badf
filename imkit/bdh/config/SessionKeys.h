// SessionKeys: the session key (the abstracts' TEA key) and the transfer
// signature of the last key-and-address answer, and the fixed client text
// that every request head carries. Each transfer manager owns one. Written
// on the IM core's thread, read on the engine's worker thread, under the
// object's own lock; getters hand out copies.
#pragma once

#include <string>

#include "imkit/bdh/utils/CMutex.h"

namespace openbdh {

class SessionKeys {
 public:
  // The client text comes from the current server set's settings
  // ("bdhClientCode", 16 hexadecimal digits).
  SessionKeys();
  SessionKeys(const SessionKeys&) = delete;
  SessionKeys& operator=(const SessionKeys&) = delete;

  // Each value replaces the stored one only when it is not empty.
  void setSigAndKey(const std::string& sig, const std::string& key);
  std::string getSessionKey() const;
  std::string getTransferSig() const;
  std::string getClientCode() const;
  // A signature and a key of at least 16 bytes (the cipher's key size):
  // a shorter key would be padded, in effect a built-in key.
  bool isReady() const;

 private:
  mutable CMutex lock_;
  std::string session_key_;
  std::string transfer_sig_;
  std::string client_code_;
};

}  // namespace openbdh
