/*
 * Draws a group picture as a ring of overlapping round avatars, rebuilt from nothing by each
 * setMembers call. arrangementFor supplies the sizes and offsets for the number of avatars,
 * rimWithPicture makes the white-edged circles, and the pictures are then loaded from the members'
 * thumbnail addresses. Later circles lie over earlier ones, so from three avatars on a clipped
 * copy of the first is laid over the last. That copy makes no request of its own: it receives the
 * image when the first picture's load completes.
 */
#include "app/chat/BQGroupHeadView.h"

#include <cmath>
#include <numbers>

#include "app/account/UserModel.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/NSStringUtils.h"
#include "platform/MainLoop.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"

namespace groupheadview {
constexpr double kSide = 50;
constexpr size_t kMostDrawn = 5;
// The white ring around each picture.
constexpr double kRing = 2;

// Measures for one avatar count. Offsets run from the view's centre to each circle's centre, with
// y growing downwards, and there must be at least as many as circles drawn.
struct Arrangement {
  double rim;
  std::vector<plat::ui::Point> offsets;
  // Where the covering clip view sits and where its rim sits inside it.
  plat::ui::Point coverCentre;
  // Cancels the clip view's shift, so the copy lies exactly on the first avatar. For four, the
  // clip is moved 18 right and the rim -18 inside it, which leaves the right 24 - 18 = 6 points
  // visible, where the last avatar overlaps.
  double coverRimX;
};

double deg(double d) { return d * std::numbers::pi / 180; }

// Expects 2 to 5, as setMembers ensures; the default branch is the layout for five. Circles from
// three up run anticlockwise from the top or top left, so the last one ends to the right of the
// first.
Arrangement arrangementFor(size_t n) {
  // Dividing by the root of two turns a distance along the diagonal into equal x and y steps. Two
  // centres 9.5 from the middle are 19 apart, so rims 29 wide overlap by 10.
  const double d2 = 9.5 / std::sqrt(2.0);
  const double d4 = 13 / std::sqrt(2.0);
  switch (n) {
    case 2:
      return {29, {{d2, d2}, {-d2, -d2}}, {0, 0}, 0};
    case 3: {
      const double x = 11.5 * std::cos(deg(30));
      const double y = 11.5 * std::sin(deg(30));
      return {25, {{0, -11.5}, {-x, y}, {x, y}}, {12.5, -11.5}, -12.5};
    }
    case 4:
      return {24, {{-d4, -d4}, {-d4, d4}, {d4, d4}, {d4, -d4}}, {-d4 + 18, -d4}, -18};
    default: {
      const double r = 13;
      return {20,
              {{0, -r},
               {-r * std::sin(deg(72)), -r * std::cos(deg(72))},
               {-r * std::sin(deg(36)), r * std::cos(deg(36))},
               {r * std::sin(deg(36)), r * std::cos(deg(36))},
               {r * std::sin(deg(72)), -r * std::cos(deg(72))}},
              {10, -13},
              -10};
    }
  }
}

std::string avatarAddress(const UserModel& user) {
  return ImageUtil::getFullPath(NSStringUtils::getThumbnailImageURL(user.avatar));
}

// A white rim of `rim` points with its picture view centred in it.
std::shared_ptr<plat::ui::View> rimWithPicture(double rim, std::shared_ptr<plat::ui::ImageView>* picture) {
  auto view = std::make_shared<plat::ui::View>(plat::ui::Rect(0, 0, rim, rim));
  view->setBackgroundColor(plat::ui::Color::whiteColor());
  view->layer().setCornerRadius(rim / 2);
  view->setClipsToBounds(true);
  // The ring takes room on both sides: a rim of 29 holds a picture of 25.
  const double side = rim - 2 * kRing;
  *picture = BQGroupHeadView::imageViewWithFrame(plat::ui::Rect(kRing, kRing, side, side));
  view->addSubview(*picture);
  return view;
}
}  // namespace groupheadview

BQGroupHeadView::BQGroupHeadView()
    : plat::ui::View(plat::ui::Rect(0, 0, groupheadview::kSide, groupheadview::kSide)) {}

std::shared_ptr<plat::ui::ImageView> BQGroupHeadView::imageViewWithFrame(const plat::ui::Rect& frame) {
  auto view = std::make_shared<plat::ui::ImageView>(frame);
  view->layer().setCornerRadius(frame.width() / 2);
  view->setContentMode(plat::ui::ContentMode::ScaleAspectFill);
  view->setClipsToBounds(true);
  return view;
}

void BQGroupHeadView::setMembers(const std::vector<std::shared_ptr<UserModel>>& members) {
  namespace ui = plat::ui;
  using namespace groupheadview;
  // A copy of the list, since removing a child changes the view's own one.
  const auto children = subviews();
  for (const auto& child : children) child->removeFromSuperview();
  pictures_.clear();
  coverPicture_.reset();
  // Checked after the clearing, so an unusable list leaves the view empty and not with the former
  // group's picture.
  if (members.empty() || !members.front() || members.size() < 2) return;

  const size_t n = std::min(members.size(), kMostDrawn);
  const Arrangement a = arrangementFor(n);
  const ui::Point centre{bounds().width() / 2, bounds().height() / 2};
  auto container = std::make_shared<ui::View>(bounds());
  addSubview(container);
  for (size_t i = 0; i < n; ++i) {
    std::shared_ptr<ui::ImageView> picture;
    auto rim = rimWithPicture(a.rim, &picture);
    rim->setCenter(ui::Point{centre.x + a.offsets[i].x, centre.y + a.offsets[i].y});
    container->addSubview(rim);
    pictures_.push_back(picture);
  }
  // Two avatars form no ring, so there is nothing to close.
  if (n >= 3) {
    auto clip = std::make_shared<ui::View>(ui::Rect(0, 0, a.rim, a.rim));
    clip->setClipsToBounds(true);
    clip->setCenter(ui::Point{centre.x + a.coverCentre.x, centre.y + a.coverCentre.y});
    auto rim = rimWithPicture(a.rim, &coverPicture_);
    rim->setFrame(ui::Rect(a.coverRimX, 0, a.rim, a.rim));
    clip->addSubview(rim);
    container->addSubview(clip);
  }

  const auto placeholder = ui::Image::imageNamed(kHeadPlaceholderImage);
  for (size_t i = 0; i < n; ++i) {
    const auto& member = members[i];
    // Only the first entry must be a user; a null further on keeps its place in the ring, with an
    // empty address.
    const std::string address = member ? avatarAddress(*member) : std::string();
    plat::net::ImageViewCompletion copyToCover;
    if (i == 0 && coverPicture_) {
      coverPicture_->setImage(placeholder);
      // Held weakly, because another setMembers may have replaced the cover before the image
      // arrives.
      std::weak_ptr<ui::ImageView> cover = coverPicture_;
      copyToCover = [cover](ui::Image::Ptr image, const plat::net::ImageResult&) {
        // Without an image the cover keeps the placeholder set above.
        if (!image) return;
        // The view is touched on the main loop only, and the weak pointer is locked there, at the
        // moment of use.
        plat::MainLoop::main().post([cover, image] {
          if (auto view = cover.lock()) view->setImage(image);
        });
      };
    }
    plat::net::setImageWithURL(*pictures_[i], address, placeholder, 0, {}, std::move(copyToCover));
  }
}
