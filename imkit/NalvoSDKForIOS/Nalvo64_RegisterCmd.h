// Nalvo64_RegisterCmd: the account service's registration commands, one
// self-delimited frame each way (start 2, the frame's length, version,
// command number, 4 reserved bytes, the body, end 3), carried as the body
// of a transfer under role 5513. One class per command number encodes its
// request and decodes its reply; the records (Nalvo64_RegTlv...) end the
// requests that describe the device. Used by SGNHelper's registration and
// password-reset flows. All integers are big-endian.
//
// Strings go out as their UTF-8 bytes behind a one-byte length: a text over
// 255 bytes does not fit, and encoding refuses it (-1) rather than cut it.
// The verify and commit steps encipher with the kit's TEA under the MD5 of
// the code; a commit without a token, and a commit's reply without a code,
// use the service's fallback key instead (16 ASCII hex characters, the
// server set's "registerFallbackKey" setting), and without that setting
// those do not encode or decode.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// ---- Records ----

class Nalvo64_RegTlv {
 public:
  virtual ~Nalvo64_RegTlv() = default;
  uint16_t tag_ = 0;
  // Appends the record; 0, or -1 when it does not fit its lengths.
  virtual int32_t encode(std::string* buffer) const;
};

// 1, n + 18, 16 reserved zero bytes, n (2 bytes), the application's full
// bundle identifier.
class Nalvo64_RegTlv_0x1 : public Nalvo64_RegTlv {
 public:
  Nalvo64_RegTlv_0x1() { tag_ = 1; }
  int32_t encode(std::string* buffer) const override;
  // The bytes it carries ("CFBundleIdentifier" of the main bundle).
  static std::string bundleIdentifier();
};

// 2, 4, the outside account type.
class Nalvo64_RegTlv_0x2 : public Nalvo64_RegTlv {
 public:
  Nalvo64_RegTlv_0x2() { tag_ = 2; }
  uint32_t accountType_ = 0;
  int32_t encode(std::string* buffer) const override;
};

// The tag, a one-byte length, the bytes.
class Nalvo64_RegTlv_Buff : public Nalvo64_RegTlv {
 public:
  static constexpr uint16_t kTagOpenAppid = 3;
  static constexpr uint16_t kTagOpenId = 4;
  static constexpr uint16_t kTagAccessToken = 5;
  std::string buff_;
  int32_t encode(std::string* buffer) const override;
};

using Nalvo64_RegTlvList = std::vector<std::shared_ptr<Nalvo64_RegTlv>>;

// ---- Commands ----

class Nalvo64_RegisterCmd {
 public:
  static constexpr uint8_t kStart = 2;
  static constexpr uint8_t kEnd = 3;
  static constexpr uint16_t kVersion = 1;
  static constexpr size_t kFrameOverhead = 13;  // start, length, version, command, 4+1, end
  static constexpr size_t kMaxCipher = 1024;
  static constexpr size_t kMaxPlainReply = 2048;
  static constexpr const char* kFallbackKeySetting = "registerFallbackKey";

  Nalvo64_RegisterCmd() = default;
  virtual ~Nalvo64_RegisterCmd() = default;

  uint16_t wVer = 0;
  uint16_t wCmd = 0;
  uint8_t cReplayCode = 0;
  std::string tokenData;
  std::string picData;
  std::string picSigData;
  std::string upSmsNo;
  std::string upSmsMsg;
  std::string jumpUrl;
  std::string noticeInfo;
  std::string returnInfo;

  // Appends the whole request frame: 0, or -1 when a field does not fit.
  virtual int32_t encode(std::string* buffer);
  void encodeRegHead(std::string* buffer, uint16_t bodyLength) const;
  // Appends the body; its length, or -1 when a field does not fit.
  virtual int32_t encodeRegBody(std::string* buffer);

  // Decodes a reply frame from the cursor (both advanced): 0; -1 for a
  // short or malformed frame or a wrong start byte; -2 for a wrong end
  // byte. Fields keep what was read up to a failure.
  virtual int32_t decode(const uint8_t** cursor, int32_t* length);
  int32_t decodeRegHead(const uint8_t** cursor, int32_t* length);
  virtual int32_t decodeRegBody(const uint8_t** cursor, int32_t* length);
  // The same on a whole reply.
  int32_t decode(const std::string& reply);

  int32_t decodeToken(const uint8_t** cursor, int32_t* length);
  int32_t decodeNoticeInfo(const uint8_t** cursor, int32_t* length);
  int32_t decodePic(const uint8_t** cursor, int32_t* length);
  int32_t decodeUpSms(const uint8_t** cursor, int32_t* length);
  int32_t decodeUrl(const uint8_t** cursor, int32_t* length);
  int32_t decodeReturnInfo(const uint8_t** cursor, int32_t* length);

  // The service's fallback key (16 bytes), or nothing when the server set
  // has none of that form.
  static std::optional<std::string> fallbackKey();
  // MD5 of the code's UTF-8 bytes.
  static std::string codeKey(const std::string& code);
  // MD5 of (MD5 of the password bytes, the number as 8 bytes).
  static std::string passwordKey(const std::string& password, uint64_t number);

