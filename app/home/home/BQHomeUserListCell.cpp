/*
 * Draws one BQDynamicModel on the shared home card and adds an unread badge and an arrow. The
 * table enters through showOwnPost or showRecord, which set the card's ends and the arrow and then
 * pass the record to setModel. That fills the base card, sizes the badge and places it against the
 * title badge. The cell listens for language changes from construction to destruction, and keeps
 * the record so that the about line can be rebuilt.
 */
#include "app/home/home/BQHomeUserListCell.h"

#include <algorithm>

#include "app/core/NotificationUtil.h"
#include "app/feed/BQDynamicModel.h"
#include "app/ui/BQHeadView.h"
#include "app/ui/NSStringUtils.h"
#include "app/ui/UIImageUtils.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace homeusercell {
constexpr const char* kLanguageUpdate = "LANGUAGE_UPDATE";
constexpr const char* kArrowImage = "skip2";
constexpr const char* kDotImage = "home-dot1";
constexpr const char* kNumberImage = "home-dot2";
constexpr const char* kManyUnread = "99+";
constexpr const char* kVideoKey = "video";
constexpr const char* kPictureKey = "picture";
constexpr const char* kNoPostKey = "younofabiao";
constexpr double kBelowLabel = 14;
constexpr double kRightInset = 10;
constexpr double kBadgeFont = 12;
constexpr double kWideBadgePadding = 8;
constexpr double kContFont = 15;
constexpr int kLive = 1;
constexpr int kReplay = 2;
constexpr int kOnline = 1;
constexpr int kHighlight = 1;
// From this count on the number has at least two digits, so the badge is widened to fit its text.
constexpr long kWidened = 10;
constexpr long kTooMany = 100;
}  // namespace homeusercell

BQHomeUserListCell::BQHomeUserListCell(plat::ui::TableViewCellStyle, std::string reuseIdentifier)
    : HomeCardCell(std::move(reuseIdentifier), true) {
  namespace ui = plat::ui;
  using namespace homeusercell;
  contLabel_ = std::make_shared<ui::Label>();
  contLabel_->setFont(ui::Font::systemFontOfSize(kContFont));
  contLabel_->setHidden(true);
  contView()->addSubview(contLabel_);

  unReadNum_ = std::make_shared<ui::Button>();
  // The badge is a button only for its background and title; with interaction off it does not take
  // touches itself.
  unReadNum_->setUserInteractionEnabled(false);
  unReadNum_->titleLabel()->setFont(ui::Font::systemFontOfSize(kBadgeFont));
  unReadNum_->setTitleColor(ui::Color::whiteColor(), ui::kControlStateNormal);
  unReadNum_->setHidden(true);
  contView()->addSubview(unReadNum_);

  arrowView_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed(kArrowImage));
  contView()->addSubview(arrowView_);

  // The order matters here: the card height is derived from the label line's frame, and the arrow
  // is then centred in the resized card. A card 82 high and an arrow 12 high give y = 35.
  const ui::Rect& line = label()->frame();
  setCardHeight(line.origin.y + line.size.height + kBelowLabel);
  const ui::Rect card = contView()->frame();
  const ui::Size arrow = arrowView_->frame().size;
  arrowView_->setFrame(ui::Rect(card.size.width - kRightInset - arrow.width,
                                (card.size.height - arrow.height) / 2, arrow.width, arrow.height));
  // The handler captures a plain this, so the destructor has to remove the observer before the
  // cell's memory goes.
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification&) { updateViewForLanguage(); }, kLanguageUpdate);
}

BQHomeUserListCell::~BQHomeUserListCell() { NotificationUtil::removeObserver(this); }

std::optional<HomeCardCell::Prefix> BQHomeUserListCell::prefixFor(const BQDynamicModel& m) {
  using namespace homeusercell;
  // The first match wins, and an online teacher comes before any replay: live_status 2 with
  // online_status 1 gives "exclusive1to1" for a teacher, and a replay prefix for others.
  if (m.live_status == kLive && m.is_superstudent) return Prefix{"super_living", liveColor()};
  if (m.live_status == kLive && m.course_unit_price != 0) return Prefix{"Living", liveColor()};
  if (m.live_status == kLive) return Prefix{"publicLiving", liveColor()};
  if (m.online_status == kOnline && isTeacher(m.user_type)) return Prefix{"exclusive1to1", oneToOneColor()};
  if (m.live_status == kReplay && m.is_superstudent) return Prefix{"super_back_play", replayColor()};
  if (m.live_status == kReplay && m.is_best_playback == kHighlight) return Prefix{"Highlights", replayColor()};
  if (m.live_status == kReplay) return Prefix{"backplay", replayColor()};
  return std::nullopt;
}

