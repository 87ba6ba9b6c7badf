/*
 * Runs the album screen: a three-column grid over a shared store, with paging, uploads and a
 * delete mode. viewDidLoad claims and empties the store, getHttpAlbumUrls asks for a page with
 * lastTime_ as its cursor, and pageAnswered puts the items into the store and starts their
 * thumbnails, whose notifications redraw the grid. Picked pictures and movies are named, sent
 * through upload and added by insertNewPhoto. Deleting reads the checks off the visible cells and
 * sends the names in batches. bContentLoading_ holds back paging by scroll, and pending blocks
 * keep the screen weakly, so they do nothing once it is gone.
 */
#include "app/feed/PhotoViewController.h"

#include <cmath>
#include <cstdio>
#include <random>

#include "app/account/LoginMgr.h"
#include "app/core/NotificationUtil.h"
#include "app/feed/AlbumMgr.h"
#include "app/feed/DataHandle.h"
#include "app/feed/DynamicMgr.h"
#include "app/feed/Photo.h"
#include "app/feed/PhotoCell.h"
#include "app/ui/NSDateUtils.h"
#include "app/ui/PhotoBrowserView.h"
#include "app/ui/UIImageUtils.h"
#include "platform/AppPaths.h"
#include "platform/Calendar.h"
#include "platform/Clock.h"
#include "platform/FileManager.h"
#include "platform/Json.h"
#include "platform/MainLoop.h"
#include "platform/NotificationCenter.h"
#include "platform/Text.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/MovieAsset.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace {
namespace album {
namespace ui = plat::ui;
constexpr const char* kTitle = "我的相册";
constexpr const char* kOwnTitle = "我的Tavolen相册";
constexpr const char* kOtherTitle = "TA的Tavolen相册";
constexpr const char* kSelect = "选择";
constexpr const char* kOperate = "操作";
constexpr const char* kLoadingText = "正在获取相册数据，请稍等...";
constexpr const char* kDeletingText = "正在提交删除请求，请稍等...";
constexpr const char* kOperationTitle = "选择下面的操作:";
constexpr const char* kKeepSelecting = "继续选择";
constexpr const char* kDelete = "删除";
constexpr const char* kCancel = "取消";
constexpr const char* kNotice = "提示";
constexpr const char* kDeleteQuestion = "确定要从网络删除所选内容吗？";
constexpr const char* kYes = "确定";
constexpr const char* kNoThanks = "不，谢谢";
constexpr const char* kAddTitle = "选择要上传的照片:";
constexpr const char* kTakePhoto = "拍摄照片";
constexpr const char* kFromLibrary = "本地相册选取";
constexpr const char* kNoCamera = "设备故障或者不支持拍照";
constexpr const char* kPickFailed = "pick image failed";
constexpr const char* kUploadImageQuestion = "确定要上传图片吗？";
constexpr const char* kUploadVideoQuestion = "确定要上传视频内容吗？";
constexpr const char* kReadFailed = "read image file error";
constexpr const char* kUploadApi = "account/photo/upload";
constexpr const char* kTempFile = "temp.jpg";
// The two sheet numbers go into nOperate_, which tells the shared sheet delegate which menu is
// being answered.
constexpr int kAddSheet = 0;
constexpr int kOperationSheet = 1;
constexpr int kPhotoType = 1;
constexpr int kVideoType = 2;
constexpr int kDeleteBatch = 5;

ui::Window* keyWindow() { return ui::Application::sharedApplication().keyWindow(); }
void toast(const std::string& text) { ui::Toast::tip(text); }
int64_t nowSeconds() { return static_cast<int64_t>(std::floor(plat::Clock::current().unixSeconds())); }

// The full-size name of a thumbnail name.
std::string fullName(const Photo& photo) {
  // "2026/03/14/9-1-s.jpg" becomes "2026/03/14/9-1.jpg", or "9-1.mp4" in the same folder for a
  // video. Delete requests carry this name without the resource base or the image or video folder.
  return plat::text::replaceOccurrences(photo.getURI(), "-s.jpg", photo.isVideo() ? ".mp4" : ".jpg");
}

// `yes` runs on the confirming button alone. Without a screen to present on, no question appears
// and nothing runs.
void confirm(const std::shared_ptr<ui::ViewController>& on, const std::string& message, std::function<void()> yes) {
  auto alert = ui::AlertController::alertControllerWithTitle(kNotice, message, ui::AlertControllerStyle::Alert);
  alert->addAction({kYes, ui::AlertActionStyle::Default, [yes](const ui::AlertAction&) { yes(); }});
  alert->addAction({kNoThanks, ui::AlertActionStyle::Cancel, nullptr});
  if (on) on->presentViewController(alert, true);
}
}  // namespace album
}  // namespace

