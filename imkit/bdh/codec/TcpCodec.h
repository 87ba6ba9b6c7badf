// TcpCodec: the frame codec of one transfer connection, owned by that
// connection. It turns a request into the bytes of one request frame
// ("(", head length, body length, head, body, ")"), cuts the bytes read on
// the connection into reply frames and reads each into an answer for the
// request worker. Request abstracts are enciphered, reply abstracts
// deciphered, under the session key of the manager's `SessionKeys`, copied
// at each data request it encodes. Worker thread only; no lock.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "imkit/bdh/layerRequest/RequestEncoder.h"

namespace corvane::im {
class BdhRspHead;
}  // namespace corvane::im

namespace openbdh {

class BdhResponse;
class ServerConf;
class SessionKeys;
class TcpConnection;

// The smallest frame: empty head and body.
inline constexpr uint32_t kMinPackLen = 10;
// Unconsumed received bytes the codec looks at, at most.
inline constexpr uint32_t kMaxPendingBytes = 0x100000;
inline constexpr uint8_t kFrameStart = 0x28;  // "("
inline constexpr uint8_t kFrameEnd = 0x29;    // ")"

// Codes of encode, decode and decodePackage.
inline constexpr int32_t kCodecErrNoRequest = -1;
inline constexpr int32_t kCodecErrHeadSerialise = -9;
inline constexpr int32_t kCodecErrNoBytes = -2;
inline constexpr int32_t kCodecErrBrokenStream = -3;
inline constexpr int32_t kCodecErrTooManyBytes = -1;
inline constexpr int32_t kCodecErrFirstByte = -2;
inline constexpr int32_t kCodecErrHeadParse = -5;
inline constexpr int32_t kCodecErrLastByte = -6;
inline constexpr int32_t kCodecErrNoCommHead = -7;
// Codes of the reply readers.
inline constexpr int32_t kCodecErrPicDecrypt = -8;
inline constexpr int32_t kCodecErrPicParse = -9;
inline constexpr int32_t kCodecErrFileDecrypt = -10;
inline constexpr int32_t kCodecErrFileParse = -11;
inline constexpr int32_t kCodecErrVideoDecrypt = -12;
inline constexpr int32_t kCodecErrVideoParse = -13;
inline constexpr int32_t kCodecErrPttDecrypt = -12;
inline constexpr int32_t kCodecErrPttParse = -13;

// What every request head carries as its client version.
inline constexpr const char* kBdhClientVersion = "1.9";
inline constexpr uint32_t kBdhClientType = 2;
inline constexpr uint32_t kBdhPicTag = 1;

class TcpCodec final : public RequestEncoder {
 public:
  using ResponseList = std::list<std::unique_ptr<BdhResponse>>;

  // `connection` gives every answer its id (0 without one); keys and
  // servers are the manager's, read at each encode. None is owned.
  TcpCodec(TcpConnection* connection, const SessionKeys* keys, const ServerConf* servers);
  ~TcpCodec() override;
  TcpCodec(const TcpCodec&) = delete;
  TcpCodec& operator=(const TcpCodec&) = delete;

  // The request's frame with `body` into `frame` (replacing what was
  // there); 0, -1 without a request, -9 when the head does not serialise.
  int32_t encode(BdhRequest& request, const uint8_t* body, uint32_t bodyLength,
                 std::vector<uint8_t>* frame) override;
  // The same, through a pointer (null: -1).
  int32_t encode(BdhRequest* request, const uint8_t* body, uint32_t bodyLength,
                 std::vector<uint8_t>* frame);

  // Cuts `bytes` (after what is pending) into answers, which the response
  // list then holds; 0, -2 for no bytes, -3 for a broken stream (nothing
  // is kept pending or listed then).
  int32_t decode(const uint8_t* bytes, uint32_t length);
  // One frame from the front of `bytes`: its length, 0 while incomplete,
  // or a negative code.
  int32_t decodePackage(const uint8_t* bytes, uint32_t length);

  // The reply readers: 0 or a negative code.
  int32_t decodePicUpRsp(const corvane::im::BdhRspHead& head, BdhResponse& answer);
  int32_t decodeFileUpRsp(const corvane::im::BdhRspHead& head, BdhResponse& answer);
  int32_t decodeVideoUpRsp(const corvane::im::BdhRspHead& head, BdhResponse& answer);
  int32_t decodePttUpRsp(const corvane::im::BdhRspHead& head, BdhResponse& answer);
  int32_t decodePicDownRsp(const corvane::im::BdhRspHead& head, BdhResponse& answer);
  int32_t decodePassThroughRsp(const corvane::im::BdhRspHead& head, BdhResponse& answer);

  // The answers of the last decode; the receiver moves them out.
  ResponseList& responses() { return responses_; }
  size_t pendingLength() const { return pending_.size(); }
  const std::string& keyCopy() const { return key_copy_; }

 private:
  // Deciphers an abstract under the key copy; false when it does not.
  bool decipher(const std::string& sealed, std::string* plain) const;
  std::string encipher(const std::string& plain);

  ResponseList responses_;
  std::vector<uint8_t> pending_;
  std::string key_copy_;
  TcpConnection* connection_ = nullptr;
  const SessionKeys* keys_ = nullptr;
  const ServerConf* servers_ = nullptr;
};

}  // namespace openbdh
