/*
 * Collects a teacher application row by row and submits it with a recorded movie. Each row opens
 * an editor whose result comes back through a delegate call or a block and is kept in a field.
 * submitRegisterInfo checks the fields, raises the progress overlay, exports the movie and uploads
 * the application; when vipDic_ holds anything, the verified profile follows as a second request.
 * Once the overlay is up, each way out has to reach removeProgressView, directly or through pop.
 * Network, export and timer callbacks hold the screen weakly, so it can close while they are
 * pending.
 */
#include "app/course/BQBecomeTeacherViewController.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/core/AppNotifications.h"
#include "app/core/AppServerMgr.h"
#include "app/core/BugMgr.h"
#include "app/core/DeviceMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NetMgr.h"
#include "app/core/TimeUtil.h"
#include "app/core/ToolObject.h"
#include "app/course/BQBecomeTeaherHponeViewController.h"
#include "app/course/BQBecomeTeacherCell.h"
#include "app/course/TagsCell.h"
#include "app/course/TagsMgr.h"
#include "app/ui/AVPlayerMp4ViewController.h"
#include "app/ui/BQWebViewController.h"
#include "app/ui/NSDateUtils.h"
#include "app/ui/NSStringUtils.h"
#include "app/ui/ShowProgressView.h"
#include "platform/AppPaths.h"
#include "platform/FileManager.h"
#include "platform/Json.h"
#include "platform/MainLoop.h"
#include "platform/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/MovieAsset.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace becometeacher {
namespace ui = plat::ui;
constexpr const char* kTobrek = "tobrek";
constexpr const char* kQuilm = "quilm";
constexpr const char* kVarsk = "varsk";
constexpr const char* kDemvo = "demvo";
constexpr const char* kImageKind = "image";
constexpr const char* kVideoKind = "video";
constexpr const char* kTagsFailedReport = "加载教学方向标签失败 %@";
constexpr const char* kOverlayText = "10~60s";
constexpr const char* kPhoneFormat = "+%s%s";
constexpr double kFooterFont = 12;
constexpr double kValueFont = 14;
constexpr double kHeadHeader = 10;
constexpr double kOtherHeader = 0.1;
constexpr double kBlankFooter = 10;
constexpr double kAgreementHeight = 50;
// Limits how many names uploadVIPInfo draws for one picture, so that its search for an unused name
// ends.
constexpr int kNameDraws = 8;
constexpr double kTagsSideSpace = 80;

std::string tobrek(const char* key) { return LangUtil::langForKey(key, kTobrek); }
std::string quilm(const char* key) { return LangUtil::langForKey(key, kQuilm); }
void tip(const std::string& text) { ui::Toast::tip(text); }

// Measures with a throwaway label in the footer font; the large height limit leaves the width as
// the only bound. The font must stay the one the footer view uses, or the section height no longer
// fits the text.
double textHeight(const std::string& text, double width) {
  ui::Label label;
  label.setFont(ui::Font::systemFontOfSize(kFooterFont));
  label.setNumberOfLines(0);
  label.setText(text);
  return label.sizeThatFits({width, 100000}).height;
}

// The row label keys, by section and row.
const char* labelKey(int section, int row) {
  // The keys of sections 2, 3 and 5 belong to the quilm table and the others to the tobrek one.
  // The cell method repeats that split in fromQuilm, so a row that moves between sections must
  // change in both places.
  switch (section) {
    case 0: return row == 0 ? "realName" : "phone";
    case 1: return row == 0 ? "TeachingDirection" : "aboutMe";
    case 2: return "title_position";
    case 3: return "good_at_topic";
    case 4: return "uploadVideo";
    default: return "apply_for_verified_profile";
  }
}
}  // namespace becometeacher

BQBecomeTeacherViewController::~BQBecomeTeacherViewController() {
  // The observer, the repeating timer and the overlay are registered with or attached to objects
  // that outlive this screen, so each has to be withdrawn here.
  if (signedOutToken_.isValid()) plat::NotificationCenter::defaultCenter().removeObserver(signedOutToken_);
  if (exportTimer_) plat::MainLoop::main().cancel(exportTimer_);
  removeProgressView();
}

std::shared_ptr<BQBecomeTeacherViewController> BQBecomeTeacherViewController::self() {
  // Works only while a shared_ptr owns the object, so it must not be called from the constructor
  // or the destructor.
  return std::static_pointer_cast<BQBecomeTeacherViewController>(shared_from_this());
}

void BQBecomeTeacherViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  using namespace becometeacher;
  setTitle(tobrek("becomeTeacher"));
  std::weak_ptr<BQBecomeTeacherViewController> weak = self();
  navigationItem()->setRightBarButtonItem(ui::BarButtonItem::itemWithTitle(
      LangUtil::langForKey("Submit", kVarsk), ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
        if (auto s = weak.lock()) s->submitRegisterInfo();
      }));
  // May give no model; later uses test userModel_ for null and then leave the verification value
  // blank, or treat the review status as 0.
  userModel_ = UserMgr::sharedInstance().getUserInfoById(LoginMgr::sharedInstance().getLoginUserInfo().login_uid);
  exportProgress_ = 0;
  isUploadVIPInfoFailed_ = false;

  const double width = view()->bounds().width();
  tableView_ = std::make_shared<ui::TableView>(ui::Rect(0, viewTop(), width, view()->bounds().height() - viewTop()),
                                               ui::TableViewStyle::Grouped);
  tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  tableView_->setBackgroundColor(ui::Color::clearColor());
  tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self()));
  tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self()));

  agreementButton_ = ui::make<ui::Button>(ui::Rect(0, 0, width, kAgreementHeight));
  auto label = ui::make<ui::Label>(ui::Rect(0, 0, width, kAgreementHeight));
  label->setTextAlignment(ui::TextAlignment::Center);
  ui::TextAttributes plain;
  plain.font = ui::Font::systemFontOfSize(kFooterFont);
  plain.foregroundColor = ui::Color::fromBytes(90, 90, 90);
  ui::TextAttributes green = plain;
  green.foregroundColor = ui::Color::fromBytes(47, 202, 137);
  ui::AttributedString agreement(tobrek("ApplicationForConsent"), plain);
  agreement.append(ui::AttributedString(tobrek("TeaherXieYi"), green));
  label->setAttributedText(agreement);
  // The label covers the whole button, so it must let touches through for the button to receive
  // them.
  label->setUserInteractionEnabled(false);
  agreementButton_->addSubview(label);
  agreementButton_->addTarget(this,
                              [weak](ui::Control&) {
                                if (auto s = weak.lock()) s->tea();
                              },
                              ui::kControlEventTouchUpInside);
  tableView_->setTableFooterView(agreementButton_);
  view()->addSubview(tableView_);
  // Runs before the first reload, so that teachingCellHeight_ is already measured when the table
  // asks for row heights.
  setupTeachingCell();
  tableView_->reloadData();
}

void BQBecomeTeacherViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  plat::ui::Application::sharedApplication().setStatusBarHidden(false);
}

// ---- The table ----

int BQBecomeTeacherViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) {
  // Sections 0 and 1 have two rows, the others one. The label keys, the value switch and the
  // selection switch are written for this same shape and must change with it.
  return section <= 1 ? 2 : 1;
}

std::shared_ptr<plat::ui::TableViewCell> BQBecomeTeacherViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& table, const plat::ui::IndexPath& path) {
  using namespace becometeacher;
  if (path.section == 1 && path.row == 0) {
    // This row is one long-lived cell kept outside the reuse queue, because its height is measured
    // from its own labels. Setting it up again here refreshes its texts.
    setupTeachingCell();
    return teachingCell_;
  }
  // Sections 4 and 5 have identifiers of their own, because their cells get a smaller value font
  // and the movie row also reshapes its title. In a shared pool those changes would turn up in the
  // plain rows.
  const char* identifier = path.section == 4 ? "videoCell" : path.section == 5 ? "cell1" : "cell";
  auto cell = std::dynamic_pointer_cast<BQBecomeTeacherCell>(table.dequeueReusableCellWithIdentifier(identifier));
  if (!cell) {
    cell = std::make_shared<BQBecomeTeacherCell>(ui::TableViewCellStyle::Default, identifier);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    if (path.section >= 4) cell->title()->setFont(ui::Font::systemFontOfSize(kValueFont));
  }
  const char* key = labelKey(path.section, path.row);
  const bool fromQuilm = path.section == 2 || path.section == 3 || path.section == 5;
  cell->textLabel()->setText(fromQuilm ? quilm(key) : tobrek(key));
  // A dequeued cell still carries the state of its last use, so visibility is reset before the
  // section's own case adjusts it.
  cell->headView()->setHidden(true);
  cell->title()->setHidden(false);
  // The first row of a section shows its top line and the second hides it. Section 4 is left out
  // here and turns its line on in its own case below.
  cell->line()->setHidden(path.row == 0 && path.section != 4 ? false : true);
  std::string value;
  switch (path.section) {
    case 0:
      // An empty number gives a blank value instead of a lone plus sign and country code. Code
      // "86" with number "5550100" shows as "+865550100".
      value = path.row == 0 ? paperName_
                            : (phone_.empty() ? std::string()
                                              : plat::text::format(kPhoneFormat, nationCode_.c_str(), phone_.c_str()));
      break;
    case 1: value = NSStringUtils::pureString(aboutMe_).value_or(""); break;
    case 2: value = job_title_; break;
    case 3: value = topic_; break;
    case 4: {
      // The title was built for a 50-point row; here it is stretched to the movie row's height and
      // aligned left to hold the longer hint. Its x and width stay as they were.
      ui::Rect frame = cell->title()->frame();
      frame.origin.y = 0;
      frame.size.height = kVideoRowHeight;
      cell->title()->setFrame(frame);
      cell->title()->setTextAlignment(ui::TextAlignment::Left);
      cell->line()->setHidden(false);
      std::weak_ptr<BQBecomeTeacherViewController> weak = self();
      // With a picture the thumbnail replaces the hint and gets a play block; without one the
      // block must be cleared, as a reused cell would keep the old one. The block holds the screen
      // weakly because the screen itself owns the table that holds the cell.
      if (vieoImage_) {
        cell->headView()->setImage(vieoImage_);
        cell->headView()->setHidden(false);
        cell->title()->setHidden(true);
        cell->setHeadViewBlock([weak] {
          if (auto s = weak.lock()) s->goPlay();
        });
      } else {
        cell->setHeadViewBlock(nullptr);
        value = tobrek("becomeTeacherVideoInfo");
      }
      break;
    }
    default:
      // Status 1 means no verification is needed, and openVerification refuses to open under the
      // same condition. With no user model the value stays blank.
      if (userModel_) {
        value = userModel_->vip_status == 1 ? quilm("no_need_with_weibo_vip") : quilm("verification_earns_more_privileges");
      }
      break;
  }
  cell->title()->setText(value);
  return cell;
}

