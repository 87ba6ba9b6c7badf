/*
 * Sends the media of one message element to the big-data transfer and reports the outcome through
 * two callbacks. A picture goes out by its path, a video and its snapshot are first joined into a
 * new file in the cache folder, and a file or sound uses its local path or has its bytes written
 * to such a file. Then a callback object is made, its task id slot is copied, the submission is
 * made, and the returned number goes into the slot and the message. The copy comes first because
 * the callback may delete itself during the submission.
 */
#include "imkit/imcore/src/file_transfer/FileTranserImpl.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include "imkit/bdh/layerFileTransaction/VideoUploadInfo.h"
#include "imkit/bdh/layerRequest/BdhMgr.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/Random.h"
#include "imkit/imcore/src/SessionType.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/file_transfer/TransCallbacks.h"
#include "imkit/imcore/src/msg/Msg.h"
#include "imkit/imcore/src/session/Session.h"
#include "msg.pb.h"
#include "platform/FileManager.h"

namespace imcore {

using filetrans::FileUpCallBack;
using filetrans::TaskIdSlot;
using filetrans::TransCallbackBase;
using filetrans::VideoUpCallBack;

namespace {

constexpr size_t kCopyChunk = 4096;
// Draws of a free name before giving up (a folder full of clashes, or one
// that refuses new files for another reason, ends sooner).
constexpr int kMaxNameDraws = 64;

struct FileCloser {
  void operator()(FILE* file) const {
    if (file != nullptr) std::fclose(file);
  }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// A new file "<server seconds>_<random>" in the folder, created so that an
// existing file is never opened; the time part stays while the random part
// is drawn again.
FILE* CreateTempFile(const std::string& folder, bool logName, std::string* path) {
  const std::string seconds = std::to_string(IMCoreCtx::GetInstance().GetServerTime());
  for (int draw = 0; draw < kMaxNameDraws; ++draw) {
    const std::string name =
        seconds + "_" + std::to_string(UniformRandomUint64(GetRandomDevice()));
    // Folder and name are joined without a separator, so the folder has to end with one.
    const std::string full = folder + name;
    if (plat::FileManager::fileExists(full)) continue;
    if (logName) IMCORE_LOGI("video_image file name : %s", name.c_str());
    // The "x" makes creation fail if the file appeared after the check above, so two uploads that
    // draw the same name cannot write into one file.
    FILE* file = plat::FileManager::openStream(full, "wbx");
    if (file != nullptr) {
      *path = full;
      return file;
    }
    // A clash is worth another draw. Another error, such as a missing folder, would meet the next
    // name too, so the search ends.
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

// Appends the whole source; false when it cannot be read or written.
bool CopyInto(FILE* out, const std::string& source, uint32_t& copied) {
  FilePtr in(std::fopen(source.c_str(), "rb"));
  if (!in) return false;
  char buffer[kCopyChunk];
  uint64_t total = 0;
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), in.get())) > 0) {
    if (std::fwrite(buffer, 1, n, out) != n) return false;
    total += n;
  }
  // fread returns 0 at the end of the file and on an error alike. Without this test a source cut
  // short by a read error would count as complete.
  if (std::ferror(in.get())) return false;
  // Set only on success; after a failure the caller's value is unchanged.
  copied = static_cast<uint32_t>(total);
  return true;
}

// Business number of an upload by the message's conversation type.
uint32_t BusinessIdOf(const Msg& msg) {
  switch (msg.GetSession().type()) {
    case kC2CSession:
      return 2;
    case kGroupSession:
      return 1;
    default:
      return 5;
  }
}

// The submission's task id into the message's own element, in one locked
// step; an index the message no longer has is left alone.
void WriteTaskId(const Msg& msg, int32_t index, TransFileType type, int32_t taskId) {
  MsgNode* node = msg.GetMsgNode();
  if (node == nullptr) return;
  node->Write([index, type, taskId](pb::Msg& record) {
    if (index < 0 || index >= record.elems_size()) return;
    pb::Msg_Elem* elem = record.mutable_elems(index);
    // The type has to match the element's content, because a mutable accessor creates the
    // sub-message when it is absent.
    switch (type) {
      case kTransFilePic:
        elem->mutable_image()->set_task_id(taskId);
        return;
      case kTransFileVideo:
        elem->mutable_video()->set_task_id(taskId);
        return;
      case kTransFileFile:
        elem->mutable_file()->set_task_id(taskId);
        return;
      case kTransFileSound:
        elem->mutable_sound()->set_task_id(taskId);
        return;
    }
  });
}

// May return null, in which case the callers go to Refuse instead of submitting.
openbdh::BdhMgr* TransferOf(const std::string& identifier) {
  return IMCoreCtx::GetInstance().GetUserImp(identifier)->GetBdhMgr();
}

// A user without a transfer refuses like a transfer that is not set up.
int32_t Refuse(TransCallbackBase* callback) {
  // The callback deletes itself in onError, so the caller may use only its copied slot afterwards.
  // The returned code then stands where a task id would.
  callback->onError(openbdh::kBdhErrNotInitialised, openbdh::kBdhTextNotInitialised);
  return openbdh::kBdhErrNotInitialised;
}

}  // namespace

