/*
 * Turns a user model and the two flags isTeacher_ and isSelf_ into one table section of long-lived
 * cells, then answers the table's questions from that section. setupInfo drives it: addGroup
 * refills the cached cells, lists the ones that apply in dataList_, and the table reloads. Taps
 * run the closure stored in a cell, which usually pushes a screen through the weakly held host.
 * The introduction takes a longer path: its picture placeholders are parsed into attachments,
 * downloads fill those in later, and each finished download restyles the text and reloads the
 * table. Model and flags are read during the fill, so a change to them shows only after another
 * setupInfo.
 */
#include "app/profile/MyProfileViewController.h"

#include <algorithm>
#include <cmath>
#include <regex>

#include "app/account/UserModel.h"
#include "app/chat/GroupMgr.h"
#include "app/core/AppServerMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NetMgr.h"
#include "app/course/BQBecomeTeacherViewController.h"
#include "app/course/LevelViewController.h"
#include "app/course/MyCourseViewController.h"
#include "app/course/SuperStudentMgr.h"
#include "app/course/TagsMgr.h"
#include "app/feed/LearningNoteViewController.h"
#include "app/money/MoneyMgr.h"
#include "app/money/MoneyUtil.h"
#include "app/money/MoneyViewController.h"
#include "app/profile/MyViewController.h"
#include "app/profile/ProfileCell.h"
#include "app/ui/AVPlayerMp4ViewController.h"
#include "app/ui/BQCustomAlertView.h"
#include "app/ui/BQTextAttachment.h"
#include "app/ui/BQTextView.h"
#include "app/ui/NSStringUtils.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toast.h"

