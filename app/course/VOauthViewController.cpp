/*
 * Keeps the form's values in plain fields and treats the cells as a display of them. viewDidLoad
 * fills the fields from the dictionary and images set beforehand, and the type sheet, the text
 * editor and the photo grid later answer into the same fields through delegate calls. Each
 * accepted answer ends in rebuild, which copies the fields to cells made once and reloads the
 * table. submit reads the fields, never the cells, and either hands them to the delegate or passes
 * them to upload. The overlay sits on the key window rather than in the form's view, so every way
 * out of an upload has to remove it.
 */
#include "app/course/VOauthViewController.h"

#include <set>

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/core/AppNotifications.h"
#include "app/core/LangUtil.h"
#include "app/core/NetMgr.h"
#include "app/core/TimeUtil.h"
#include "app/core/ToolObject.h"
#include "app/profile/MyInfoTableViewCell.h"
#include "app/ui/NSStringUtils.h"
#include "app/ui/ShowProgressView.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace voauth {
namespace ui = plat::ui;
// The second argument of langForKey: a text is found by its key together with one of these, so a
// key must be used with the one it belongs to.
constexpr const char* kQuilm = "quilm";
constexpr const char* kTobrek = "tobrek";
constexpr const char* kDemvo = "demvo";
constexpr const char* kTitleKey = "apply_for_verified_profile";
constexpr const char* kDoneKey = "done";
constexpr const char* kSubmitKey = "submit";
constexpr const char* kCancelKey = "cancel";
// The order carries meaning: the certificate type sent is the position here plus one, as text, so
// "passport" is "2". Reordering would change what stored values mean.
constexpr const char* kTypeKeys[] = {"ID_card", "passport", "MTP"};
// Shown in the type row while no type name is known.
constexpr const char* kNoTypeKey = "ID_card_passport";
constexpr const char* kMinPhotosKey = "min_photos";
constexpr const char* kNoNetKey = "live_playback_playerr";
constexpr const char* kSuccessKey = "SubmitCertifiedInformationToSuccess";
constexpr const char* kFailedKey = "submit_vip_info_failed";
constexpr const char* kFillInKey = "PleaseFillIn";
constexpr const char* kSelectKey = "PleaseSelect";
constexpr const char* kImageKind = "image";
// The most names drawn for one photo, the first draw included.
constexpr int kNameDraws = 8;
constexpr double kTextFont = 12;
constexpr double kTextInset = 15;
constexpr double kNoTextHeight = 0.1;
constexpr double kBlankFooter = 10;

std::string quilm(const char* key) { return LangUtil::langForKey(key, kQuilm); }
std::string tobrek(const char* key) { return LangUtil::langForKey(key, kTobrek); }
void tip(const std::string& text) { ui::Toast::tip(text); }
ui::Color grey() { return ui::Color::fromBytes(242, 242, 242); }

// Height the text needs when wrapped to the width. Zero lines means no line limit, and the very
// large height leaves the width as the only real constraint.
double textHeight(const std::string& text, double width) {
  ui::Label label;
  label.setFont(ui::Font::systemFontOfSize(kTextFont));
  label.setNumberOfLines(0);
  label.setText(text);
  return label.sizeThatFits({width, 100000}).height;
}

// A grey strip with the text inset from the left. The height is measured at the screen width less
// both insets, so labelWidth must not be smaller than that or the text could need more lines than
// were measured. For a text 30 high the strip is 40 and the label runs from 2 to 37.
std::shared_ptr<ui::View> textView(const std::string& text, double screenWidth, double labelWidth) {
  const double t = textHeight(text, screenWidth - 2 * kTextInset);
  auto view = std::make_shared<ui::View>(ui::Rect(0, 0, screenWidth, t + 10));
  view->setBackgroundColor(grey());
  auto label = std::make_shared<ui::Label>(ui::Rect(kTextInset, 2, labelWidth, t + 5));
  label->setFont(ui::Font::systemFontOfSize(kTextFont));
  label->setTextColor(ui::Color::fromBytes(159, 159, 159));
  label->setNumberOfLines(0);
  label->setText(text);
  view->addSubview(label);
  return view;
}