std::optional<double> BQBecomeTeacherViewController::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                                      const plat::ui::IndexPath& path) {
  if (path.section == 4) return kVideoRowHeight;
  // The measured height can come out lower than an ordinary row, for example before a direction is
  // chosen, so kRowHeight is the floor.
  if (path.section == 1 && path.row == 0) return std::max(teachingCellHeight_, kRowHeight);
  return kRowHeight;
}

std::optional<double> BQBecomeTeacherViewController::tableViewHeightForHeaderInSection(plat::ui::TableView&,
                                                                                       int section) {
  return section == 0 ? becometeacher::kHeadHeader : becometeacher::kOtherHeader;
}

std::string BQBecomeTeacherViewController::footerText(int section) const {
  // Both footer callbacks ask this method, so height and view agree on which sections have a text.
  // An empty result means a plain 10-point gap and no view.
  switch (section) {
    case 1: return becometeacher::quilm("introduce_tip");
    case 2: return becometeacher::quilm("title_tip");
    case 3: return becometeacher::quilm("topic_tip");
    case 5: return becometeacher::quilm("Verification_can_be_ignored_if_weibo_VIP");
    default: return {};
  }
}

std::optional<double> BQBecomeTeacherViewController::tableViewHeightForFooterInSection(plat::ui::TableView&,
                                                                                       int section) {
  const std::string text = footerText(section);
  if (text.empty()) return becometeacher::kBlankFooter;
  return becometeacher::textHeight(text, view()->bounds().width()) + 10;
}

std::shared_ptr<plat::ui::View> BQBecomeTeacherViewController::tableViewViewForFooterInSection(plat::ui::TableView&,
                                                                                               int section) {
  using namespace becometeacher;
  const std::string text = footerText(section);
  if (text.empty()) return nullptr;
  const double width = view()->bounds().width();
  const double h = textHeight(text, width);
  auto footer = ui::make<ui::View>(ui::Rect(0, 0, width, h + 5));
  footer->setBackgroundColor(ui::Color::fromBytes(242, 242, 242));
  auto label = ui::make<ui::Label>(ui::Rect(15, 2, width - 30, h + 5));
  label->setBackgroundColor(ui::Color::clearColor());
  label->setFont(ui::Font::systemFontOfSize(kFooterFont));
  label->setTextColor(ui::Color::fromBytes(159, 159, 159));
  label->setNumberOfLines(0);
  label->setText(text);
  footer->addSubview(label);
  return footer;
}

void BQBecomeTeacherViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& table,
                                                                     const plat::ui::IndexPath& path) {
  // Clears the highlight before the section's screen or sheet opens, so the row is not still
  // selected on return.
  table.deselectRowAtIndexPath(path, true);
  switch (path.section) {
    case 0: path.row == 0 ? openRealName() : openPhone(); break;
    case 1: path.row == 0 ? teachingOption() : openIntroduction(); break;
    case 2: openSingleEdit(kSingleEditJobTitle); break;
    case 3: openSingleEdit(kSingleEditGoodTopic); break;
    case 4: showVideoSheet(); break;
    default: openVerification(); break;
  }
}

// ---- The rows' screens ----

void BQBecomeTeacherViewController::openRealName() { openSingleEdit(kSingleEditRealName); }

void BQBecomeTeacherViewController::openSingleEdit(int32_t editType) {
  auto editor = std::make_shared<SingleEditViewController>();
  // The edit type travels with the editor and comes back in singleEditViewEndEdited, where it
  // picks the field to write. A new type needs a case here and a line there.
  editor->setEditType(editType);
  editor->setDelegate(std::static_pointer_cast<SingleEditViewControllerDelegate>(self()));
  switch (editType) {
    case kSingleEditRealName: editor->setContent(paperName_); break;
    case kSingleEditJobTitle:
      editor->setContent(job_title_);
      editor->setTitle(becometeacher::quilm("title_position"));
      break;
    case kSingleEditGoodTopic:
      editor->setContent(topic_);
      editor->setTitle(becometeacher::quilm("good_at_topic"));
      break;
    default: break;
  }
  pushViewController(editor, true);
}

void BQBecomeTeacherViewController::singleEditViewEndEdited(const std::string& text, int32_t editType) {
  // Empty text is accepted and clears the field; submitRegisterInfo is what later insists on a
  // value. An unknown type changes nothing.
  if (editType == kSingleEditRealName) paperName_ = text;
  if (editType == kSingleEditJobTitle) job_title_ = text;
  if (editType == kSingleEditGoodTopic) topic_ = text;
  if (tableView_) tableView_->reloadData();
}

void BQBecomeTeacherViewController::openPhone() {
  auto entry = std::make_shared<BQBecomeTeaherHponeViewController>();
  entry->setContent(phone_);
  entry->setNationCode(nationCode_);
  std::weak_ptr<BQBecomeTeacherViewController> weak = self();
  // Country code and number come back in one call and are stored together by setCode, so the row
  // never pairs a new number with an old code.
  entry->setSelected([weak](const std::string& code, const std::string& phone) {
    if (auto s = weak.lock()) s->setCode(code, phone);
  });
  pushViewController(entry, true);
}

void BQBecomeTeacherViewController::setCode(const std::string& code, const std::string& phone) {
  nationCode_ = code;
  phone_ = phone;
  if (tableView_) tableView_->reloadData();
}