// The delete walk: the selected visible items read before it starts, sent
// five positions at a time with a pause between batches.
struct AlbumDeleteRun {
  struct Item {
    // The place among the visible cells, counted from 0; it is neither the place in the whole grid
    // nor the place in `selected`.
    size_t position;
    std::shared_ptr<Photo> photo;
  };
  std::vector<Item> selected;
  size_t visible = 0;
  // Index in `selected` of the item to take next. It lives in the run, so the walk resumes at the
  // right item after a pause.
  size_t next = 0;
  // Names not yet sent; emptied after each request.
  std::vector<std::string> names;
  // The records walked so far over all batches, kept so that they can leave the store together at
  // the end.
  std::vector<std::shared_ptr<Photo>> collected;
  std::shared_ptr<plat::ui::ProgressHUD> overlay;
};

PhotoViewController::~PhotoViewController() {
  NotificationUtil::removeObserver(this);
  auto& store = DataHandle::shareInstance();
  // A later album screen may have claimed the store by now. Its list must survive this screen's
  // end, so the store is emptied only while this screen still owns it.
  if (store.owner() == this) {
    store.clear();
    store.setOwner(nullptr);
  }
}

std::shared_ptr<PhotoViewController> PhotoViewController::self() {
  // Works only once the screen is held by a shared pointer, so it can't be used in the
  // constructor, nor in the destructor.
  return std::static_pointer_cast<PhotoViewController>(shared_from_this());
}

bool PhotoViewController::isOwnAlbum() const {
  const std::string login = LoginMgr::sharedInstance().getLoginUserInfo().login_uid;
  // Without a login the album counts as someone else's, even if userId_ is empty as well.
  return !login.empty() && userId_ == login;
}

double PhotoViewController::itemSide() const {
  // Three cells with two gaps and two insets of 1 take the screen's width less 3, so a row always
  // has room for three. At 375 wide a side is 371 / 3 - 1, about 122.67; three of them make 368,
  // and the spacing brings that to 372.
  return (plat::ui::Screen::mainScreen().bounds().width() - 4) / 3 - 1;
}

void PhotoViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(album::kTitle);
  createPhotoCollectionView();
  // The observers, the bar button and the refresh control capture this weak pointer, so none of
  // them keeps the screen alive.
  std::weak_ptr<PhotoViewController> weak = self();
  NotificationUtil::registerNotification(this, [weak](const plat::Notification&) {
    if (auto s = weak.lock()) s->reloadGrid();
  }, Photo::kContentUpdateNotification);
  NotificationUtil::registerNotification(this, [weak](const plat::Notification&) {
    if (auto s = weak.lock()) s->reloadGrid();
  }, DataHandle::kAddedContentNotification);
  NotificationUtil::registerNotification(this, [weak](const plat::Notification&) {
    // The photo browser asks for more through a notification. The new items go into the same store
    // that the browser was opened on.
    if (auto s = weak.lock()) s->handleMoreData(kMorePageSize);
  }, PhotoBrowserView::kMoreRequestNotification);
  const bool own = isOwnAlbum();
  if (own) setupNewButton();
  bContentLoading_ = false;
  bEditMode_ = false;
  // -1 stands for no page read yet, and the first request passes it as it is.
  lastTime_ = -1;
  nOperate_ = album::kOperationSheet;
  auto& store = DataHandle::shareInstance();
  // The store is shared between album screens, so what an earlier one left is dropped before this
  // one takes ownership.
  store.clear();
  store.setOwner(this);
  if (own) {
    setTitle(album::kOwnTitle);
    // The add tile goes in before the first page is requested, so it is there while the list is
    // still loading.
    store.addPhotoImd(Photo::initAddSign());
    reloadGrid();
  } else {
    setTitle(album::kOtherTitle);
  }
  getHttpAlbumUrls(kPageSize);
}

void PhotoViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (navBackgroudView) navBackgroudView->setAlpha(1);
}

void PhotoViewController::setupNewButton() {
  std::weak_ptr<PhotoViewController> weak = self();
  navigationItem()->setRightBarButtonItem(plat::ui::BarButtonItem::itemWithTitle(
      album::kSelect, plat::ui::BarButtonItemStyle::Plain, [weak](plat::ui::BarButtonItem&) {
        if (auto s = weak.lock()) s->doEditMode();
      }));
}

void PhotoViewController::createPhotoCollectionView() {
  namespace ui = plat::ui;
  // A second call would otherwise put another grid over the first.
  if (photoCollectionView_) return;
  ui::CollectionViewFlowLayout layout;
  layout.minimumInteritemSpacing = 1;
  layout.minimumLineSpacing = 1;
  layout.sectionInset = {1, 1, 1, 1};
  layout.itemSize = {itemSide(), itemSide()};
  const ui::Rect screen = ui::Screen::mainScreen().bounds();
  photoCollectionView_ = std::make_shared<ui::CollectionView>(
      ui::Rect{{0, kGridTop}, {screen.width(), screen.height()}}, layout);
  photoCollectionView_->setBackgroundColor(ui::Color::whiteColor());
  auto me = self();
  photoCollectionView_->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(me));
  photoCollectionView_->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(me));
  photoCollectionView_->registerClassForCellWithReuseIdentifier<PhotoCell>(kCellIdentifier);
  photoCollectionView_->setAlwaysBounceVertical(true);
  refreshControl_ = std::make_shared<ui::RefreshControl>();
  std::weak_ptr<PhotoViewController> weak = me;
  refreshControl_->addTarget(this, [weak](ui::Control&) {
    if (auto s = weak.lock()) s->refreshData();
  }, ui::kControlEventValueChanged);
  photoCollectionView_->addSubview(refreshControl_);
  view()->addSubview(photoCollectionView_);
}

void PhotoViewController::reloadGrid() {
  if (photoCollectionView_) photoCollectionView_->reloadData();
}

int PhotoViewController::collectionViewNumberOfItemsInSection(plat::ui::CollectionView&, int) {
  // The count is read from the store at every reload, so a change to the store shows up only after
  // reloadGrid.
  return static_cast<int>(DataHandle::shareInstance().photosArray()->size());
}

std::shared_ptr<plat::ui::CollectionViewCell> PhotoViewController::collectionViewCellForItemAtIndexPath(
    plat::ui::CollectionView& grid, const plat::ui::IndexPath& path) {
  namespace ui = plat::ui;
  auto cell = std::static_pointer_cast<PhotoCell>(grid.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, path));
  auto photo = DataHandle::shareInstance().photoAtIndexPath(path);
  cell->set_Photo(photo);
  if (!photo) return cell;
  const int side = static_cast<int>(kWaitingSide);
  auto head = ui::Image::imageNamed("head");
  switch (photo->getStatus()) {
    case Photo::kStatusDownloading:
      // The waiting picture gets a centred box of kWaitingSide. A finished thumbnail is passed
      // with 0 by 0, as a filling picture ignores the size.
      cell->setImageContent(ui::Image::imageNamed("photoDownloading"), false, side, side);
      cell->showSelect(bEditMode_);
      cell->showVideo(photo->isVideo());
      cell->showCamera(false);
      break;
    case Photo::kStatusReady:
      cell->setImageContent(photo->thumbnail(), true, 0, 0);
      // A record can be ready without a thumbnail, for instance when only its full-size file was
      // fetched. The head picture then takes its place.
      if (!cell->photoImageView()->image()) cell->setImageContent(head, true, 0, 0);
      cell->showSelect(bEditMode_);
      cell->showVideo(photo->isVideo());
      cell->showCamera(false);
      break;
    case Photo::kStatusPresudo:
      cell->setImageContent(ui::Image::imageNamed("photoDownloading"), false, side, side);
      // The placeholder and the add tile get no check button even in edit mode, so neither can be
      // picked by a user for deletion.
      cell->showSelect(false);
      cell->showVideo(false);
      cell->showCamera(false);
      break;
    case Photo::kStatusAddSign:
      // The picture is hidden, not cleared; setImageContent shows it again when the cell is reused
      // for a photo.
      cell->showImage(false);
      cell->showSelect(false);
      cell->showVideo(false);
      cell->showCamera(true);
      break;
    // Failed records land here. They can still be selected, and so deleted.
    default:
      cell->setImageContent(head, true, 0, 0);
      cell->showSelect(bEditMode_);
      cell->showVideo(photo->isVideo());
      cell->showCamera(false);
      break;
  }
  return cell;
}

