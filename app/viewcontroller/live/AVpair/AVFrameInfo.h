// AVFrameInfo: the description of one video frame with its own copy of the
// sender's identifier and of the bytes. The dispatch path reads the AV
// kit's frames directly; nothing in the lessons fills this record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVFrameInfo {
  uint64_t data_type = 0;
  uint64_t width = 0;
  uint64_t height = 0;
  int64_t rotate = 0;
  int64_t source_type = 0;
  bool is_rgb = false;
  bool is_check_format = false;
  uint64_t room_id = 0;
  std::string identifier;
  std::shared_ptr<const std::vector<uint8_t>> data;
};
