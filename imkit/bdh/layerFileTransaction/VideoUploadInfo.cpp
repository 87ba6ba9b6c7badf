#include "imkit/bdh/layerFileTransaction/VideoUploadInfo.h"

namespace openbdh {

VideoUploadInfo::VideoUploadInfo(const std::string& filePath, int32_t busiId)
    : file_path(filePath), busi_id(busiId) {
  reset();
}

void VideoUploadInfo::reset() {
  thumb_size = 0;
  video_size = 0;
  upload_action = kVideoUploadAction;
  upload_option = kVideoUploadOption;
  number_a = 0;
  number_b = 0;
  text_a.clear();
  text_b.clear();
  text_list.clear();
  value_a = 0;
  value_b = 0;
  value_c = 0;
  value_d = 0;
  text_c.clear();
}

}  // namespace openbdh
