// NoteContent: the saved notes the server sends back, as the note screens
// read them: the note content object of a note's "content" text (the keys
// "width" and "height" stand for "weith" and "heigh"), the size a picture
// note is laid out at, the full and thumbnail addresses of its picture,
// and the time text of a note. Free of state; main thread.
#pragma once

#include <cstdint>
#include <string>

#include <json/value.h>

#include "app/core/UploadModel.h"

// The string table of the feed and notes screens.
inline constexpr const char* kFeedTextsTable = "norvane";

// "content_type" of a saved note.
inline constexpr int32_t kSavedNotePicture = 1;
inline constexpr int32_t kSavedNoteText = 2;

class NoteContent {
 public:
  // The side a picture note without a size is laid out at (a square), and
  // the most a picture box shows of a tall picture.
  static constexpr double kMissingSide = 170;
  static constexpr double kMaxBoxHeight = 170;

  // The object of a "content" text. Only keys are read: "width" and
  // "height" fill `weith` and `heigh` where those keys are missing, and a
  // text that merely holds such words stays as it is. A text that is no
  // JSON object reads as an empty object.
  static UploadModel read(const std::string& contentText);
  // The same from a saved note's "content".
  static UploadModel ofSavedNote(const Json::Value& savedNote);
  // A saved note's "content_type" as a number (0 when missing).
  static int32_t contentType(const Json::Value& savedNote);

  // The height of the picture shown `width` wide: width × h ÷ w, a picture
  // of size 0 × 0 (or of no usable size) being a 170 × 170 square.
  static double pictureHeight(double width, const UploadModel& content);
  // The height of a picture box `width` wide: the picture's height while
  // that is below 170, else 170.
  static double boxHeight(double width, const UploadModel& content);

  // The address of a note's picture: `imageurl` itself when it holds the
  // resource base + "user/image/" or `fullMarker` ("http:", "http://"),
  // else the resource base + "user/image/" + it.
  static std::string pictureURL(const std::string& imageurl, const std::string& fullMarker);
  // The address with "-s" before its last "." (a/b.c/d.jpg gives
  // a/b.c/d-s.jpg); one without "." unchanged.
  static std::string thumbnailURL(const std::string& url);

  // A time in milliseconds as the note screens show it: the localised
  // "%dM%dD %02d:%02d" filled with month, day, hour and minute in Chinese,
  // with month, day, year, hour and minute otherwise.
  static std::string timeText(const std::string& milliseconds);
};
