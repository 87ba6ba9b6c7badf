#include "imkit/imcore/src/msg_send_task/UploadTask.h"

#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/file_transfer/FileTranserImpl.h"
#include "imkit/imcore/src/pbgen/ImageSizes.h"

namespace imcore {

UploadTask::UploadTask(std::string owner, Msg message, int elemIndex, TransFileType type)
    : IMCoreTask(std::move(owner)),
      msg(std::move(message)),
      elem_index(elemIndex),
      file_type(type) {}

void UploadTask::ApplyUploadResult(TransFileType type, pb::Msg_Elem& elem,
                                   const std::string& fileId, const openbdh::DownloadInfo* info) {
  switch (type) {
    case kTransFilePic: {
      pb::Msg_ImageElem* image = elem.mutable_image();
      if (info == nullptr) return;
      image->set_uuid(info->file_id);
      image->set_format(static_cast<int32_t>(info->pic_format));
      for (const openbdh::DownloadEntry& entry : info->entries) {
        const auto size = static_cast<int32_t>(entry.size);
        if (entry.type == openbdh::kEntryPictureFull) {
          image->set_source_url(entry.url);
          image->set_source_size(size);
          if (entry.width != 0 && entry.height != 0) {
            setImageSourceSize(*image, ImageSize{entry.height, entry.width});
          }
        } else if (entry.type == openbdh::kEntryPictureThumb) {
          image->set_thumb_url(entry.url);
          image->set_thumb_size(size);
        } else if (entry.type == openbdh::kEntryPictureLarge) {
          image->set_large_url(entry.url);
          image->set_large_size(size);
        }
      }
      return;
    }
    case kTransFileVideo: {
      pb::Msg_VideoElem* video = elem.mutable_video();
      if (info == nullptr) return;
      for (const openbdh::DownloadEntry& entry : info->entries) {
        const auto size = static_cast<int32_t>(entry.size);
        if (entry.type == openbdh::kEntryVideo) {
          video->set_video_uuid(entry.url);
          video->set_video_size(size);
        } else if (entry.type == openbdh::kEntryVideoSnapshot) {
          video->set_snapshot_uuid(entry.url);
          video->set_snapshot_size(size);
        }
      }
      return;
    }
    case kTransFileSound:
      elem.mutable_sound()->set_uuid(fileId);
      elem.clear_path();
      return;
    case kTransFileFile:
      elem.mutable_file()->set_uuid(fileId);
      elem.clear_path();
      return;
  }
}

void UploadTask::ApplyUploadResult(TransFileType type, const Msg& msg, int index,
                                   const std::string& fileId, const openbdh::DownloadInfo* info) {
  MsgNode* node = msg.GetMsgNode();
  if (node == nullptr) return;
  node->Write([&](pb::Msg& record) {
    if (index < 0 || index >= record.elems_size()) return;
    ApplyUploadResult(type, *record.mutable_elems(index), fileId, info);
  });
}

void UploadTask::Take(Outcome& outcome) {
  std::lock_guard<std::mutex> lock(outcome.mutex);
  if (outcome.code != 0) {
    error_code = outcome.code;
    error_text = outcome.text;
    return;
  }
  ApplyUploadResult(file_type, msg, elem_index, outcome.fileId,
                    outcome.info ? &*outcome.info : nullptr);
}

// An answer during the Upload call is taken by run(); a later one resumes
// the parent chain on the "Task" queue.
void UploadTask::Answered(const std::shared_ptr<Outcome>& outcome) {
  {
    std::lock_guard<std::mutex> lock(outcome->mutex);
    outcome->answered = true;
    if (outcome->inCall) return;
  }
  Resume([this, outcome] {
    Take(*outcome);
    Finish();
  });
}

int UploadTask::run() {
  if (step == kUploadWaitStep) return done ? kTaskFinished : kTaskWaiting;
  auto outcome = std::make_shared<Outcome>();
  outcome->inCall = true;
  step = kUploadWaitStep;
  std::shared_ptr<FileTranserImpl> transer =
      IMCoreCtx::GetInstance().GetUserImp(identifier)->GetFileTranser();
  auto onSucc = [this, outcome](const FileTransSuccParam& param) {
    {
      std::lock_guard<std::mutex> lock(outcome->mutex);
      outcome->fileId = param.file_id;
      if (param.result != nullptr) outcome->info = *param.result;
    }
    Answered(outcome);
  };
  auto onErr = [this, outcome](int code, const std::string& text) {
    {
      std::lock_guard<std::mutex> lock(outcome->mutex);
      outcome->code = code;
      outcome->text = text;
    }
    Answered(outcome);
  };
  if (transer) {
    const int index = elem_index;
    const pb::Msg_Elem elem =
        msg.GetMsgNode() == nullptr
            ? pb::Msg_Elem()
            : msg.GetMsgNode()->Read([index](const pb::Msg& record) {
                return index >= 0 && index < record.elems_size() ? record.elems(index)
                                                                 : pb::Msg_Elem();
              });
    transer->Upload(file_type, msg, elem, elem_index, onSucc, onErr);
  } else {
    onErr(kErrNotLoggedIn, kTextSdkNotLogin);
  }
  bool answered;
  {
    std::lock_guard<std::mutex> lock(outcome->mutex);
    outcome->inCall = false;
    answered = outcome->answered;
  }
  if (!answered) return kTaskWaiting;
  Take(*outcome);
  return Finish();
}

}  // namespace imcore
