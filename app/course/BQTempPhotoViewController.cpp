/*
 * Pictures and the add tile share one vector, photos_, and the whole grid is redrawn from it. The
 * inserts in backImage and the erase after the delete sheet both end in reloadGrid, because the
 * buttons remember their positions from the last build. Taps lead through photoTapped or
 * addTileTapped to an action sheet, and the answer comes back through
 * actionSheetClickedButtonAtIndex, which tells the two sheets apart by tag. Code that hands over
 * or deletes pictures has to leave out the last element, the tile.
 */
#include "app/course/BQTempPhotoViewController.h"

#include <algorithm>

#include "app/core/DeviceMgr.h"
#include "app/core/LangUtil.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Toast.h"
#include "platform/ui/View.h"

namespace tempphoto {
constexpr const char* kTitleKey = "UploadAuthentication";
constexpr const char* kDoneKey = "done";
constexpr const char* kDeleteKey = "delete";
constexpr const char* kCancelKey = "cancel";
constexpr const char* kTobrekTable = "tobrek";
constexpr const char* kTooManyKey = "can_not_exceed_10_photos";
constexpr const char* kVerifyHeaderKey = "please_upload_photo_to_verify";
constexpr const char* kEvidenceHeaderKey = "photo_evidence";
constexpr const char* kQuilmTable = "quilm";
constexpr int32_t kModeSubmit = 1;
constexpr double kTileSpacing = 1;
constexpr double kLineSpacing = 8;
constexpr double kInsetTop = 15;
constexpr double kInsetSide = 8;
constexpr double kInsetBottom = 15;
constexpr double kHeaderHeight = 25;
constexpr double kHeaderLabelX = 18;
constexpr double kHeaderFont = 12;
constexpr double kSideRoom = 32;
// The delete sheet's tag, apart from the source sheet's 0.
constexpr int64_t kDeleteSheetTag = 1;
const plat::ui::Color kGrey = plat::ui::Color::fromBytes(242, 242, 242);
}  // namespace tempphoto

// The tile is in the vector from construction, so arithmetic on the last element holds even if
// setArray is not called.
BQTempPhotoViewController::BQTempPhotoViewController() {
  addTile_ = plat::ui::Image::imageNamed(kAddTileImage);
  // A 1 by 1 image takes over when the named one can't be loaded, so setArray appends a real image
  // and not null.
  if (!addTile_) addTile_ = std::make_shared<plat::ui::Image>(1, 1, 1);
  photos_.push_back(addTile_);
}

void BQTempPhotoViewController::viewDidLoad() {
  BQBasePhotoViewController::viewDidLoad();
  using namespace tempphoto;
  setTitle(LangUtil::langForKey(kTitleKey, kTobrekTable));
  view()->setBackgroundColor(kGrey);
  // Held weakly, since a shared pointer in the handler would keep the screen alive through its own
  // navigation item.
  std::weak_ptr<BQTempPhotoViewController> weak =
      std::static_pointer_cast<BQTempPhotoViewController>(shared_from_this());
  navigationItem()->setRightBarButtonItem(plat::ui::BarButtonItem::itemWithTitle(
      LangUtil::langForKey(kDoneKey, kTobrekTable), plat::ui::BarButtonItemStyle::Plain,
      [weak](plat::ui::BarButtonItem&) {
        if (auto self = weak.lock()) self->submitRegisterInfo();
      }));
  const double width = view()->bounds().width();
  // The 32 points cover both side insets (16), the two gaps between three tiles (2) and 14 to
  // spare. A view 320 wide gives (320 - 32) / 3 = 96 a tile. This and viewHeight_ must be set
  // before reloadGrid, which sizes everything from them.
  cellWidth_ = (width - kSideRoom) / kColumns;
  viewHeight_ = view()->bounds().height() - viewTop();
  grid_ = plat::ui::make<plat::ui::View>(plat::ui::Rect(0, viewTop(), width, 0));
  grid_->setBackgroundColor(plat::ui::Color::whiteColor());
  grid_->setClipsToBounds(true);
  view()->addSubview(grid_);
  reloadGrid();
}

