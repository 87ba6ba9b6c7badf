/*
 * Shows a picture message as a thumbnail under a bubble-shaped cover, and sizes the bubble to the
 * picture. setContent takes one of two paths: an address starting with "http" is loaded through
 * the network, anything else is read as a local file. Both end in setImaViewSize, while the table
 * asks heightForModel for the row's height, so the two must apply the same limits. A tap first
 * records where the bubble lies on the screen and then opens the viewer from there, for remote
 * pictures only.
 */
#include "app/chat/BQChatImageCell.h"

#include <algorithm>

#include "app/chat/BQChatRowModels.h"
#include "app/feed/BQImageArrayMgr.h"
#include "app/feed/BQImageArrayView.h"
#include "app/feed/NoteModel.h"
#include "app/ui/BQHeadView.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/UIViewMorlin.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "platform/FileManager.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScreenController.h"
#include "platform/ui/Window.h"

namespace chatimagecell {
constexpr const char* kReceivedCover = "bubble3";
constexpr const char* kSentCover = "bubble4";
constexpr const char* kRemotePrefix = "http";
// Below the bubble of a row: the row is the thumbnail's height plus this.
constexpr double kRowExtra = 30;

// Matches only at the very start, and takes in "https" too.
bool startsWithHttp(const std::string& path) { return path.rfind(kRemotePrefix, 0) == 0; }

// The picture of a regular file at `path`; null when there is none or the
// file holds no picture. `found` tells whether a regular file was there.
plat::ui::Image::Ptr pictureOfFile(const std::string& path, bool* found) {
  bool isDirectory = false;
  *found = !path.empty() && plat::FileManager::fileExists(path, &isDirectory) && !isDirectory;
  if (!*found) return nullptr;
  const auto data = plat::FileManager::dataOfFile(path);
  return data && !data->empty() ? plat::ui::Image::imageWithData(*data) : nullptr;
}
}  // namespace chatimagecell

BQChatImageCell::BQChatImageCell(plat::ui::TableViewCellStyle style, std::string reuseIdentifier)
    : BQChatMsgCell(style, std::move(reuseIdentifier)) {
  imaView_ = std::make_shared<plat::ui::ImageView>(plat::ui::Rect(0, 0, kChatPictureSide, kChatPictureSide));
  imaView_->setContentMode(plat::ui::ContentMode::ScaleAspectFit);
  bubble()->addSubview(imaView_);
  coverView_ = std::make_shared<plat::ui::ImageView>(imaView_->bounds());
  // The cover lies inside the picture view, so it moves with it, but its size must be set anew
  // whenever the picture's changes.
  imaView_->addSubview(coverView_);
  bubble()->setUserInteractionEnabled(true);
  bubble()->addGestureRecognizer(std::make_shared<plat::ui::TapGestureRecognizer>(
      [this](plat::ui::GestureRecognizer& recognizer) { bubblePressed(recognizer); }));
}

std::shared_ptr<BQChatImageModel> BQChatImageCell::imageModel() const {
  // Null when the row has no model or one of another kind; callers check for it.
  return std::dynamic_pointer_cast<BQChatImageModel>(model());
}

bool BQChatImageCell::isRemote() const {
  auto model = imageModel();
  return model && chatimagecell::startsWithHttp(model->path);
}

void BQChatImageCell::setContent(const std::shared_ptr<BQChatBaseModel>& model) {
  BQChatMsgCell::setContent(model);
  // A reused row starts from the full square, as its last picture may have left it smaller.
  imaView_->setFrame(plat::ui::Rect(0, 0, kChatPictureSide, kChatPictureSide));
  coverView_->setImage(BQChatMsgCell::stretchedBubble(inMsg() ? chatimagecell::kReceivedCover
                                                              : chatimagecell::kSentCover));
  auto picture = imageModel();
  if (!picture) return;
  if (chatimagecell::startsWithHttp(picture->path)) {
    // ima_ is the picture last shown from a local file. It gives the row a size until the load
    // ends, so a row whose path changes from a file to an address does not collapse meanwhile.
    if (ima_) setImaViewSize(ima_->size());
    // The load may end after the row is gone, so the block holds it weakly.
    std::weak_ptr<plat::ui::Responder> weak = weak_from_this();
    plat::net::setImageWithURL(*imaView_, picture->path, ima_, 0, {},
                               [weak](plat::ui::Image::Ptr image, const plat::net::ImageResult&) {
                                 auto self = std::static_pointer_cast<BQChatImageCell>(weak.lock());
                                 if (!self) return;
                                 // A failed load sizes to an empty picture.
                                 self->setImaViewSize(image ? image->size() : plat::ui::Size{0, 0});
                               });
    return;
  }
  // A load begun for the row's earlier message could otherwise finish late and put its picture
  // over this one.
  plat::net::cancelCurrentImageLoad(*imaView_);
  bool found = false;
  plat::ui::Image::Ptr image = chatimagecell::pictureOfFile(picture->path, &found);
  // The placeholder stands in only for a missing file.
  if (!found) image = plat::ui::Image::imageNamed(kHeadPlaceholderImage);
  // A file that holds no picture changes nothing.
  if (!image) return;
  imaView_->setImage(image);
  ima_ = image;
  setImaViewSize(image->size());
}

