/*
 * Carries the transfer's answers for one upload back to the caller. Progress goes to the user's
 * notify, while an error or success ends the object: it removes a file generated for the upload,
 * calls the caller's function and deletes itself. The deletion has to be the last step, because
 * the function objects and the message handle are members.
 */
#include "imkit/imcore/src/file_transfer/TransCallbacks.h"

#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/INotify.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/UserImp.h"
#include "platform/FileManager.h"

namespace imcore::filetrans {

TransCallbackBase::TransCallbackBase(std::string identifier, Msg msg, int32_t elemIndex,
                                     FileTransSuccFn onSucc, FileTransErrFn onErr)
    : identifier_(std::move(identifier)),
      msg_(std::move(msg)),
      elemIndex_(elemIndex),
      onSucc_(std::move(onSucc)),
      onErr_(std::move(onErr)),
      taskId_(std::make_shared<std::atomic<int32_t>>(0)) {}

// The local shared pointer keeps the user object alive during the call. Without a notify the
// report is dropped.
void TransCallbackBase::onProgress(uint32_t percent) {
  std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(identifier_);
  INotify* notify = user->GetNotify();
  if (notify == nullptr) return;
  notify->OnUploadProgress(msg_, elemIndex_, taskId_->load(), static_cast<int>(percent));
}

// The format must take an int and then a string. A transfer code of 7, for example, is logged and
// reported as 115007. The object still exists afterwards; the calling onError deletes it.
void TransCallbackBase::Fail(const char* format, int32_t code, const std::string& text) {
  const int total = code + kBdhCodeOffset;
  IMCORE_LOGI(format, total, text.c_str());
  if (onErr_) onErr_(total, text);
}

void PicUpCallBack::onError(int32_t code, const std::string& text) {
  Fail("PicUp failed|code: %d|desc: %s", code, text);
  delete this;
}

void PicUpCallBack::onSuccess(openbdh::DownloadInfo* info) {
  FileTransSuccParam param;
  // The transfer's result is passed through as it came, null included.
  param.result = info;
  if (onSucc_) onSucc_(param);
  delete this;
}

VideoUpCallBack::VideoUpCallBack(std::string identifier, Msg msg, int32_t elemIndex,
                                 std::string path, uint32_t snapshotSize, uint32_t videoSize,
                                 FileTransSuccFn onSucc, FileTransErrFn onErr)
    : TransCallbackBase(std::move(identifier), std::move(msg), elemIndex, std::move(onSucc),
                        std::move(onErr)),
      path_(std::move(path)),
      snapshotSize_(snapshotSize),
      videoSize_(videoSize) {}

void VideoUpCallBack::onError(int32_t code, const std::string& text) {
  // Removed before the caller hears of the error, so the joined file is already gone if the caller
  // starts a new upload from its callback.
  plat::FileManager::removeItem(path_);
  Fail("VideoUp failed|code: %d|desc: %s", code, text);
  delete this;
}

void VideoUpCallBack::onSuccess(openbdh::DownloadInfo* info) {
  IMCORE_LOGI("VideoUp succ");
  plat::FileManager::removeItem(path_);
  // The sizes the server reports are replaced by what was measured here.
  openbdh::DownloadInfo measured;
  if (info != nullptr) {
    // Works on a copy, which leaves the transfer's own object unchanged. The copy is a local,
    // hence the result pointer ends with the callback.
    measured = *info;
    for (openbdh::DownloadEntry& entry : measured.entries) {
      // If the snapshot was measured at 100 bytes and the server reports 0, the caller sees 100.
      // Entries of other types keep their size.
      if (entry.type == openbdh::kEntryVideoSnapshot) entry.size = snapshotSize_;
      if (entry.type == openbdh::kEntryVideo) entry.size = videoSize_;
    }
  }
  FileTransSuccParam param;
  param.result = info != nullptr ? &measured : nullptr;
  if (onSucc_) onSucc_(param);
  delete this;
}

FileUpCallBack::FileUpCallBack(std::string identifier, Msg msg, int32_t elemIndex,
                               std::string path, int32_t dataSize, bool deleteFile,
                               FileTransSuccFn onSucc, FileTransErrFn onErr)
    : TransCallbackBase(std::move(identifier), std::move(msg), elemIndex, std::move(onSucc),
                        std::move(onErr)),
      path_(std::move(path)),
      dataSize_(dataSize),
      deleteFile_(deleteFile) {}

void FileUpCallBack::RemoveOwnFile() const {
  // The flag is true when Upload wrote the file from the element's bytes; a user's own file is
  // left in place.
  if (deleteFile_) plat::FileManager::removeItem(path_);
}

void FileUpCallBack::onError(int32_t code, const std::string& text) {
  RemoveOwnFile();
  Fail("File failed|code: %d|desc: %s", code, text);
  delete this;
}

void FileUpCallBack::onSuccess(openbdh::DownloadInfo* info) {
  IMCORE_LOGI("FileUp succ!");
  RemoveOwnFile();
  FileTransSuccParam param;
  // Just the id is handed on and result stays null. Without an info the upload still counts as a
  // success, with an empty id.
  if (info != nullptr) param.file_id = info->file_id;
  if (onSucc_) onSucc_(param);
  delete this;
}

}  // namespace imcore::filetrans
