#include "app/feed/NoteDetailCell.h"

#include "app/core/ToolObject.h"
#include "app/feed/NoteContent.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextLayout.h"

namespace notedetailcell {
namespace ui = plat::ui;

constexpr const char* kBackground = "#F7F7F7";
constexpr const char* kTextColour = "#999999";
constexpr const char* kLineColour = "#e6e6e6";
constexpr const char* kDeleteColour = "f2f2f2";
constexpr const char* kDeleteImage = "record";
constexpr double kLineX = 53.5;
constexpr double kLineMargin = 63.5;
constexpr double kLineHeight = 0.5;
constexpr double kTextBottomMargin = 8;
constexpr double kPictureBottomMargin = 10;

ui::Color hex(const char* text) { return ToolObject::colorWithHexString(text).value_or(ui::Color::clearColor()); }

double screenWidth() { return ui::Screen::mainScreen().bounds().width(); }

}  // namespace notedetailcell

NoteDetailCell::NoteDetailCell(plat::ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : BaseCell(style, reuseIdentifier) {
  using namespace notedetailcell;
  const double width = screenWidth();
  setFrame({{0, 0}, {width, 44}});
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  setBackgroundColor(hex(kBackground));
  contentView()->setBackgroundColor(hex(kBackground));
  auto& content = *contentView();

  labeltext_ = std::make_shared<ui::Label>(ui::Rect{{kTextX, kTextY}, {width - kTextMargin, 0}});
  labeltext_->setFont(ui::Font::systemFontOfSize(kTextFontSize));
  labeltext_->setTextColor(hex(kTextColour));
  labeltext_->setNumberOfLines(kMaxLines);
  labeltext_->setUserInteractionEnabled(false);
  content.addSubview(labeltext_);

  picture_ = std::make_shared<ui::ImageView>(ui::Rect{{kPictureX, kPictureY}, {width - kPictureMargin, 0}});
  picture_->setClipsToBounds(true);
  content.addSubview(picture_);
  pictureview_ = std::make_shared<ui::ImageView>(ui::Rect());
  picture_->addSubview(pictureview_);
  picturebig_ = std::make_shared<ui::ImageView>(ui::Rect());
  picture_->addSubview(picturebig_);

  imgline_ = std::make_shared<ui::View>(ui::Rect{{kLineX, 0}, {width - kLineMargin, kLineHeight}});
  imgline_->setBackgroundColor(hex(kLineColour));
  content.addSubview(imgline_);

  // Beyond the right edge: only a swipe that moves the row shows it.
  deleteview_ = std::make_shared<ui::View>(ui::Rect{{width, 0}, {kDeleteWidth, 0}});
  deleteview_->setBackgroundColor(hex(kDeleteColour));
  content.addSubview(deleteview_);
  deletebtn_ = std::make_shared<ui::Button>(ui::Rect{{0, 0}, {kDeleteWidth, 0}});
  deletebtn_->setImage(ui::Image::imageNamed(kDeleteImage), ui::kControlStateNormal);
  deleteview_->addSubview(deletebtn_);
}

bool NoteDetailCell::isPictureNote(const Json::Value& note) {
  const int32_t type = NoteContent::contentType(note);
  return type != 0 && type != kSavedNoteText;
}

plat::ui::Size NoteDetailCell::textSize(const std::string& text, double screenWidth) {
  return plat::ui::measureText(text, plat::ui::Font::systemFontOfSize(kTextFontSize),
                               {screenWidth - kTextMargin, plat::ui::kUnboundedWidth}, 0, kMaxLines);
}

void NoteDetailCell::setdata(const Json::Value& note, const plat::ui::IndexPath& indexPath, double rowHeight) {
  (void)rowHeight;
  setdata(note, indexPath);
}

void NoteDetailCell::setdata(const Json::Value& note, const plat::ui::IndexPath& indexPath) {
  using namespace notedetailcell;
  const double width = screenWidth();
  const UploadModel content = NoteContent::ofSavedNote(note);
  const bool picture = isPictureNote(note);
  labeltext_->setHidden(picture);
  picture_->setHidden(!picture);
  pictureURL_.clear();
  thumbnailURL_.clear();
  if (picture) {
    const double boxWidth = width - kPictureMargin;
    picture_->setFrame({{kPictureX, kPictureY}, {boxWidth, NoteContent::boxHeight(boxWidth, content)}});
    const ui::Rect inner{{0, 0}, {boxWidth, NoteContent::pictureHeight(boxWidth, content)}};
    pictureview_->setFrame(inner);
    picturebig_->setFrame(inner);
    pictureURL_ = NoteContent::pictureURL(content.imageurl, kFullAddressMarker);
    thumbnailURL_ = NoteContent::thumbnailURL(pictureURL_);
    plat::net::setImageWithURL(*pictureview_, thumbnailURL_);
    plat::net::setImageWithURL(*picturebig_, pictureURL_);
    contentBottom_ = ToolObject::getbottom(*picture_) + kPictureBottomMargin;
  } else {
    plat::net::cancelCurrentImageLoad(*pictureview_);
    plat::net::cancelCurrentImageLoad(*picturebig_);
    pictureview_->setImage(nullptr);
    picturebig_->setImage(nullptr);
    labeltext_->setText(content.text);
    labeltext_->setFrame({{kTextX, kTextY}, textSize(content.text, width)});
    contentBottom_ = ToolObject::getbottom(*labeltext_) + kTextBottomMargin;
  }
  imgline_->setHidden(indexPath.row == 0);
  deleteview_->setHidden(false);
  deleteview_->setFrame({{width, 0}, {kDeleteWidth, contentBottom_}});
  deletebtn_->setFrame({{0, 0}, {kDeleteWidth, contentBottom_}});
}