void BQBecomeTeacherViewController::openIntroduction() {
  auto editor = std::make_shared<TextViewController>();
  editor->setTitle(becometeacher::quilm("introduce"));
  editor->setFiles(introduceFiles_);
  editor->setType(1);
  editor->setContent(aboutMe_);
  editor->setMaxCount(kIntroduceMaxCount);
  editor->setNotNullTip(std::string("tip_introduce_not_null"));
  // The translated tip carries a "%d" that is replaced as plain text: with a limit of 200, "at
  // most %d" would read "at most 200".
  editor->setMaxLengthTip(plat::text::replaceOccurrences(becometeacher::quilm("tip_introduce_max_length"), "%d",
                                                         std::to_string(kIntroduceMaxCount)));
  editor->setDelegate(std::static_pointer_cast<TextViewControllerDelegate>(self()));
  pushViewController(editor, true);
}

void BQBecomeTeacherViewController::editTextViewDidFinish(const std::string& text,
                                                          const std::vector<plat::ui::Image::Ptr>& files,
                                                          const std::vector<std::string>& fileNames) {
  // An empty result is ignored as a whole, so the earlier text, its pictures and their names stay
  // together. The two lists belong together by index, and uploadTeacherInfo pairs them that way.
  if (text.empty()) return;
  aboutMe_ = text;
  introduceFiles_ = files;
  introduceFileNames_ = fileNames;
  if (tableView_) tableView_->reloadData();
}

void BQBecomeTeacherViewController::teachingOption() {
  std::weak_ptr<BQBecomeTeacherViewController> weak = self();
  TagsMgr::sharedInstance().getTagsArray(
      [weak](const Json::Value&) {
        auto s = weak.lock();
        if (!s) return;
        TagsMgr& tags = TagsMgr::sharedInstance();
        // Rebuilds the selection from the label text of the last choice, so the chooser opens with
        // that choice marked. It has to run before selectedArray is read below. The chooser is
        // created only after the tags have arrived; on failure no screen opens and the error is
        // reported.
        tags.getSelectedList(tags.tagsArray(), s->coursesTextTmp_);
        auto chooser = std::make_shared<MyMainTagsViewController>();
        chooser->setDataList(tags.tagsModelArray());
        chooser->setSelectedList(tags.selectedArray());
        chooser->setDataType(1);
        chooser->setDelegate(std::static_pointer_cast<MyMainTagsViewControllerDelegate>(s));
        s->pushViewController(chooser, true);
      },
      [weak](const std::string& error) {
        auto s = weak.lock();
        if (!s) return;
        s->hideLoading();
        BugMgr::sharedInstance().bugInfo(
            plat::text::replaceOccurrences(becometeacher::kTagsFailedReport, "%@", error), kClassName);
      });
}

void BQBecomeTeacherViewController::didFinishSelectedMainTags(const std::vector<TagsModel>& groups, int32_t) {
  const TagsTmpModel texts = TagsMgr::ConvertMutableAttributedString(groups, TagsMgr::kDefaultFontSize);
  // One choice is kept in three forms: the label keys, which are sent to the server and checked as
  // a required field; the styled texts for the cell; and the plain label string, from which
  // teachingOption restores the selection.
  courses_ = texts.labelKeys;
  if (texts.attrArray.size() == 1) {
    coursesText1_ = texts.attrArray[0];
    // A choice with one line clears the second, otherwise the second line of an earlier choice
    // would stay in the cell.
    coursesText2_ = plat::ui::AttributedString();
  } else if (texts.attrArray.size() == 2) {
    coursesText1_ = texts.attrArray[0];
    coursesText2_ = texts.attrArray[1];
  }
  coursesTextTmp_ = texts.labelString;
  setupTeachingCell();
  if (tableView_) tableView_->reloadData();
}

void BQBecomeTeacherViewController::setupTeachingCell() {
  // The cell is created once and reused for good; the texts and the height are redone on each
  // call. If it cannot be created, the method leaves and the next call tries again.
  if (!teachingCell_) {
    teachingCell_ = TagsCell::create();
    if (!teachingCell_) return;
    if (auto l = teachingCell_->topLine()) l->setHidden(false);
    if (auto l = teachingCell_->bottomLine()) l->setHidden(true);
    teachingCellHeight_ = kRowHeight;
  }
  if (auto l = teachingCell_->keyLabel()) {
    l->setText(becometeacher::tobrek("TeachingDirection"));
    // The key label must take its natural width before the values get the rest: in a 320-point
    // view with a 70-point key label they wrap at 320 - 70 - 80 = 170.
    l->sizeToFit();
    // The values wrap in what the key label leaves of the row.
    const double width = view()->bounds().width() - l->frame().width() - becometeacher::kTagsSideSpace;
    if (auto v = teachingCell_->valueLabel()) v->setPreferredMaxLayoutWidth(width);
    if (auto v = teachingCell_->valueLabel2()) v->setPreferredMaxLayoutWidth(width);
    teachingCell_->setMidLineWidth(width);
  }
  if (auto l = teachingCell_->valueLabel()) l->setAttributedText(coursesText1_);
  const bool two = coursesText2_.length() > 0;
  if (auto l = teachingCell_->valueLabel2()) {
    l->setAttributedText(coursesText2_);
    l->setHidden(!two);
  }
  if (auto l = teachingCell_->midLine()) l->setHidden(!two);
  // Forces the layout now, because the height is read from a label's frame just below. With one
  // line the first label sets the height, with two the second: a lower edge at 82 gives 92.
  teachingCell_->setNeedsLayout();
  teachingCell_->layoutIfNeeded();
  auto lower = two ? teachingCell_->valueLabel2() : teachingCell_->valueLabel();
  if (lower) teachingCellHeight_ = lower->frame().maxY() + 10;
}