namespace {
namespace profilepage {
namespace ui = plat::ui;
constexpr const char* kTable = "quilm";
constexpr const char* kImagePath = "user/image/";
constexpr const char* kVideoPath = "user/video/";
// Shared by pictureSizeForName and introduceRowHeight, so the widest picture is exactly as wide as
// the text is measured. Changing the margin in only one of them would make row heights disagree
// with the pictures.
constexpr double kPictureMargin = 80;
constexpr double kUnknownSide = 100;
std::string lang(const char* key) { return LangUtil::langForKey(key, kTable); }
double screenWidth() { return ui::Screen::mainScreen().bounds().width(); }
ui::Color textGrey() { return ui::Color::fromBytes(0x9F, 0x9F, 0x9F); }
bool wholeNumber(const std::string& s) {
  // The empty check is needed because all_of is true for an empty range. Taking unsigned char
  // keeps bytes above 127 from reaching isdigit as negative values, which is undefined. Signs,
  // spaces and decimal points make the result false.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}
}  // namespace profilepage
}  // namespace

std::shared_ptr<MyProfileViewController> MyProfileViewController::self() {
  // The object must already be owned by a shared_ptr, otherwise shared_from_this throws; so this
  // cannot be used from a constructor.
  return std::static_pointer_cast<MyProfileViewController>(shared_from_this());
}

const std::shared_ptr<UserModel>& MyProfileViewController::userModel() {
  // Setting a null model is therefore harmless to readers: the next call puts an empty one in its
  // place, and the fill methods can dereference the result unchecked.
  if (!userModel_) userModel_ = std::make_shared<UserModel>();
  return userModel_;
}

std::string MyProfileViewController::segmentTitle() const {
  return isTeacher_ && isSelf_ ? std::string() : profilepage::lang("myprofile");
}

std::string MyProfileViewController::hotTagText(const std::string& hotTag) {
  std::string out;
  for (const std::string& part : plat::text::componentsSeparatedByString(hotTag, ",")) {
    // Skipping empty parts means "a,,b" gives "#a #b " with a trailing space, and "," gives an
    // empty string, which fillTag replaces with the no-tags text.
    if (!part.empty()) out += "#" + part + " ";
  }
  return out;
}

plat::ui::Size MyProfileViewController::pictureSizeForName(const std::string& name, double screenWidth) {
  // For "ab.jpg.600x300.jpg" the split gives "ab" and "600x300.jpg"; removing the ending leaves
  // "600x300", hence 600 and 300. With a screen width of 380 the limit is 300, so the result is
  // 300×150. A name without exactly one ".jpg." separator takes the fallback size.
  const std::vector<std::string> parts = plat::text::componentsSeparatedByString(name, ".jpg.");
  if (parts.size() == 2) {
    const std::string dims = plat::text::replaceOccurrences(parts[1], ".jpg", "");
    const std::vector<std::string> wh = plat::text::componentsSeparatedByString(dims, "x");
    if (wh.size() == 2 && profilepage::wholeNumber(wh[0]) && profilepage::wholeNumber(wh[1])) {
      double w = plat::text::doubleValue(wh[0]);
      double h = plat::text::doubleValue(wh[1]);
      const double most = screenWidth - profilepage::kPictureMargin;
      // A zero or absurd size from the server stays finite and on screen.
      if (w > most && w > 0) {
        // The height is scaled before w is overwritten, since the ratio needs the original width.
        // The w > 0 test above keeps a zero width from being a divisor when the screen is narrower
        // than the margin and the limit is negative.
        h = h * most / w;
        w = most;
      }
      // Very long digit strings can overflow to infinity, and infinity divided by infinity gives
      // NaN; both end in the fallback size.
      if (std::isfinite(w) && std::isfinite(h)) return {w, h};
    }
  }
  return {profilepage::kUnknownSide, profilepage::kUnknownSide};
}

plat::ui::ScrollView* MyProfileViewController::streachScrollView() {
  // Asking for view() loads it, and viewDidLoad creates the table, so the host can request the
  // scroll view before the page has been shown. The returned pointer does not own the table.
  if (!tableView_) view();
  return tableView_.get();
}

void MyProfileViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // As a page of the user page the table fills the page beneath the
  // header; pushed as a screen of its own it starts below the navigation
  // bar, over which the screen paints the bar's background.
  plat::ui::Rect frame = view()->bounds();
  if (dynamic_cast<plat::ui::NavigationController*>(parentViewController())) {
    frame.origin.y = viewTop();
    // The height shrinks by the same amount as the top moves down, which keeps the bottom edge on
    // the view's bottom.
    frame.size.height -= frame.origin.y;
  }
  tableView_ = std::make_shared<plat::ui::TableView>(frame);
  tableView_->setAutoresizingMask(plat::ui::kAutoresizingFlexibleWidth | plat::ui::kAutoresizingFlexibleHeight);
  tableView_->setBackgroundColor(plat::ui::Color::fromBytes(0xF2, 0xF2, 0xF2));
  tableView_->setSeparatorColor(plat::ui::Color::fromBytes(0xF0, 0xF0, 0xF0));
  tableView_->setContentInset({});
  auto me = self();
  tableView_->setDataSource(std::static_pointer_cast<plat::ui::TableViewDataSource>(me));
  tableView_->setDelegate(std::static_pointer_cast<plat::ui::TableViewDelegate>(me));
  view()->addSubview(tableView_);
  setTitle(profilepage::lang("profile"));
  offY_ = 0;
  // Set before setupInfo so that the first build parses the introduction's pictures.
  isEnableSetupAtt_ = true;
  setupInfo();
}

void MyProfileViewController::updateViewForLanguage() { setTitle(profilepage::lang("profile")); }

void MyProfileViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // The reply may arrive after the page is gone, so the callbacks hold it weakly and do nothing
  // once it has been released.
  std::weak_ptr<MyProfileViewController> weak = self();
  MoneyMgr::sharedInstance().getNewPayMoneyTips(
      [weak](const Json::Value& object) {
        auto s = weak.lock();
        if (!s || !s->balanceCell_) return;
        // Each level is checked to be an object before it is indexed, because indexing another
        // kind of JSON value is an error. A missing or malformed level becomes null and ends up as
        // "nothing unread".
        const Json::Value& content = object.isObject() ? object["content"] : Json::Value::nullSingleton();
        const Json::Value& count = content.isObject() ? content["unRead_count"] : Json::Value::nullSingleton();
        // The count is accepted as a number or as text: 3 and "3" both show the marker, while 0,
        // "0" and null hide it. The failure callback hides it as well.
        const bool unread = count.isNumeric() ? count.asDouble() > 0
                                              : count.isString() && plat::text::doubleValue(count.asString()) > 0;
        s->balanceCell_->moneyTipsView()->setHidden(!unread);
      },
      [weak](const Json::Value&) {
        if (auto s = weak.lock(); s && s->balanceCell_) s->balanceCell_->moneyTipsView()->setHidden(true);
      });
}

void MyProfileViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  // Lifts the block that scrollViewDidScroll respects, so scrolling moves the call button again
  // once this page is on screen.
  if (auto host = superVC()) host->setIsClickSegement(false);
}

void MyProfileViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  // Lets the next setupInfo parse the introduction and request its pictures again. While the page
  // stays visible, repeated rebuilds reuse the attachments they already have.
  isEnableSetupAtt_ = true;
}

void MyProfileViewController::setupInfo() {
  addGroup();
  if (tableView_) tableView_->reloadData();
}

void MyProfileViewController::addGroup() {
  // Only the row list is thrown away. The cells live in members and are refilled in place, so
  // their identity survives a rebuild, and isIntroduceRow relies on that.
  dataList_.clear();
  fillWallet();
  fillTeaching();
  fillPrice();
  fillCourse();
  fillTag();
  fillLevel();
  Group group;
  const UserModel& user = *userModel();
  if (isTeacher_) {
    // Must come before fillIntroduce, which places these attachments into the text.
    if (isEnableSetupAtt_) setupAttachments();
    fillIntroduce();
    fillTopic();
    fillVideo();
    if (isSelf_) fillNote();
    else fillPrice();
    if (user.had_superstudent_qualify) fillSuperStudent();
    auto& items = group.items;
    // The super student row first and the video row next is an order that
    // tableViewHeightForRowAtIndexPath assumes by index. Moving either one here means changing the
    // fixed heights there.
    if (user.had_superstudent_qualify) items.push_back(superStudentCell_);
    items.push_back(profileVideoCell_);
    // With the super student row present, a teacher sees ten rows on the own page (two plus
    // eight), and a visitor sees seven (two plus five).
    if (isSelf_) {
      for (const std::shared_ptr<BaseCell>& c : std::initializer_list<std::shared_ptr<BaseCell>>{
               balanceCell_, courseCell_, noteCell_, tagCell_, teachingCell_, levelCell_, topicCell_, introduceCell_}) {
        items.push_back(c);
      }
    } else {
      for (const std::shared_ptr<BaseCell>& c : std::initializer_list<std::shared_ptr<BaseCell>>{
               topicCell_, introduceCell_, tagCell_, teachingCell_, priceCell_}) {
        items.push_back(c);
      }
    }
  } else if (isSelf_) {
    fillNote();
    fillBecomeTeacher();
    // A user who is not a teacher gets these four rows on the own page. For a visitor to such a
    // user the group stays empty, so the table has one section with no rows.
    group.items = {balanceCell_, courseCell_, noteCell_, becomeTeacherCell_};
  }
  dataList_.push_back(std::move(group));
}

namespace {
namespace profilepage {
// A ProfileCell with its image (set once, at creation).
std::shared_ptr<ProfileCell> entryCell(std::shared_ptr<ProfileCell>& cell, const char* image) {
  // The cell is taken by reference, so creating it here also stores it in the caller's member, and
  // later fills find it there.
  if (!cell) {
    cell = ProfileCell::create();
    if (image) cell->iconView()->setImage(ui::Image::imageNamed(image));
  }
  return cell;
}
}  // namespace profilepage
}  // namespace

void MyProfileViewController::fillWallet() {
  namespace pp = profilepage;
  pp::entryCell(balanceCell_, "wallet");
  balanceCell_->keyLabel()->setText(pp::lang("wallet"));
  balanceCell_->valueLabel()->setText(pp::lang("wallet_description"));
  // The page owns the cell and the cell owns this closure, so a strong capture would form a cycle
  // that keeps both alive. The other row closures capture weakly for the same reason.
  std::weak_ptr<MyProfileViewController> weak = self();
  balanceCell_->setOption([weak] {
    auto s = weak.lock();
    if (!s) return;
    auto wallet = std::make_shared<MoneyViewController>();
    // Read at the moment of the tap, so the wallet screen gets the current value and not the one
    // from when the row was filled.
    wallet->setHasWithdraw(MoneyMgr::sharedInstance().hasWithdraw());
    if (auto host = s->superVC()) host->pushViewController(wallet, true);
  });
}

