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

#include "app/ui/BaseCell.h"

namespace plat::ui {
class Button;
class ImageView;
struct IndexPath;
class Label;
class View;
}  // namespace plat::ui

class NoteDetailCell : public BaseCell {
 public:
  static constexpr const char* kReuseIdentifier = "NoteDetailCell";
  // Where a text starts, and the width the texts and pictures leave.
  static constexpr double kTextX = 48;
  static constexpr double kTextY = 8;
  static constexpr double kTextMargin = 75;
  static constexpr double kPictureX = 53;
  static constexpr double kPictureY = 10;
  static constexpr double kPictureMargin = 106;
  static constexpr double kDeleteWidth = 77;
  static constexpr int kTextFontSize = 15;
  static constexpr int kMaxLines = 120;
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

  std::shared_ptr<plat::ui::Label> labeltext() const { return labeltext_; }
  std::shared_ptr<plat::ui::ImageView> picture() const { return picture_; }
  std::shared_ptr<plat::ui::ImageView> pictureview() const { return pictureview_; }
  std::shared_ptr<plat::ui::ImageView> picturebig() const { return picturebig_; }
  std::shared_ptr<plat::ui::View> imgline() const { return imgline_; }
  std::shared_ptr<plat::ui::View> deleteview() const { return deleteview_; }
  std::shared_ptr<plat::ui::Button> deletebtn() const { return deletebtn_; }
  // The bottom of what the row shows (its text or its picture box).
  double contentBottom() const { return contentBottom_; }
  // The addresses loaded for the picture (empty for a text row).
  const std::string& pictureURL() const { return pictureURL_; }
  const std::string& thumbnailURL() const { return thumbnailURL_; }

 private:
  std::shared_ptr<plat::ui::Label> labeltext_;
  std::shared_ptr<plat::ui::ImageView> picture_;
  std::shared_ptr<plat::ui::ImageView> pictureview_;
  std::shared_ptr<plat::ui::ImageView> picturebig_;
  std::shared_ptr<plat::ui::View> imgline_;
  std::shared_ptr<plat::ui::View> deleteview_;
  std::shared_ptr<plat::ui::Button> deletebtn_;
  double contentBottom_ = 0;
  std::string pictureURL_;
  std::string thumbnailURL_;
};