std::shared_ptr<plat::ui::ProgressHUD> PhotoViewController::showOverlay(const std::string& text) {
  plat::ui::Window* window = album::keyWindow();
  // The key window is preferred so that the overlay covers the navigation bar too; the screen's
  // own view serves when there is no key window. The caller has to hide the overlay.
  auto hud = plat::ui::ProgressHUD::showHUDAddedTo(window ? window : view().get(), true);
  hud->setMode(plat::ui::ProgressHUDMode::DeterminateHorizontalBar);
  hud->setLabelText(text);
  return hud;
}

// Requests one page from lastTime_ on and leaves the cursor alone; pageAnswered moves it when the
// answer comes. Every path that needs items ends here: the first load, a refresh, a scroll past
// the end and the browser's request.
void PhotoViewController::getHttpAlbumUrls(int pageSize) {
  _textHUD = showOverlay(album::kLoadingText);
  _textHUD->setProgress(0.1);
  std::weak_ptr<PhotoViewController> weak = self();
  AlbumMgr::sharedInstance().loadUserPhotos(
      userId_, lastTime_, pageSize,
      [weak, pageSize](const Json::Value& content) {
        if (auto s = weak.lock()) s->pageAnswered(content, pageSize);
      },
      [weak](const Json::Value&) {
        if (auto s = weak.lock(); s && s->_textHUD) s->_textHUD->setProgress(1);
      });
  // The request is handed over: the overlay goes, the placeholder with it.
  plat::postToMain([weak] {
    auto s = weak.lock();
    if (!s) return;
    if (s->_textHUD) s->_textHUD->hide(true);
    // handleMoreData put the placeholder into the store. It is taken out by its own pointer and
    // then forgotten, so a first-page load, which has none, skips this step.
    if (s->presudoPhoto_) {
      DataHandle::shareInstance().removePhoto(s->presudoPhoto_);
      s->presudoPhoto_.reset();
      s->reloadGrid();
    }
    NotificationUtil::postNotification(kNewLoadNotification, s);
  });
}

void PhotoViewController::pageAnswered(const Json::Value& content, int pageSize) {
  if (_textHUD) _textHUD->setProgress(0.2);
  auto& store = DataHandle::shareInstance();
  const std::vector<AlbumMgr::Item> items = AlbumMgr::itemsOfPage(content);
  // The current cursor is passed along with the items, and the result is what the next request
  // starts from.
  lastTime_ = AlbumMgr::oldestTime(items, lastTime_);
  for (const AlbumMgr::Item& item : items) {
    store.insertUri(item.uri, item.type);
    // The bar goes from 0.2 towards 1 in steps of 0.8 / pageSize. With a page size of 20, ten
    // items bring it to 0.2 + 10 × 0.04 = 0.6, and a short page is completed by the jump to 1
    // below. A page size of 0 or less falls back to kPageSize, which avoids a division by zero.
    if (_textHUD) _textHUD->setProgress(_textHUD->progress() + 0.8 / (pageSize > 0 ? pageSize : kPageSize));
  }
  if (_textHUD) _textHUD->setProgress(1);
  retriveHttpAlbumPhotos(-1);
}

void PhotoViewController::retriveHttpAlbumPhotos(int index) {
  // Set before the downloads start and cleared by their completion block. While it is set,
  // scrolling past the end requests no page.
  bContentLoading_ = true;
  std::weak_ptr<PhotoViewController> weak = self();
  DataHandle::shareInstance().downloadPhotoThumbnailsWithCompletionBlock(index, [weak](const std::string&) {
    if (auto s = weak.lock()) s->bContentLoading_ = false;
  });
}

