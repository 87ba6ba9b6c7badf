// UploadTask: the upload of one picture, sound, file or video element of an
// outgoing message through the user's file transfer, as a child of the
// send task. It hands the transfer a copy of the element, parks until the
// transfer's answer has come, then writes the identifiers, addresses and
// sizes into the message's element in one locked step on the "Task" queue
// (the transfer's own thread never touches the element).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "imkit/bdh/layerRequest/BdhCallbacks.h"
#include "imkit/imcore/src/Task.h"
#include "imkit/imcore/src/file_transfer/FileTransTypes.h"
#include "imkit/imcore/src/msg/Msg.h"
#include "msg.pb.h"

namespace imcore {

inline constexpr uint16_t kUploadWaitStep = 30;

class UploadTask : public IMCoreTask {
 public:
  UploadTask(std::string owner, Msg msg, int elemIndex, TransFileType type);
  int run() override;

  // Writes a transfer result into the element of the given kind.
  static void ApplyUploadResult(TransFileType type, pb::Msg_Elem& elem, const std::string& fileId,
                                const openbdh::DownloadInfo* info);
  // The same into the message's element at the index, in one locked step of
  // the node; nothing for an empty handle or an index the message lacks.
  static void ApplyUploadResult(TransFileType type, const Msg& msg, int index,
                                const std::string& fileId, const openbdh::DownloadInfo* info);

  Msg msg;
  int elem_index;
  TransFileType file_type;

 private:
  // The transfer's answer, written on whichever thread it comes.
  struct Outcome {
    std::mutex mutex;
    bool inCall = false;
    bool answered = false;
    int code = 0;
    std::string text;
    std::string fileId;
    std::optional<openbdh::DownloadInfo> info;
  };
  void Take(Outcome& outcome);
  void Answered(const std::shared_ptr<Outcome>& outcome);
};

}  // namespace imcore
