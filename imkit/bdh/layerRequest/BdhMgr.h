// BdhMgr: the big-data transfer's front door for the IM core, one per
// signed-in user object: uploads of pictures, files, voice clips and
// videos, answered through an ITransCallback.
//
// The transfer engine (connections, transactions, the worker thread) joins
// it with the transfer subsystem; until then the manager is never
// initialised, so every submission with a callback is refused at once with
// -988 "sdk not initialed" and nothing is transferred.
#pragma once

#include <cstdint>
#include <string>

#include "imkit/bdh/layerRequest/BdhCallbacks.h"

namespace openbdh {

inline constexpr int32_t kBdhErrParam = -989;
inline constexpr int32_t kBdhErrNotInitialised = -988;
inline constexpr const char* kBdhTextParam = "submit bdhup parameter error";
inline constexpr const char* kBdhTextNotInitialised = "sdk not initialed";

// Upload kinds.
inline constexpr uint32_t kBdhKindPicture = 0;
inline constexpr uint32_t kBdhKindFile = 1;
inline constexpr uint32_t kBdhKindVideo = 2;
inline constexpr uint32_t kBdhKindVoice = 3;

class BdhMgr {
 public:
  BdhMgr() = default;
  virtual ~BdhMgr() = default;
  BdhMgr(const BdhMgr&) = delete;
  BdhMgr& operator=(const BdhMgr&) = delete;

  // The new task id (positive), or a negative code; every refusal with a
  // callback is also reported at once through its onError. Without a
  // callback: -989 and nothing reported.
  virtual int32_t submitBdhUpTask(const std::string& path, uint32_t businessId,
                                  ITransCallback* callback, uint32_t kind, uint32_t level,
                                  int extra, const VideoUpReq* video);
  // Kind 2 with the record's path and business number at level 0; without
  // a record -989 and nothing reported.
  virtual int32_t uploadVideo(const VideoUpReq* request, ITransCallback* callback);

  // 0 when a submission's arguments are acceptable, else -989 (level above
  // 2, kind above 3, business number 0 or an empty path).
  static int32_t CheckUpTask(const std::string& path, uint32_t businessId, uint32_t kind,
                             uint32_t level);
};

}  // namespace openbdh
