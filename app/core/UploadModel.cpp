/*
 * Declares the field list through which UploadModel works as a record and defines its full
 * constructor, which takes the strings by value and moves them into the fields, sparing a second
 * copy.
 */
#include "app/core/UploadModel.h"

PLAT_RECORD_FIELDS(UploadModel, plat::Record, PLAT_FIELD(imageurl), PLAT_FIELD(text),
                   PLAT_FIELD(title), PLAT_FIELD(heigh), PLAT_FIELD(weith), PLAT_FIELD(username),
                   PLAT_FIELD(groupname))

UploadModel::UploadModel(std::string imageurl_, std::string text_, std::string title_,
                         float heigh_, float weith_, std::string username_,
                         std::string groupname_)
    : imageurl(std::move(imageurl_)),
      text(std::move(text_)),
      title(std::move(title_)),
      heigh(heigh_),
      weith(weith_),
      username(std::move(username_)),
      groupname(std::move(groupname_)) {}