void MyProfileViewController::fillCourse() {
  namespace pp = profilepage;
  pp::entryCell(courseCell_, "data");
  courseCell_->keyLabel()->setText(pp::lang("mycourse"));
  courseCell_->valueLabel()->setText(pp::lang("mycourse_description"));
  courseCell_->updateWalletTitleMarginLeft(isSelf_);
  std::weak_ptr<MyProfileViewController> weak = self();
  courseCell_->setOption([weak] {
    auto s = weak.lock();
    if (!s) return;
    auto courses = std::make_shared<MyCourseViewController>();
    courses->setTitle(pp::lang("myCourseLab"));
    if (auto host = s->superVC()) host->pushViewController(courses, true);
  });
}

void MyProfileViewController::fillNote() {
  namespace pp = profilepage;
  pp::entryCell(noteCell_, "my-notes");
  noteCell_->keyLabel()->setText(pp::lang("mynote"));
  noteCell_->valueLabel()->setText(pp::lang("mynote_description"));
  std::weak_ptr<MyProfileViewController> weak = self();
  noteCell_->setOption([weak] {
    auto s = weak.lock();
    if (!s) return;
    auto notes = std::make_shared<LearningNoteViewController>();
    // The uid is also looked up on tap, so a model set after the row was filled is the one used.
    notes->setTag_id(s->userModel()->uid);
    notes->setHidesBottomBarWhenPushed(true);
    if (auto host = s->superVC()) host->pushViewController(notes, true);
  });
}

void MyProfileViewController::fillBecomeTeacher() {
  namespace pp = profilepage;
  pp::entryCell(becomeTeacherCell_, "identity");
  becomeTeacherCell_->keyLabel()->setText(pp::lang("bemcome_teacher"));
  becomeTeacherCell_->valueLabel()->setText("");
  std::weak_ptr<MyProfileViewController> weak = self();
  becomeTeacherCell_->setOption([weak] {
    if (auto s = weak.lock()) s->becomeTeacher();
  });
}

void MyProfileViewController::fillTag() {
  namespace pp = profilepage;
  pp::entryCell(tagCell_, nullptr);
  tagCell_->keyLabel()->setText(pp::lang("evaluation"));
  std::string text = hotTagText(userModel()->hot_tag);
  if (text.empty()) text = pp::lang("no_tags");
  tagCell_->valueLabel()->setText(text);
  tagCell_->arrowView()->setHidden(true);
  tagCell_->updateWalletTitleMarginLeft(isSelf_);
}

void MyProfileViewController::fillTopic() {
  namespace pp = profilepage;
  pp::entryCell(topicCell_, nullptr);
  topicCell_->keyLabel()->setText(pp::lang("good_at_topic"));
  const std::string& topic = userModel()->good_topic;
  topicCell_->valueLabel()->setText(topic.empty() ? LangUtil::langForKey("DefaulfGoodsAbout", "vorel") : topic);
  topicCell_->arrowView()->setHidden(true);
  topicCell_->updateWalletTitleMarginLeft(isSelf_);
}

void MyProfileViewController::fillTeaching() {
  namespace pp = profilepage;
  if (!teachingCell_) teachingCell_ = MyProfileCell::create();
  teachingCell_->keyLabel()->setText(pp::lang("teaching"));
  // Both labels are cleared first because the cell is reused and could otherwise keep text from an
  // earlier fill.
  teachingCell_->valueLabel()->setText("");
  teachingCell_->valueLabel2()->setText("");
  const TagsTmpModel tags = TagsMgr::sharedInstance().getMutableAttributedString(userModel()->labelV3, 15);
  teachingCell_->valueLabel()->setAttributedText(tags.labelStringAtt);
  // Two pieces go on two lines and one piece hides the second label. With any other number the
  // first label keeps the whole labelStringAtt set above and the second stays blank.
  if (tags.attrArray.size() == 2) {
    teachingCell_->valueLabel()->setAttributedText(tags.attrArray[0]);
    teachingCell_->valueLabel2()->setAttributedText(tags.attrArray[1]);
    teachingCell_->valueLabel2()->setHidden(false);
  } else if (tags.attrArray.size() == 1) {
    teachingCell_->valueLabel()->setAttributedText(tags.attrArray[0]);
    teachingCell_->valueLabel2()->setHidden(true);
  }
  teachingCell_->updateWalletTitleMarginLeft(isSelf_);
}