void PhotoViewController::scrollViewDidEndDragging(plat::ui::ScrollView& scrollView, bool) {
  if (&scrollView != photoCollectionView_.get()) return;
  const double content = scrollView.contentSize().height;
  const double frame = scrollView.frame().size.height;
  // The drag must end beyond the last row by more than kMoreSlack: with a frame of 600 and content
  // of 900, the offset has to exceed 300 + kMoreSlack. Content shorter than the frame never asks
  // for more.
  if (content >= frame && frame + scrollView.contentOffset().y > content + kMoreSlack && !bContentLoading_) {
    handleMoreData(kPageSize);
    // Set here already, as the thumbnails start only once the page has arrived. Without it, a
    // second drag in between would request the same page again, because lastTime_ has not moved
    // yet.
    bContentLoading_ = true;
  }
}

void PhotoViewController::handleMoreData(int pageSize) {
  // Kept in a member so that the task posted by getHttpAlbumUrls can find this very tile and
  // remove it.
  presudoPhoto_ = Photo::initPresudo();
  DataHandle::shareInstance().addPhotoImd(presudoPhoto_);
  reloadGrid();
  bEditMode_ = false;
  getHttpAlbumUrls(pageSize);
}

void PhotoViewController::refreshData() {
  auto& store = DataHandle::shareInstance();
  store.clear();
  if (isOwnAlbum()) {
    // The add tile has to be put back after the store is emptied, and before the new page brings
    // its items.
    store.addPhotoImd(Photo::initAddSign());
    reloadGrid();
  }
  refreshControl_->endRefreshing();
  bEditMode_ = false;
  // Back to -1, so the request below starts from the first page and not from where paging had got
  // to.
  lastTime_ = -1;
  getHttpAlbumUrls(kPageSize);
}

void PhotoViewController::doEditMode() { setEditMode(!bEditMode_); }

void PhotoViewController::setEditMode(bool on) {
  bEditMode_ = on;
  std::weak_ptr<PhotoViewController> weak = self();
  // The bar button is replaced at each change, and its handler keeps the mode it was made for: in
  // edit mode a tap opens the operation sheet, otherwise it turns edit mode on.
  navigationItem()->setRightBarButtonItem(plat::ui::BarButtonItem::itemWithTitle(
      on ? album::kOperate : album::kSelect, plat::ui::BarButtonItemStyle::Plain, [weak, on](plat::ui::BarButtonItem&) {
        auto s = weak.lock();
        if (!s) return;
        if (on) {
          s->doEditComplete();
        } else {
          s->doEditMode();
        }
      }));
  // The redraw shows or hides the check buttons and also unchecks them, so edit mode starts with
  // nothing selected.
  reloadGrid();
}

void PhotoViewController::doEditComplete() {
  // Must be set before the sheet shows, as the delegate method reads it to interpret the button
  // index.
  nOperate_ = album::kOperationSheet;
  auto sheet = plat::ui::ActionSheet::create(album::kOperationTitle,
                                             std::static_pointer_cast<plat::ui::ActionSheetDelegate>(self()),
                                             std::string(album::kKeepSelecting), std::nullopt,
                                             {album::kDelete, album::kCancel});
  sheet->showInView(view().get());
}

void PhotoViewController::addPhotoMenu() {
  nOperate_ = album::kAddSheet;
  auto sheet = plat::ui::ActionSheet::create(album::kAddTitle,
                                             std::static_pointer_cast<plat::ui::ActionSheetDelegate>(self()),
                                             std::string(album::kCancel), std::nullopt,
                                             {album::kTakePhoto, album::kFromLibrary});
  sheet->showInView(view().get());
}

void PhotoViewController::actionSheetClickedButtonAtIndex(plat::ui::ActionSheet& sheet, int buttonIndex) {
  // Keep selecting is this sheet's cancel button, so it leaves edit mode and the checks as they
  // are. The button labelled cancel is an ordinary one at index 1, and it ends edit mode below.
  if (buttonIndex == sheet.cancelButtonIndex()) return;
  if (nOperate_ == album::kAddSheet) {
    // In the add menu, index 0 is the camera and 1 the library, in the order addPhotoMenu lists
    // them.
    if (buttonIndex == 0) pickPicture(true);
    if (buttonIndex == 1) pickPicture(false);
    return;
  }
  if (buttonIndex == 0) doDelete();
  if (buttonIndex == 1) setEditMode(false);
}

