// NoteModel: a note or favourite the user keeps from a chat: a picture
// (type 1) or a text (type 2), with where it came from (record type 3 a
// person's chat, 4 a group chat; the record and its user) and the group's
// and owner's names. Saved through ReportUtil favorite. A plain record.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int32_t kNoteRecordPerson = 3;
inline constexpr int32_t kNoteRecordGroup = 4;
inline constexpr int32_t kNoteTypePicture = 1;
inline constexpr int32_t kNoteTypeText = 2;

struct NoteModel {
  std::string text;
  int32_t record_type = 0;
  std::string user_id;
  std::string record_id;
  int32_t type = 0;
  std::string imageurl;
  std::string title;
  double weith = 0;
  double heigh = 0;
  std::string groupname;
  std::string username;
};