void MyProfileViewController::fillPrice() {
  namespace pp = profilepage;
  pp::entryCell(priceCell_, nullptr);
  priceCell_->keyLabel()->setText(pp::lang("price_text"));
  // The model holds the price as text; it is converted to a number, formatted by MoneyUtil and
  // then put into the translated sentence.
  const std::string unit = MoneyUtil::getUnit(plat::text::doubleValue(userModel()->singlelive_unit_price));
  priceCell_->valueLabel()->setText(LangUtil::fill(pp::lang("singlelive_unit_price"), {unit}));
  priceCell_->arrowView()->setHidden(true);
  priceCell_->updateWalletTitleMarginLeft(isSelf_);
}

void MyProfileViewController::fillLevel() {
  namespace pp = profilepage;
  pp::entryCell(levelCell_, nullptr);
  levelCell_->keyLabel()->setText(pp::lang("level"));
  levelCell_->valueLabel()->setText(userModel()->user_grade);
  levelCell_->arrowView()->setHidden(false);
  levelCell_->updateWalletTitleMarginLeft(isSelf_);
  std::weak_ptr<MyProfileViewController> weak = self();
  levelCell_->setOption([weak] {
    auto s = weak.lock();
    if (auto host = s ? s->superVC() : nullptr) host->pushViewController(std::make_shared<LevelViewController>(), true);
  });
}

void MyProfileViewController::fillVideo() {
  namespace pp = profilepage;
  if (!profileVideoCell_) profileVideoCell_ = MyProfileVideoCell::create();
  profileVideoCell_->keyLabel()->setText(pp::lang("video_introduction"));
  const std::string& video = userModel()->identify_video;
  auto picture = profileVideoCell_->videoImageView();
  // Restored on each fill so that a reused cell does not go on showing an earlier user's picture
  // when the video name is empty.
  picture->setImage(pp::ui::Image::imageNamed("video_placeholder.jpg"));
  if (!video.empty()) {
    // The still picture shares the video's name up to the first dot: "ab12.mp4" asks for
    // "ab12.jpg" in the image folder. Without a dot, find returns npos and the whole name is used.
    const std::string stem = video.substr(0, video.find('.'));
    plat::net::setImageWithURL(*picture, AppServerMgr::sharedInstance().getResUrl() + pp::kImagePath + stem + ".jpg",
                               pp::ui::Image::imageNamed("video_placeholder.jpg"));
  }
  std::weak_ptr<MyProfileViewController> weak = self();
  profileVideoCell_->setOption([weak] {
    if (auto s = weak.lock()) s->playVideo();
  });
}

void MyProfileViewController::playVideo() {
  namespace pp = profilepage;
  // Checked before the player is made, so being offline gives a short message and no player
  // screen.
  if (!NetMgr::sharedInstance().getNetStatus()) {
    plat::ui::Toast::tip(LangUtil::langForKey("live_playback_playerr", "demvo"));
    return;
  }
  auto player = std::make_shared<AVPlayerMp4ViewController>();
  player->setMediaURL(AppServerMgr::sharedInstance().getResUrl() + pp::kVideoPath + userModel()->identify_video);
  player->setBAutoPlay(true);
  presentViewController(player, true);
}

void MyProfileViewController::fillSuperStudent() {
  namespace pp = profilepage;
  if (!superStudentCell_) {
    superStudentCell_ = ProfileSuperStudentCell::create();
    if (!superStudentCell_) return;
    // The delegate and the tap closure are set once, at creation; the count, the flag and the
    // model below are refreshed on each fill.
    superStudentCell_->setDelegate(std::static_pointer_cast<ProfileSuperStudentCellDelegate>(self()));
    std::weak_ptr<MyProfileViewController> weak = self();
    superStudentCell_->setOption([weak] {
      if (auto s = weak.lock()) s->clickSuperStudentCell();
    });
  }
  const UserModel& user = *userModel();
  if (auto title = superStudentCell_->studentTitle()) {
    title->setText(LangUtil::fill(pp::lang("vip_student_count"), {std::to_string(user.superstudent_count)}));
  }
  superStudentCell_->setIsSelf(isSelf_);
  superStudentCell_->setModel(user);
}