 protected:
  explicit Nalvo64_RegisterCmd(uint16_t cmd) : wVer(kVersion), wCmd(cmd) {}
  // A frame whose reply is read without checking its first byte and
  // without its last (the step commands).
  int32_t decodeLoose(const uint8_t** cursor, int32_t* length);
  // Reply pieces shared by the families.
  int32_t decodeTimes(const uint8_t** cursor, int32_t* length, uint16_t* next, uint16_t* total);
  static int32_t skipRecords(const uint8_t** cursor, int32_t* length);
};

// Ask for a code: SMS registration. Its reply: code, times, token, notice.
class Nalvo64_RegisterCmd_0x21 : public Nalvo64_RegisterCmd {
 public:
  Nalvo64_RegisterCmd_0x21() : Nalvo64_RegisterCmd(0x21) {}
  uint32_t dwAccType = 0;
  std::string phoneNo;
  uint8_t cDevType = 4;
  std::string osVer;
  std::string appName;
  std::string appVer;
  uint32_t dwCountry = 0;
  uint32_t dwLang = 0;
  uint32_t dwSdkAppid = 0;
  std::string guid;
  uint16_t wNextResendTime = 0;
  uint16_t wTotalTimeOver = 0;
  Nalvo64_RegTlvList arrReqTlvs;

  int32_t encodeRegBody(std::string* buffer) override;
  int32_t decodeRegBody(const uint8_t** cursor, int32_t* length) override;

 protected:
  explicit Nalvo64_RegisterCmd_0x21(uint16_t cmd) : Nalvo64_RegisterCmd(cmd) {}
  // Records after 0x1: arrReqTlvs (none for 0x40).
  virtual const Nalvo64_RegTlvList* requestRecords() const { return &arrReqTlvs; }
};

// Ask for a code: password registration (as 0x21).
class Nalvo64_RegisterCmd_0x31 : public Nalvo64_RegisterCmd_0x21 {
 public:
  Nalvo64_RegisterCmd_0x31() : Nalvo64_RegisterCmd_0x21(0x31) {}
};

// Ask for a code: password reset (record 0x1 alone).
class Nalvo64_RegisterCmd_0x40 : public Nalvo64_RegisterCmd_0x21 {
 public:
  Nalvo64_RegisterCmd_0x40() : Nalvo64_RegisterCmd_0x21(0x40) {}

 protected:
  const Nalvo64_RegTlvList* requestRecords() const override { return nullptr; }
};

// Register a string account. Reply: code, salt, security bytes (skipped),
// token, notice.
class Nalvo64_RegisterCmd_0x61 : public Nalvo64_RegisterCmd {
 public:
  Nalvo64_RegisterCmd_0x61() : Nalvo64_RegisterCmd(0x61) {}
  uint32_t dwAccType = 0;
  std::string accountName;
  uint8_t cDevType = 4;
  std::string osVer;
  std::string appName;
  std::string appVer;
  uint32_t dwCountry = 0;
  uint32_t dwLang = 0;
  uint32_t dwSdkAppid = 0;
  std::string guid;
  std::string userPassword;  // never written to the frame
  uint64_t ddwSalt = 0;
  Nalvo64_RegTlvList arrReqTlvs;

  int32_t encodeRegBody(std::string* buffer) override;
  int32_t decodeRegBody(const uint8_t** cursor, int32_t* length) override;
};

// Ask again: token. Reply: code, times, token, notice.
class Nalvo64_RegisterCmd_0x24 : public Nalvo64_RegisterCmd {
 public:
  Nalvo64_RegisterCmd_0x24() : Nalvo64_RegisterCmd(0x24) {}
  uint16_t wNextResendTime = 0;
  uint16_t wTotalTimeOver = 0;

  int32_t encodeRegBody(std::string* buffer) override;
  int32_t decode(const uint8_t** cursor, int32_t* length) override;
  int32_t decodeRegBody(const uint8_t** cursor, int32_t* length) override;
  using Nalvo64_RegisterCmd::decode;

 protected:
  explicit Nalvo64_RegisterCmd_0x24(uint16_t cmd) : Nalvo64_RegisterCmd(cmd) {}
};
class Nalvo64_RegisterCmd_0x34 : public Nalvo64_RegisterCmd_0x24 {
 public:
  Nalvo64_RegisterCmd_0x34() : Nalvo64_RegisterCmd_0x24(0x34) {}
};
class Nalvo64_RegisterCmd_0x41 : public Nalvo64_RegisterCmd_0x24 {
 public:
  Nalvo64_RegisterCmd_0x41() : Nalvo64_RegisterCmd_0x24(0x41) {}
};

// Verify the code: token, and (token length, token) enciphered under the
// code key. Reply: code, salt (stored as the SMS-verify account number),
// token, notice.
class Nalvo64_RegisterCmd_0x25 : public Nalvo64_RegisterCmd {
 public:
  Nalvo64_RegisterCmd_0x25() : Nalvo64_RegisterCmd(0x25) {}
  std::string msgCode;
  std::string msgCodeMd5;
  uint64_t ddwSalt = 0;

