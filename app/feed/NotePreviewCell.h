// NotePreviewCell: what the note rows share (a row of the learning-notes
// list, a row of a note page): one saved note shown as its grey text or as
// its picture in a clipping box (the thumbnail, the full picture over it
// once loaded), and the delete decoration beyond the right edge, which a
// swipe that moves the row reveals. Each row places them itself. Owned by
// its table; main thread.
#pragma once

#include <memory>
#include <string>

#include "app/ui/BaseCell.h"

class UploadModel;
namespace plat::ui {
struct Color;
class Button;
class ImageView;
class Label;
class View;
}  // namespace plat::ui

class NotePreviewCell : public BaseCell {
 public:
  static constexpr double kDeleteWidth = 77;
  static constexpr int kTextFontSize = 15;
  static constexpr int kMaxLines = 120;

  // The colour of a hex text (clear for one that is none); the main
  // screen's width, which the rows span.
  static plat::ui::Color colour(const char* hex);
  static double screenWidth();

  std::shared_ptr<plat::ui::Label> labeltext() const { return labeltext_; }
  std::shared_ptr<plat::ui::ImageView> picture() const { return picture_; }
  std::shared_ptr<plat::ui::ImageView> pictureview() const { return pictureview_; }
  std::shared_ptr<plat::ui::ImageView> picturebig() const { return picturebig_; }
  std::shared_ptr<plat::ui::View> deleteview() const { return deleteview_; }
  std::shared_ptr<plat::ui::Button> deletebtn() const { return deletebtn_; }
  // The addresses loaded for the picture (empty for a text row).
  const std::string& pictureAddress() const { return pictureAddress_; }
  const std::string& thumbnailAddress() const { return thumbnailAddress_; }

 protected:
  using BaseCell::BaseCell;

  // The text label and the picture box, added to `panel`.
  void buildNote(plat::ui::View& panel);
  // The delete decoration, added to the row's content.
  void buildDelete();
  // The note's picture in the box at `box` (the picture laid out at the
  // box's width, a tall one showing its top), loaded from `address` and
  // its thumbnail; the text hides.
  void showPicture(const UploadModel& note, const plat::ui::Rect& box, const std::string& address);
  // The note's text in `frame`; the box hides and a reused row forgets the
  // picture it showed.
  void showText(const std::string& text, const plat::ui::Rect& frame);
  // The decoration from the right edge of a screen `width` wide, as high
  // as the row shows.
  void placeDelete(double width, double height);

 private:
  std::shared_ptr<plat::ui::Label> labeltext_;
  std::shared_ptr<plat::ui::ImageView> picture_;
  std::shared_ptr<plat::ui::ImageView> pictureview_;
  std::shared_ptr<plat::ui::ImageView> picturebig_;
  std::shared_ptr<plat::ui::View> deleteview_;
  std::shared_ptr<plat::ui::Button> deletebtn_;
  std::string pictureAddress_;
  std::string thumbnailAddress_;
};