// Makes a cell outside the table's reuse, because the form holds each one for its whole life and
// writes new values into it.
std::shared_ptr<MyInfoTableViewCell> keyValueCell(const char* key, bool bottomLine) {
  auto cell = std::make_shared<MyInfoTableViewCell>();
  cell->setBackgroundColor(ui::Color::whiteColor());
  cell->keyLabel()->setText(quilm(key));
  cell->bottomLine()->setHidden(!bottomLine);
  return cell;
}
}  // namespace voauth

// The overlay belongs to the window and the observer to the notification centre, so neither would
// go away with the form's own view.
VOauthViewController::~VOauthViewController() {
  if (signedOutToken_.isValid()) plat::NotificationCenter::defaultCenter().removeObserver(signedOutToken_);
  removeProgressView();
}

void VOauthViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  using namespace voauth;
  setTitle(quilm(kTitleKey));
  view()->setBackgroundColor(grey());
  // The dictionary is read only here, so setOauthDic has to come before the view loads; a later
  // call would not reach the fields.
  certificateType_ = ToolObject::getStringValueInDic(oauthDic_, "certificate_type");
  const int64_t type = plat::text::intValue(certificateType_);
  // Types 1 to 3 map to positions 0 to 2: "3" gives the text for "MTP". For other values the name
  // stays empty and the row shows the prompt.
  certificateTpyeName_ = type >= 1 && type <= 3 ? quilm(kTypeKeys[type - 1]) : std::string();
  certificateName_ = ToolObject::getStringValueInDic(oauthDic_, "certificate_name");
  certificateNum_ = ToolObject::getStringValueInDic(oauthDic_, "certificate_no");
  organization_ = ToolObject::getStringValueInDic(oauthDic_, "office_name");
  titleStr_ = ToolObject::getStringValueInDic(oauthDic_, "job_title");
  // The form works on its own list from here on; images_ keeps what the opener passed in.
  imageArray_ = images_;

  // shared_from_this needs the controller to be owned by a shared_ptr already. The button's block
  // takes the weak pointer, since a strong one would make the controller and its button keep each
  // other alive.
  auto self = std::static_pointer_cast<VOauthViewController>(shared_from_this());
  std::weak_ptr<VOauthViewController> weak = self;
  navigationItem()->setRightBarButtonItem(ui::BarButtonItem::itemWithTitle(
      quilm(oauthType_ == kOauthTypeCollect ? kDoneKey : kSubmitKey), ui::BarButtonItemStyle::Plain,
      [weak](ui::BarButtonItem&) {
        if (auto s = weak.lock()) s->submit();
      }));

  certificateTypeCell_ = keyValueCell("paper_type", true);
  certificateNumCell_ = keyValueCell("paper_num", true);
  certificateNameCell_ = keyValueCell("paper_name", true);
  organizationCell_ = keyValueCell("serving_institution", true);
  // The only row of its section, so it has no line below it.
  titleCell_ = keyValueCell("title_position", false);
  photoCell_ = std::make_shared<BQBecomeTeacherImageCell>(ui::TableViewCellStyle::Default, "photoCell");
  photoCell_->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  photoCell_->title()->setText(quilm("upload_more"));
  photoCell_->title()->setFrame(ui::Rect(15, 15, view()->bounds().width() - 30, 15));
  photoCell_->setDelegate(std::static_pointer_cast<BQBecomeTeacherCellDelegate>(self));
  // The result may be null; the table then shows an empty cell in this section and gives it the
  // plain row height.
  descCell_ = AuthDescCell::create();
  if (descCell_) {
    if (auto l = descCell_->valueLabel()) l->setText(quilm("what_rate_increase"));
    if (auto l = descCell_->valueLabel2()) l->setText(quilm("what_rate_increase_desc"));
  }

  tableView_ = std::make_shared<ui::TableView>(
      ui::Rect(0, viewTop(), view()->bounds().width(), view()->bounds().height() - viewTop()),
      ui::TableViewStyle::Grouped);
  tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  tableView_->setBackgroundColor(grey());
  tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  view()->addSubview(tableView_);
  // Has to come after the cells are made, because rebuild uses them without checking for null.
  rebuild();
}