void BQBecomeTeacherViewController::openVerification() {
  // Without a user model, or with status 1, the tap has no effect. Otherwise the form is given the
  // data and pictures collected earlier, so reopening it does not lose them.
  if (!userModel_ || userModel_->vip_status == 1) return;
  auto form = std::make_shared<VOauthViewController>();
  form->setOauth_type(kOauthTypeCollect);
  form->setDelegate(std::static_pointer_cast<VOauthViewControllerDelegate>(self()));
  form->setOauthDic(vipDic_);
  form->setImages(imageArray_);
  pushViewController(form, true);
}

void BQBecomeTeacherViewController::didFinishVOauth(const Json::Value& params, const std::vector<ImagePtr>& images) {
  // Anything but an object becomes an empty object, because uploadVIPInfo writes a key into it.
  // Whether vipDic_ is empty also decides if a second request is sent and how progress is divided.
  vipDic_ = params.isObject() ? params : Json::Value(Json::objectValue);
  imageArray_ = images;
}

void BQBecomeTeacherViewController::tea() {
  // English is the fallback; Chinese readers get the traditional page or the plain one, according
  // to the language setting.
  std::string page = "/system/protocol-teacher-en.html";
  if (LangUtil::isChinese()) {
    page = LangUtil::isChineseTranditional() ? "/system/protocol-teacher-ft.html" : "/system/protocol-teacher.html";
  }
  auto web = std::make_shared<BQWebViewController>();
  web->setTitle(becometeacher::tobrek("TeaherXieYi"));
  web->setUrl(AppServerMgr::sharedInstance().getResUrl() + page);
  pushViewController(web, true);
}

// ---- The movie ----

void BQBecomeTeacherViewController::showVideoSheet() {
  auto sheet = BQActionSheet::create(std::nullopt, std::static_pointer_cast<BQActionSheetDelegate>(self()),
                                     becometeacher::tobrek("cancel"), std::nullopt,
                                     {becometeacher::tobrek("RecordTheVideo")});
  sheet->setTag(1);
  sheet->showInView(view().get());
}

void BQBecomeTeacherViewController::actionSheetClickedButtonAtIndex(BQActionSheet& sheet, int64_t buttonIndex) {
  // Only the recording choice of the sheet tagged 1 goes on, which is index 0; any other index,
  // such as a cancel, ends here.
  if (sheet.tag() != 1 || buttonIndex != 0) return;
  DeviceMgr::sharedInstance().checkCamera();
  DeviceMgr::sharedInstance().checkMic();
  pickerVideoView();
}

void BQBecomeTeacherViewController::pickerVideoView() {
  auto picker = std::make_shared<plat::ui::ImagePickerController>();
  picker->setSourceType(plat::ui::ImagePickerSourceType::Camera);
  picker->setCameraDevice(plat::ui::ImagePickerCameraDevice::Rear);
  picker->setMediaTypes({plat::ui::kMediaTypeMovie});
  picker->setAllowsEditing(true);
  picker->setVideoQuality(plat::ui::ImagePickerQualityType::Type640x480);
  picker->setCameraCaptureMode(plat::ui::ImagePickerCameraCaptureMode::Video);
  // The recorder enforces the upper limit on length while filming; the lower limit is checked
  // afterwards in moviePicked.
  picker->setVideoMaximumDuration(kMaxVideoSeconds);
  auto label = std::make_shared<plat::ui::Label>(plat::ui::Rect(10, 30, 100, 50));
  label->setText(becometeacher::kOverlayText);
  label->setTextColor(plat::ui::Color::fromBytes(255, 0, 0));
  picker->setCameraOverlayView(label);
  picker->setDelegate(std::static_pointer_cast<plat::ui::ImagePickerControllerDelegate>(self()));
  presentViewController(picker, true);
}

void BQBecomeTeacherViewController::imagePickerControllerDidFinishPickingMediaWithInfo(
    plat::ui::ImagePickerController& picker, const plat::ui::PickedMediaInfo& info) {
  // The previous movie's picture and address are dropped before the new one is judged, so a take
  // that is refused does not leave the old thumbnail in the row.
  vieoImage_.reset();
  videoURL_.clear();
  picker.dismissViewControllerAnimated(true);
  moviePicked(info.mediaURL);
}

void BQBecomeTeacherViewController::moviePicked(const std::string& path) {
  sourceURL_ = path;
  // The time stamp in the name gives the export of each picked movie a file of its own in the
  // temporary folder.
  outputURL_ = plat::AppPaths::temporary() + "/" + NSDateUtils::timeStamp() + ".mp4";
  const plat::ui::MovieTime duration = plat::ui::MovieAsset::assetWithPath(sourceURL_)->duration();
  // Whole seconds, cut; an unreadable movie lasts 0.
  const int64_t seconds = duration.isValid() && duration.timescale > 0 ? duration.value / duration.timescale : 0;
  // With value 5990 and timescale 600 the division gives 9, so a movie of 9.98 seconds counts as
  // 9. An unreadable movie counts as 0 and takes the refusal branch.
  if (seconds >= kMinVideoSeconds) {
    vieoImage_ = getImage(sourceURL_);
    videoURL_ = sourceURL_;
  } else {
    becometeacher::tip(becometeacher::tobrek("VideoLessThanSeconds"));
    // submitRegisterInfo looks at sourceURL_ to decide whether a movie exists, so a refused take
    // has to clear it.
    sourceURL_.clear();
  }
  if (tableView_) tableView_->reloadData();
}

