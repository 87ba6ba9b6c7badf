/*
 * Draws one row of the learning notes list. The constructor creates the subviews once; setdata
 * then fills and places them from top to bottom, each frame starting from the bottom of the one
 * above. The preview and the delete decoration come from NotePreviewCell, through buildNote,
 * showPicture, showText, buildDelete and placeDelete. The static measuring functions are also used
 * by the list to compute row heights, so a change to a gap, font or margin here has to be matched
 * there.
 */
#include "app/feed/MyNoteCell.h"

#include "app/core/LangUtil.h"
#include "app/core/ToolObject.h"
#include "app/feed/NoteContent.h"
#include "app/feed/NoteModel.h"
#include "app/ui/ImageUtil.h"
#include "platform/Json.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextLayout.h"

namespace mynotecell {
namespace ui = plat::ui;

constexpr const char* kHeadImage = "head";
constexpr const char* kVipImage = "authority4";
constexpr const char* kNameColour = "#5a5a5a";
constexpr const char* kTitleColour = "#5A5A5A";
constexpr const char* kGreyColour = "#999999";
constexpr const char* kPanelColour = "#F7F7F7";
// Full addresses contain this; other picture names are stored files.
constexpr const char* kFullAddressMarker = "http://";
// Sine and cosine of 45 degrees, used to put the badge's centre on the avatar's rim at the lower
// right.
constexpr double kDiagonal = 0.7071067811865475;
constexpr double kTimeY = 17;
constexpr double kTimeRightMargin = 10;
constexpr double kNameTimeGap = 5;
constexpr double kKindGap = 7;
constexpr double kTitleGap = 12;
constexpr double kPanelGap = 12;
constexpr double kPicturePanelExtra = 14 + 12;
constexpr double kTextPanelExtra = 25;
constexpr int kNameFontSize = 16;
constexpr int kSmallFontSize = 12;
constexpr int kTitleFontSize = 14;
constexpr int kUserTypeTeacher = 2;
constexpr int kVipVerified = 1;

// A missing key counts as 0, which matches neither the teacher value 2 nor the verified value 1,
// so an incomplete entry shows no badge.
int64_t number(const Json::Value& entry, const char* key) {
  const Json::Value* v = plat::json::find(entry, key);
  return v ? plat::json::integerValue(*v) : 0;
}

// Empty text takes no space at all and is not measured. Other text wraps at the given width and is
// cut off at kMaxLines, which bounds the height of a row.
ui::Size fitted(const std::string& text, int fontSize, double width) {
  if (text.empty()) return {};
  return ui::measureText(text, ui::Font::systemFontOfSize(fontSize), {width, ui::kUnboundedWidth}, 0,
                         MyNoteCell::kMaxLines);
}

std::shared_ptr<ui::Label> label(int fontSize, const char* colour) {
  auto l = std::make_shared<ui::Label>();
  l->setFont(ui::Font::systemFontOfSize(fontSize));
  l->setTextColor(MyNoteCell::colour(colour));
  return l;
}

}  // namespace mynotecell

MyNoteCell::MyNoteCell(plat::ui::TableViewCellStyle style, const std::string& reuseIdentifier,
                       const plat::ui::Rect& frame)
    : NotePreviewCell(style, reuseIdentifier) {
  namespace ui = plat::ui;
  using namespace mynotecell;
  setFrame(frame);
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  setBackgroundColor(ui::Color::whiteColor());
  contentView()->setBackgroundColor(ui::Color::whiteColor());
  auto& content = *contentView();

  userimage_ = std::make_shared<ui::ImageView>(ui::Rect(kAvatarX, kAvatarY, kAvatarSide, kAvatarSide));
  userimage_->setContentMode(ui::ContentMode::ScaleAspectFill);
  // Half the side as corner radius turns the square into a circle; the picture is cut to it only
  // because masking is switched on below.
  userimage_->layer().setCornerRadius(kAvatarSide / 2);
  userimage_->layer().setMasksToBounds(true);
  userimage_->setClipsToBounds(true);
  content.addSubview(userimage_);
  const double r = kAvatarSide / 2;
  iconVip_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, kVipSide, kVipSide));
  // With a side of 35, r is 17.5 and the offset r * kDiagonal about 12.4, so the centre lies at
  // about 44.9 on both axes.
  iconVip_->setCenter({kAvatarX + r + r * kDiagonal, kAvatarY + r + r * kDiagonal});
  iconVip_->setImage(ui::Image::imageNamed(kVipImage));
  content.addSubview(iconVip_);

  labeltime_ = label(kSmallFontSize, kGreyColour);
  labeltime_->setTextAlignment(ui::TextAlignment::Right);
  content.addSubview(labeltime_);
  username_ = label(kNameFontSize, kNameColour);
  content.addSubview(username_);
  labeltype_ = label(kSmallFontSize, kGreyColour);
  content.addSubview(labeltype_);
  labeltitle_ = label(kTitleFontSize, kTitleColour);
  labeltitle_->setNumberOfLines(kMaxLines);
  content.addSubview(labeltitle_);

  bgview_ = std::make_shared<ui::View>();
  bgview_->setBackgroundColor(colour(kPanelColour));
  content.addSubview(bgview_);
  // The note views go into the grey panel, not the content view, so the positions given to
  // showPicture and showText are relative to the panel's corner. The panel therefore has to exist
  // before this call.
  buildNote(*bgview_);
  buildDelete();
}

int64_t MyNoteCell::recordType(const Json::Value& entry) { return mynotecell::number(entry, "record_type"); }