  int32_t encodeRegBody(std::string* buffer) override;
  int32_t decode(const uint8_t** cursor, int32_t* length) override;
  int32_t decodeRegBody(const uint8_t** cursor, int32_t* length) override;
  using Nalvo64_RegisterCmd::decode;

 protected:
  explicit Nalvo64_RegisterCmd_0x25(uint16_t cmd) : Nalvo64_RegisterCmd(cmd) {}
};
class Nalvo64_RegisterCmd_0x35 : public Nalvo64_RegisterCmd_0x25 {
 public:
  Nalvo64_RegisterCmd_0x35() : Nalvo64_RegisterCmd_0x25(0x35) {}
};
class Nalvo64_RegisterCmd_0x42 : public Nalvo64_RegisterCmd_0x25 {
 public:
  Nalvo64_RegisterCmd_0x42() : Nalvo64_RegisterCmd_0x25(0x42) {}
};

// The commits of the code flows: token, and (token, 16, password key, 0)
// enciphered under the code key (the fallback key without a token). The
// reply's enciphered block (token, free signature, records) is read under
// the code key (the fallback key without a code); the token after it wins.
class Nalvo64_RegisterCommitCmd : public Nalvo64_RegisterCmd {
 public:
  std::string msgCode;
  std::string msgCodeMd5;
  std::string freeSigData;

  int32_t encodeRegBody(std::string* buffer) override;
  int32_t decode(const uint8_t** cursor, int32_t* length) override;
  int32_t decodeRegBody(const uint8_t** cursor, int32_t* length) override;
  using Nalvo64_RegisterCmd::decode;

 protected:
  explicit Nalvo64_RegisterCommitCmd(uint16_t cmd) : Nalvo64_RegisterCmd(cmd) {}
  virtual std::string passwordBytes() const = 0;
};

// SMS registration commit: the kit's own random password. Encoding it
// records the SMS-verified sign-in's flag and password digest.
class Nalvo64_RegisterCmd_0x26 : public Nalvo64_RegisterCommitCmd {
 public:
  Nalvo64_RegisterCmd_0x26() : Nalvo64_RegisterCommitCmd(0x26) {}
  std::string mPassWord;
  uint64_t ddwMUin = 0;  // never written to the frame
  int32_t encodeRegBody(std::string* buffer) override;

 protected:
  std::string passwordBytes() const override { return mPassWord; }
};

// Password registration and reset commits: the user's password.
class Nalvo64_RegisterCmd_0x36 : public Nalvo64_RegisterCommitCmd {
 public:
  Nalvo64_RegisterCmd_0x36() : Nalvo64_RegisterCommitCmd(0x36) {}
  std::string userPwd;

 protected:
  explicit Nalvo64_RegisterCmd_0x36(uint16_t cmd) : Nalvo64_RegisterCommitCmd(cmd) {}
  std::string passwordBytes() const override { return userPwd; }
};
class Nalvo64_RegisterCmd_0x43 : public Nalvo64_RegisterCmd_0x36 {
 public:
  Nalvo64_RegisterCmd_0x43() : Nalvo64_RegisterCmd_0x36(0x43) {}
};

// String-account commit: token, 16, password key (salted with the 0x61
// reply's salt), 0, in the clear (the transfer enciphers it). Reply: code,
// records (skipped), token, notice.
class Nalvo64_RegisterCmd_0x66 : public Nalvo64_RegisterCmd {
 public:
  Nalvo64_RegisterCmd_0x66() : Nalvo64_RegisterCmd(0x66) {}
  std::string userPassword;
  uint64_t ddwSalt = 0;
  std::string freeSigData;

  int32_t encodeRegBody(std::string* buffer) override;
  int32_t decode(const uint8_t** cursor, int32_t* length) override;
  int32_t decodeRegBody(const uint8_t** cursor, int32_t* length) override;
  using Nalvo64_RegisterCmd::decode;
};

struct Nalvo64_RegisterCmd_0x76ReqBody {
  uint32_t dwAccType = 0;
  int8_t cDevType = 4;
  std::string aDevOSVer;
  std::string aAppName;
  std::string aAppVersion;
  uint32_t dwCountry = 0;
  uint32_t dwLanguage = 0;
  uint32_t dwSdkAppid = 0;
  std::string aGUID;
  std::string aPwdMd5;
  int8_t cReserved = 0;
};

struct Nalvo64_RegisterCmd_0x76RspBody {
  int8_t cResultCode = 0;
  uint64_t ddwSalt = 0;
  uint64_t ddwRegTime = 0;
  std::string aUserId;
  int8_t cReserved = 0;
  std::string sPromptInfo;
};

// Guest registration: a random 16-character password whose digest goes
// out with the device fields.
class Nalvo64_RegisterCmd_0x76 : public Nalvo64_RegisterCmd {
 public:
  Nalvo64_RegisterCmd_0x76();
  std::string pwd;
  Nalvo64_RegisterCmd_0x76ReqBody reqBody;
  Nalvo64_RegisterCmd_0x76RspBody rspBody;

  int32_t encodeRegBody(std::string* buffer) override;
  int32_t decodeRegBody(const uint8_t** cursor, int32_t* length) override;
};
