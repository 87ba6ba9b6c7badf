// SsoServerCodec: the access point's side of the SSO frames: reads a
// request frame (outer frame, decryption by encryption type, content head)
// and writes reply and push frames, all through the transport's own frame
// classes and its one TEA cipher. Owned by ImServer.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "testnet/imserver/ImServer.h"

namespace testnet {

// The session key of a D2 ticket, when the server issued it to that account.
using TicketKeyLookup = std::function<std::optional<std::string>(const std::string& ticket,
                                                                 const std::string& account)>;

// How a reply or push is sealed: the encryption type, its key (empty for
// type 0) and the outer frame's account.
struct SsoSeal {
  uint32_t version = 0;
  uint8_t encryptionType = 0;
  std::string key;
  uint8_t accountType = 0;
  std::string account;
};

class SsoServerCodec {
 public:
  SsoServerCodec(std::string defaultKey, TicketKeyLookup ticketKey);

  // Decodes one whole frame (with its length prefix). False with `why` set
  // when the frame, its encryption or its content head does not decode;
  // `seal` says how to answer it.
  bool decodeRequest(std::string_view frame, SsoRequestRecord* record, SsoSeal* seal,
                     std::string* why) const;

  // A whole reply or push frame (with its length prefix).
  std::string encodeResponse(const SsoSeal& seal, uint32_t sequence, const std::string& command,
                             const SsoReply& reply) const;

 private:
  std::string defaultKey_;
  TicketKeyLookup ticketKey_;
};

}  // namespace testnet
