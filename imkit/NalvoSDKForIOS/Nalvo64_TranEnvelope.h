// Nalvo64_TranEnvelope: the bytes of one transfer inside the login
// service's transfer command, in both directions. A request names the
// client (version, public number, type), the application and the role,
// says whether its body is ciphered under the key agreed with the service
// (and then carries the client's compressed public key) or under a fresh
// key carried beside it, and ends with records (the service's 0x172
// signature once one was given). A reply carries the service's result
// code, the body ciphered under the request's key, and records.
// Layouts: docs/wire/login.md, "Transfer envelope". Used by the transfer
// engine and by the loopback access point.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Nalvo64_TranRecord {
  uint16_t tag = 0;
  std::string value;
  bool operator==(const Nalvo64_TranRecord&) const = default;
};

struct Nalvo64_TranRequestEnvelope {
  static constexpr uint8_t kVersion = 1;
  static constexpr uint8_t kFormPlain = 0;
  static constexpr uint8_t kFormKeyAgreement = 1;
  static constexpr size_t kBodyKeySize = 16;
  static constexpr size_t kPublicKeySize = 25;

  uint32_t clientVersion = 0;
  uint32_t pubNo = 0;
  uint32_t clientType = 0;
  uint32_t appid = 0;
  uint16_t role = 0;
  uint8_t form = kFormPlain;
  // Plain form: the 16-byte body key; key agreement: the client's public
  // key, compressed (25 bytes).
  std::string key;
  std::string cipheredBody;
  std::vector<Nalvo64_TranRecord> records;

  // Nothing when a field does not fit its length (key over 255 bytes, body
  // over 65535, more than 255 records or a record over 65535).
  std::optional<std::string> encode() const;
  // Nothing unless the bytes are exactly one request of this version.
  static std::optional<Nalvo64_TranRequestEnvelope> decode(const std::string& bytes);
};

struct Nalvo64_TranReplyEnvelope {
  static constexpr uint8_t kVersion = 1;
  // The service does not take key agreement for the request.
  static constexpr uint32_t kCodeNoKeyAgreement = 180;
  // The signature record the service may add to a reply.
  static constexpr uint16_t kSigRecordTag = 0x172;

  uint32_t code = 0;
  std::string cipheredBody;  // empty: no body
  std::vector<Nalvo64_TranRecord> records;

  std::optional<std::string> encode() const;
  static std::optional<Nalvo64_TranReplyEnvelope> decode(const std::string& bytes);
  std::optional<std::string> record(uint16_t tag) const;
};

// The body under the envelope's 16-byte key (the kit's TEA); nothing for a
// key of another size or, deciphering, bytes that do not decipher.
std::optional<std::string> Nalvo64_TranSeal(const std::string& body, const std::string& key);
std::optional<std::string> Nalvo64_TranOpen(const std::string& ciphered, const std::string& key);

// The command of a request that is an OIDB frame (the head's command) or a
// registration frame (its command number); nothing for bytes that are not
// a whole frame of that kind.
std::optional<uint32_t> Nalvo64_OidbFrameCommand(const std::string& data);
std::optional<uint16_t> Nalvo64_RegisterFrameCommand(const std::string& data);
