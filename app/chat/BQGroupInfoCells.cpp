// The member cell of the group information screen's grid and its row cell.
#include <algorithm>

#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/chat/BQGroupInfoCell.h"
#include "app/chat/BQGroupInfoTableCell.h"
#include "app/chat/BQGroupInfoViewModel.h"
#include "app/chat/GroupUserModel.h"
#include "app/ui/BQHeadView.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/NSStringUtils.h"
#include "platform/Text.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace groupinfocells {
using plat::ui::Rect;

constexpr const char* kPlaceholder = "head";
constexpr const char* kArrowImage = "skip2";
// Compared with user_type after that text has been read as a number.
constexpr int64_t kTeacherType = 2;

// Member cell.
constexpr double kAvatarInset = 9;
constexpr double kNameGap = 7;
constexpr double kNameFont = 13;
constexpr int kNameGrey = 76;

// Row cell, for a cell of width W and the base height.
constexpr double kTitleX = 15;
constexpr double kTitleMinWidth = 75;
constexpr double kTextFont = 16;
constexpr double kContentX = 90;
constexpr double kContentRightGap = 27;
// The sum of kContentX and kContentRightGap, 90 + 27; change the three together.
constexpr double kContentWidthLess = 117;
constexpr double kTitleToContent = 5;
constexpr double kAvatarSide = 30;
constexpr double kRightInset = 15;
constexpr double kNameToAvatar = 8;
constexpr int kValueGrey = 159;
constexpr int kLineGrey = 242;
constexpr double kLineHeight = 0.5;

plat::ui::Image::Ptr placeholder() { return plat::ui::Image::imageNamed(kPlaceholder); }

// The two badges are independent. The first needs both vip_status 1 and the teacher type, the
// second only the super-student flag. Each call sets both, so nothing stays from a user shown
// before.
void showBadges(BQHeadView& head, const UserModel& user) {
  head.vImageView()->setHidden(!(user.vip_status == 1 && plat::text::intValue(user.user_type) == kTeacherType));
  head.vipImageView()->setHidden(!user.had_superstudent_qualify);
}

void hideBadges(BQHeadView& head) {
  head.vImageView()->setHidden(true);
  head.vipImageView()->setHidden(true);
}

// The font's one line, centred in the base height.
double centredTop(double lineHeight) { return (BQGroupInfoTableCell::kBaseHeight - lineHeight) / 2; }

double oneLine(const plat::ui::Font& font) { return font.lineHeight(); }
}  // namespace groupinfocells

// ---- BQGroupInfoCell ----

BQGroupInfoCell::BQGroupInfoCell(const plat::ui::Rect& frame) : plat::ui::CollectionViewCell(frame) {
  using namespace groupinfocells;
  // The cell's final width is not known yet, so the avatar starts at 1 x 1 and layoutSubviews
  // replaces it with one of the right size.
  headView_ = std::make_shared<BQHeadView>(Rect(kAvatarInset, kAvatarInset, 1, 1));
  headView_->imageView()->setImage(placeholder());
  hideBadges(*headView_);
  contentView()->addSubview(headView_);
  title_ = std::make_shared<plat::ui::Label>();
  title_->setFont(plat::ui::Font::systemFontOfSize(kNameFont));
  title_->setTextColor(plat::ui::Color::fromBytes(kNameGrey, kNameGrey, kNameGrey));
  title_->setTextAlignment(plat::ui::TextAlignment::Center);
  contentView()->addSubview(title_);
}

void BQGroupInfoCell::layoutSubviews() {
  plat::ui::CollectionViewCell::layoutSubviews();
  using namespace groupinfocells;
  const double w = bounds().width();
  // Leaves the inset on both sides and never goes below zero: a cell 60 wide gives 60 - 18 = 42,
  // one 10 wide gives 0.
  const double side = std::max(0.0, w - 2 * kAvatarInset);
  // The avatar view lays its circle and badges out for the size it is made
  // with: a cell of another width gets a new one, showing what the old one
  // showed, and the member's avatar is asked for again into it.
  if (headView_->frame().width() != side) {
    auto head = std::make_shared<BQHeadView>(Rect(kAvatarInset, kAvatarInset, side, side));
    head->imageView()->setImage(headView_->imageView()->image());
    head->vImageView()->setHidden(headView_->vImageView()->isHidden());
    head->vipImageView()->setHidden(headView_->vipImageView()->isHidden());
    headView_->removeFromSuperview();
    headView_ = head;
    // Put below the title, which keeps the order the constructor set up.
    contentView()->insertSubviewBelowSubview(headView_, title_.get());
    // user_ is set by setUser alone; for a cell filled by uid, the copied image and badges carry
    // over.
    if (user_) fill(*user_);
  }
  // Placed from the avatar's lower edge, hence after any replacement. In a cell 60 wide the avatar
  // ends at 9 + 42 = 51 and the name starts at 58.
  title_->setFrame(Rect(kAvatarInset, headView_->frame().maxY() + kNameGap, side, oneLine(title_->font())));
}

