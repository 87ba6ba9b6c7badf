// BdhRequest and its six kinds: one frame sent to a big-data server and
// answered by one frame (a segment of a file, a transfer report, a
// heartbeat or a connection probe). The request worker owns every request
// and destroys it once, on the engine's worker thread; a request owns its
// last encoded frame and the segment it carries.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imkit/bdh/layerFileTransaction/DataTransInfo.h"

namespace openbdh {

class RequestEncoder;
class RequestWorker;

// Request kinds.
inline constexpr uint32_t kReqKindDetect = 0;
inline constexpr uint32_t kReqKindHeartBeat = 1;
inline constexpr uint32_t kReqKindDataUp = 2;
inline constexpr uint32_t kReqKindDataDown = 3;
inline constexpr uint32_t kReqKindLog = 4;
inline constexpr uint32_t kReqKindPassThrough = 5;

// Heartbeats and probes belong to no transaction.
inline constexpr uint32_t kNoTransaction = 0xFFFFFFFFu;

// Commands.
inline constexpr const char* kCmdDetect = "IMBDH.Detect";
inline constexpr const char* kCmdEcho = "IMBDH.Echo";
inline constexpr const char* kCmdLogUp = "IMBDH.LogUp";
inline constexpr const char* kCmdPicUp = "IMBDH.PicUp";
inline constexpr const char* kCmdPicDown = "IMBDH.PicDown";
inline constexpr const char* kCmdFileUp = "IMBDH.FileUp";
inline constexpr const char* kCmdVideoUp = "IMBDH.VideoUp";
inline constexpr const char* kCmdPttUp = "IMBDH.PttUp";

// Codes of prepareData.
inline constexpr int32_t kBdhErrNoSegment = -100;
inline constexpr int32_t kBdhErrEncode = -990;

inline constexpr int32_t kDefaultMaxTries = 10;
inline constexpr int32_t kPassThroughMaxTries = 2;

// Who the request is from and what it carries, as every kind is made.
struct BdhRequestArgs {
  std::string tinyid_text;
  uint32_t app_id = 0;
  std::string command;
  uint32_t business_id = 0;
  uint32_t trans_id = kNoTransaction;
  uint32_t seq = 0;
  std::unique_ptr<DataTransInfo> info;
};

class BdhRequest {
 public:
  BdhRequest(uint32_t kind, RequestWorker* owner, BdhRequestArgs args);
  virtual ~BdhRequest();
  BdhRequest(const BdhRequest&) = delete;
  BdhRequest& operator=(const BdhRequest&) = delete;

  // Encodes the request into its frame and shows it through `frame` and
  // `length`; 0 or a negative code. The base sends no body.
  virtual int32_t prepareData(RequestEncoder& codec, const uint8_t** frame, uint32_t* length);
  // How often a failed or timed-out request is handed to a connection.
  virtual int32_t getMaxTries() const { return kDefaultMaxTries; }
  // Has the codec encode the request with `body` into its frame, showing
  // the frame on success; the codec's code.
  int32_t encodeFrame(RequestEncoder& codec, const uint8_t* body, uint32_t bodyLength,
                      const uint8_t** outFrame, uint32_t* outLength);

  uint32_t tries = 0;
  uint32_t seq = 0;
  std::string tinyid_text;
  uint32_t app_id = 0;
  std::string command;
  uint32_t business_id = 0;
  std::vector<uint8_t> frame;
  std::unique_ptr<DataTransInfo> info;
  RequestWorker* owner = nullptr;
  // The connection it was last handed to; for heartbeats and probes the
  // one they are meant for.
  uint32_t conn_id = 0;
  uint32_t trans_id = kNoTransaction;
  uint32_t kind = 0;
  uint64_t start_tick = 0;
  uint64_t sent_tick = 0;
  uint64_t answered_tick = 0;
  // A frame was completely written at some hand-over: only written
  // requests time out.
  bool written = false;

};

class DetectRequest final : public BdhRequest {
 public:
  DetectRequest(RequestWorker* owner, BdhRequestArgs args);
};

class HeartBeatRequest final : public BdhRequest {
 public:
  HeartBeatRequest(RequestWorker* owner, BdhRequestArgs args);
};

// Carries a segment's bytes (picture, file, video or voice upload).
class DataUpRequest final : public BdhRequest {
 public:
  DataUpRequest(RequestWorker* owner, BdhRequestArgs args);
  int32_t prepareData(RequestEncoder& codec, const uint8_t** frame, uint32_t* length) override;
};

class DataDownRequest final : public BdhRequest {
 public:
  DataDownRequest(RequestWorker* owner, BdhRequestArgs args);
};

// Carries the transaction's transfer report and its terminating zero.
class LogRequest final : public BdhRequest {
 public:
  LogRequest(RequestWorker* owner, BdhRequestArgs args);
  int32_t prepareData(RequestEncoder& codec, const uint8_t** frame, uint32_t* length) override;
};

class PassThroughRequest final : public BdhRequest {
 public:
  PassThroughRequest(RequestWorker* owner, BdhRequestArgs args);
  int32_t prepareData(RequestEncoder& codec, const uint8_t** frame, uint32_t* length) override;
  int32_t getMaxTries() const override { return kPassThroughMaxTries; }
};

}  // namespace openbdh