// Brings the screen in line with the fields; call it after changing any of them. The reload is
// also what makes the table ask for heights again, and the photo row's height depends on whether
// there are photos.
void VOauthViewController::rebuild() {
  using namespace voauth;
  certificateTypeCell_->valueLabel()->setText(certificateTpyeName_.empty() ? quilm(kNoTypeKey)
                                                                            : certificateTpyeName_);
  certificateNumCell_->valueLabel()->setText(certificateNum_);
  certificateNameCell_->valueLabel()->setText(certificateName_);
  organizationCell_->valueLabel()->setText(organization_);
  titleCell_->valueLabel()->setText(titleStr_);
  photoCell_->setArray(imageArray_);
  if (tableView_) tableView_->reloadData();
}

// An empty text means the section has no header; the height and view methods both ask here, so the
// two agree.
std::string VOauthViewController::headerText(int section) const {
  return section == kSectionPaper ? voauth::quilm("if_you_are_weibo_vip") : std::string();
}

std::string VOauthViewController::footerText(int section) const {
  switch (section) {
    case kSectionPaper: return voauth::quilm("organization_tip");
    case kSectionTitle: return voauth::quilm("title_tip");
    case kSectionPhotos: return voauth::quilm("more_info_desc");
    default: return {};
  }
}

int VOauthViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) {
  return section == kSectionPaper ? 4 : 1;
}

std::shared_ptr<plat::ui::TableViewCell> VOauthViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView&, const plat::ui::IndexPath& path) {
  switch (path.section) {
    case kSectionPaper: {
      const std::shared_ptr<MyInfoTableViewCell> rows[] = {certificateTypeCell_, certificateNumCell_,
                                                           certificateNameCell_, organizationCell_};
      // The row order must match the one in tableViewDidSelectRowAtIndexPath, or a tap would open
      // the editor for another value. The min keeps the index inside the four entries.
      return rows[std::min(path.row, 3)];
    }
    case kSectionTitle: return titleCell_;
    case kSectionPhotos: return photoCell_;
    default: return descCell_ ? std::static_pointer_cast<plat::ui::TableViewCell>(descCell_)
                              : std::make_shared<plat::ui::TableViewCell>();
  }
}

// The photo row is 123 high once it has a photo and 50 while it has none; the description row
// grows with its text but is never below 50.
std::optional<double> VOauthViewController::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                             const plat::ui::IndexPath& path) {
  if (path.section == kSectionPhotos && !imageArray_.empty()) return kPhotoRowHeight;
  if (path.section == kSectionDesc && descCell_) return std::max(kRowHeight, descCell_->fittingHeight());
  return kRowHeight;
}

std::optional<double> VOauthViewController::tableViewHeightForHeaderInSection(plat::ui::TableView&, int section) {
  const std::string text = headerText(section);
  if (text.empty()) return voauth::kNoTextHeight;
  // The 10 added here matches the 10 that textView adds to its own height, so the strip fills the
  // space exactly. The footer's height follows the same rule.
  return voauth::textHeight(text, view()->bounds().width() - 2 * voauth::kTextInset) + 10;
}

std::optional<double> VOauthViewController::tableViewHeightForFooterInSection(plat::ui::TableView&, int section) {
  const std::string text = footerText(section);
  if (text.empty()) return voauth::kBlankFooter;
  return voauth::textHeight(text, view()->bounds().width() - 2 * voauth::kTextInset) + 10;
}

