// UploadModel: one item of a learning note or favourite: its picture with
// the picture's size, text, title and where it comes from. A plain record:
// its fields are public and named as their JSON keys.
#pragma once

#include <string>

#include "platform/Record.h"

class UploadModel : public plat::Record {
  PLAT_RECORD(UploadModel)

  UploadModel() = default;
  UploadModel(std::string imageurl, std::string text, std::string title, float heigh, float weith,
              std::string username, std::string groupname);

  std::string imageurl;
  std::string text;
  std::string title;
  float heigh = 0;
  float weith = 0;
  std::string username;
  std::string groupname;
};
