// BdhResponse: one decoded answer of a big-data server, built by the frame
// codec, matched to its request by sequence number and handed to the
// request's transaction by the request worker.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace openbdh {

// Picture format of an answer that names none of 1 to 4.
inline constexpr uint32_t kPicKindUnknown = 255;

// One stored form of an uploaded file.
struct BdhUrlInfo {
  uint32_t type = 0;
  std::string url;
  uint64_t size = 0;
  uint64_t width = 0;
  uint64_t height = 0;
};

class BdhResponse {
 public:
  uint32_t seq = 0;
  uint32_t conn_id = 0;
  int32_t result_code = 0;
  std::string error_text;
  // The server holds the whole file.
  bool finished = false;
  // A failed request is not to be sent again.
  bool no_retry = false;
  uint64_t server_offset = 0;
  std::string file_id;
  uint32_t pic_kind = kPicKindUnknown;
  std::vector<BdhUrlInfo> url_infos;
  std::string body;
  uint64_t download_size = 0;
};

}  // namespace openbdh
