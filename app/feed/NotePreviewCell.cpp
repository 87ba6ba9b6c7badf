/*
 * Builds and fills the parts that note rows have in common: a text label, a clipping box with two
 * stacked pictures, and a delete strip. A row calls buildNote and buildDelete once, and these
 * create the views the other methods use without checking for null. For each note it then calls
 * either showPicture or showText, which hide each other's view so that a reused row shows one kind
 * at a time. placeDelete is separate because the strip's height depends on the row.
 */
#include "app/feed/NotePreviewCell.h"

#include "app/core/ToolObject.h"
#include "app/core/UploadModel.h"
#include "app/feed/NoteContent.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace notepreviewcell {

constexpr const char* kTextColour = "#999999";
constexpr const char* kDeleteColour = "f2f2f2";
constexpr const char* kDeleteImage = "record";

}  // namespace notepreviewcell

plat::ui::Color NotePreviewCell::colour(const char* hex) {
  return ToolObject::colorWithHexString(hex).value_or(plat::ui::Color::clearColor());
}

double NotePreviewCell::screenWidth() { return plat::ui::Screen::mainScreen().bounds().width(); }

void NotePreviewCell::buildNote(plat::ui::View& panel) {
  namespace ui = plat::ui;
  labeltext_ = std::make_shared<ui::Label>();
  labeltext_->setFont(ui::Font::systemFontOfSize(kTextFontSize));
  labeltext_->setTextColor(colour(notepreviewcell::kTextColour));
  labeltext_->setNumberOfLines(kMaxLines);
  // With interaction off, touches on the text fall through to the views behind it.
  labeltext_->setUserInteractionEnabled(false);
  panel.addSubview(labeltext_);
  picture_ = std::make_shared<ui::ImageView>();
  picture_->setClipsToBounds(true);
  panel.addSubview(picture_);
  pictureview_ = std::make_shared<ui::ImageView>();
  picture_->addSubview(pictureview_);
  // Added after the thumbnail, so it lies on top and covers it once its own picture has arrived.
  picturebig_ = std::make_shared<ui::ImageView>();
  picture_->addSubview(picturebig_);
}

void NotePreviewCell::buildDelete() {
  namespace ui = plat::ui;
  deleteview_ = std::make_shared<ui::View>();
  deleteview_->setBackgroundColor(colour(notepreviewcell::kDeleteColour));
  contentView()->addSubview(deleteview_);
  deletebtn_ = std::make_shared<ui::Button>();
  deletebtn_->setImage(ui::Image::imageNamed(notepreviewcell::kDeleteImage), ui::kControlStateNormal);
  deleteview_->addSubview(deletebtn_);
}

void NotePreviewCell::showPicture(const UploadModel& note, const plat::ui::Rect& box, const std::string& address) {
  labeltext_->setHidden(true);
  picture_->setHidden(false);
  picture_->setFrame(box);
  // The inner height may exceed the box: a box 150 high around a picture 400 high shows the top
  // 150, as the origin stays at 0 and picture_ clips the rest.
  const plat::ui::Rect inner(0, 0, box.width(), NoteContent::pictureHeight(box.width(), note));
  pictureview_->setFrame(inner);
  picturebig_->setFrame(inner);
  pictureAddress_ = address;
  thumbnailAddress_ = NoteContent::thumbnailURL(address);
  plat::net::setImageWithURL(*pictureview_, thumbnailAddress_);
  plat::net::setImageWithURL(*picturebig_, pictureAddress_);
}

void NotePreviewCell::showText(const std::string& text, const plat::ui::Rect& frame) {
  labeltext_->setHidden(false);
  picture_->setHidden(true);
  pictureAddress_.clear();
  thumbnailAddress_.clear();
  // Both loads are cancelled before the pictures are cleared, otherwise a late answer could put
  // the former note's picture back into this row.
  plat::net::cancelCurrentImageLoad(*pictureview_);
  plat::net::cancelCurrentImageLoad(*picturebig_);
  pictureview_->setImage(nullptr);
  picturebig_->setImage(nullptr);
  labeltext_->setText(text);
  labeltext_->setFrame(frame);
}

void NotePreviewCell::placeDelete(double width, double height) {
  deleteview_->setHidden(false);
  deleteview_->setFrame(plat::ui::Rect(width, 0, kDeleteWidth, height));
  // Its origin is 0 because it is placed inside deleteview_, which already starts at `width`.
  deletebtn_->setFrame(plat::ui::Rect(0, 0, kDeleteWidth, height));
}