void PhotoViewController::doDelete() {
  std::weak_ptr<PhotoViewController> weak = self();
  album::confirm(self(), album::kDeleteQuestion, [weak] {
    if (auto s = weak.lock()) s->executeDelete();
  });
}

void PhotoViewController::executeDelete() {
  auto run = std::make_shared<AlbumDeleteRun>();
  // The visible cells in the grid's order, with their selection as shown.
  auto paths = photoCollectionView_->indexPathsForVisibleItems();
  std::sort(paths.begin(), paths.end());
  run->visible = paths.size();
  for (size_t i = 0; i < paths.size(); ++i) {
    auto cell = std::dynamic_pointer_cast<PhotoCell>(photoCollectionView_->cellForItemAtIndexPath(paths[i]));
    // The check exists only in the cell's button and is lost when the cell is redrawn, so the
    // records are copied now, before the pauses between batches let other work run. Items scrolled
    // out of view are not part of the run.
    if (cell && cell->isSelected() && cell->get_Photo()) run->selected.push_back({i, cell->get_Photo()});
  }
  run->overlay = showOverlay(album::kDeletingText);
  deleteStep(run);
}

void PhotoViewController::deleteStep(std::shared_ptr<AlbumDeleteRun> run) {
  std::weak_ptr<PhotoViewController> weak = self();
  while (run->next < run->selected.size()) {
    const AlbumDeleteRun::Item item = run->selected[run->next++];
    run->collected.push_back(item.photo);
    run->names.push_back(album::fullName(*item.photo));
    // A request goes out when a selected item sits at visible position 4, 9, 14 and so on; until
    // then names pile up. With positions 1, 4 and 6 selected, the first request carries 1 and 4,
    // and 6 goes out after the loop. With 1 and 6 selected, both go out together at the end.
    if (static_cast<int>(item.position % album::kDeleteBatch) == album::kDeleteBatch - 1) {
      AlbumMgr::sharedInstance().deleteMyPhotos(run->names, nullptr, nullptr);
      run->names.clear();
      // The walk goes on after the pause.
      plat::MainLoop::main().postDelayed(plat::seconds(kDeletePauseSeconds), [weak, run] {
        auto s = weak.lock();
        if (!s) return;
        if (run->visible > 0) {
          // Each pause adds five cells' share of the visible ones: with 12 visible, 5 / 12 or
          // about 0.42.
          run->overlay->setProgress(run->overlay->progress() +
                                    static_cast<double>(album::kDeleteBatch) / static_cast<double>(run->visible));
        }
        s->deleteStep(run);
      });
      // Leaves the loop with `next` already past the sent items; the delayed task calls deleteStep
      // again and goes on from there.
      return;
    }
  }
  if (!run->names.empty()) AlbumMgr::sharedInstance().deleteMyPhotos(run->names, nullptr, nullptr);
  run->names.clear();
  // The records leave the store together, after the last request has been handed over, so the grid
  // keeps its items while the walk pauses.
  for (const auto& photo : run->collected) DataHandle::shareInstance().removePhoto(photo);
  run->overlay->setProgress(1);
  run->overlay->hide(true);
  // Redraws the grid without the removed items and brings back the select button.
  setEditMode(false);
}

void PhotoViewController::collectionViewDidSelectItemAtIndexPath(plat::ui::CollectionView& grid,
                                                                 const plat::ui::IndexPath& path) {
  if (&grid != photoCollectionView_.get()) return;
  auto& store = DataHandle::shareInstance();
  auto photo = store.photoAtIndexPath(path);
  if (!photo) return;
  if (photo->isAddSign()) {
    // The menu replaces edit mode, so the checks are dropped before it opens.
    setEditMode(false);
    addPhotoMenu();
    return;
  }
  plat::ui::Rect from = grid.frameForItemAtIndexPath(path);
  // The grid starts kGridTop below the top of the screen's view, so the cell's frame is moved down
  // by that much before the browser gets it as its starting frame.
  from.origin.y += kGridTop;
  // The browser gets the store's own array and the tapped item's index in it, with the add tile
  // counted where there is one.
  auto browser = PhotoBrowserView::initWithPhotoArray(store.photosArray(), path.item(), from, self());
  if (!browser) return;
  if (plat::ui::Window* window = album::keyWindow()) window->addSubview(browser);
}

