// HomeCardCell: what the two home list cells share: a card inset 16 points
// on each side of the cell, drawn by its edge strips ("frame" opens a card,
// "frame2" closes it, "frame3" where rows of one card meet), with an avatar
// and its badges, the name, the title badge, the about line, the label line
// with its coloured status prefix and the time elapsed since the record was
// made. BQHomeHotTableViewCell and BQHomeUserListCell fill it from their
// records. Owned by the table; main thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/ui/BaseCell.h"
#include "platform/ui/Color.h"

class BQHeadView;

namespace plat::ui {
class Button;
class ImageView;
class Label;
class View;
}  // namespace plat::ui

// The string table of the home cards' texts.
inline constexpr const char* kHomeCardsTable = "selmar";
// The hot card's height, and the one the hot list gives every row.
inline constexpr double kHomeCardHeight = 110;

class HomeCardCell : public BaseTableViewCell {
 public:
  using HeadBlock = std::function<void(const std::string& uid)>;

  // A status prefix of the label line: the text's key and its colour.
  struct Prefix {
    const char* key;
    plat::ui::Color color;
  };
  static const plat::ui::Color& liveColor();      // (157,215,144)
  static const plat::ui::Color& replayColor();    // (243,175,120)
  static const plat::ui::Color& oneToOneColor();  // (135,193,253)
  static const plat::ui::Color& labelColor();     // (205,205,205)

  // The time elapsed since `ms` (milliseconds since 1970, as text) by the
  // server's clock: "" below 1, whole seconds (at least 1) under a minute,
  // then minutes, hours and days.
  static std::string elapsedText(const std::string& ms);
  static std::string elapsedText(const std::string& ms, double serverNow);
  // The label line's base: "," as three spaces for a teacher, else empty.
  static std::string labelBase(const std::string& label, const std::string& userType);
  // The avatar's picture address: the resource base, "user/image/" and the
  // thumbnail form of the path.
  static std::string avatarAddress(const std::string& avatar);
  static bool isTeacher(const std::string& userType);
  static std::string text(const char* key);

  // The row opens / closes a card.
  void setIsTopType(bool isTop);
  void setIsDownType(bool isDown);
  bool isTopType() const { return isTopType_; }
  bool isDownType() const { return isDownType_; }
  void setTime(const std::string& ms);
  void setHeadBlock(HeadBlock block) { headBlock_ = std::move(block); }
  const HeadBlock& headBlock() const { return headBlock_; }

  const std::shared_ptr<plat::ui::View>& contView() const { return contView_; }
  const std::shared_ptr<plat::ui::Button>& bgTop() const { return bgTop_; }
  const std::shared_ptr<plat::ui::Button>& bgDown() const { return bgDown_; }
  const std::shared_ptr<plat::ui::ImageView>& bgMiddle() const { return bgMiddle_; }
  const std::shared_ptr<plat::ui::ImageView>& lineView() const { return lineView_; }
  const std::shared_ptr<BQHeadView>& headImageView() const { return headImageView_; }
  const std::shared_ptr<plat::ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<plat::ui::Label>& goodLabel() const { return goodLabel_; }
  const std::shared_ptr<plat::ui::View>& goodbg() const { return goodbg_; }
  const std::shared_ptr<plat::ui::Label>& aboutLabel() const { return aboutLabel_; }
  const std::shared_ptr<plat::ui::Label>& label() const { return label_; }
  const std::shared_ptr<plat::ui::Label>& timeLabel() const { return timeLabel_; }

 protected:
  // `strips` is the view that holds the edge strips (the card itself, or
  // a container that fills it).
  HomeCardCell(std::string reuseIdentifier, bool stripsInContainer);

  // The card's height; the edge strips follow it.
  void setCardHeight(double height);
  // Name, title badge and avatar of a record.
  void showPerson(const std::string& nickname, const std::string& jobTitle,
                  const std::string& userType, const std::string& avatar);
  // The badges as the record says: V for a verified teacher, the crown.
  void showBadges(int vipStatus, const std::string& userType, bool superstudent);
  // The about line with the height its text needs, at most two lines.
  void setAbout(const std::string& text);
  // The label line: the prefix (when any) and its three spaces in its
  // colour, then the base text.
  void setLabelLine(const std::string& base, const std::optional<Prefix>& prefix);
  // The view that holds the strips.
  const std::shared_ptr<plat::ui::View>& stripsView() const { return strips_; }
  // The record's uid the avatar's tap hands on.
  virtual std::string tappedUid() const = 0;

  double aboutOneLineHeight_ = 0;
  double aboutMaxHeight_ = 0;

 private:
  void tap();

  std::shared_ptr<plat::ui::View> contView_;
  std::shared_ptr<plat::ui::View> strips_;
  std::shared_ptr<plat::ui::Button> bgTop_;
  std::shared_ptr<plat::ui::Button> bgDown_;
  std::shared_ptr<plat::ui::ImageView> bgMiddle_;
  std::shared_ptr<plat::ui::ImageView> lineView_;
  std::shared_ptr<BQHeadView> headImageView_;
  std::shared_ptr<plat::ui::Label> titleLabel_;
  std::shared_ptr<plat::ui::Label> goodLabel_;
  std::shared_ptr<plat::ui::View> goodbg_;
  std::shared_ptr<plat::ui::Label> aboutLabel_;
  std::shared_ptr<plat::ui::Label> label_;
  std::shared_ptr<plat::ui::Label> timeLabel_;
  bool isTopType_ = false;
  bool isDownType_ = false;
  HeadBlock headBlock_;
};