void BQTempPhotoViewController::submitRegisterInfo() {
  if (type_ == tempphoto::kModeSubmit) {
    submit();
    return;
  }
  // A mode other than 0 and 1 does nothing, and the screen stays open.
  if (type_ != 0) return;
  // Copies all but the tile. The check for an empty vector keeps the end iterator from stepping
  // before the beginning.
  std::vector<ImagePtr> pictures(photos_.begin(), photos_.end() - (photos_.empty() ? 0 : 1));
  // The delegate is held weakly; if it is gone, the screen still pops.
  if (auto d = delegate_.lock()) d->getPhotoArray(pictures);
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

void BQTempPhotoViewController::addTileTapped() {
  // The size includes the tile, so the limit is met at 11 elements. With nine pictures the size is
  // 10, and a tenth may still be added.
  if (type_ == tempphoto::kModeSubmit && photos_.size() > kMaxGridElements) {
    plat::ui::Toast::tip(LangUtil::langForKey(tempphoto::kTooManyKey, tempphoto::kQuilmTable));
    return;
  }
  offerPictureSource();
}

void BQTempPhotoViewController::photoTapped(size_t index) {
  using namespace tempphoto;
  // Turns away the tile and indexes past the end. Adding to the index avoids the wrap that size()
  // - 1 would give on an empty vector.
  if (index + 1 >= photos_.size()) return;
  // The sheet's answer carries only a button index, so the picture's position is kept here until
  // then.
  index_ = static_cast<int64_t>(index);
  auto sheet = BQActionSheet::create(std::nullopt,
                                     std::static_pointer_cast<BQActionSheetDelegate>(
                                         std::static_pointer_cast<BQTempPhotoViewController>(shared_from_this())),
                                     LangUtil::langForKey(kCancelKey, kTobrekTable), std::nullopt,
                                     {LangUtil::langForKey(kDeleteKey, kTobrekTable)});
  sheet->setTag(kDeleteSheetTag);
  sheet->showInView(view().get());
}

void BQTempPhotoViewController::actionSheetClickedButtonAtIndex(BQActionSheet& sheet, int64_t buttonIndex) {
  if (sheet.tag() == tempphoto::kDeleteSheetTag) {
    // The position is checked again because the vector can change while the sheet is open; the + 1
    // keeps the tile from being erased.
    if (buttonIndex == 0 && index_ >= 0 && static_cast<size_t>(index_) + 1 < photos_.size()) {
      photos_.erase(photos_.begin() + index_);
      index_ = -1;
      reloadGrid();
    }
    return;
  }
  // The source sheet: with both sources the camera comes first, after its
  // permission is asked for.
  if (baseSourceType() != kPhotoSourceCamera && baseSourceType() != kPhotoSourceAlbum && buttonIndex == 0) {
    DeviceMgr::sharedInstance().checkCamera();
  }
  BQBasePhotoViewController::actionSheetClickedButtonAtIndex(sheet, buttonIndex);
}

void BQTempPhotoViewController::backImage(const plat::ui::Image::Ptr& image) {
  if (!image) return;
  // Inserts before the last element: [a, tile] with b becomes [a, b, tile]. The ten-picture limit
  // is checked earlier, in addTileTapped.
  photos_.insert(photos_.end() - (photos_.empty() ? 0 : 1), image);
  reloadGrid();
}

// Adds the rows, the gaps between them, the insets and the header. Four tiles of 96 make two rows:
// 8 + 192 + 15 + 15 + 25 = 255.
double BQTempPhotoViewController::gridHeightForTiles(size_t tiles) const {
  using namespace tempphoto;
  const size_t rows = rowsForTiles(tiles);
  const double height = (rows == 0 ? 0 : (static_cast<double>(rows) - 1) * kLineSpacing) +
                        static_cast<double>(rows) * cellWidth_ + kInsetTop + kInsetBottom + kHeaderHeight;
  // Until viewDidLoad has measured the view, viewHeight_ is 0 and sets no cap; otherwise the
  // height would come out as 0.
  return viewHeight_ > 0 ? std::min(height, viewHeight_) : height;
}

void BQTempPhotoViewController::reloadGrid() {
  using namespace tempphoto;
  // Without a grid there is nothing to draw; viewDidLoad does the first build from whatever
  // photos_ holds by then.
  if (!grid_) return;
  // Walks a copy of the list, since removing a child changes the grid's own list.
  for (const auto& child : std::vector<std::shared_ptr<plat::ui::View>>(grid_->subviews())) {
    child->removeFromSuperview();
  }
  plat::ui::Rect frame = grid_->frame();
  frame.size.height = gridHeightForTiles(photos_.size());
  grid_->setFrame(frame);

  auto header = plat::ui::make<plat::ui::View>(plat::ui::Rect(0, 0, frame.width(), kHeaderHeight));
  header->setBackgroundColor(kGrey);
  auto label = plat::ui::make<plat::ui::Label>(
      plat::ui::Rect(kHeaderLabelX, 0, frame.width() - 2 * kHeaderLabelX, kHeaderHeight));
  label->setFont(plat::ui::Font::systemFontOfSize(kHeaderFont));
  label->setTextColor(plat::ui::Color::fromBytes(159, 159, 159));
  // The mode is read at build time, so a later setType reaches the header only with the next
  // reloadGrid.
  label->setText(LangUtil::langForKey(type_ == kModeSubmit ? kEvidenceHeaderKey : kVerifyHeaderKey, kQuilmTable));
  header->addSubview(label);
  grid_->addSubview(header);

  std::weak_ptr<BQTempPhotoViewController> weak =
      std::static_pointer_cast<BQTempPhotoViewController>(shared_from_this());
  const double side = cellWidth_;
  for (size_t i = 0; i < photos_.size(); ++i) {
    const int col = static_cast<int>(i % kColumns);
    const int row = static_cast<int>(i / kColumns);
    // With tiles of 96, element 4 is in column 1, row 1: x = 8 + 97 = 105 and y = 25 + 15 + 104 =
    // 144.
    auto cell = plat::ui::make<plat::ui::Button>(plat::ui::Rect(kInsetSide + col * (side + kTileSpacing),
                                                                kHeaderHeight + kInsetTop + row * (side + kLineSpacing),
                                                                side, side));
    cell->setTag(static_cast<int64_t>(i));
    cell->setBackgroundColor(plat::ui::Color::whiteColor());
    cell->setClipsToBounds(true);
    const auto& image = photos_[i];
    // A picture smaller than the tile fits inside it; a larger one fills it.
    const bool small = image && (image->size().width < side || image->size().height < side);
    cell->imageView()->setContentMode(small ? plat::ui::ContentMode::ScaleAspectFit
                                            : plat::ui::ContentMode::ScaleAspectFill);
    cell->setImage(image, plat::ui::kControlStateNormal);
    // The handler captures this flag and the index by value, so both describe the vector as it was
    // at this build.
    const bool tile = i + 1 == photos_.size();
    cell->addTarget(this,
                    [weak, i, tile](plat::ui::Control&) {
                      auto self = weak.lock();
                      if (!self) return;
                      if (tile) {
                        self->addTileTapped();
                      } else {
                        self->photoTapped(i);
                      }
                    },
                    plat::ui::kControlEventTouchUpInside);
    grid_->addSubview(cell);
  }
}
