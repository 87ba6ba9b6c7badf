// The three transfer callbacks of the file-transfer component: pictures,
// videos (which own the combined snapshot-and-video file) and files and
// sounds (which own a file written from the element's bytes). Each is made
// with new for one upload and deletes itself after its onError or
// onSuccess; progress goes to the user's notify on the transfer's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "imkit/bdh/layerRequest/BdhCallbacks.h"
#include "imkit/imcore/src/file_transfer/FileTransTypes.h"
#include "imkit/imcore/src/msg/Msg.h"
#include "msg.pb.h"

// The callbacks live in a namespace of their own: the user object's picture
// upload of the public layer has an adapter of the same name.
namespace imcore::filetrans {

// Shared by Upload and the callback: the task id the submission returned,
// so that a progress report that comes before Upload has written it into
// the element still carries it.
using TaskIdSlot = std::shared_ptr<std::atomic<int32_t>>;

class TransCallbackBase : public openbdh::ITransCallback {
 public:
  TransCallbackBase(std::string identifier, Msg msg, int32_t elemIndex, FileTransSuccFn onSucc,
                    FileTransErrFn onErr);
  void onProgress(uint32_t percent) override;
  const TaskIdSlot& task_id() const { return taskId_; }

 protected:
  // Adds the offset, logs `format`, calls the error callback.
  void Fail(const char* format, int32_t code, const std::string& text);

  std::string identifier_;
  // A handle, so the node stays alive until the terminal call.
  Msg msg_;
  int32_t elemIndex_;
  FileTransSuccFn onSucc_;
  FileTransErrFn onErr_;
  TaskIdSlot taskId_;
};

class PicUpCallBack final : public TransCallbackBase {
 public:
  using TransCallbackBase::TransCallbackBase;
  void onError(int32_t code, const std::string& text) override;
  void onSuccess(openbdh::DownloadInfo* info) override;
};

class VideoUpCallBack final : public TransCallbackBase {
 public:
  VideoUpCallBack(std::string identifier, Msg msg, int32_t elemIndex, std::string path,
                  uint32_t snapshotSize, uint32_t videoSize, FileTransSuccFn onSucc,
                  FileTransErrFn onErr);
  void onError(int32_t code, const std::string& text) override;
  void onSuccess(openbdh::DownloadInfo* info) override;

 private:
  std::string path_;
  uint32_t snapshotSize_;
  uint32_t videoSize_;
};

class FileUpCallBack final : public TransCallbackBase {
 public:
  FileUpCallBack(std::string identifier, Msg msg, int32_t elemIndex, std::string path,
                 int32_t dataSize, bool deleteFile, FileTransSuccFn onSucc, FileTransErrFn onErr);
  void onError(int32_t code, const std::string& text) override;
  void onSuccess(openbdh::DownloadInfo* info) override;

 private:
  void RemoveOwnFile() const;

 public:
  // The size of the element's in-memory bytes when the upload began.
  int32_t data_size() const { return dataSize_; }

 private:

  std::string path_;
  int32_t dataSize_;
  bool deleteFile_;
};

}  // namespace imcore::filetrans
