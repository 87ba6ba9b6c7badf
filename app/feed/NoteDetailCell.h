// NoteDetailCell: one row of a note page: a text note's text, or a picture
// note's picture in a clipping box (its thumbnail, and the full picture
// over it once loaded; a tall picture shows its top), a separator above
// every row but the first and the delete decoration beyond the right
// edge that a swipe reveals. Laid out from a saved note; owned by its
// table; main thread.
#pragma once

#include <memory>
#include <string>

#include <json/value.h>

#include "app/feed/NotePreviewCell.h"

namespace plat::ui {
struct IndexPath;
class View;
}  // namespace plat::ui

class NoteDetailCell : public NotePreviewCell {
 public:
  static constexpr const char* kReuseIdentifier = "NoteDetailCell";
  // Where a text starts, and the width the texts and pictures leave.
  static constexpr double kTextX = 48;
  static constexpr double kTextY = 8;
  static constexpr double kTextMargin = 75;
  static constexpr double kPictureX = 53;
  static constexpr double kPictureY = 10;
  static constexpr double kPictureMargin = 106;
  // Full addresses contain this; other picture names are stored files.
  static constexpr const char* kFullAddressMarker = "http:";

  NoteDetailCell(plat::ui::TableViewCellStyle style, const std::string& reuseIdentifier);

  // Lays the row out for the saved note; the height is not consulted.
  void setdata(const Json::Value& note, const plat::ui::IndexPath& indexPath, double rowHeight);
  void setdata(const Json::Value& note, const plat::ui::IndexPath& indexPath);

  // A saved note shows as a picture unless its "content_type" is 0 or 2.
  static bool isPictureNote(const Json::Value& note);
  // The size a text takes in a row `width` wide screen.
  static plat::ui::Size textSize(const std::string& text, double screenWidth);

  std::shared_ptr<plat::ui::View> imgline() const { return imgline_; }
  // The bottom of what the row shows (its text or its picture box).
  double contentBottom() const { return contentBottom_; }

 private:
  std::shared_ptr<plat::ui::View> imgline_;
  double contentBottom_ = 0;
};