std::shared_ptr<plat::ui::View> VOauthViewController::tableViewViewForHeaderInSection(plat::ui::TableView&,
                                                                                      int section) {
  const std::string text = headerText(section);
  if (text.empty()) return nullptr;
  const double w = view()->bounds().width();
  // The label is one inset wider than the width used for measuring, which can only reduce the
  // lines needed.
  return voauth::textView(text, w, w - voauth::kTextInset);
}

std::shared_ptr<plat::ui::View> VOauthViewController::tableViewViewForFooterInSection(plat::ui::TableView&,
                                                                                      int section) {
  const std::string text = footerText(section);
  const double w = view()->bounds().width();
  // Sections without footer text still get a grey gap, as high as the footer height method
  // reports.
  if (text.empty()) {
    auto blank = std::make_shared<plat::ui::View>(plat::ui::Rect(0, 0, w, voauth::kBlankFooter));
    blank->setBackgroundColor(voauth::grey());
    return blank;
  }
  return voauth::textView(text, w, w - 2 * voauth::kTextInset);
}

// The row is deselected first so that it is not left highlighted when the user returns. A tap on
// the description section does nothing more.
void VOauthViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& table,
                                                            const plat::ui::IndexPath& path) {
  table.deselectRowAtIndexPath(path, true);
  if (path.section == kSectionPaper) {
    switch (path.row) {
      case 0: chooseCertificateType(); break;
      case 1: editField(kSingleEditPaperNumber); break;
      case 2: editField(kSingleEditPaperName); break;
      default: editField(kSingleEditInstitution); break;
    }
  } else if (path.section == kSectionTitle) {
    editField(kSingleEditJobTitle);
  } else if (path.section == kSectionPhotos) {
    openPhotoGrid();
  }
}

void VOauthViewController::chooseCertificateType() {
  using namespace voauth;
  view()->endEditing(true);
  std::vector<std::string> titles;
  // Added in the order of kTypeKeys, because the sheet's answer is turned into a type by its index
  // alone.
  for (const char* key : kTypeKeys) titles.push_back(quilm(key));
  auto sheet = BQActionSheet::create(
      std::nullopt,
      std::static_pointer_cast<BQActionSheetDelegate>(std::static_pointer_cast<VOauthViewController>(shared_from_this())),
      tobrek(kCancelKey), std::nullopt, titles);
  sheet->showInView(view().get());
}

// An index outside the offered types changes nothing. Index 1 takes the second title as the name
// and stores "2", the reverse of the lookup in viewDidLoad.
void VOauthViewController::actionSheetClickedButtonAtIndex(BQActionSheet& sheet, int64_t buttonIndex) {
  if (buttonIndex < 0 || static_cast<size_t>(buttonIndex) >= sheet.otherTitles().size()) return;
  certificateTpyeName_ = sheet.otherTitles()[static_cast<size_t>(buttonIndex)];
  certificateType_ = std::to_string(buttonIndex + 1);
  rebuild();
}

// Opens the editor with the row's present text. The edit type travels with the editor and comes
// back in singleEditViewEndEdited, where it picks the field to write, so the two switches must
// cover the same kinds.
void VOauthViewController::editField(int32_t editType) {
  auto editor = std::make_shared<SingleEditViewController>();
  std::string content;
  switch (editType) {
    case kSingleEditPaperName: content = certificateName_; break;
    case kSingleEditPaperNumber: content = certificateNum_; break;
    case kSingleEditJobTitle: content = titleStr_; break;
    case kSingleEditInstitution: content = organization_; break;
    default: break;
  }
  editor->setContent(content);
  editor->setEditType(editType);
  editor->setDelegate(std::static_pointer_cast<SingleEditViewControllerDelegate>(
      std::static_pointer_cast<VOauthViewController>(shared_from_this())));
  if (editType == kSingleEditJobTitle) editor->setTitle(voauth::quilm("title_position"));
  if (auto* nav = navigationController()) nav->pushViewController(editor, true);
}