FileTranserImpl::FileTranserImpl(std::string identifier) : identifier_(std::move(identifier)) {}

void FileTranserImpl::SetCachePath(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  cachePath_ = path;
}

std::string FileTranserImpl::cache_path() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Returns a copy made under the lock, so the slow file work runs without holding it.
  return cachePath_;
}

// True does not mean that the transfer accepted the upload: a refused submission and an unknown
// type return it as well. The callbacks carry the outcome.
bool FileTranserImpl::Upload(TransFileType type, const Msg& msg, const pb::Msg_Elem& elem,
                             int32_t elemIndex, FileTransSuccFn onSucc, FileTransErrFn onErr) {
  switch (type) {
    case kTransFilePic: {
      auto* callback = new filetrans::PicUpCallBack(identifier_, msg, elemIndex, onSucc, onErr);
      // A copy of the shared pointer, which keeps the slot alive if the callback answers and is
      // gone before the submission returns.
      TaskIdSlot slot = callback->task_id();
      const int32_t level = elem.has_image() ? elem.image().level() : 0;
      openbdh::BdhMgr* bdh = TransferOf(identifier_);
      const int32_t taskId =
          bdh == nullptr ? Refuse(callback)
                         : bdh->submitBdhUpTask(elem.path(), 1, callback,
                                                openbdh::kBdhKindPicture, 0, level, nullptr);
      // A progress report that arrives before this store carries the slot's initial 0.
      slot->store(taskId);
      WriteTaskId(msg, elemIndex, type, taskId);
      return true;
    }
    case kTransFileVideo: {
      const uint32_t businessId = BusinessIdOf(msg);
      uint32_t videoSize = 0;
      uint32_t snapshotSize = 0;
      const std::string path = GetVideoFile(cache_path(), elem.video().video_path(), videoSize,
                                            elem.video().snapshot_path(), snapshotSize);
      IMCORE_LOGI("generate video_iamge file: %s", path.c_str());
      const char* failure = nullptr;
      // The path is tested first because both sizes stay 0 when generation fails; testing a size
      // first would report that failure as an empty video.
      if (path.empty()) {
        failure = kTextGenVideoFailed;
      } else if (videoSize == 0) {
        failure = kTextVideoFileEmpty;
      } else if (snapshotSize == 0) {
        failure = kTextImageFileEmpty;
      }
      if (failure != nullptr) {
        onErr(kErrUploadGenerate, failure);
        return false;
      }
      // With a 100-byte snapshot and a 900-byte video the joined file has 1000 bytes, the thumb
      // size is 100 and the video size 900, so the video begins at offset 100.
      openbdh::VideoUploadInfo request(path, static_cast<int32_t>(businessId));
      request.setThumbSize(snapshotSize);
      request.setVideoSize(videoSize);
      // From here the callback is responsible for the joined file and removes it on success, on
      // error and on a refusal.
      auto* callback = new VideoUpCallBack(identifier_, msg, elemIndex, path, snapshotSize,
                                           videoSize, onSucc, onErr);
      TaskIdSlot slot = callback->task_id();
      openbdh::BdhMgr* bdh = TransferOf(identifier_);
      const int32_t taskId = bdh == nullptr ? Refuse(callback) : bdh->uploadVideo(&request, callback);
      slot->store(taskId);
      WriteTaskId(msg, elemIndex, type, taskId);
      return true;
    }
    case kTransFileFile:
    case kTransFileSound:
      return UploadFileOrSound(type, msg, elem, elemIndex, onSucc, onErr);
    default:
      // No callback object exists yet, so the caller's error function is called directly and the
      // code goes out without the transfer offset.
      onErr(kErrUploadFileType, kTextFileTypeErr);
      return true;
  }
}