void BQGroupInfoCell::prepareForReuse() {
  // Clearing the uid also cuts off a request still under way: its answer no longer matches and is
  // dropped.
  uid_.clear();
  user_.reset();
  title_->setText("");
  headView_->imageView()->setImage(groupinfocells::placeholder());
  groupinfocells::hideBadges(*headView_);
}

// The common end of setUser and setUid. It writes into the current headView_, so layoutSubviews
// must store the new avatar view before calling it.
void BQGroupInfoCell::fill(const UserModel& user) {
  ImageUtil::showThumbnail(*headView_->imageView(), user.avatar, groupinfocells::placeholder());
  title_->setText(user.nickname);
  groupinfocells::showBadges(*headView_, user);
}

void BQGroupInfoCell::setUser(const std::shared_ptr<GroupUserModel>& user) {
  // Null forgets the record but leaves the drawn avatar and name; prepareForReuse is what resets
  // those.
  user_ = user;
  if (user) fill(*user);
}

void BQGroupInfoCell::setUid(const std::string& uid) {
  // Stored before the request, because the answer is compared with it, even one that comes during
  // the call.
  uid_ = uid;
  // Weak, so a pending request does not keep a discarded cell alive. The cell must be owned by a
  // shared pointer for this.
  std::weak_ptr<BQGroupInfoCell> weak = std::static_pointer_cast<BQGroupInfoCell>(shared());
  UserMgr::sharedInstance().getUserWithUid(uid, [weak, uid](const std::shared_ptr<UserModel>& user) {
    auto cell = weak.lock();
    // A record that comes after the cell went to another member is dropped.
    if (!cell || !user || cell->uid_ != uid) return;
    cell->fill(*user);
  });
}

// ---- BQGroupInfoTableCell ----

BQGroupInfoTableCell::BQGroupInfoTableCell(const std::string& reuseIdentifier)
    : BaseTableViewCell(plat::ui::TableViewCellStyle::Default, reuseIdentifier) {
  namespace ui = plat::ui;
  using namespace groupinfocells;
  // Positions are worked out from the width the new cell has at this moment. At 320 the avatar
  // starts at 320 - 15 - 30 = 275 and the name is 275 - 8 - 90 = 177 wide.
  const double width = frame().width();
  const ui::Font font = ui::Font::systemFontOfSize(kTextFont);
  const ui::Color grey = ui::Color::fromBytes(kValueGrey, kValueGrey, kValueGrey);
  const double lineTop = centredTop(oneLine(font));
  auto& content = *contentView();
  title_ = std::make_shared<ui::Label>(Rect(kTitleX, lineTop, kTitleMinWidth, oneLine(font)));
  title_->setFont(font);
  content.addSubview(title_);
  content_ = std::make_shared<ui::Label>(Rect(kContentX, lineTop, width - kContentWidthLess, oneLine(font)));
  content_->setFont(font);
  content_->setTextColor(grey);
  content_->setTextAlignment(ui::TextAlignment::Right);
  // Zero means no limit on lines; showText sizes the label for the wrapped text.
  content_->setNumberOfLines(0);
  content.addSubview(content_);
  const double avatarX = width - kRightInset - kAvatarSide;
  headView_ = std::make_shared<BQHeadView>(Rect(avatarX, centredTop(kAvatarSide), kAvatarSide, kAvatarSide));
  headView_->imageView()->setImage(placeholder());
  hideBadges(*headView_);
  content.addSubview(headView_);
  name_ = std::make_shared<ui::Label>(
      Rect(kContentX, lineTop, std::max(0.0, avatarX - kNameToAvatar - kContentX), oneLine(font)));
  name_->setTextColor(grey);
  name_->setTextAlignment(ui::TextAlignment::Right);
  content.addSubview(name_);
  arrowView_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed(kArrowImage));
  const ui::Size arrow = arrowView_->frame().size;
  arrowView_->setFrame(Rect(width - kRightInset - arrow.width, centredTop(arrow.height), arrow.width, arrow.height));
  content.addSubview(arrowView_);
  line_ = std::make_shared<ui::View>(Rect(0, 0, width, kLineHeight));
  line_->setBackgroundColor(ui::Color::fromBytes(kLineGrey, kLineGrey, kLineGrey));
  content.addSubview(line_);
}