void VOauthViewController::singleEditViewEndEdited(const std::string& text, int32_t editType) {
  switch (editType) {
    case kSingleEditPaperName: certificateName_ = text; break;
    case kSingleEditPaperNumber: certificateNum_ = text; break;
    case kSingleEditJobTitle: titleStr_ = text; break;
    case kSingleEditInstitution: organization_ = text; break;
    // An unknown kind leaves the fields and the table as they were.
    default: return;
  }
  rebuild();
}

void VOauthViewController::openPhotoGrid() {
  auto grid = std::make_shared<BQTempPhotoViewController>();
  grid->setType(0);
  grid->setArray(imageArray_);
  grid->setDelegate(std::static_pointer_cast<BQTempPhotoViewControllerDelegate>(
      std::static_pointer_cast<VOauthViewController>(shared_from_this())));
  if (auto* nav = navigationController()) nav->pushViewController(grid, true);
}

// The grid was given the whole list, so its answer replaces the list rather than adding to it; an
// empty answer clears the photos.
void VOauthViewController::getPhotoArray(const std::vector<ImagePtr>& photos) {
  imageArray_ = photos;
  rebuild();
}

// Uses the same keys that viewDidLoad reads, so a result handed to the delegate can be given back
// through setOauthDic to fill the form again. The photos are not in it; they travel separately.
Json::Value VOauthViewController::parameters() const {
  Json::Value params(Json::objectValue);
  params["certificate_type"] = certificateType_;
  params["certificate_no"] = certificateNum_;
  params["certificate_name"] = certificateName_;
  params["office_name"] = organization_;
  params["job_title"] = titleStr_;
  return params;
}

// The first failed check shows its tip and ends the call, so the user sees one tip at a time and
// nothing has been sent or handed over by then.
void VOauthViewController::submit() {
  using namespace voauth;
  if (certificateType_.empty()) return tip(tobrek(kSelectKey) + quilm("paper_type"));
  // Pointers to the fields, so nothing is copied; the order decides which missing value is named
  // first. With both the number and the job title empty, the tip names the number.
  const std::pair<const std::string*, const char*> required[] = {
      {&certificateName_, "paper_name"},
      {&certificateNum_, "paper_num"},
      {&organization_, "serving_institution"},
      {&titleStr_, "title_position"}};
  for (const auto& [value, key] : required) {
    if (value->empty()) return tip(tobrek(kFillInKey) + quilm(key));
  }
  // Two photos are refused, three are enough.
  if (imageArray_.size() < kMinPhotos) return tip(quilm(kMinPhotosKey));
  const Json::Value params = parameters();
  if (oauthType_ == kOauthTypeCollect) {
    auto d = delegate_.lock();
    // With no delegate left to take the values, the form stays open instead of closing and losing
    // them.
    if (!d) return;
    d->didFinishVOauth(params, imageArray_);
    if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
    return;
  }
  // Only the upload needs the network, so handing over to the delegate works offline.
  if (!NetMgr::sharedInstance().getNetStatus()) return tip(LangUtil::langForKey(kNoNetKey, kDemvo));
  upload(params);
}