void PhotoViewController::pickPicture(bool camera) {
  namespace ui = plat::ui;
  auto picker = std::make_shared<ui::ImagePickerController>();
  if (camera) {
    // Asked before the source is set, so a device without a camera gets a message and no picker.
    if (!ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::Camera)) {
      album::toast(album::kNoCamera);
      return;
    }
    picker->setSourceType(ui::ImagePickerSourceType::Camera);
  } else {
    picker->setSourceType(ui::ImagePickerSourceType::PhotoLibrary);
  }
  picker->setMediaTypes({ui::kMediaTypeImage, ui::kMediaTypeMovie});
  picker->setDelegate(std::static_pointer_cast<ui::ImagePickerControllerDelegate>(self()));
  presentViewController(picker, true);
}

void PhotoViewController::imagePickerControllerDidFinishPickingMediaWithInfo(plat::ui::ImagePickerController& picker,
                                                                             const plat::ui::PickedMediaInfo& info) {
  namespace ui = plat::ui;
  std::weak_ptr<PhotoViewController> weak = self();
  if (info.mediaType == ui::kMediaTypeImage) {
    // A picture the user edited in the picker wins over the original.
    auto picture = info.editedImage ? info.editedImage : info.originalImage;
    if (!picture) {
      album::toast(album::kPickFailed);
      picker.dismissViewControllerAnimated(true);
      return;
    }
    const std::string path = plat::AppPaths::documents() + "/" + album::kTempFile;
    // One fixed file name serves every pick, so the former picture is removed before the new one
    // is written.
    plat::FileManager::removeItem(path);
    plat::FileManager::writeAtomically(path, picture->jpegData(1.0));
    picker.dismissViewControllerAnimated(true);
    // The question keeps the path, not the picture; uploadImage reads the file back after the user
    // agrees.
    album::confirm(self(), album::kUploadImageQuestion, [weak, path] {
      if (auto s = weak.lock()) s->uploadImage(path);
    });
    return;
  }
  if (info.mediaType == ui::kMediaTypeMovie) {
    picker.dismissViewControllerAnimated(true);
    const std::string movie = info.mediaURL;
    album::confirm(self(), album::kUploadVideoQuestion, [weak, movie] {
      if (auto s = weak.lock()) s->uploadVideo(movie);
    });
  }
}

void PhotoViewController::imagePickerControllerDidCancel(plat::ui::ImagePickerController& picker) {
  picker.dismissViewControllerAnimated(true);
}

// Returns the full-size name first and the thumbnail's second, with a common stem so that swapping
// "-s.jpg" for the full ending leads from one to the other. On 14 March 2026, user 9 with random
// number 512 gets "2026/3/14/9-512-", the time stamp and ".jpg", then the same stem with "-s.jpg".
// Month and day are not padded with zeros.
std::vector<std::string> PhotoViewController::getUploadFileNames(bool video) {
  const plat::DateComponents day = plat::Calendar::current().components(
      plat::Calendar::kYear | plat::Calendar::kMonth | plat::Calendar::kDay, plat::Clock::current().wallNow());
  // Seeded once and shared by all calls. The number, from 0 to 99999, helps to keep apart names
  // made within the same time stamp.
  static std::mt19937 random{std::random_device{}()};
  const std::string who =
      LoginMgr::sharedInstance().getLoginUserInfo().login_uid + "-" + std::to_string(random() % 100000);
  const std::string when = NSDateUtils::timeStamp();
  char folder[64];
  std::snprintf(folder, sizeof folder, "%ld/%ld/%ld/", static_cast<long>(day.year.value_or(0)),
                static_cast<long>(day.month.value_or(0)), static_cast<long>(day.day.value_or(0)));
  const std::string stem = folder + who + "-" + when;
  return {stem + (video ? ".mp4" : ".jpg"), stem + "-s.jpg"};
}