BQBecomeTeacherViewController::ImagePtr BQBecomeTeacherViewController::getImage(const std::string& movieURL) {
  return plat::ui::MovieAsset::assetWithPath(movieURL)->copyFirstFrame();
}

void BQBecomeTeacherViewController::goPlay() {
  if (videoURL_.empty()) return;
  auto player = std::make_shared<AVPlayerMp4ViewController>();
  player->setMediaURL(videoURL_.find("://") == std::string::npos ? "file://" + videoURL_ : videoURL_);
  player->setBAutoPlay(true);
  presentViewController(player, true);
}

// ---- Submission ----

void BQBecomeTeacherViewController::submitRegisterInfo() {
  using namespace becometeacher;
  // The checks run before the overlay goes up, so each of them can return after a tip with nothing
  // to undo.
  if (!NetMgr::sharedInstance().getNetStatus()) return tip(LangUtil::langForKey("live_playback_playerr", kDemvo));
  struct Required {
    const std::string* value;
    const char* first;
    const char* second;
    const char* secondTable;
  };
  // Listed in the order in which the user is told about gaps. Each entry points at the live field
  // and names the table of its second key, since the row names come from two tables.
  const Required required[] = {
      {&paperName_, "PleaseFillIn", "realName", kTobrek},
      {&phone_, "PleaseFillIn", "phone", kTobrek},
      {&courses_, "PleaseSelect", "TeachingDirection", kTobrek},
      {&aboutMe_, "PleaseFillIn", "aboutMe", kTobrek},
      {&job_title_, "PleaseFillIn", "title_position", kQuilm},
      {&topic_, "PleaseFillIn", "good_at_topic", kQuilm},
  };
  for (const Required& r : required) {
    // Stops at the first empty field; the tip joins the prompt and the row's name, so one press
    // reports one gap.
    if (r.value->empty()) return tip(tobrek(r.first) + LangUtil::langForKey(r.second, r.secondTable));
  }
  if (sourceURL_.empty()) return tip(tobrek("PleaseRecordTheVideoFirst"));

  showOverlay();
  // An application under review (or a status that cannot be read) sends
  // the verified profile only.
  const int64_t status = userModel_ ? plat::text::intValue(userModel_->verify_status) : 0;
  // teacherInfoAnswered sets the status to "0" after an accepted application. If the profile
  // upload then fails, the next press comes through here and sends the profile alone, without
  // exporting or uploading the movie again. With no profile to send, the user gets a tip and the
  // overlay comes down.
  if (status == 0) {
    if (!vipDic_.empty()) {
      uploadVIPInfo();
      return;
    }
    tip(quilm("VERIFY_STATUS_APPLY"));
    removeProgressView();
    return;
  }
  uploadTeacherInfo();
}

void BQBecomeTeacherViewController::uploadTeacherInfo() {
  using namespace becometeacher;
  // Stays false during the export and turns true just before the request goes out; setProgress
  // uses it to tell the application's upload from the profile's.
  isUploadingTeacherInfo_ = false;
  params_ = Json::Value(Json::objectValue);
  // The introduction is sent twice: as stored, and in the form noPlaceHolderString returns, with
  // an absent result sent as blank.
  params_["introduce_v3"] = aboutMe_;
  params_["introduce"] = NSStringUtils::noPlaceHolderString(aboutMe_).value_or("");
  params_["job_title"] = job_title_;
  params_["good_topic"] = topic_;
  params_["labelV3"] = courses_;
  params_["contact_number"] = phone_;
  params_["realname"] = paperName_;
  params_["nation_code"] = nationCode_;
  const std::string uid = LoginMgr::sharedInstance().getLoginUserInfo().login_uid;
  const std::vector<std::string> names = NSStringUtils::getFileNamesWithLoginID(uid);
  const std::string thumbnailName = names.empty() ? std::string() : names[0];
  // The movie's server name is derived from the thumbnail's, so the two stay linked. It goes into
  // the parameters now and is used again for the file entry once the export has finished.
  videoName_ = NSStringUtils::getMp4URL(thumbnailName);
  params_["video"] = videoName_;
  // files_, types_ and fileNames_ run in parallel: the thumbnail first, then the introduction's
  // pictures, and the movie last. A missing picture adds empty bytes and a missing name an empty
  // string, so that the indexes stay aligned.
  files_ = {vieoImage_ ? vieoImage_->jpegData(1.0) : std::vector<uint8_t>()};
  types_ = {kImageKind};
  fileNames_ = {thumbnailName};
  for (size_t i = 0; i < introduceFiles_.size(); ++i) {
    files_.push_back(introduceFiles_[i] ? introduceFiles_[i]->jpegData(1.0) : std::vector<uint8_t>());
    types_.push_back(kImageKind);
    fileNames_.push_back(i < introduceFileNames_.size() ? introduceFileNames_[i] : std::string());
  }
  std::weak_ptr<BQBecomeTeacherViewController> weak = self();
  // The rest waits for the export, because the exported file is what gets uploaded, not the
  // original recording.
  convertVideoQuailtyWithInputURL(sourceURL_, outputURL_, [weak](plat::ui::MovieExportSession&) {
    auto s = weak.lock();
    if (!s) return;
    auto bytes = plat::FileManager::dataOfFile(s->outputURL_);
    s->videoURL_ = s->outputURL_;
    // An export that left no readable bytes ends the submission here: the overlay comes down, a
    // tip is shown and nothing is sent.
    if (!bytes || bytes->empty()) {
      s->removeProgressView();
      becometeacher::tip(becometeacher::tobrek("PleaseRecordTheVideoFirst"));
      return;
    }
    s->videoData_ = *bytes;
    s->files_.push_back(*bytes);
    s->fileNames_.push_back(s->videoName_);
    s->types_.push_back(becometeacher::kVideoKind);
    s->isUploadingTeacherInfo_ = true;
    UserMgr::sharedInstance().uploadTeacherAuthenticationInfo(
        s->params_, std::static_pointer_cast<plat::net::HttpUploadProgressDelegate>(s), s->types_, s->fileNames_,
        s->files_,
        [weak](const Json::Value& reply) {
          if (auto me = weak.lock()) me->teacherInfoAnswered(reply);
        },
        [weak](const std::string&) {
          // A failed request keeps the entered fields, so the user can press submit again; the
          // flag is reset so that the next run starts from a known state.
          auto me = weak.lock();
          if (!me) return;
          me->isUploadingTeacherInfo_ = false;
          me->removeProgressView();
          becometeacher::tip(becometeacher::quilm("submit_vip_info_failed"));
        });
  });
}

