#include "imkit/NalvoSDKForIOS/Nalvo64_RegisterCmd.h"

#include <cctype>

#include "imkit/NalvoSDKForIOS/Nalvo64_Functions.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_LogPrint.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_NalvoPlatformInfo.h"
#include "imkit/NalvoSDKForIOS/SGNHelper.h"
#include "platform/BuildSettings.h"
#include "platform/Bundle.h"
#include "platform/Text.h"

namespace {
namespace regcmd {

constexpr size_t kByteLimit = 255;
constexpr size_t kWordLimit = 65535;
constexpr size_t kKeySize = 16;
constexpr uint8_t kReservedLength = 4;
constexpr uint8_t kRecord0x1Overhead = 18;  // 16 reserved, 2 of length
constexpr uint8_t kDeviceType = 4;

void PutU8(std::string* out, uint8_t v) { out->push_back(char(v)); }
void PutU16(std::string* out, uint16_t v) {
  out->push_back(char(v >> 8));
  out->push_back(char(v & 0xff));
}
void PutU32(std::string* out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(char((v >> shift) & 0xff));
}
// A one-byte length and the bytes; false when they do not fit.
bool PutShort(std::string* out, const std::string& bytes) {
  if (bytes.size() > kByteLimit) {
    NALVO64_LOG(1, plat::text::format("field of %u bytes over a one-byte length",
                                      unsigned(bytes.size())));
    return false;
  }
  PutU8(out, uint8_t(bytes.size()));
  out->append(bytes);
  return true;
}

// `n` bytes at the cursor into `out`; -1 when fewer remain.
int32_t GetBytes(const uint8_t** cursor, int32_t* length, size_t n, std::string* out) {
  if (!cursor || !*cursor || !length || *length < 0 || size_t(*length) < n) return -1;
  if (out) out->assign(reinterpret_cast<const char*>(*cursor), n);
  *cursor += n;
  *length -= int32_t(n);
  return 0;
}

// The device block of the commands that start a flow: type, name, device
// type 4, three texts, country, language, appid, GUID, then record 0x1 and
// the records given.
bool PutDeviceBlock(std::string* out, uint32_t accType, const std::string& name,
                    const std::string& osVer, const std::string& appName,
                    const std::string& appVer, uint32_t country, uint32_t lang, uint32_t appid,
                    const std::string& guid, const Nalvo64_RegTlvList* records) {
  PutU32(out, accType);
  if (!PutShort(out, name)) return false;
  PutU8(out, kDeviceType);
  if (!PutShort(out, osVer) || !PutShort(out, appName) || !PutShort(out, appVer)) return false;
  PutU32(out, country);
  PutU32(out, lang);
  PutU32(out, appid);
  if (!PutShort(out, guid)) return false;
  const size_t count = 1 + (records ? records->size() : 0);
  if (count > kByteLimit) return false;
  PutU8(out, uint8_t(count));
  if (Nalvo64_RegTlv_0x1().encode(out) != 0) return false;
  if (records) {
    for (const auto& record : *records) {
      if (!record || record->encode(out) != 0) return false;
    }
  }
  return true;
}

std::optional<std::string> Encipher(const std::string& plain, const std::string& key) {
  auto sealed = Nalvo64_TeaEncryptBytes(plain, key);
  if (!sealed || sealed->size() > Nalvo64_RegisterCmd::kMaxCipher) return std::nullopt;
  return sealed;
}

void LogFrameLength(uint16_t cmd, size_t bodyLength) {
  NALVO64_LOG(4, plat::text::format("wCmd = %u(0x%x)", unsigned(cmd), unsigned(cmd)));
  const unsigned total = unsigned(bodyLength + Nalvo64_RegisterCmd::kFrameOverhead);
  NALVO64_LOG(4, plat::text::format("1+2+2+2+1+4+wBodyLen+1 = %u(0x%x)", total, total));
}

}  // namespace regcmd
}  // namespace

// ---- Records ----

int32_t Nalvo64_RegTlv::encode(std::string* buffer) const {
  if (!buffer) return -1;
  regcmd::PutU16(buffer, tag_);
  regcmd::PutU8(buffer, 0);
  return 0;
}

std::string Nalvo64_RegTlv_0x1::bundleIdentifier() { return plat::Bundle::main().bundleIdentifier(); }