std::string BQHomeUserListCell::aboutFor(const BQDynamicModel& m) {
  using namespace homeusercell;
  // The post's own text wins. Without it a kDynamicPost is named by its media, video before
  // picture, and everything else gets the no-post text.
  if (!m.msg.empty()) return m.msg;
  if (m.data_type == kDynamicPost) {
    if (!m.video.empty()) return text(kVideoKey);
    if (!m.image.empty()) return text(kPictureKey);
  }
  return text(kNoPostKey);
}

void BQHomeUserListCell::showOwnPost(const std::shared_ptr<BQDynamicModel>& model) {
  // Being top and bottom at once makes the row a card of its own.
  setIsTopType(true);
  setIsDownType(true);
  arrowView_->setHidden(false);
  if (!model) return;
  // This changes the shared record itself, and must precede setModel, which reads the count to
  // draw the badge.
  model->unread_count = 0;
  setModel(model);
}

void BQHomeUserListCell::showRecord(const std::shared_ptr<BQDynamicModel>& record, size_t row, size_t count) {
  setIsTopType(row == 0);
  // Written as row + 1 because count - 1 would wrap round for an unsigned count of 0.
  setIsDownType(row + 1 == count);
  arrowView_->setHidden(true);
  if (record) setModel(record);
}

void BQHomeUserListCell::setModel(const std::shared_ptr<BQDynamicModel>& model) {
  model_ = model;
  if (!model) return;
  // A reused cell may still show the previous record's marks, so both are hidden before showBadges
  // runs with the new values.
  headImageView()->vImageView()->setHidden(true);
  headImageView()->vipImageView()->setHidden(true);
  setUnRead(model->unread_count);
  setTime(model->create_time);
  showPerson(model->nickname, model->job_title, model->user_type, model->avatar);
  showBadges(model->vip_status, model->user_type, model->had_superstudent_qualify);
  setAbout(aboutFor(*model));
  setLabelStr();
  // setUnRead placed the badge before the name and title were filled in; this second call uses
  // goodbg's frame as it stands now.
  placeUnread();
}

// Picks the badge by count: 1 is a dot without text, 7 a number on the image at its own size, 42 a
// stretched image, and 100 or more reads "99+".
void BQHomeUserListCell::setUnRead(long count) {
  namespace ui = plat::ui;
  using namespace homeusercell;
  if (count < 1) {
    unReadNum_->setHidden(true);
    return;
  }
  unReadNum_->setHidden(false);
  std::string title = plat::text::format("%ld", count);
  ui::Image::Ptr image;
  if (count == 1) {
    image = ui::Image::imageNamed(kDotImage);
    title.clear();
  } else {
    image = ui::Image::imageNamed(kNumberImage);
  }
  ui::Size size = image ? image->size() : ui::Size{};
  if (count >= kWidened) {
    if (count >= kTooMany) title = kManyUnread;
    image = UIImageUtils::stretchableWidth(image, 0.5, 0.5);
    // Measured after the title may have become "99+", so the width fits the text shown; the height
    // stays the image's.
    size.width = NSStringUtils::sizeWithFont(title, unReadNum_->titleLabel()->font()).width + kWideBadgePadding;
  }
  unReadNum_->setBackgroundImage(image, ui::kControlStateNormal);
  unReadNum_->setTitle(title, ui::kControlStateNormal);
  ui::Rect frame = unReadNum_->frame();
  frame.size = size;
  unReadNum_->setFrame(frame);
  placeUnread();
}

void BQHomeUserListCell::placeUnread() {
  namespace ui = plat::ui;
  using namespace homeusercell;
  const ui::Rect badge = goodbg()->frame();
  ui::Rect frame = unReadNum_->frame();
  // Keeps the right edge 10 points inside the card and the bottom level with goodbg's: a card 355
  // wide and a badge 18 wide give x = 327.
  frame.origin.x = contView()->frame().size.width - kRightInset - frame.size.width;
  frame.origin.y = badge.origin.y + badge.size.height - frame.size.height;
  unReadNum_->setFrame(frame);
}

void BQHomeUserListCell::setLabelStr() {
  if (!model_) return;
  setLabelLine(labelBase(model_->label, model_->user_type), prefixFor(*model_));
}

// A post without text shows a translated word, so the about line is built again from the stored
// record.
void BQHomeUserListCell::updateViewForLanguage() {
  if (model_) setAbout(aboutFor(*model_));
}

std::string BQHomeUserListCell::tappedUid() const { return model_ ? model_->content_owner_uid : std::string(); }