void BQBecomeTeacherViewController::teacherInfoAnswered(const Json::Value& reply) {
  using namespace becometeacher;
  isUploadingTeacherInfo_ = false;
  const UploadAnswer answer = readUploadAnswer(reply);
  if (answer == UploadAnswer::Accepted) {
    // The local model is brought in line with what the server has just accepted. Status "0" makes
    // a further press of submit skip the application.
    if (userModel_) {
      userModel_->introduce = aboutMe_;
      userModel_->teaching_direction = courses_;
      userModel_->phone = phone_;
      userModel_->verify_status = "0";
    }
    // The delegate is told before the profile is sent, so it learns of the accepted application
    // even if the second upload fails.
    if (auto d = delegate_.lock()) d->didFinishedCommitBecomeTeacher(userModel_);
    if (!vipDic_.empty()) return uploadVIPInfo();
    return pop();
  }
  if (answer == UploadAnswer::AlreadyApplied) {
    // An earlier application does not hold back the profile, which is still sent when there is
    // one. The overlay stays up, as that request takes over the progress display.
    if (!vipDic_.empty()) return uploadVIPInfo();
    tip(quilm("VERIFY_STATUS_APPLY"));
    return pop();
  }
  tip(quilm("submit_error"));
  removeProgressView();
}

BQBecomeTeacherViewController::UploadAnswer BQBecomeTeacherViewController::readUploadAnswer(const Json::Value& reply) {
  // A reply without a code counts as refused, so that a malformed answer cannot pass for code 0,
  // which means accepted.
  if (!reply.isObject() || !reply.isMember("code")) return UploadAnswer::Refused;
  const int64_t code = plat::text::intValue(ToolObject::getStringValueInDic(reply, "code"));
  if (code == 0) return UploadAnswer::Accepted;
  if (code == kAlreadyAppliedCode) return UploadAnswer::AlreadyApplied;
  return UploadAnswer::Refused;
}

void BQBecomeTeacherViewController::uploadVIPInfo() {
  using namespace becometeacher;
  // The verified profile travels with its own pictures only.
  std::vector<std::vector<uint8_t>> files;
  std::vector<std::string> types;
  std::vector<std::string> names;
  std::set<std::string> taken;
  const std::string uid = LoginMgr::sharedInstance().getLoginUserInfo().login_uid;
  // Bytes, kinds and names are collected in step, one entry per picture. A null picture adds empty
  // bytes so the lists keep equal length.
  for (const auto& picture : imageArray_) {
    files.push_back(picture ? picture->jpegData(1.0) : std::vector<uint8_t>());
    types.push_back(kImageKind);
    std::string name = NSStringUtils::getFileNamesWithLoginID(uid)[0];
    // Names for one user can repeat between draws, so a name already taken in this upload is drawn
    // again. After eight draws in all the last name is used as it is.
    for (int draw = 1; taken.count(name) && draw < kNameDraws; ++draw) {
      name = NSStringUtils::getFileNamesWithLoginID(uid)[0];
    }
    taken.insert(name);
    names.push_back(name);
  }
  std::string joined;
  // Joins the names in the order of the files, for example "a.jpg,b.jpg"; without pictures the
  // value is blank. Each attempt overwrites the list, since the names are drawn afresh.
  for (const std::string& name : names) joined += (joined.empty() ? "" : ",") + name;
  vipDic_["more_certificate"] = joined;
  std::weak_ptr<BQBecomeTeacherViewController> weak = self();
  LoginMgr::sharedInstance().VIPIdentifySubmit(
      vipDic_, std::static_pointer_cast<plat::net::HttpUploadProgressDelegate>(self()), types, names, files,
      [weak](const Json::Value&) {
        if (auto s = weak.lock()) s->pop();
      },
      [weak](const std::string&) {
        auto s = weak.lock();
        if (!s) return;
        s->removeProgressView();
        // Marks that the profile upload has failed once, so that setProgress measures the next
        // attempt by itself. The collected data stays in place for that attempt.
        s->isUploadVIPInfoFailed_ = true;
        becometeacher::tip(becometeacher::quilm("submit_vip_info_failed"));
      });
}

