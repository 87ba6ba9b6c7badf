// The account service's side of the registration frames: reading the
// requests the login kit sends (the device block of the commands that
// start a flow, the token and enciphered part of the later steps, the
// string-account commit) and writing the replies (start 2, length, version
// 1, the command, 4 reserved bytes, the body, end 3). Internal to
// testnet/imserver; the readers take bytes from any client.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testnet {

// A request frame's command and body; nothing unless the bytes are one
// whole frame whose length field is its size.
struct RegisterFrame {
  uint16_t command = 0;
  std::string body;
};
std::optional<RegisterFrame> ReadRegisterFrame(const std::string& bytes);

// The device block of 0x21, 0x31, 0x40 and 0x61 (and its records, as
// (tag, bytes); record 0x1 keeps its bytes after the tag and length).
struct RegisterDeviceBlock {
  uint32_t accountType = 0;
  std::string name;  // phone number or account name
  uint8_t deviceType = 0;
  std::string osVersion;
  std::string appName;
  std::string appVersion;
  uint32_t country = 0;
  uint32_t language = 0;
  uint32_t appid = 0;
  std::string guid;
  std::vector<std::pair<uint8_t, std::string>> records;
};
std::optional<RegisterDeviceBlock> ReadRegisterDeviceBlock(const std::string& body);

// The guest registration's block (0x76): the device fields without a
// name (it stays empty), then the password's 16-byte digest and the
// records.
struct RegisterGuestBlock : RegisterDeviceBlock {
  std::string passwordMd5;
};
std::optional<RegisterGuestBlock> ReadRegisterGuestBlock(const std::string& body);

// The later steps: token, and (when `sealed`) a 2-byte length and that
// many enciphered bytes, the body's end.
struct RegisterStep {
  std::string token;
  std::string sealed;
};
std::optional<RegisterStep> ReadRegisterStep(const std::string& body, bool sealed);

// A deciphered verify block: (token length, token); the token.
std::optional<std::string> ReadRegisterVerifyBlock(const std::string& plain);
// A deciphered commit block, or the string account's commit body: (token
// length, token, 16, key, 0); the token and the 16-byte key.
std::optional<std::pair<std::string, std::string>> ReadRegisterCommitBlock(
    const std::string& plain);

// Writers of reply pieces.
void PutRegisterByte(std::string* out, uint8_t v);
void PutRegisterWord(std::string* out, uint16_t v);
void PutRegisterDDWord(std::string* out, uint64_t v);
void PutRegisterToken(std::string* out, const std::string& token);    // 1-byte length
void PutRegisterNotice(std::string* out, const std::string& notice);  // 2-byte length
std::string RegisterReplyFrame(uint16_t command, const std::string& body);

}  // namespace testnet