int32_t Nalvo64_RegTlv_0x1::encode(std::string* buffer) const {
  if (!buffer) return -1;
  const std::string id = bundleIdentifier();
  if (id.size() + regcmd::kRecord0x1Overhead > regcmd::kByteLimit) return -1;
  regcmd::PutU8(buffer, uint8_t(tag_));
  regcmd::PutU8(buffer, uint8_t(id.size() + regcmd::kRecord0x1Overhead));
  buffer->append(16, '\0');
  regcmd::PutU16(buffer, uint16_t(id.size()));
  buffer->append(id);
  return 0;
}

int32_t Nalvo64_RegTlv_0x2::encode(std::string* buffer) const {
  if (!buffer) return -1;
  regcmd::PutU8(buffer, uint8_t(tag_));
  regcmd::PutU8(buffer, 4);
  regcmd::PutU32(buffer, accountType_);
  return 0;
}

int32_t Nalvo64_RegTlv_Buff::encode(std::string* buffer) const {
  if (!buffer) return -1;
  regcmd::PutU8(buffer, uint8_t(tag_));
  return regcmd::PutShort(buffer, buff_) ? 0 : -1;
}

// ---- The base command ----

int32_t Nalvo64_RegisterCmd::encode(std::string* buffer) {
  if (!buffer) return -1;
  std::string body;
  const int32_t bodyLength = encodeRegBody(&body);
  if (bodyLength < 0 || size_t(bodyLength) != body.size() ||
      body.size() + kFrameOverhead > regcmd::kWordLimit)
    return -1;
  NALVO64_LOG(4, plat::text::format("stx = %u", unsigned(kStart)));
  regcmd::PutU8(buffer, kStart);
  encodeRegHead(buffer, uint16_t(bodyLength));
  buffer->append(body);
  NALVO64_LOG(4, plat::text::format("etx = %u", unsigned(kEnd)));
  regcmd::PutU8(buffer, kEnd);
  return 0;
}

void Nalvo64_RegisterCmd::encodeRegHead(std::string* buffer, uint16_t bodyLength) const {
  regcmd::LogFrameLength(wCmd, bodyLength);
  regcmd::PutU16(buffer, uint16_t(bodyLength + kFrameOverhead));
  regcmd::PutU16(buffer, wVer);
  regcmd::PutU16(buffer, wCmd);
  regcmd::PutU8(buffer, regcmd::kReservedLength);
  regcmd::PutU32(buffer, 0);
}

int32_t Nalvo64_RegisterCmd::encodeRegBody(std::string*) { return 0; }

int32_t Nalvo64_RegisterCmd::decode(const std::string& reply) {
  const auto* cursor = reinterpret_cast<const uint8_t*>(reply.data());
  int32_t length = int32_t(reply.size());
  return decode(&cursor, &length);
}

int32_t Nalvo64_RegisterCmd::decode(const uint8_t** cursor, int32_t* length) {
  uint8_t start = 0;
  if (Nalvo64_GetChar(cursor, length, &start) != 0) return -1;
  if (start != kStart) {
    NALVO64_LOG(1, "stx error");
    return -1;
  }
  if (decodeRegHead(cursor, length) != 0 || decodeRegBody(cursor, length) != 0) return -1;
  uint8_t end = 0;
  if (Nalvo64_GetChar(cursor, length, &end) != 0) return -1;
  if (end != kEnd) {
    NALVO64_LOG(1, "etx error");
    return -2;
  }
  return 0;
}

int32_t Nalvo64_RegisterCmd::decodeLoose(const uint8_t** cursor, int32_t* length) {
  uint8_t start = 0;
  if (Nalvo64_GetChar(cursor, length, &start) != 0) return -1;
  if (decodeRegHead(cursor, length) != 0) return -1;
  return decodeRegBody(cursor, length);
}

int32_t Nalvo64_RegisterCmd::decodeRegHead(const uint8_t** cursor, int32_t* length) {
  uint16_t frameLength = 0;
  if (Nalvo64_GetWord(cursor, length, &frameLength) != 0) return -1;
  const uint32_t received = uint32_t(*length) + 3;
  if (frameLength != received) {
    NALVO64_LOG(1, plat::text::format("Register return pkg len error, recv=%u, pkghead=%u",
                                      received, unsigned(frameLength)));
    return -1;
  }
  uint8_t reserved = 0;
  if (Nalvo64_GetWord(cursor, length, &wVer) != 0 || Nalvo64_GetWord(cursor, length, &wCmd) != 0 ||
      Nalvo64_GetChar(cursor, length, &reserved) != 0)
    return -1;
  return regcmd::GetBytes(cursor, length, reserved, nullptr);
}

