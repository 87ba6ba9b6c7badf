// NoteModel: a note the user keeps, as the chat, lesson, whiteboard and
// live-room screens describe it before it is saved as a favourite or as
// courseware (ReportUtil favorite, courseware): a picture (type 1) or a
// text (type 2), the record it belongs to (record type 1 a live class, 2 a
// one-to-one lesson, 3 a person's chat, 4 a group chat) and the user it
// relates to, with the live course's title and, in group chats, the
// group's and its owner's names. A plain record held by value; the saved
// notes the server sends back are read by NoteContent, not into this.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

inline constexpr int32_t kNoteRecordLive = 1;
inline constexpr int32_t kNoteRecordLesson = 2;
inline constexpr int32_t kNoteRecordPerson = 3;
inline constexpr int32_t kNoteRecordGroup = 4;
inline constexpr int32_t kNoteTypePicture = 1;
inline constexpr int32_t kNoteTypeText = 2;

struct NoteModel {
  // The nine properties it names; `username` and `groupname` stay empty.
  static NoteModel initWithrecord_id(std::string record_id, std::string imageurl, std::string user_id,
                                     std::string text, std::string title, int32_t record_type, int32_t type,
                                     double heigh, double weith) {
    NoteModel note;
    note.record_id = std::move(record_id);
    note.imageurl = std::move(imageurl);
    note.user_id = std::move(user_id);
    note.text = std::move(text);
    note.title = std::move(title);
    note.record_type = record_type;
    note.type = type;
    note.heigh = heigh;
    note.weith = weith;
    return note;
  }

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