bool FileTranserImpl::UploadFileOrSound(TransFileType type, const Msg& msg,
                                        const pb::Msg_Elem& elem, int32_t elemIndex,
                                        const FileTransSuccFn& onSucc,
                                        const FileTransErrFn& onErr) {
  const bool isFile = type == kTransFileFile;
  // For files and sounds elem.path() holds the bytes themselves, unlike for pictures, where it is
  // passed on as the path.
  const std::string localPath = isFile ? elem.file().path() : elem.sound().path();
  if (elem.path().empty() && localPath.empty()) {
    IMCORE_LOGE("input data empty");
    if (onErr) onErr(kErrUploadInputEmpty, kTextInputEmptyData);
    return true;
  }
  std::string path = localPath;
  bool deleteFile = false;
  // A local path wins over the bytes. When both are present the bytes are not written, and just
  // their count reaches the callback.
  if (path.empty()) {
    path = GetDataFile(cache_path(), elem.path());
    if (isFile) {
      IMCORE_LOGI("generate file data file: %s", path.c_str());
    } else {
      IMCORE_LOGI("generate file sound file: %s", path.c_str());
    }
    // Lets the callback delete the file after the upload. It stays false for a local path, since
    // that file belongs to the user and must survive.
    deleteFile = true;
  }
  if (path.empty()) {
    onErr(kErrUploadGenerate, isFile ? kTextGenDataFailed : kTextGenAudioFailed);
    return false;
  }
  const uint32_t businessId = BusinessIdOf(msg);
  auto* callback = new FileUpCallBack(identifier_, msg, elemIndex, path,
                                      static_cast<int32_t>(elem.path().size()), deleteFile,
                                      onSucc, onErr);
  TaskIdSlot slot = callback->task_id();
  openbdh::BdhMgr* bdh = TransferOf(identifier_);
  // Unlike the picture branch, which passes a fixed 1, this one passes the business number of the
  // conversation type.
  const int32_t taskId =
      bdh == nullptr ? Refuse(callback)
                     : bdh->submitBdhUpTask(path, businessId, callback,
                                            isFile ? openbdh::kBdhKindFile : openbdh::kBdhKindVoice,
                                            1, 0, nullptr);
  slot->store(taskId);
  WriteTaskId(msg, elemIndex, type, taskId);
  return true;
}

std::string FileTranserImpl::GetVideoFile(const std::string& folder, const std::string& videoPath,
                                           uint32_t& videoSize, const std::string& picPath,
                                           uint32_t& picSize) {
  IMCORE_LOGI("Generate Video File : videoPath|%s picPath|%s", videoPath.c_str(), picPath.c_str());
  if (videoPath.empty() || picPath.empty() || !plat::FileManager::fileExists(videoPath) ||
      !plat::FileManager::fileExists(picPath)) {
    IMCORE_LOGI("%s", "");
    return "";
  }
  std::string path;
  FilePtr out(CreateTempFile(folder, true, &path));
  if (!out) return "";
  uint32_t pic = 0;
  uint32_t video = 0;
  // The snapshot has to go first, in line with the offsets described in Upload. A failed snapshot
  // copy skips the video.
  const bool copied = CopyInto(out.get(), picPath, pic) && CopyInto(out.get(), videoPath, video);
  const bool flushed = std::fflush(out.get()) == 0;
  // release() gives up the stream so that the smart pointer does not close it a second time. The
  // result counts because buffered bytes can still fail to be written at close.
  const bool closed = std::fclose(out.release()) == 0;
  // The stream is closed by now even after a failed copy, which some systems require before a file
  // can be removed.
  if (!copied || !flushed || !closed) {
    plat::FileManager::removeItem(path);
    return "";
  }
  // Assigned once the file is complete, so Upload's zeros remain after a failure.
  picSize = pic;
  videoSize = video;
  return path;
}

std::string FileTranserImpl::GetDataFile(const std::string& folder, const std::string& data) {
  IMCORE_LOGI("Generate Data File: cache dir %s", folder.c_str());
  std::string path;
  FilePtr out(CreateTempFile(folder, false, &path));
  if (!out) return "";
  // Empty data passes this test, 0 bytes written of 0, and yields an empty file; UploadFileOrSound
  // turns that case away before calling.
  const bool written = std::fwrite(data.data(), 1, data.size(), out.get()) == data.size();
  const bool closed = std::fclose(out.release()) == 0;
  if (!written || !closed) {
    plat::FileManager::removeItem(path);
    return "";
  }
  return path;
}

}  // namespace imcore
