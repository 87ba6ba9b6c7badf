// BdhUpTransaction: the upload of one file (a picture, a file, a video with
// its snapshot, or a voice clip) to the big-data servers. It checks the
// file against its kind's size limit, recompresses a picture by its level,
// digests the file, reads each segment's bytes, acts on the server's
// answers (confirming blocks, resending what the server lacks, progress,
// success) and, once finished, puts its report header in front of the
// request lines and has the report sent. The transaction worker creates it
// on the submitting thread and owns it; everything else runs on the
// engine's worker thread, except `getProgress`. It reports to the caller's
// callback: progress, then exactly one of onSuccess and onError.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "imkit/bdh/layerFileTransaction/Transaction.h"
#include "imkit/bdh/layerFileTransaction/VideoUploadInfo.h"

namespace openbdh {

// Submission types (upload kinds).
inline constexpr uint32_t kUpTypePicture = 0;
inline constexpr uint32_t kUpTypeFile = 1;
inline constexpr uint32_t kUpTypeVideo = 2;
inline constexpr uint32_t kUpTypeVoice = 3;

// Size limits, inclusive.
inline constexpr uint64_t kPictureSizeLimit = 19922944;
inline constexpr uint64_t kFileSizeLimit = 52428800;
inline constexpr uint64_t kVoiceSizeLimit = 20971520;

// Codes of the upload.
inline constexpr int32_t kBdhErrVideoSizes = -989;
inline constexpr int32_t kBdhErrDigest = -980;
inline constexpr int32_t kBdhErrNoMemory = -993;
inline constexpr int32_t kBdhErrReadSegment = -996;
inline constexpr int32_t kBdhErrCompressPic = -994;
inline constexpr int32_t kBdhErrNoUrl = -983;
inline constexpr int32_t kBdhErrCanceled = -997;
inline constexpr const char* kBdhTextNoUrl = "upload success but url is empty";
inline constexpr const char* kBdhTextCanceled = "task is canceled";

class BdhUpTransaction final : public Transaction {
 public:
  // `type` is a submission type; `resumeOffset` counts only at level 0;
  // `video` (copied) only for a video.
  BdhUpTransaction(TransactionWorker* owner, RequestWorker* requestWorker, uint32_t transId,
                   const std::string& path, uint32_t businessId, ITransCallback* callback,
                   uint32_t type, uint32_t level, int64_t resumeOffset,
                   const VideoUploadInfo* video);
  ~BdhUpTransaction() override;

  int32_t initTransaction() override;
  int32_t getSegment(DataTransInfo& info) override;
  int32_t getData(DataTransInfo& info) override;
  int32_t onResponse(BdhResponse& response, DataTransInfo* info) override;
  int32_t onTransFail(int32_t code, const std::string& text) override;
  int32_t cancel(bool quiet) override;
  int32_t getProgress() override;
  int32_t getThumbSize() override { return static_cast<int32_t>(video_.thumb_size); }
  int32_t getVideoSize() override { return static_cast<int32_t>(video_.video_size); }
  std::string getFileName() override;
  std::string getUploadAction() override { return video_.upload_action; }
  std::string getUploadOption() override { return video_.upload_option; }
  int64_t getNumberA() override { return video_.number_a; }
  int64_t getNumberB() override { return video_.number_b; }
  std::string getTextA() override { return video_.text_a; }
  std::string getTextB() override { return video_.text_b; }
  const std::vector<std::string>* getTextList() override { return &video_.text_list; }
  int32_t getValueA() override { return video_.value_a; }
  int32_t getValueB() override { return video_.value_b; }
  int32_t getValueC() override { return video_.value_c; }
  int32_t getValueD() override { return video_.value_d; }
  std::string getTextC() override { return video_.text_c; }

  const std::string& sourcePath() const { return source_path_; }
  const std::string& compressedPath() const { return compressed_path_; }
  const std::string& uploadPath() const { return upload_path_; }
  uint64_t resumeOffset() const { return resume_offset_; }
  uint64_t compressStartTick() const { return compress_start_tick_; }
  uint64_t compressEndTick() const { return compress_end_tick_; }

 private:
  int32_t compressPic();
  int32_t openUploadFile();
  int32_t calcMD5(uint64_t length, std::string* digest);
  int32_t onTransSuccess(const BdhResponse& response);
  void onTransProgress(const DataTransInfo& info, uint64_t serverOffset);
  void finishTransaction(int32_t result, bool quiet);
  bool finished() const { return getState() == kTransStateFinished; }

  std::string source_path_;
  std::string compressed_path_;
  std::string upload_path_;
  uint64_t resume_offset_ = 0;
  uint32_t level_ = 0;
  uint64_t compress_start_tick_ = 0;
  uint64_t compress_end_tick_ = 0;
  // A video's attributes, copied from its record; 0 and empty for the
  // other kinds.
  VideoUploadInfo video_;
  FILE* upload_file_ = nullptr;
  // The size of what is sent, known before the block marks exist.
  uint64_t upload_size_ = 0;
  // Set once the block marks exist; the progress query reads it elsewhere.
  std::atomic<bool> marks_ready_{false};
};

}  // namespace openbdh