void BQGroupInfoTableCell::setModel(const std::shared_ptr<BQGroupInfoViewModel>& model) {
  model_ = model;
  if (!model) return;
  // The title must be set before showText, which measures it to find where the content begins.
  title_->setText(model->title);
  showText(model->text);
}

void BQGroupInfoTableCell::setContentText(const std::string& text) { showText(text); }

// Turns the row into a text row and computes its height. The content takes what the title leaves:
// at width 320 a title 100 wide ends at 115, so the text starts at 120 and gets 320 - 27 - 120 =
// 173. Titles up to 75 wide all give a start of 95, which lines up the rows.
void BQGroupInfoTableCell::showText(const std::string& text) {
  using namespace groupinfocells;
  // A user requested earlier by setUid must not fill the row any more; with the uid emptied, the
  // late answer is dropped.
  uid_.clear();
  name_->setHidden(true);
  headView_->setHidden(true);
  content_->setHidden(false);
  const double width = frame().width();
  Rect titleFrame = title_->frame();
  titleFrame.size.width =
      std::max(kTitleMinWidth, NSStringUtils::sizeWithFont(title_->text(), title_->font()).width);
  title_->setFrame(titleFrame);
  const double x = titleFrame.maxX() + kTitleToContent;
  const double contentWidth = std::max(0.0, width - kContentRightGap - x);
  content_->setText(text);
  // Height of the text wrapped to contentWidth, so the width has to be settled first.
  const double textHeight = NSStringUtils::sizeWithFont(text, content_->font(), contentWidth).height;
  // Keeps the top the constructor chose to centre one line in the base height. A text exactly one
  // line high therefore gives the base height again, and each further line adds its own height.
  Rect frame(x, content_->frame().minY(), contentWidth, textHeight);
  content_->setFrame(frame);
  // As much room below the text as above it.
  height_ = frame.maxY() + frame.minY();
  // The cell resizes itself to the computed height. The local frame hides the method of that name,
  // hence the explicit this.
  Rect cell = this->frame();
  cell.size.height = height_;
  setFrame(cell);
}

// Turns the row into a user row: name and avatar replace the content text, while the title and the
// height stay as they are. showText is the way back.
void BQGroupInfoTableCell::setUid(const std::string& uid) {
  uid_ = uid;
  name_->setHidden(false);
  headView_->setHidden(false);
  content_->setHidden(true);
  std::weak_ptr<BQGroupInfoTableCell> weak = std::static_pointer_cast<BQGroupInfoTableCell>(shared());
  UserMgr::sharedInstance().getUserWithUid(uid, [weak, uid](const std::shared_ptr<UserModel>& user) {
    auto cell = weak.lock();
    // The row may have been given another uid, or a text, since the request; either makes the
    // comparison fail.
    if (!cell || !user || cell->uid_ != uid) return;
    ImageUtil::showThumbnail(*cell->headView_->imageView(), user->avatar, groupinfocells::placeholder());
    cell->name_->setText(user->nickname);
  });
}

// Measures by really filling a cell that is never shown, so the height follows the same steps as
// the visible row. The cell is created on the first call and kept, and the result holds for the
// width a new cell starts with.
double BQGroupInfoTableCell::heightForModel(const std::shared_ptr<BQGroupInfoViewModel>& model) {
  static const std::shared_ptr<BQGroupInfoTableCell> sizing = std::make_shared<BQGroupInfoTableCell>();
  sizing->setModel(model);
  return sizing->height_;
}

// Uses a measuring cell of its own, apart from heightForModel's, so no model's title gets into it.
// Its title stays empty, so the text is measured from x = 15 + 75 + 5 = 95.
double BQGroupInfoTableCell::heightForContent(const std::string& text) {
  static const std::shared_ptr<BQGroupInfoTableCell> sizing = std::make_shared<BQGroupInfoTableCell>();
  sizing->setContentText(text);
  return sizing->height_;
}