void VOauthViewController::upload(const Json::Value& given) {
  using namespace voauth;
  Json::Value params = given;
  const std::string uid = LoginMgr::sharedInstance().getLoginUserInfo().login_uid;
  // Three parallel lists: the same index in files, types and names describes one photo, so each
  // pass of the loop must add exactly one entry to each.
  std::vector<std::vector<uint8_t>> files;
  std::vector<std::string> types;
  std::vector<std::string> names;
  std::set<std::string> taken;
  for (const auto& picture : imageArray_) {
    // A null picture still takes its place with empty bytes, which keeps the lists aligned. The
    // quality of 1.0 asks for the least compression.
    files.push_back(picture ? picture->jpegData(1.0) : std::vector<uint8_t>());
    types.push_back(kImageKind);
    // A repeated name would make one photo replace another on the server.
    std::string name = NSStringUtils::getFileNamesWithLoginID(uid)[0];
    // Draws again while the name is already used in this upload, up to seven more times, so the
    // loop ends even if the generator keeps repeating itself.
    for (int draw = 1; taken.count(name) && draw < kNameDraws; ++draw) {
      name = NSStringUtils::getFileNamesWithLoginID(uid)[0];
    }
    taken.insert(name);
    names.push_back(name);
  }
  std::string joined;
  // The comma goes before every name but the first: a, b and c become "a,b,c", in the order of the
  // photos.
  for (const std::string& name : names) joined += (joined.empty() ? "" : ",") + name;
  params["more_certificate"] = joined;

  // Clears any overlay left from an earlier upload; replacing the pointer alone would leave the
  // old one on the window with nothing to remove it.
  removeProgressView();
  showProgressView_ = ShowProgressView::create();
  if (ui::Window* window = ui::Application::sharedApplication().keyWindow(); window && showProgressView_) {
    showProgressView_->setFrame(window->frame());
    window->addSubview(showProgressView_);
  }
  auto self = std::static_pointer_cast<VOauthViewController>(shared_from_this());
  std::weak_ptr<VOauthViewController> weak = self;
  // A sign-out on the way answers neither block: the overlay goes with it.
  if (!signedOutToken_.isValid()) {
    // Registered at the first upload and kept for later ones, so repeated attempts do not pile up
    // observers; the destructor removes it.
    signedOutToken_ = plat::NotificationCenter::defaultCenter().addObserverForName(
        kNotificationLoggedOut, {}, [weak](const plat::Notification&) {
          if (auto s = weak.lock()) s->removeProgressView();
        });
  }
  LoginMgr::sharedInstance().VIPIdentifySubmit(
      params, std::static_pointer_cast<plat::net::HttpUploadProgressDelegate>(self), types, names, files,
      [weak](const Json::Value& reply) {
        auto s = weak.lock();
        if (!s) return;
        // A refused reply takes down the overlay and leaves the form as it was, ready for another
        // submit.
        if (!uploadAccepted(reply)) {
          s->removeProgressView();
          return;
        }
        const std::string uid = LoginMgr::sharedInstance().getLoginUserInfo().login_uid;
        if (auto user = UserMgr::sharedInstance().getUserInfoById(uid)) user->vip_status = 0;
        // The overlay stays up during the delay and is removed in leave. The form may go away
        // within that second, hence the second weak lock.
        TimeUtil::delayCall(kCloseDelaySeconds, [weak] {
          if (auto later = weak.lock()) later->leave();
        });
      },
      [weak](const std::string&) {
        auto s = weak.lock();
        if (!s) return;
        s->removeProgressView();
        tip(quilm(kFailedKey));
      });
}

// The presence of "code" is tested before its value, so a reply without one is refused whatever
// number a missing text would convert to. A code of 0 passes and 1 does not.
bool VOauthViewController::uploadAccepted(const Json::Value& reply) {
  return reply.isObject() && reply.isMember("code") &&
         plat::text::intValue(ToolObject::getStringValueInDic(reply, "code")) == 0;
}

void VOauthViewController::leave() {
  removeProgressView();
  voauth::tip(voauth::tobrek(voauth::kSuccessKey));
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

// Progress counts from 0 to 1: 0.42 draws the ring to 0.42 and shows "42%". A report that comes
// after the overlay was removed is ignored.
void VOauthViewController::setProgress(double progress) {
  if (!showProgressView_) return;
  if (auto ring = showProgressView_->shapeLayerProgress()) ring->setStrokeEnd(progress);
  if (auto label = showProgressView_->percentLabel()) label->setText(plat::text::format("%.0f%%", progress * 100));
}

// Can be called at any time and more than once: the reset leaves nothing for a second call to
// remove, and setProgress then has no overlay to draw on.
void VOauthViewController::removeProgressView() {
  if (showProgressView_) showProgressView_->removeFromSuperview();
  showProgressView_.reset();
}