int32_t Nalvo64_RegisterCmd::decodeRegBody(const uint8_t**, int32_t*) { return 0; }

int32_t Nalvo64_RegisterCmd::decodeToken(const uint8_t** cursor, int32_t* length) {
  uint8_t n = 0;
  if (Nalvo64_GetChar(cursor, length, &n) != 0) return -1;
  return regcmd::GetBytes(cursor, length, n, &tokenData);
}

int32_t Nalvo64_RegisterCmd::decodeNoticeInfo(const uint8_t** cursor, int32_t* length) {
  uint16_t n = 0;
  if (Nalvo64_GetWord(cursor, length, &n) != 0) return -1;
  if (int32_t(n) > *length) {
    NALVO64_LOG(1, plat::text::format("ERROR notice len = %u, left = %u", unsigned(n),
                                      unsigned(*length)));
    return -1;
  }
  return regcmd::GetBytes(cursor, length, n, &noticeInfo);
}

int32_t Nalvo64_RegisterCmd::decodePic(const uint8_t** cursor, int32_t* length) {
  uint16_t n = 0;
  if (Nalvo64_GetWord(cursor, length, &n) != 0 ||
      regcmd::GetBytes(cursor, length, n, &picData) != 0 ||
      Nalvo64_GetWord(cursor, length, &n) != 0)
    return -1;
  return regcmd::GetBytes(cursor, length, n, &picSigData);
}

int32_t Nalvo64_RegisterCmd::decodeUpSms(const uint8_t** cursor, int32_t* length) {
  uint8_t n = 0;
  if (Nalvo64_GetChar(cursor, length, &n) != 0 ||
      regcmd::GetBytes(cursor, length, n, &upSmsNo) != 0 ||
      Nalvo64_GetChar(cursor, length, &n) != 0)
    return -1;
  return regcmd::GetBytes(cursor, length, n, &upSmsMsg);
}

int32_t Nalvo64_RegisterCmd::decodeUrl(const uint8_t** cursor, int32_t* length) {
  uint16_t n = 0;
  if (Nalvo64_GetWord(cursor, length, &n) != 0) return -1;
  return regcmd::GetBytes(cursor, length, n, &jumpUrl);
}

int32_t Nalvo64_RegisterCmd::decodeReturnInfo(const uint8_t** cursor, int32_t* length) {
  uint8_t n = 0;
  if (Nalvo64_GetChar(cursor, length, &n) != 0) return -1;
  return regcmd::GetBytes(cursor, length, n, &returnInfo);
}

int32_t Nalvo64_RegisterCmd::decodeTimes(const uint8_t** cursor, int32_t* length, uint16_t* next,
                                         uint16_t* total) {
  uint16_t t = 0;
  if (Nalvo64_GetWord(cursor, length, &t) != 0) return -1;
  if (t == 0) return 0;
  // Exactly the two times, whatever the section's length says.
  if (Nalvo64_GetWord(cursor, length, next) != 0) return -1;
  return Nalvo64_GetWord(cursor, length, total);
}

int32_t Nalvo64_RegisterCmd::skipRecords(const uint8_t** cursor, int32_t* length) {
  uint8_t count = 0;
  if (Nalvo64_GetChar(cursor, length, &count) != 0) return -1;
  for (uint8_t i = 0; i < count; ++i) {
    uint8_t tag = 0;
    uint8_t n = 0;
    if (Nalvo64_GetChar(cursor, length, &tag) != 0 || Nalvo64_GetChar(cursor, length, &n) != 0)
      return -1;
    NALVO64_LOG(4, plat::text::format("tlv tags %u, cTlvLen %u", unsigned(tag), unsigned(n)));
    if (regcmd::GetBytes(cursor, length, n, nullptr) != 0) return -1;
  }
  return 0;
}

std::optional<std::string> Nalvo64_RegisterCmd::fallbackKey() {
  const std::string key =
      plat::BuildSettings::shared().string(SGNHelper::settingPath(kFallbackKeySetting));
  if (key.size() != regcmd::kKeySize) return std::nullopt;
  for (char c : key) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return key;
}