std::string MyNoteCell::kindText(const Json::Value& entry) {
  auto text = [](const char* key) { return LangUtil::langForKey(key, kFeedTextsTable); };
  switch (recordType(entry)) {
    case kNoteRecordLive:
      return text("ZBK");
    case kNoteRecordLesson:
      return text("notetitle1v1");
    case kNoteRecordPerson:
      return text("notetitleLT");
    default:
      return LangUtil::fill(text("comefromgroup"), {ToolObject::getStringValueInDic(entry, "group_name")});
  }
}

// On a screen 375 wide the title wraps at 300. setdata gives the label that same width, so the
// measured height fits the drawn text.
double MyNoteCell::titleHeight(const std::string& title, double screenWidth) {
  return mynotecell::fitted(title, mynotecell::kTitleFontSize, screenWidth - kTextMargin).height;
}

double MyNoteCell::textHeight(const std::string& text, double screenWidth) {
  return mynotecell::fitted(text, kTextFontSize, screenWidth - kTextMargin).height;
}

// Uses the same box width as setdata, for example 375 - 120 = 255, so that the list and the cell
// get equal heights.
double MyNoteCell::boxHeight(const Json::Value& entry, double screenWidth) {
  return NoteContent::boxHeight(screenWidth - kPictureMargin, NoteContent::ofSavedNote(entry));
}

std::string MyNoteCell::pictureURL(const Json::Value& entry) {
  return NoteContent::pictureURL(NoteContent::ofSavedNote(entry).imageurl, mynotecell::kFullAddressMarker);
}

bool MyNoteCell::isTeacher(const Json::Value& entry) {
  return mynotecell::number(entry, "user_type") == mynotecell::kUserTypeTeacher;
}

bool MyNoteCell::isVip(const Json::Value& entry) {
  return mynotecell::number(entry, "vip_status") == mynotecell::kVipVerified;
}

// Cells are reused, so each label, frame and hidden flag that depends on the entry is set again
// for every entry; a value set only in some cases would carry over from the previous row.
void MyNoteCell::setdata(const Json::Value& entry, const plat::ui::IndexPath&) {
  namespace ui = plat::ui;
  using namespace mynotecell;
  const double width = screenWidth();
  const UploadModel note = NoteContent::ofSavedNote(entry);

  plat::net::setImageWithURL(*userimage_, ImageUtil::getFullPath(ToolObject::getStringValueInDic(entry, "avatar")),
                             ui::Image::imageNamed(kHeadImage));
  // Both conditions are needed: a verified user who is no teacher gets no badge, nor does an
  // unverified teacher.
  iconVip_->setHidden(!(isTeacher(entry) && isVip(entry)));

  labeltime_->setText(NoteContent::timeText(ToolObject::getStringValueInDic(entry, "create_time")));
  // The time is measured after its text is set, because its width decides where it starts and how
  // much room the name has. At screen width 375 a time 80 wide starts at 375 - 10 - 80 = 285.
  const ui::Size time = labeltime_->sizeThatFits({ui::kUnboundedWidth, ui::kUnboundedWidth});
  labeltime_->setFrame(ui::Rect(width - kTimeRightMargin - time.width, kTimeY, time.width, time.height));
  username_->setText(ToolObject::getStringValueInDic(entry, "nickname"));
  // Continuing that example, the name gets 285 - 5 - 60 = 220. A very long time text could make
  // this negative, hence the floor of 0 below.
  const double nameWidth = labeltime_->frame().minX() - kNameTimeGap - kTextX;
  username_->setFrame(ui::Rect(kTextX, kNameY, nameWidth > 0 ? nameWidth : 0, kNameHeight));
  labeltype_->setText(kindText(entry));
  // The bottom of this line is 15 + 17 + 7 + 13 = 52; with the panel gap of 12 that makes the 64
  // of kHeadHeight.
  labeltype_->setFrame(ui::Rect(kTextX, ToolObject::getbottom(*username_) + kKindGap, width - kTextX, kKindHeight));

  const bool live = recordType(entry) == kNoteRecordLive;
  // Other kinds get an empty title even if their note carries one, which also clears what a reused
  // cell showed before and gives the label a height of 0.
  const std::string title = live ? note.title : std::string();
  labeltitle_->setText(title);
  labeltitle_->setFrame(ui::Rect(kTextX, ToolObject::getbottom(*labeltype_) + kTitleGap, width - kTextMargin,
                                 titleHeight(title, width)));
  // A live class's title starts at 52 + 12 = 64, so a title 20 high puts the panel at 64 + 20 + 12
  // = 96. Without a title line the panel starts at 64.
  const double panelTop = (live ? ToolObject::getbottom(*labeltitle_) : ToolObject::getbottom(*labeltype_)) + kPanelGap;

  double panelHeight = 0;
  // The test has to be the same as in the list's height calculation. A 400 × 200 picture in a box
  // 255 wide is 127.5 high; the panel is then 153.5, and a row without a title 217.5.
  if (NoteContent::contentType(entry) == kSavedNotePicture) {
    const double boxWidth = width - kPictureMargin;
    const double box = NoteContent::boxHeight(boxWidth, note);
    showPicture(note, ui::Rect(kTextX, kPictureY, boxWidth, box), pictureURL(entry));
    panelHeight = box + kPicturePanelExtra;
  } else {
    // The 25 added to the text's height is 11 above the text, from kPanelTextY, and 14 below it.
    const ui::Size size = fitted(note.text, kTextFontSize, width - kTextMargin);
    showText(note.text, ui::Rect({kTextX, kPanelTextY}, size));
    panelHeight = size.height + kTextPanelExtra;
  }
  bgview_->setFrame(ui::Rect(0, panelTop, width, panelHeight));
  // Comes last because the decoration's height is the panel's bottom, which is also the height of
  // the row.
  placeDelete(width, ToolObject::getbottom(*bgview_));
}