void PhotoViewController::uploadImage(const std::string& path) {
  auto picture = plat::ui::Image::imageWithContentsOfFile(path);
  if (!picture) {
    album::toast(album::kReadFailed);
    return;
  }
  const double width = picture->size().width;
  // The ratio is capped at 1, so a picture narrower than kPictureWidth keeps its size and is not
  // enlarged. The thumbnail follows the same rule with its own width.
  auto large = UIImageUtils::toScale(picture, static_cast<float>(std::min(kPictureWidth / width, 1.0)));
  auto small = UIImageUtils::toScale(picture, static_cast<float>(std::min(kThumbnailWidth / width, 1.0)));
  // Files, names and types are matched by position: the full-size file comes first, the thumbnail
  // second.
  upload({large->jpegData(1.0), small->jpegData(1.0)}, getUploadFileNames(false), {"image", "image"},
         album::kPhotoType);
}

void PhotoViewController::uploadVideo(const std::string& path) {
  const std::string output =
      plat::AppPaths::documents() + "/" + std::to_string(album::nowSeconds()) + ".mp4";
  std::weak_ptr<PhotoViewController> weak = self();
  // The movie is converted into the documents folder first, and the converted file is what gets
  // uploaded. The picked movie's path is kept along to serve as a second source for the thumbnail.
  DynamicMgr::sharedInstance().convertVideoQuailtyWithInputURL(
      path, output, [weak, path](plat::ui::MovieExportSession& session) {
        const std::string file = session.outputPath();
        const std::string source = path;
        // The export ends off the main thread; the upload goes from there.
        plat::postToMain([weak, file, source] {
          auto s = weak.lock();
          if (!s) return;
          auto bytes = plat::FileManager::dataOfFile(file);
          // No file at the output path means there is nothing to send, and the upload ends here
          // without a message.
          if (!bytes) return;
          auto frame = plat::ui::MovieAsset::assetWithPath(file)->copyFirstFrame();
          // If the converted file yields no first frame, the picked movie is tried.
          if (!frame && !source.empty()) frame = plat::ui::MovieAsset::assetWithPath(source)->copyFirstFrame();
          // Without any frame the thumbnail is sent as an empty file, which keeps the three lists
          // at two entries each.
          std::vector<uint8_t> thumbnail = frame ? frame->jpegData(1.0) : std::vector<uint8_t>();
          s->upload({*bytes, thumbnail}, getUploadFileNames(true), {"video", "image"}, album::kVideoType);
        });
      });
}

void PhotoViewController::upload(const std::vector<std::vector<uint8_t>>& files,
                                 const std::vector<std::string>& names, const std::vector<std::string>& types,
                                 int itemType) {
  const LoginUserModel user = LoginMgr::sharedInstance().getLoginUserInfo();
  Json::Value params(Json::objectValue);
  params["uid"] = user.login_uid;
  params["token"] = user.login_token;
  std::weak_ptr<PhotoViewController> weak = self();
  // Copied for the answer's block, which runs later and needs the full-size file's name.
  const std::string first = names.empty() ? std::string() : names.front();
  LoginMgr::sharedInstance().postDataUrl(
      album::kUploadApi, &params, types, names, files, "types", "filenames", "files",
      [weak, first, itemType](const Json::Value& envelope) {
        auto s = weak.lock();
        if (!s) return;
        // The server can answer and still refuse; its message is then shown and the album stays as
        // it was. A request that fails altogether goes to the error block below.
        if (!BaseMgr::isAccepted(envelope)) {
          album::toast(BaseMgr::messageOf(envelope));
          return;
        }
        s->insertNewPhoto(first, itemType);
      },
      [](const std::string& error) { album::toast(error); });
}

void PhotoViewController::insertNewPhoto(const std::string& name, int type) {
  DataHandle::shareInstance().insertUri(name, type);
  retriveHttpAlbumPhotos(1);
  // If no page has set the cursor yet, it starts at the present second, so the next request no
  // longer asks for the first page. A cursor set by an earlier page is kept.
  if (lastTime_ == -1) lastTime_ = album::nowSeconds();
}
