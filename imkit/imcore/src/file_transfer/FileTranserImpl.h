// FileTranserImpl: one signed-in user's uploads of the pictures, files,
// sounds and videos of outgoing messages through the big-data transfer.
// It picks the file to send (the element's own file, one written from the
// element's bytes, or one joining a video's snapshot and video), submits
// it, stores the transfer's task id in the element and turns the
// transfer's answer into one of the caller's two callbacks. The user
// object owns it; the upload task of the send path is its caller.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "imkit/imcore/src/file_transfer/FileTransTypes.h"

namespace imcore {

class Msg;
namespace pb {
class Msg_Elem;
}

class FileTranserImpl {
 public:
  explicit FileTranserImpl(std::string identifier);

  // Exactly one of the callbacks is called once for every call, before
  // this returns or later on the transfer's thread; both must be set. The
  // element is the caller's copy of the message's element at the index;
  // the transfer's task id is written into the message's own element there
  // under the node's lock. False when the file to send could not be
  // produced.
  bool Upload(TransFileType type, const Msg& msg, const pb::Msg_Elem& elem, int32_t elemIndex,
              FileTransSuccFn onSucc, FileTransErrFn onErr);
  // The picture followed by the video in one new file of the folder; its
  // path and the two byte counts, or "" when a source is missing or the
  // file cannot be written.
  std::string GetVideoFile(const std::string& folder, const std::string& videoPath,
                           uint32_t& videoSize, const std::string& picPath, uint32_t& picSize);
  // The bytes in one new file of the folder, or "" when it cannot be
  // written in full (nothing is left behind then).
  std::string GetDataFile(const std::string& folder, const std::string& data);
  void SetCachePath(const std::string& path);
  std::string cache_path() const;

 private:
  bool UploadFileOrSound(TransFileType type, const Msg& msg, const pb::Msg_Elem& elem,
                         int32_t elemIndex, const FileTransSuccFn& onSucc,
                         const FileTransErrFn& onErr);

  std::string identifier_;
  mutable std::mutex mutex_;
  std::string cachePath_;
};

}  // namespace imcore
