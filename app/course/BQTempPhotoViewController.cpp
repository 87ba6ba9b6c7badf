#include "app/course/BQTempPhotoViewController.h"

#include "app/core/LangUtil.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Toast.h"
#include "platform/ui/View.h"

namespace tempphoto {
constexpr const char* kTitleKey = "UploadAuthentication";
constexpr const char* kDoneKey = "done";
constexpr const char* kTobrekTable = "tobrek";
constexpr const char* kTooManyKey = "can_not_exceed_10_photos";
constexpr const char* kQuilmTable = "quilm";
constexpr int32_t kModeSubmit = 1;
constexpr double kGap = 10;
}  // namespace tempphoto

BQTempPhotoViewController::BQTempPhotoViewController() {
  addTile_ = plat::ui::Image::imageNamed(kAddTileImage);
  if (!addTile_) addTile_ = std::make_shared<plat::ui::Image>(1, 1, 1);
  photos_.push_back(addTile_);
}

void BQTempPhotoViewController::viewDidLoad() {
  BQBasePhotoViewController::viewDidLoad();
  setTitle(LangUtil::langForKey(tempphoto::kTitleKey, tempphoto::kTobrekTable));
  std::weak_ptr<BQTempPhotoViewController> weak =
      std::static_pointer_cast<BQTempPhotoViewController>(shared_from_this());
  navigationItem()->setRightBarButtonItem(plat::ui::BarButtonItem::itemWithTitle(
      LangUtil::langForKey(tempphoto::kDoneKey, tempphoto::kTobrekTable),
      plat::ui::BarButtonItemStyle::Plain, [weak](plat::ui::BarButtonItem&) {
        if (auto self = weak.lock()) self->submitRegisterInfo();
      }));
  grid_ = plat::ui::make<plat::ui::View>(view()->bounds());
  view()->addSubview(grid_);
  reloadGrid();
}

void BQTempPhotoViewController::submitRegisterInfo() {
  if (type_ == tempphoto::kModeSubmit) {
    submit();
    return;
  }
  if (type_ != 0) return;
  std::vector<ImagePtr> pictures(photos_.begin(), photos_.end() - (photos_.empty() ? 0 : 1));
  if (auto d = delegate_.lock()) d->getPhotoArray(pictures);
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

void BQTempPhotoViewController::addTileTapped() {
  if (type_ == tempphoto::kModeSubmit && photos_.size() > kMaxGridElements) {
    plat::ui::Toast::tip(LangUtil::langForKey(tempphoto::kTooManyKey, tempphoto::kQuilmTable));
    return;
  }
  offerPictureSource();
}

void BQTempPhotoViewController::reloadGrid() {
  if (!grid_) return;
  for (const auto& child : std::vector<std::shared_ptr<plat::ui::View>>(grid_->subviews())) {
    child->removeFromSuperview();
  }
  const double width = grid_->bounds().size.width;
  const double side = (width - tempphoto::kGap * (kColumns + 1)) / kColumns;
  std::weak_ptr<BQTempPhotoViewController> weak =
      std::static_pointer_cast<BQTempPhotoViewController>(shared_from_this());
  for (size_t i = 0; i < photos_.size(); ++i) {
    const int col = static_cast<int>(i % kColumns);
    const int row = static_cast<int>(i / kColumns);
    auto cell = plat::ui::make<plat::ui::Button>(
        plat::ui::Rect(tempphoto::kGap + col * (side + tempphoto::kGap),
                       viewTop() + tempphoto::kGap + row * (side + tempphoto::kGap), side, side));
    cell->setTag(static_cast<int64_t>(i));
    cell->setImage(photos_[i], plat::ui::kControlStateNormal);
    if (i + 1 == photos_.size()) {
      cell->addTarget(this,
                      [weak](plat::ui::Control&) {
                        if (auto self = weak.lock()) self->addTileTapped();
                      },
                      plat::ui::kControlEventTouchUpInside);
    }
    grid_->addSubview(cell);
  }
}
