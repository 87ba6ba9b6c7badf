/*
 * Draws one row of a note page, either text or a picture, placed straight on the content view
 * without a panel. The constructor builds the inherited note views, the separator and the delete
 * decoration; setdata then shows one of the two forms and records where it ends. That bottom edge
 * sets the extent of the delete decoration and is readable through contentBottom.
 */
#include "app/feed/NoteDetailCell.h"

#include "app/core/ToolObject.h"
#include "app/feed/NoteContent.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextLayout.h"

namespace notedetailcell {
namespace ui = plat::ui;

constexpr const char* kBackground = "#F7F7F7";
constexpr const char* kLineColour = "#e6e6e6";
constexpr double kLineX = 53.5;
// The line starts at 53.5 and is 63.5 narrower than the screen, so it ends 10 before the right
// edge: at width 375 it is 311.5 long and ends at 365.
constexpr double kLineMargin = 63.5;
constexpr double kLineHeight = 0.5;
constexpr double kTextBottomMargin = 8;
constexpr double kPictureBottomMargin = 10;

}  // namespace notedetailcell

NoteDetailCell::NoteDetailCell(plat::ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : NotePreviewCell(style, reuseIdentifier) {
  using namespace notedetailcell;
  const double width = screenWidth();
  setFrame({{0, 0}, {width, 44}});
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  setBackgroundColor(colour(kBackground));
  contentView()->setBackgroundColor(colour(kBackground));
  auto& content = *contentView();
  buildNote(content);
  imgline_ = std::make_shared<ui::View>(ui::Rect{{kLineX, 0}, {width - kLineMargin, kLineHeight}});
  imgline_->setBackgroundColor(colour(kLineColour));
  content.addSubview(imgline_);
  buildDelete();
}

// Written as an exclusion, so a type without a constant, such as 3, is treated as a picture.
bool NoteDetailCell::isPictureNote(const Json::Value& note) {
  const int32_t type = NoteContent::contentType(note);
  return type != 0 && type != kSavedNoteText;
}

// Wraps at the screen width less 75 and counts at most kMaxLines lines; setdata uses the result as
// the label's frame.
plat::ui::Size NoteDetailCell::textSize(const std::string& text, double screenWidth) {
  return plat::ui::measureText(text, plat::ui::Font::systemFontOfSize(kTextFontSize),
                               {screenWidth - kTextMargin, plat::ui::kUnboundedWidth}, 0, kMaxLines);
}

void NoteDetailCell::setdata(const Json::Value& note, const plat::ui::IndexPath& indexPath, double rowHeight) {
  (void)rowHeight;
  setdata(note, indexPath);
}

// contentBottom_ is 0 until this has run once, so it has to be called before that value is read.
void NoteDetailCell::setdata(const Json::Value& note, const plat::ui::IndexPath& indexPath) {
  using namespace notedetailcell;
  const double width = screenWidth();
  const UploadModel content = NoteContent::ofSavedNote(note);
  if (isPictureNote(note)) {
    const double boxWidth = width - kPictureMargin;
    // At width 375 the box is 269 wide. A 538 × 200 picture is then 100 high, its box ends at 110
    // and the content at 120.
    showPicture(content, {{kPictureX, kPictureY}, {boxWidth, NoteContent::boxHeight(boxWidth, content)}},
                NoteContent::pictureURL(content.imageurl, kFullAddressMarker));
    contentBottom_ = ToolObject::getbottom(*picture()) + kPictureBottomMargin;
  } else {
    // A text 36 high starts at 8, ends at 44 and puts the content's bottom at 52.
    showText(content.text, {{kTextX, kTextY}, textSize(content.text, width)});
    contentBottom_ = ToolObject::getbottom(*labeltext()) + kTextBottomMargin;
  }
  // Set in both directions, because a reused cell may move from the first row to a later one or
  // back.
  imgline_->setHidden(indexPath.row == 0);
  // Has to follow the branches above, which compute the bottom edge it uses.
  placeDelete(width, contentBottom_);
}