plat::ui::Size BQChatImageCell::thumbnailSize(const plat::ui::Size& picture) {
  const double W = picture.width;
  const double H = picture.height;
  // Fits the picture into a square of side S = kChatPictureSide, starting from the full width. A
  // 200 by 100 picture gives S by S/2; a 100 by 200 one would be 2S high, so it becomes S/2 by S.
  // A width of 0 gives height 0 instead of a division by zero.
  double w = kChatPictureSide;
  double h = W == 0 ? 0 : H / W * kChatPictureSide;
  if (h > kChatPictureSide) {
    h = kChatPictureSide;
    w = H == 0 ? kChatPictureSide : W * kChatPictureSide / H;
  }
  // Very flat pictures, and empty ones, are raised to the minimum height with the width kept. The
  // box then no longer has the picture's proportions, but the aspect-fit mode keeps the picture
  // undistorted inside it.
  h = std::max(h, kChatPictureMinHeight);
  return plat::ui::Size{w, h};
}

void BQChatImageCell::setImaViewSize(const plat::ui::Size& size) {
  const plat::ui::Size box = thumbnailSize(size);
  // The picture view is sized first, because the cover copies its bounds below. The bubble takes
  // the same box, and the head view is then lined up with the bubble's top.
  imaView_->setFrame(plat::ui::Rect(0, 0, box.width, box.height));
  UIViewMorlin::setWidth(*bubble(), box.width);
  UIViewMorlin::setHeight(*bubble(), box.height);
  coverView_->setFrame(imaView_->bounds());
  UIViewMorlin::setTop(*headView(), UIViewMorlin::top(*bubble()));
  setNeedsLayout();
  layoutIfNeeded();
}

double BQChatImageCell::heightForModel(BQChatImageModel& model) {
  // A width of 0 means the size is not known yet. It is measured once and kept in the model, so
  // later calls need not read the file again, unless the width came out as 0.
  if (model.picWidth == 0) {
    bool found = false;
    plat::ui::Image::Ptr image = chatimagecell::pictureOfFile(model.path, &found);
    if (!found) image = plat::ui::Image::imageNamed(kHeadPlaceholderImage);
    const plat::ui::Size size = image ? image->size() : plat::ui::Size{0, 0};
    model.picHeight = size.height;
    model.picWidth = size.width;
  }
  // Gives the same height as thumbnailSize, without the width. With S = kChatPictureSide, a 400 by
  // 100 picture gives S/4 and a 100 by 200 one is held at S; the minimum height and then 30 are
  // applied after that. A change to the limits there must be made here too.
  const double r =
      model.picWidth == 0 ? 0 : std::min(model.picHeight / model.picWidth * kChatPictureSide, kChatPictureSide);
  return std::max(r, kChatPictureMinHeight) + chatimagecell::kRowExtra;
}

void BQChatImageCell::bubblePressed(plat::ui::GestureRecognizer& recognizer) {
  plat::ui::Window* window = plat::ui::Application::sharedApplication().keyWindow();
  const plat::ui::View* root = nullptr;
  std::shared_ptr<plat::ui::View> rootView;
  if (window && window->rootViewController()) {
    rootView = window->rootViewController()->screenView();
    root = rootView.get();
  }
  const plat::ui::Point inRoot = recognizer.locationInView(root);
  const plat::ui::Point inBubble = recognizer.locationInView(bubble().get());
  // The same touch measured in two views gives the bubble's origin in the root view: a touch at
  // (150, 420) in the root and (30, 20) in the bubble puts it at (120, 400). showOriginImg reads
  // point_, so it is set first.
  point_ = plat::ui::Point{inRoot.x - inBubble.x, inRoot.y - inBubble.y};
  showOriginImg();
}

void BQChatImageCell::showOriginImg() {
  // A local picture is still being sent: there is nothing to enlarge yet.
  if (!isRemote()) return;
  // Needs no null check, as isRemote() is true only with a picture model.
  auto picture = imageModel();
  plat::ui::Window* window = plat::ui::Application::sharedApplication().keyWindow();
  if (!window) return;
  const std::string key = picture->msg ? picture->msg->msgId() : std::string();
  // The viewer gets the whole shared picture list, this message's id as the key, and the bubble's
  // place on the screen as its rectangle.
  auto viewer = std::make_shared<BQImageArrayView>(BQImageArrayMgr::sharedInstance().array(), key,
                                                   plat::ui::Rect(point_, bubble()->frame().size));
  window->addSubview(viewer);
}

bool BQChatImageCell::canPerformAction(const std::string& action, const plat::ui::Responder* sender) const {
  if (action == kChatMenuDelete) return true;
  // Only a received picture that is already on the server can be added to the notes. The base
  // class decides on actions other than these two.
  if (action == kChatMenuAdd) return isRemote() && inMsg();
  return BQChatMsgCell::canPerformAction(action, sender);
}

void BQChatImageCell::add() {
  auto picture = imageModel();
  if (!picture) return;
  NoteModel note;
  note.text = "";
  note.record_type = kNoteRecordPerson;
  // The sender becomes both the note's user and its record, or the empty text when the model
  // carries no message.
  note.user_id = note.record_id = picture->msg ? picture->msg->sender() : std::string();
  note.type = kNoteTypePicture;
  // Only a remote large picture is written into the note, together with the size held in the
  // model. Otherwise the note is still saved, with these three fields untouched.
  if (chatimagecell::startsWithHttp(picture->pathBig)) {
    note.imageurl = picture->pathBig;
    note.weith = picture->picWidth;
    note.heigh = picture->picHeight;
  }
  saveNote(std::move(note));
}

void BQChatImageCell::delete2() {
  if (auto picture = imageModel()) {
    // The picture leaves the list the chat screen selected for the viewer;
    // the selection stays.
    const std::string msgId = picture->msg ? picture->msg->msgId() : std::string();
    // The message id is the key, and the path takes its place when there is no message or its id
    // is empty.
    BQImageArrayMgr::sharedInstance().remove(msgId.empty() ? picture->path : msgId);
  }
  delete_();
}