void MyProfileViewController::setupAttachments() {
  namespace pp = profilepage;
  const std::string& text = userModel()->introduce_v3;
  // images_, imageNames_ and attachmentArrM_ run in parallel: entry i of each describes the same
  // placeholder. They are rebuilt together here, and updateIntroduceText and the download
  // callbacks depend on the matching index.
  images_ = NSStringUtils::numOfImages(text);
  isEnableSetupAtt_ = false;
  attachmentArrM_.clear();
  imageNames_.clear();
  const double width = pp::screenWidth();
  for (size_t i = 0; i < images_.size(); ++i) {
    std::string name = plat::text::substringWithRange(text, images_[i]);
    // Drops the first and last character of the placeholder, so a range of nine characters yields
    // a name of seven. The range must cover at least one character, because substr throws when it
    // starts past the end.
    name = name.substr(1, name.size() - 2);
    imageNames_.push_back(name);
    auto attachment = std::make_shared<BQTextAttachment>();
    // Stands in until the download replaces it. The size set below comes from the name alone, so
    // the text can be laid out before any picture has arrived.
    attachment->setImage(pp::ui::Image::imageNamed("head"));
    attachment->setRange(images_[i]);
    attachment->setImageName(name);
    attachment->setIndex(static_cast<int32_t>(i));
    attachment->setImageSize(pictureSizeForName(name, width));
    attachmentArrM_.push_back(attachment);
  }
  loadIntroducePictures();
}

void MyProfileViewController::loadIntroducePictures() {
  namespace pp = profilepage;
  // Removes the views of an earlier round first, so repeated rebuilds do not pile up hidden
  // subviews.
  for (const auto& v : loadingViews_) v->removeFromSuperview();
  loadingViews_.clear();
  std::weak_ptr<MyProfileViewController> weak = self();
  for (size_t i = 0; i < imageNames_.size(); ++i) {
    // The loader needs an image view as its target, while these pictures are drawn inside the
    // text. A hidden view serves as that target and is taken out again when its picture arrives.
    auto hidden = std::make_shared<pp::ui::ImageView>();
    hidden->setHidden(true);
    view()->addSubview(hidden);
    loadingViews_.push_back(hidden);
    std::weak_ptr<pp::ui::ImageView> weakView = hidden;
    plat::net::setImageWithURL(
        *hidden, AppServerMgr::sharedInstance().getResUrl() + pp::kImagePath + imageNames_[i], nullptr, 0, {},
        [weak, weakView, i](pp::ui::Image::Ptr image, const plat::net::ImageResult&) {
          auto s = weak.lock();
          if (!s) return;
          if (auto v = weakView.lock()) v->removeFromSuperview();
          // The rebuilt list may be shorter than when the load started.
          if (i < s->attachmentArrM_.size()) s->attachmentArrM_[i]->setImage(image);
          s->updateIntroduceText();
          // Each arriving picture refills the cell and reloads the table, so three pictures cause
          // three reloads and show up one at a time.
          s->fillIntroduce();
          if (s->tableView_) s->tableView_->reloadData();
        });
  }
}

void MyProfileViewController::updateIntroduceText() {
  const std::string& text = userModel()->introduce_v3;
  if (text.empty()) return;
  plat::ui::AttributedString out(text);
  // Runs from the last placeholder to the first, because replacing one changes the length of the
  // text after it. With placeholders at 4 and 50, handling 50 first leaves position 4 valid; the
  // other way round, 50 would have shifted. Testing before the decrement lets the unsigned index
  // stop at zero without wrapping.
  for (size_t i = images_.size(); i-- > 0;) {
    // A range with no attachment keeps its placeholder text.
    if (i >= attachmentArrM_.size()) continue;
    out.deleteCharacters(images_[i]);
    out.insert(plat::ui::AttributedString::withAttachment(attachmentArrM_[i]), images_[i].location);
  }
  plat::ui::TextAttributes a;
  plat::ui::ParagraphStyle style;
  style.lineSpacing = 5;
  a.paragraphStyle = style;
  out.addAttributes(a, {0, out.length()});
  introduceAttStr_ = out;
}