std::string Nalvo64_RegisterCmd::codeKey(const std::string& code) {
  uint8_t digest[16];
  Nalvo64_MD5(digest, code.data(), code.size());
  return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

std::string Nalvo64_RegisterCmd::passwordKey(const std::string& password, uint64_t number) {
  return Nalvo64_SaltedPasswordKey(codeKey(password), number);
}

// ---- Asking for a code ----

int32_t Nalvo64_RegisterCmd_0x21::encodeRegBody(std::string* buffer) {
  const size_t before = buffer->size();
  if (!regcmd::PutDeviceBlock(buffer, dwAccType, phoneNo, osVer, appName, appVer, dwCountry, dwLang,
                              dwSdkAppid, guid, requestRecords()))
    return -1;
  return int32_t(buffer->size() - before);
}

int32_t Nalvo64_RegisterCmd_0x21::decodeRegBody(const uint8_t** cursor, int32_t* length) {
  if (Nalvo64_GetChar(cursor, length, &cReplayCode) != 0) return -1;
  NALVO64_LOG(3, plat::text::format("return 0x%0x cmd replaycode = 0x%u", unsigned(wCmd),
                                    unsigned(cReplayCode)));
  if (decodeTimes(cursor, length, &wNextResendTime, &wTotalTimeOver) != 0 ||
      decodeToken(cursor, length) != 0)
    return -1;
  return decodeNoticeInfo(cursor, length);
}

int32_t Nalvo64_RegisterCmd_0x61::encodeRegBody(std::string* buffer) {
  const size_t before = buffer->size();
  if (!regcmd::PutDeviceBlock(buffer, dwAccType, accountName, osVer, appName, appVer, dwCountry,
                              dwLang, dwSdkAppid, guid, &arrReqTlvs))
    return -1;
  return int32_t(buffer->size() - before);
}

int32_t Nalvo64_RegisterCmd_0x61::decodeRegBody(const uint8_t** cursor, int32_t* length) {
  uint16_t security = 0;
  if (Nalvo64_GetChar(cursor, length, &cReplayCode) != 0 ||
      Nalvo64_GetDDWord(cursor, length, &ddwSalt) != 0 ||
      Nalvo64_GetWord(cursor, length, &security) != 0 ||
      regcmd::GetBytes(cursor, length, security, nullptr) != 0 || decodeToken(cursor, length) != 0)
    return -1;
  return decodeNoticeInfo(cursor, length);
}

// ---- Asking again ----

int32_t Nalvo64_RegisterCmd_0x24::encodeRegBody(std::string* buffer) {
  const size_t before = buffer->size();
  if (!regcmd::PutShort(buffer, tokenData)) return -1;
  return int32_t(buffer->size() - before);
}

int32_t Nalvo64_RegisterCmd_0x24::decode(const uint8_t** cursor, int32_t* length) {
  return decodeLoose(cursor, length);
}

int32_t Nalvo64_RegisterCmd_0x24::decodeRegBody(const uint8_t** cursor, int32_t* length) {
  if (Nalvo64_GetChar(cursor, length, &cReplayCode) != 0) return -1;
  NALVO64_LOG(3, plat::text::format("return 0x2 cmd replaycode = 0x%u", unsigned(cReplayCode)));
  if (decodeTimes(cursor, length, &wNextResendTime, &wTotalTimeOver) != 0 ||
      decodeToken(cursor, length) != 0)
    return -1;
  return decodeNoticeInfo(cursor, length);
}

// ---- Verifying the code ----

int32_t Nalvo64_RegisterCmd_0x25::encodeRegBody(std::string* buffer) {
  const size_t before = buffer->size();
  msgCodeMd5 = codeKey(msgCode);
  std::string inner;
  if (!regcmd::PutShort(buffer, tokenData) || !regcmd::PutShort(&inner, tokenData)) return -1;
  const auto sealed = regcmd::Encipher(inner, msgCodeMd5);
  if (!sealed) return -1;
  regcmd::PutU16(buffer, uint16_t(sealed->size()));
  buffer->append(*sealed);
  return int32_t(buffer->size() - before);
}

int32_t Nalvo64_RegisterCmd_0x25::decode(const uint8_t** cursor, int32_t* length) {
  return decodeLoose(cursor, length);
}

int32_t Nalvo64_RegisterCmd_0x25::decodeRegBody(const uint8_t** cursor, int32_t* length) {
  if (Nalvo64_GetChar(cursor, length, &cReplayCode) != 0 ||
      Nalvo64_GetDDWord(cursor, length, &ddwSalt) != 0)
    return -1;
  NALVO64_LOG(3, plat::text::format("ddwSalt %llu ", static_cast<unsigned long long>(ddwSalt)));
  Nalvo64_NalvoPlatformInfo::shared().setDdwSmsVerifyLoginMUin(ddwSalt);
  if (decodeToken(cursor, length) != 0) return -1;
  return decodeNoticeInfo(cursor, length);
}

// ---- Committing a code flow ----

int32_t Nalvo64_RegisterCommitCmd::encodeRegBody(std::string* buffer) {
  const size_t before = buffer->size();
  msgCodeMd5 = codeKey(msgCode);
  std::optional<std::string> key = msgCodeMd5;
  if (tokenData.empty()) key = fallbackKey();
  if (!key) {
    NALVO64_LOG(1, "no fallback key for the commit");
    return -1;
  }
  const uint64_t number = Nalvo64_NalvoPlatformInfo::shared().ddwSmsVerifyLoginMUin();
  std::string inner;
  if (!regcmd::PutShort(buffer, tokenData) || !regcmd::PutShort(&inner, tokenData)) return -1;
  regcmd::PutU8(&inner, uint8_t(regcmd::kKeySize));
  inner += passwordKey(passwordBytes(), number);
  regcmd::PutU8(&inner, 0);
  const auto sealed = regcmd::Encipher(inner, *key);
  if (!sealed) return -1;
  regcmd::PutU16(buffer, uint16_t(sealed->size()));
  buffer->append(*sealed);
  return int32_t(buffer->size() - before);
}

int32_t Nalvo64_RegisterCommitCmd::decode(const uint8_t** cursor, int32_t* length) {
  return decodeLoose(cursor, length);
}

int32_t Nalvo64_RegisterCommitCmd::decodeRegBody(const uint8_t** cursor, int32_t* length) {
  uint16_t sealedLength = 0;
  if (Nalvo64_GetChar(cursor, length, &cReplayCode) != 0) return -1;
  NALVO64_LOG(4, plat::text::format("ReplyCode:%d", int(cReplayCode)));
  if (Nalvo64_GetWord(cursor, length, &sealedLength) != 0) return -1;
  if (sealedLength != 0) {
    std::string sealed;
    if (regcmd::GetBytes(cursor, length, sealedLength, &sealed) != 0) return -1;
    const std::optional<std::string> key = msgCode.empty() ? fallbackKey() : codeKey(msgCode);
    std::optional<std::string> block;
    if (key) block = Nalvo64_TeaDecryptBytes(sealed, *key);
    if (!block || block->size() > kMaxPlainReply) {
      NALVO64_LOG(4, plat::text::format("Decrypt error. content: %s",
                                        Nalvo64_BytesToHex(sealed.data(), sealed.size()).c_str()));
      return -1;
    }
    const auto* inner = reinterpret_cast<const uint8_t*>(block->data());
    int32_t left = int32_t(block->size());
    uint16_t sigLength = 0;
    if (decodeToken(&inner, &left) != 0 || Nalvo64_GetWord(&inner, &left, &sigLength) != 0 ||
        regcmd::GetBytes(&inner, &left, sigLength, &freeSigData) != 0 ||
        skipRecords(&inner, &left) != 0)
      return -1;
  }
  if (decodeToken(cursor, length) != 0) return -1;
  return decodeNoticeInfo(cursor, length);
}

int32_t Nalvo64_RegisterCmd_0x26::encodeRegBody(std::string* buffer) {
  const int32_t written = Nalvo64_RegisterCommitCmd::encodeRegBody(buffer);
  if (written < 0) return written;
  auto& info = Nalvo64_NalvoPlatformInfo::shared();
  info.setCSmsVerifyLoginFlag(1);
  info.setMVerifyLoginPassWordMd5(codeKey(mPassWord));
  return written;
}

// ---- Committing a string account ----

int32_t Nalvo64_RegisterCmd_0x66::encodeRegBody(std::string* buffer) {
  const size_t before = buffer->size();
  if (!regcmd::PutShort(buffer, tokenData)) return -1;
  regcmd::PutU8(buffer, uint8_t(regcmd::kKeySize));
  buffer->append(passwordKey(userPassword, ddwSalt));
  regcmd::PutU8(buffer, 0);
  return int32_t(buffer->size() - before);
}

int32_t Nalvo64_RegisterCmd_0x66::decode(const uint8_t** cursor, int32_t* length) {
  return decodeLoose(cursor, length);
}

int32_t Nalvo64_RegisterCmd_0x66::decodeRegBody(const uint8_t** cursor, int32_t* length) {
  if (Nalvo64_GetChar(cursor, length, &cReplayCode) != 0) return -1;
  NALVO64_LOG(4, plat::text::format("ReplyCode:%d", int(cReplayCode)));
  if (skipRecords(cursor, length) != 0 || decodeToken(cursor, length) != 0) return -1;
  return decodeNoticeInfo(cursor, length);
}

// ---- Guest registration ----

Nalvo64_RegisterCmd_0x76::Nalvo64_RegisterCmd_0x76() : Nalvo64_RegisterCmd(0x76) {
  auto& info = Nalvo64_NalvoPlatformInfo::shared();
  reqBody.cDevType = int8_t(regcmd::kDeviceType);
  reqBody.aDevOSVer = info.iosVer();
  const Json::Value name = plat::Bundle::main().objectForInfoDictionaryKey("CFBundleDisplayName");
  const Json::Value version = plat::Bundle::main().objectForInfoDictionaryKey("CFBundleVersion");
  reqBody.aAppName = name.isString() ? name.asString() : std::string();
  reqBody.aAppVersion = version.isString() ? version.asString() : std::string();
  reqBody.cReserved = 0;
  char random[16];
  if (Nalvo64_RandomString(random, sizeof random)) pwd.assign(random, sizeof random);
  reqBody.aPwdMd5 = codeKey(pwd);
}

int32_t Nalvo64_RegisterCmd_0x76::encodeRegBody(std::string* buffer) {
  // Without a random password the guest would be registered with the
  // digest of the empty text: refuse instead.
  if (pwd.empty()) return -1;
  const size_t before = buffer->size();
  regcmd::PutU32(buffer, reqBody.dwAccType);
  regcmd::PutU8(buffer, uint8_t(reqBody.cDevType));
  if (!regcmd::PutShort(buffer, reqBody.aDevOSVer) || !regcmd::PutShort(buffer, reqBody.aAppName) ||
      !regcmd::PutShort(buffer, reqBody.aAppVersion))
    return -1;
  regcmd::PutU32(buffer, reqBody.dwCountry);
  regcmd::PutU32(buffer, reqBody.dwLanguage);
  regcmd::PutU32(buffer, reqBody.dwSdkAppid);
  if (!regcmd::PutShort(buffer, reqBody.aGUID) || !regcmd::PutShort(buffer, reqBody.aPwdMd5))
    return -1;
  regcmd::PutU8(buffer, 1);
  if (Nalvo64_RegTlv_0x1().encode(buffer) != 0) return -1;
  return int32_t(buffer->size() - before);
}

int32_t Nalvo64_RegisterCmd_0x76::decodeRegBody(const uint8_t** cursor, int32_t* length) {
  uint8_t result = 0;
  if (Nalvo64_GetChar(cursor, length, &result) != 0) return -1;
  rspBody.cResultCode = int8_t(result);
  cReplayCode = result;
  uint8_t idLength = 0;
  if (Nalvo64_GetDDWord(cursor, length, &rspBody.ddwSalt) != 0 ||
      Nalvo64_GetDDWord(cursor, length, &rspBody.ddwRegTime) != 0 ||
      Nalvo64_GetChar(cursor, length, &idLength) != 0)
    return -1;
  if (int32_t(idLength) > *length) {
    NALVO64_LOG(1, plat::text::format("decode userid error, buf not enough, need:%d real:%d",
                                      int(idLength), int(*length)));
    return -1;
  }
  regcmd::GetBytes(cursor, length, idLength, &rspBody.aUserId);
  uint8_t count = 0;
  if (Nalvo64_GetChar(cursor, length, &count) != 0) return -1;
  auto notEnough = [&](int need) {
    NALVO64_LOG(1, plat::text::format("decode prompt error, buf not enough, need:%d real:%d", need,
                                      int(*length)));
    return -1;
  };
  for (uint8_t i = 0; i < count; ++i) {
    uint8_t tag = 0;
    uint8_t n = 0;
    if (Nalvo64_GetChar(cursor, length, &tag) != 0 || Nalvo64_GetChar(cursor, length, &n) != 0)
      return -1;
    if (int32_t(n) > *length) return notEnough(n);
    regcmd::GetBytes(cursor, length, n, nullptr);
  }
  uint16_t promptLength = 0;
  if (Nalvo64_GetWord(cursor, length, &promptLength) != 0) return -1;
  if (int32_t(promptLength) > *length) return notEnough(promptLength);
  regcmd::GetBytes(cursor, length, promptLength, &rspBody.sPromptInfo);
  noticeInfo = rspBody.sPromptInfo;
  return 0;
}
