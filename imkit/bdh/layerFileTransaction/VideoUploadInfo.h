// VideoUploadInfo: what the IM core hands the transfer engine for a video
// message: the combined snapshot-and-video file, its business id and the
// two parts' sizes, with the fixed upload action and option and further
// fields that this system leaves at their defaults. A plain value owned by
// whoever builds it; the upload transaction copies its fields, so it need
// not outlive the submission.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace openbdh {

inline constexpr const char* kVideoUploadAction = "MultipartUploadVodFile";
inline constexpr const char* kVideoUploadOption = "gz";

struct VideoUploadInfo {
  // Stores path and business id, then the defaults of `reset`.
  VideoUploadInfo(const std::string& filePath, int32_t busiId);

  // Every field back to its default but `file_path` and `busi_id`.
  void reset();
  void setThumbSize(uint32_t size) { thumb_size = size; }
  void setVideoSize(uint32_t size) { video_size = size; }

  std::string file_path;
  int32_t busi_id = 0;
  // Bytes of the snapshot, then of the video, in the combined file.
  uint32_t thumb_size = 0;
  uint32_t video_size = 0;
  std::string upload_action;
  std::string upload_option;
  uint32_t number_a = 0;
  uint32_t number_b = 0;
  std::string text_a;
  std::string text_b;
  std::vector<std::string> text_list;
  int32_t value_a = 0;
  int32_t value_b = 0;
  int32_t value_c = 0;
  int32_t value_d = 0;
  std::string text_c;
};

}  // namespace openbdh
