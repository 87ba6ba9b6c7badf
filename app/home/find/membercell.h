// membercell: the card of one teacher in the find-teacher tab's horizontal
// strips: the round avatar in its frame picture, the crown of a teacher
// with the super-student qualification, the name with its badge in front
// (the VIP icon or the teacher level), a round follow button at the
// avatar's lower right and an invisible select button over the card.
// Built at a given size with initWithFrame (for the row cell,
// FindTeacherCell, filled by retdata) or at the screen's card size with
// setdata (for the label section's scroll view, filled by resetdata). The
// follow button asks FollowMgr to follow the teacher; every card follows
// "ATTENTIONCHANCE", so a follow made anywhere shows on every card of
// that teacher. Owned by its row cell or scroll view; main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <json/value.h>

#include "platform/ui/View.h"

namespace plat {
struct Notification;
}
namespace plat::ui {
class Button;
class ImageView;
class Label;
struct IndexPath;
}  // namespace plat::ui

// Hears the select button of a card.
class memberdelegate {
 public:
  virtual ~memberdelegate() = default;
  virtual void btn(plat::ui::Button& sender) = 0;
};

class membercell : public plat::ui::View {
 public:
  // A card to be built by setdata (set its delegate first).
  membercell();
  ~membercell() override;

  // The card built at the frame's size; its select button is bound to no
  // target, so its taps go up the responder chain to the first
  // memberdelegate (the row cell that holds the card).
  static std::shared_ptr<membercell> initWithFrame(const plat::ui::Rect& frame);

  // The card's size on this screen: 86 x 185 on 320- and 414-point
  // screens, 99 x 230 on any other; the other width also reads its
  // pictures by file name.
  static plat::ui::Size cardSize();
  static bool usesFilePictures();

  // Row fill: badge for VIP teachers, crown, own-card rule; the select
  // button's tag is the section plus 100 times the table's tag.
  void retdata(const Json::Value& record, const plat::ui::IndexPath& indexPath, int64_t tag);
  // Builds the card anew at the screen's card size (select button tag
  // `row`, target the delegate), then resetdata.
  void setdata(const Json::Value& record, int64_t row);
  // Scroll-view fill: the teacher level as badge, no crown, no own-card
  // rule.
  void resetdata(const Json::Value& record);
  // The follow button's action.
  void fav(plat::ui::Button& sender);
  // "ATTENTIONCHANCE": the follow state of this card's teacher changed.
  void datachance(const plat::Notification& notification);

  std::shared_ptr<memberdelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<memberdelegate> delegate) { delegate_ = std::move(delegate); }

  const std::shared_ptr<plat::ui::ImageView>& userimageblock() const { return userimageblock_; }
  const std::shared_ptr<plat::ui::ImageView>& userimage() const { return userimage_; }
  const std::shared_ptr<plat::ui::ImageView>& crownimage() const { return crownimage_; }
  const std::shared_ptr<plat::ui::Button>& btnadd() const { return btnadd_; }
  const std::shared_ptr<plat::ui::ImageView>& typeimage() const { return typeimage_; }
  const std::shared_ptr<plat::ui::Label>& labname() const { return labname_; }
  const std::shared_ptr<plat::ui::View>& thebgview() const { return thebgview_; }
  const std::shared_ptr<plat::ui::Button>& btnselect() const { return btnselect_; }
  // The white ring behind the follow button.
  const std::shared_ptr<plat::ui::View>& ring() const { return bgview_; }
  const std::string& strid() const { return strid_; }

 private:
  void build(plat::ui::Size size, bool forRow);
  void observeFollowChanges();
  // The name and the badge side by side, centred in `available`.
  void placeNameWithBadge(double available);
  void showAvatarAndName(const Json::Value& record);
  void showFollowState(bool followed);

  std::weak_ptr<memberdelegate> delegate_;
  std::shared_ptr<plat::ui::ImageView> userimageblock_;
  std::shared_ptr<plat::ui::ImageView> userimage_;
  std::shared_ptr<plat::ui::ImageView> crownimage_;
  std::shared_ptr<plat::ui::Button> btnadd_;
  std::shared_ptr<plat::ui::ImageView> typeimage_;
  std::shared_ptr<plat::ui::Label> labname_;
  std::shared_ptr<plat::ui::View> thebgview_;
  std::shared_ptr<plat::ui::Button> btnselect_;
  std::shared_ptr<plat::ui::View> bgview_;
  std::string strid_;
  bool observing_ = false;
};