void BQBecomeTeacherViewController::pop() {
  std::weak_ptr<BQBecomeTeacherViewController> weak = self();
  // The overlay stays up during the delay and comes down together with the success tip. If the
  // screen has gone by then, nothing happens; without a navigation controller only the tip is
  // shown.
  TimeUtil::delayCall(kCloseDelaySeconds, [weak] {
    auto s = weak.lock();
    if (!s) return;
    s->removeProgressView();
    becometeacher::tip(becometeacher::tobrek("SubmitCertifiedInformationToSuccess"));
    if (auto* nav = s->navigationController()) nav->popViewControllerAnimated(true);
  });
}

void BQBecomeTeacherViewController::convertVideoQuailtyWithInputURL(
    const std::string& inputURL, const std::string& outputURL,
    std::function<void(plat::ui::MovieExportSession&)> completeHandler) {
  auto session = std::make_shared<plat::ui::MovieExportSession>(plat::ui::MovieAsset::assetWithPath(inputURL),
                                                                 plat::ui::kMovieExportPresetMediumQuality);
  session->setOutputPath(outputURL);
  session->setOutputFileType(plat::ui::kMovieFileTypeQuickTime);
  // Keeping the session in a field holds it alive while it works and lets the timer read its
  // progress.
  exportSession_ = session;
  std::weak_ptr<BQBecomeTeacherViewController> weak = self();
  // A timer from an earlier export is cancelled first, so at most one runs and exportTimer_ names
  // it.
  if (exportTimer_) plat::MainLoop::main().cancel(exportTimer_);
  exportTimer_ = plat::MainLoop::main().addTimer(plat::seconds(kExportTimerSeconds), true, [weak] {
    if (auto s = weak.lock()) s->updateExportDisplay();
  });
  std::weak_ptr<plat::ui::MovieExportSession> weakSession = session;
  // The handler refers to the session weakly, because a strong reference held by the session's own
  // completion could keep it alive for ever.
  session->exportAsynchronously([weak, weakSession, completeHandler] {
    auto s = weak.lock();
    auto ended = weakSession.lock();
    if (!s) return;
    plat::MainLoop::main().cancel(s->exportTimer_);
    // Zero means that no timer runs; the destructor and the next export both test for it.
    s->exportTimer_ = 0;
    if (ended && ended->status() == plat::ui::MovieExportStatus::Completed) {
      // Takes the final value from the session, as the timer may not have fired since the export
      // ended. The upload's progress is added to this number.
      s->exportProgress_ = ended->progress();
      if (completeHandler) completeHandler(*ended);
      return;
    }
    // No completion comes: the overlay must not stay over the window.
    s->removeProgressView();
    becometeacher::tip(becometeacher::tobrek("PleaseRecordTheVideoFirst"));
  });
}

void BQBecomeTeacherViewController::updateExportDisplay() {
  // Passes 0 for the upload share, since during the export no request has begun and only
  // exportProgress_ moves.
  if (exportSession_) exportProgress_ = exportSession_->progress();
  setProgress(0);
}

void BQBecomeTeacherViewController::setProgress(double p) {
  const double e = exportProgress_;
  double shown;
  // p is the fraction of the current upload. Without a profile, export and upload count half each:
  // an export at 1 and an upload at 0.5 show 75%. With one, three stages count a third each: the
  // same values show 50% during the application, and with both earlier stages at 1 a profile
  // upload at 0.5 shows 83%. After a failed profile upload, the new attempt counts alone.
  if (vipDic_.empty()) {
    shown = (e + p) * 0.5;
  } else if (isUploadingTeacherInfo_) {
    // Remembered so that the application's third stays in the sum while the profile is being
    // uploaded.
    uploadTeacherProgress_ = p;
    shown = (e + p) / 3;
  } else if (isUploadVIPInfoFailed_) {
    shown = p;
  } else {
    shown = (uploadTeacherProgress_ + p + e) / 3;
  }
  // The overlay can be gone while an upload still reports, for instance after a sign-out; the
  // figures above are updated all the same.
  if (!showProgressView_) return;
  if (auto ring = showProgressView_->shapeLayerProgress()) ring->setStrokeEnd(shown);
  if (auto label = showProgressView_->percentLabel()) label->setText(plat::text::format("%.0f%%", shown * 100));
}

void BQBecomeTeacherViewController::showOverlay() {
  // Takes down an earlier overlay first, so the window never holds two from this screen.
  removeProgressView();
  showProgressView_ = ShowProgressView::create();
  if (auto* window = plat::ui::Application::sharedApplication().keyWindow(); window && showProgressView_) {
    showProgressView_->setFrame(view()->frame());
    // The overlay belongs to the window and not to this screen's view, so it does not disappear
    // with the screen and must be removed explicitly.
    window->addSubview(showProgressView_);
  }
  std::weak_ptr<BQBecomeTeacherViewController> weak = self();
  // A sign-out (the server's 208) calls neither block back.
  if (!signedOutToken_.isValid()) {
    // Registered at the first submission only; the token prevents a second observer and lets the
    // destructor withdraw this one.
    signedOutToken_ = plat::NotificationCenter::defaultCenter().addObserverForName(
        kNotificationLoggedOut, {}, [weak](const plat::Notification&) {
          if (auto s = weak.lock()) s->removeProgressView();
        });
  }
}

void BQBecomeTeacherViewController::removeProgressView() {
  // May be called at any time and repeatedly; with no overlay up it does nothing.
  if (showProgressView_) showProgressView_->removeFromSuperview();
  showProgressView_.reset();
}