void MyProfileViewController::fillIntroduce() {
  namespace pp = profilepage;
  updateIntroduceText();
  // The cell's text view is made with its own tap recogniser in place; a
  // second one would open every picture twice.
  if (!introduceCell_) introduceCell_ = IntroduceTextviewCell::create();
  introduceCell_->keyLabel()->setText(pp::lang("about_teacher"));
  auto textView = introduceCell_->textView();
  // Styling goes onto a copy, so introduceAttStr_ keeps the text without this cell's font and
  // colour.
  plat::ui::AttributedString styled = introduceAttStr_;
  plat::ui::TextAttributes a;
  a.font = plat::ui::Font::systemFontOfSize(15);
  a.foregroundColor = pp::textGrey();
  plat::ui::ParagraphStyle style;
  style.lineSpacing = 5;
  a.paragraphStyle = style;
  styled.addAttributes(a, {0, styled.length()});
  textView->setAttributedText(styled);
  textView->setAttachments(attachmentArrM_);
  // Layout runs after the text and attachments are set and before the frame is read, because the
  // next line takes the text view's height from it. A text view 200 high gives a cell height of
  // 240.
  introduceCell_->layoutSubviews();
  introduceCell_->setCellHeight(textView->frame().height() + 40);
  textView->setTintColor(plat::ui::Color::fromBytes(0xF6, 0xAB, 0x2B));
  textView->setTextColor(pp::textGrey());
  textView->setFont(plat::ui::Font::systemFontOfSize(15));
}

double MyProfileViewController::introduceRowHeight() const {
  if (!introduceCell_) return kMinRowHeight;
  const double w = profilepage::screenWidth() - profilepage::kPictureMargin;
  // The height of 100000 leaves the text practically unbounded, so only the width limits it. On a
  // screen 375 wide the text is measured at 295; a measured height of 210.3 rounds up to 211 and
  // gives a row of 271.
  return std::ceil(introduceCell_->textView()->sizeThatFits({w, 100000}).height) + 60;
}

bool MyProfileViewController::isIntroduceRow(size_t row) const {
  if (dataList_.empty() || row >= dataList_[0].items.size()) return false;
  // Compares pointers, which works because the row list holds the very cell kept in the member.
  // Only the first section is searched, as addGroup builds just one.
  return introduceCell_ && dataList_[0].items[row] == introduceCell_;
}

int MyProfileViewController::numberOfSectionsInTableView(plat::ui::TableView&) {
  return static_cast<int>(dataList_.size());
}

int MyProfileViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) {
  if (section < 0 || static_cast<size_t>(section) >= dataList_.size()) return 0;
  return static_cast<int>(dataList_[section].items.size());
}

std::shared_ptr<plat::ui::TableViewCell> MyProfileViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView&, const plat::ui::IndexPath& path) {
  const auto& cell = dataList_.at(path.section).items.at(path.row);
  // These teacher rows are returned exactly as their fill methods left them. The other rows get
  // update with the current flags, through whichever of the two cell types matches.
  const bool teacherOwnRow = isTeacher_ && (cell == superStudentCell_ || cell == profileVideoCell_ ||
                                            cell == introduceCell_);
  if (!teacherOwnRow) {
    if (auto p = std::dynamic_pointer_cast<ProfileCell>(cell)) p->update(isSelf_, isTeacher_);
    if (auto p = std::dynamic_pointer_cast<MyProfileCell>(cell)) p->update(isSelf_, isTeacher_);
  }
  return cell;
}

std::optional<double> MyProfileViewController::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                                const plat::ui::IndexPath& path) {
  const size_t row = path.row;
  if (isTeacher_) {
    // Reads the member directly, so measuring a row does not create a model. With the
    // qualification, row 0 is 94 high and row 1 is 223; without it, row 0 is the video at 223.
    const bool supers = userModel_ && userModel_->had_superstudent_qualify;
    if (supers && row == 0) return kSuperStudentRowHeight;
    if (row == (supers ? 1u : 0u)) return kVideoRowHeight;
    if (isIntroduceRow(row)) return introduceRowHeight();
  }
  const auto& cell = dataList_.at(path.section).items.at(row);
  double h = 0;
  if (auto p = std::dynamic_pointer_cast<ProfileCell>(cell)) h = p->cellheight();
  if (auto p = std::dynamic_pointer_cast<MyProfileCell>(cell)) h = p->cellheight();
  // The minimum applies to ordinary rows: a cell reporting 60 gets 72, one reporting 90 keeps 90,
  // and a cell of neither type gets 72.
  return h > kMinRowHeight ? h : kMinRowHeight;
}

void MyProfileViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& table,
                                                               const plat::ui::IndexPath& path) {
  view()->endEditing(true);
  table.deselectRowAtIndexPath(path, true);
  // A visitor's tap still clears the highlight but runs no closure from here.
  if (!isSelf_) return;
  const auto& cell = dataList_.at(path.section).items.at(path.row);
  if (cell && cell->option()) cell->option()();
}

void MyProfileViewController::scrollViewDidScroll(plat::ui::ScrollView& scrollView) {
  auto host = superVC();
  // Leaving here also skips the update of offY_, so the first scroll handled afterwards is
  // compared with the last offset that was recorded.
  if (!host || host->isClickSegement() || !host->canChangeCallView()) return;
  const double y = scrollView.contentOffset().y;
  if (y > kCallOffsetLimit) {
    // A growing offset puts the button kCallSlide beyond its resting place; an equal or shrinking
    // one brings it back. With a resting y of 500, going from -300 to -280 targets 600, and going
    // from -300 to -310 targets 500.
    const double target = host->callTeacherBtnY() + (y > offY_ ? kCallSlide : 0);
    if (auto button = host->callTeacherButton()) {
      std::weak_ptr<plat::ui::Button> weak = button;
      plat::ui::View::animateWithDuration(0.5, [weak, target] {
        if (auto b = weak.lock()) {
          plat::ui::Rect f = b->frame();
          f.origin.y = target;
          b->setFrame(f);
        }
      });
    }
  }
  // Recorded even below the limit, so the direction is right as soon as the limit is passed.
  offY_ = y;
}

void MyProfileViewController::becomeTeacher() {
  namespace pp = profilepage;
  auto screen = std::make_shared<BQBecomeTeacherViewController>();
  screen->setUserModel(userModel());
  // Status 0 only shows a notice, and 2 explains the failure and opens the form once the user
  // confirms. Values other than 0, 1 and 2 open the form directly.
  const int64_t status = plat::text::intValue(userModel()->verify_status);
  std::weak_ptr<MyProfileViewController> weak = self();
  if (status == 0) {
    BQCustomAlertView::create("", pp::lang("VERIFY_STATUS_APPLY"), {}, std::nullopt, pp::lang("close_btn_tip"), 2)
        ->show();
  } else if (status == 1) {
  } else if (status == 2) {
    auto alert = BQCustomAlertView::create("", pp::lang("VERIFY_STATUS_FAILED"), {}, pp::lang("comfirm_btn_tip"),
                                           pp::lang("close_btn_tip"), 2);
    // The closure holds the prepared screen strongly, since nothing else keeps it until it is
    // pushed, but holds the page weakly. Only button index 0 continues.
    alert->setBtnClick([weak, screen](int64_t index) {
      auto s = weak.lock();
      if (!s || index != 0) return;
      if (auto host = s->superVC()) host->pushViewController(screen, true);
    });
    alert->show();
  } else if (auto host = superVC()) {
    host->pushViewController(screen, true);
  }
}

void MyProfileViewController::clickSuperStudentCell() {
  // The list screen is set up by uid, so nothing opens while the model has none, as with the empty
  // model made by userModel().
  if (userModel()->uid.empty()) return;
  auto list = std::make_shared<SuperStudentViewController>();
  list->setDelegate(std::static_pointer_cast<SuperStudentViewControllerDelegate>(self()));
  list->setUid(userModel()->uid);
  list->setIsSelf(isSelf_);
  if (auto host = superVC()) host->pushViewController(list, true);
}

void MyProfileViewController::clickBecomeSuperStudent() {
  auto host = superVC();
  std::weak_ptr<MyViewController> weakHost = host;
  SuperStudentMgr::sharedInstance().showSuperStudentWithTid(userModel()->uid, host, [weakHost](const std::string& group) {
    auto h = weakHost.lock();
    // The host may have been released or taken off its navigation stack before the group is known;
    // then there is nowhere to open the chat.
    if (!h || !h->navigationController()) return;
    GroupMgr::sharedInstance().goToChatWithGroup(
        group, std::static_pointer_cast<plat::ui::NavigationController>(h->navigationController()->shared_from_this()));
  });
}

void MyProfileViewController::readSuperstudent() {
  // Sent only from the own page, so a visitor does not mark the owner's entries as read. Both
  // callbacks are null because the page does not act on the outcome.
  if (isSelf_) SuperStudentMgr::sharedInstance().readSuperStudent(nullptr, nullptr);
}
