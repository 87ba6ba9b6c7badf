// Becoming a teacher: the application rows, the verification form and its
// photo grid, the direction list and the phone entry, and the application
// form's checks, movie rule, statuses, agreement page and uploads against
// the loopback server's account service.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/core/AppServerMgr.h"
#include "app/core/LangUtil.h"
#include "app/course/BQBecomeTeaherHponeViewController.h"
#include "app/course/BQBecomeTeacherCell.h"
#include "app/course/BQBecomeTeacherViewController.h"
#include "app/course/BQTempPhotoViewController.h"
#include "app/course/VOauthViewController.h"
#include "app/course/selectdirectionViewController.h"
#include "app/home/find/filterModel.h"
#include "app/profile/MyInfoTableViewCell.h"
#include "app/ui/BQActionSheet.h"
#include "app/ui/BQWebViewController.h"
#include "app/ui/BaseTableView.h"
#include "app/ui/NSStringUtils.h"
#include "app/core/AppNotifications.h"
#include "platform/Text.h"
#include "app/account/LocalModel.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/TextField.h"
#include "tests/app/course/BecomeTeacherTestSupport.h"

namespace becometeachertest {

namespace ui = plat::ui;

// Expected texts are looked up by key, not written out, so the checks do not depend on the
// wording. The two helpers differ in the second argument alone, and a key must be used with the
// right one.
std::string tobrek(const std::string& key) { return LangUtil::langForKey(key, "tobrek"); }
std::string quilm(const std::string& key) { return LangUtil::langForKey(key, "quilm"); }

// Counts calls, so a test can tell one tap from none or from a repeated report.
class CountingCellDelegate : public BQBecomeTeacherCellDelegate {
 public:
  void didClickBecomeTeacherCellImage() override { ++taps; }
  int taps = 0;
};
// Overrides nothing: it stands for a delegate that does not care about taps.
class SilentCellDelegate : public BQBecomeTeacherCellDelegate {};

// Keeps the last values handed over. The count shows whether a handover happened at all, since
// empty values alone would not.
class VOauthReceiver : public VOauthViewControllerDelegate {
 public:
  void didFinishVOauth(const Json::Value& p, const std::vector<std::shared_ptr<const ui::Image>>& images) override {
    params = p;
    photos = images;
    ++calls;
  }
  Json::Value params;
  std::vector<std::shared_ptr<const ui::Image>> photos;
  int calls = 0;
};

// Keeps the user passed on commit, so a test can read the status that the form set on it.
class CommitReceiver : public BQBecomeTeacherViewControllerDelegate {
 public:
  void didFinishedCommitBecomeTeacher(const std::shared_ptr<UserModel>& user) override {
    ++calls;
    last = user;
  }
  int calls = 0;
  std::shared_ptr<UserModel> last;
};

// The frontmost action sheet on the window, if any.
std::shared_ptr<BQActionSheet> sheetOn(ui::Window& window) {
  // Later subviews lie in front, so the walk goes backwards, and views of other kinds above the
  // sheet are passed over.
  for (auto it = window.subviews().rbegin(); it != window.subviews().rend(); ++it) {
    if (auto s = std::dynamic_pointer_cast<BQActionSheet>(*it)) return s;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// The rows

TEST_F(BecomeTeacherTest, TheImageRowLaysItsPicturesSideBySideAndTellsOnlyAnAnsweringDelegate) {
  auto cell = std::make_shared<BQBecomeTeacherImageCell>();
  cell->setArray({picture(0xFF0000), picture(0x00FF00)});
  // The second list differs from the first in length and colours, so pictures left over from the
  // first call would show in the count.
  cell->setArray({picture(0x0000FF), picture(0x00FFFF), picture(0xFFFF00)});
  const auto& strip = cell->scrollView()->subviews();
  ASSERT_EQ(strip.size(), 3u) << "only the second list stays";
  // Each picture is 76 wide with a gap of 10, so they start at 0, 86 and 172.
  const double xs[] = {0, 86, 172};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(strip[i]->frame().origin.x, xs[i]);
    EXPECT_DOUBLE_EQ(strip[i]->frame().width(), 76);
    EXPECT_DOUBLE_EQ(strip[i]->frame().height(), 76);
  }
  // Three pictures and two gaps: 3 * 76 + 2 * 10 = 248, with no gap after the last.
  EXPECT_DOUBLE_EQ(cell->scrollView()->contentSize().width, 248);
  auto blue = std::dynamic_pointer_cast<ui::ImageView>(strip[0]);
  ASSERT_TRUE(blue);
  // The first picture of the second list is blue, which shows that the strip keeps the list's
  // order.
  EXPECT_EQ(blue->image()->pixelAt(0, 0).blue, 1.0);

  // On a window, a finger on the strip.
  cell->setFrame({{0, 100}, {cell->frame().width(), 123}});
  // A finger tap needs the cell on a laid-out window; the checks above work without one.
  window_->addSubview(cell);
  window_->layoutIfNeeded();
  auto silent = std::make_shared<SilentCellDelegate>();
  cell->setDelegate(silent);
  // The tap lands although the delegate does nothing with it; the point is that the row gets
  // through it.
  EXPECT_TRUE(finger_->tapView(*cell->scrollView()));
  pass();
  auto counting = std::make_shared<CountingCellDelegate>();
  cell->setDelegate(counting);
  EXPECT_TRUE(finger_->tapView(*cell->scrollView()));
  pass();
  // Exactly one report, for the tap made after the delegate was changed.
  EXPECT_EQ(counting->taps, 1);
  // An empty list clears the strip instead of leaving the old pictures.
  cell->setArray({});
  EXPECT_TRUE(cell->scrollView()->subviews().empty());
}

TEST_F(BecomeTeacherTest, TheThumbnailRunsItsBlockOnlyWhenOneIsSet) {
  auto cell = std::make_shared<BQBecomeTeacherCell>(ui::TableViewCellStyle::Default, "videoCell");
  cell->setFrame({{0, 100}, {cell->frame().width(), 135}});
  // Shown by hand, because no movie has been picked in this test.
  cell->headView()->setHidden(false);
  window_->addSubview(cell);
  window_->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(cell->headView()->frame().width(), 105);
  // Thumbnail and title end at the same right edge, 27 points in from the row's end. They share
  // that place, and the form hides the title when it shows the thumbnail.
  EXPECT_DOUBLE_EQ(cell->headView()->frame().maxX(), cell->title()->frame().maxX());
  EXPECT_DOUBLE_EQ(cell->title()->frame().maxX(), cell->frame().width() - 27);
  EXPECT_TRUE(finger_->tapView(*cell->headView()));  // nothing to run
  pass();
  int runs = 0;
  // The block can be set after the cell is on screen; it is looked at when the tap comes.
  cell->setHeadViewBlock([&] { ++runs; });
  EXPECT_TRUE(finger_->tapView(*cell->headView()));
  pass();
  EXPECT_EQ(runs, 1);
}

// ---------------------------------------------------------------------------
// The verification form

class VerificationTest : public BecomeTeacherTest {
 protected:
  // Mode, values and photos are all set before the push, so the screen opens with them. Each call
  // makes a new receiver, so its count starts at 0 for every form.
  std::shared_ptr<VOauthViewController> openForm(int64_t mode, const Json::Value& dic = Json::Value(Json::objectValue),
                                                 std::vector<std::shared_ptr<const ui::Image>> photos = {}) {
    auto form = std::make_shared<VOauthViewController>();
    form->setOauth_type(mode);
    form->setOauthDic(dic);
    form->setImages(std::move(photos));
    receiver_ = std::make_shared<VOauthReceiver>();
    form->setDelegate(receiver_);
    pushed(form);
    return form;
  }
  // A complete set of answers. Tests remove one key or change the type, so a refusal can come from
  // that one difference alone.
  static Json::Value filled(const char* type = "1") {
    Json::Value dic(Json::objectValue);
    dic["certificate_type"] = type;
    dic["certificate_name"] = "Leo Wang";
    dic["certificate_no"] = "E1234567";
    dic["office_name"] = "Hangzhou No. 2 School";
    dic["job_title"] = "English teacher";
    return dic;
  }
  // Each photo has its own grey: 0x101010, 0x202020, 0x303030 and so on. Up to 15 photos the
  // colour stays within three bytes.
  std::vector<std::shared_ptr<const ui::Image>> photos(int n) {
    std::vector<std::shared_ptr<const ui::Image>> out;
    for (int i = 0; i < n; ++i) out.push_back(picture(0x101010u * static_cast<uint32_t>(i + 1), 16));
    return out;
  }
  std::shared_ptr<VOauthReceiver> receiver_;
};

TEST_F(VerificationTest, EveryFieldIsCheckedInOrderAndTwoPhotosAreTooFew) {
  signInStudent();
  // Pairs the key to leave out with the text expected for it. The type is chosen from a sheet and
  // so asks to select; the other four ask to fill in.
  struct Case {
    const char* missing;
    std::string toast;
  } cases[] = {
      {"certificate_type", tobrek("PleaseSelect") + quilm("paper_type")},
      {"certificate_name", tobrek("PleaseFillIn") + quilm("paper_name")},
      {"certificate_no", tobrek("PleaseFillIn") + quilm("paper_num")},
      {"office_name", tobrek("PleaseFillIn") + quilm("serving_institution")},
      {"job_title", tobrek("PleaseFillIn") + quilm("title_position")},
  };
  for (const auto& c : cases) {
    Json::Value dic = filled();
    dic.removeMember(c.missing);
    // Three photos are given, so the photo check cannot be what stops the form in this loop.
    auto form = openForm(kOauthTypeCollect, dic, photos(3));
    // Clears the text of the previous round, which could otherwise be taken for this one's.
    ui::Toast::resetForTesting();
    ASSERT_TRUE(tapRightButton());
    EXPECT_EQ(toastText(), c.toast) << c.missing;
    // A refused form must not reach its delegate.
    EXPECT_EQ(receiver_->calls, 0);
  }
  // Every text is present this time, so the number of photos alone decides: two are refused, three
  // pass.
  auto form = openForm(kOauthTypeCollect, filled(), photos(2));
  ui::Toast::resetForTesting();
  ASSERT_TRUE(tapRightButton());
  EXPECT_EQ(toastText(), quilm("min_photos"));
  EXPECT_EQ(receiver_->calls, 0);
  EXPECT_EQ(nav_->topViewController(), form);
}

TEST_F(VerificationTest, ModeZeroHandsOverWhatWasGivenAndASheetChoiceWithoutUploading) {
  signInStudent();
  auto form = openForm(kOauthTypeCollect, filled("2"), photos(3));
  // A type given beforehand is shown as its name: "2" reads as passport.
  EXPECT_EQ(form->certificateTypeCell()->valueLabel()->text(), quilm("passport"));
  // The button's text depends on the mode: "done" where values are handed back, "submit" where the
  // form uploads them itself.
  EXPECT_EQ(form->navigationItem()->rightBarButtonItem()->title(), quilm("done"));
  ASSERT_TRUE(tapRightButton());
  pass();
  ASSERT_EQ(receiver_->calls, 1);
  // The values come back as they were given, since nothing was edited.
  EXPECT_EQ(receiver_->params["certificate_type"].asString(), "2");
  EXPECT_EQ(receiver_->params["office_name"].asString(), "Hangzhou No. 2 School");
  EXPECT_EQ(receiver_->photos.size(), 3u);
  EXPECT_EQ(nav_->topViewController(), root_) << "the form leaves";
  // The handover is over by now, and still no request has gone out.
  EXPECT_EQ(countOf("account/vip/identify/submit"), 0u);

  // The third entry of the type sheet, tapped.
  form = openForm(kOauthTypeCollect, filled("1"), photos(3));
  ASSERT_TRUE(finger_->tapView(*form->certificateTypeCell()));
  pass();
  auto sheet = sheetOn(*window_);
  ASSERT_TRUE(sheet);
  ASSERT_EQ(sheet->otherTitles().size(), 3u);
  // The type is the entry's index plus one, as text: index 2 gives "3". The row's label and the
  // parameters to be sent must both follow the new choice.
  form->actionSheetClickedButtonAtIndex(*sheet, 2);
  EXPECT_EQ(form->certificateType(), "3");
  EXPECT_EQ(form->certificateTypeCell()->valueLabel()->text(), quilm("MTP"));
  EXPECT_EQ(form->parameters()["certificate_type"].asString(), "3");
}

TEST_F(VerificationTest, ModeOneUploadsThePhotosAndMarksTheStudentUnderReview) {
  signInStudent();
  auto form = openForm(kOauthTypeVerifiedStudent, filled("1"), photos(3));
  EXPECT_EQ(form->navigationItem()->rightBarButtonItem()->title(), quilm("submit"));
  ASSERT_TRUE(tapRightButton());
  // The overlay is up as soon as the button is tapped, before the server has answered.
  ASSERT_TRUE(overlayOnWindow());
  ASSERT_TRUE(runUntil([&] { return countOf("account/vip/identify/submit") == 1; }));
  const auto sent = requestsTo("/liveapi/account/vip/identify/submit").back();
  EXPECT_EQ(allOf(sent, "types"), (std::vector<std::string>{"image", "image", "image"}));
  const auto names = allOf(sent, "filenames");
  ASSERT_EQ(names.size(), 3u);
  // The field lists the sent file names in upload order, joined by commas with none at the end.
  EXPECT_EQ(fieldOf(sent, "more_certificate"), names[0] + "," + names[1] + "," + names[2]);
  EXPECT_EQ(fieldOf(sent, "login_uid"), kStudentUid);
  ASSERT_EQ(sent.files.size(), 3u);
  // All files share one field name, so the order and the two name lists tell them apart.
  for (const auto& file : sent.files) EXPECT_EQ(file.fieldName, "files");
  // The server records the request before the app has handled the answer, so the change in the
  // user's record is waited for separately.
  ASSERT_TRUE(runUntil([&] { return UserMgr::sharedInstance().getUserInfoById(kStudentUid)->vip_status == 0; }));
  ASSERT_TRUE(passUntil([&] { return !overlayOnWindow(); }));
  EXPECT_EQ(toastText(), tobrek("SubmitCertifiedInformationToSuccess"));
  EXPECT_EQ(nav_->topViewController(), root_);

  // The server now holds the application under review: a second one is refused and the form stays.
  auto again = openForm(kOauthTypeVerifiedStudent, filled("1"), photos(3));
  ASSERT_TRUE(tapRightButton());
  ASSERT_TRUE(runUntil([&] { return countOf("account/vip/identify/submit") == 2; }));
  // A refusal has to take the overlay down too, or the form below could not be used again.
  ASSERT_TRUE(runUntil([&] { return !overlayOnWindow(); }));
  // Two more passes give a form that closes by mistake the time to do so before the check.
  pass(2);
  EXPECT_EQ(nav_->topViewController(), again);
}

TEST_F(VerificationTest, ThePhotoGridGrowsByRowsDeletesOnRequestAndHasNoLimitForVerification) {
  signInStudent();
  auto grid = std::make_shared<BQTempPhotoViewController>();
  grid->setArray({picture(0x111111), picture(0x222222), picture(0x333333)});
  pushed(grid);
  // Three photos and the add tile, which getPhotos counts as well.
  ASSERT_EQ(grid->getPhotos().size(), 4u);
  // Three tiles fit in a row, so a fourth starts the second row.
  EXPECT_EQ(BQTempPhotoViewController::rowsForTiles(4), 2u);
  const double side = grid->cellWidth();
  // For a view 320 wide, a tile measures (320 - 32) / 3 = 96, and two rows make the grid 8 + 192 +
  // 30 + 25 = 255 high.
  EXPECT_DOUBLE_EQ(side, (grid->view()->bounds().width() - 32) / 3);
  EXPECT_DOUBLE_EQ(grid->grid()->frame().height(), 8 + 2 * side + 30 + 25);
  // A picked picture goes before the tile; ten pictures and an eleventh.
  for (int i = 3; i < 10; ++i) grid->backImage(picture(0x010101u * static_cast<uint32_t>(i)));
  // Three photos at the start, seven picked and the tile: 3 + 7 + 1 = 11.
  ASSERT_EQ(grid->getPhotos().size(), 11u);
  ui::Toast::resetForTesting();
  // With ten photos in place, the tile still opens the source sheet and shows no message about a
  // limit.
  grid->addTileTapped();
  pass();
  EXPECT_EQ(toastText(), "");
  ASSERT_TRUE(sheetOn(*window_)) << "the source sheet";
  // Closed so that the next search for a sheet finds the one for deleting.
  sheetOn(*window_)->close();
  pass();
  grid->backImage(picture(0xABCDEF));
  ASSERT_EQ(grid->getPhotos().size(), 12u);
  // The eleventh photo sits at index 10, directly before the tile, which stays last at index 11.
  EXPECT_EQ(grid->getPhotos()[10]->pixelAt(0, 0).red, 0xAB / 255.0);
  EXPECT_EQ(grid->getPhotos().back(), grid->addTile());

  // A tap on the first photo offers "delete".
  auto firstTile = std::dynamic_pointer_cast<ui::Button>(grid->grid()->subviews()[1]);
  // The cast also guards the position: the first photo is the grid's second subview, and it must
  // be a button.
  ASSERT_TRUE(firstTile);
  // The tap is needed because it tells the grid which photo is meant. The index passed below names
  // just the sheet's entry.
  ASSERT_TRUE(finger_->tapView(*firstTile));
  pass();
  auto sheet = sheetOn(*window_);
  ASSERT_TRUE(sheet);
  ASSERT_EQ(sheet->otherTitles(), (std::vector<std::string>{tobrek("delete")}));
  grid->actionSheetClickedButtonAtIndex(*sheet, 0);
  ASSERT_EQ(grid->getPhotos().size(), 11u);
  // The photo coloured 0x222222 has moved up to the first place, so the tapped one is gone and not
  // some other.
  EXPECT_EQ(grid->getPhotos()[0]->pixelAt(0, 0).red, 0x22 / 255.0);
}

// ---------------------------------------------------------------------------
// Directions and phone

TEST_F(BecomeTeacherTest, ThePhoneEntryKeepsItsCodeCutsLongNumbersAndRefusesSpaces) {
  signInStudent();
  // Both entry screens of this test write into the same result, so the count runs on from 1 to 2.
  struct Result {
    std::string code, phone;
    int calls = 0;
  } result;
  auto entry = std::make_shared<BQBecomeTeaherHponeViewController>();
  // A number given beforehand may hold spaces; they are taken out when it is handed over.
  entry->setContent("138 0000 0005");
  entry->setSelected([&](const std::string& code, const std::string& phone) {
    result.code = code;
    result.phone = phone;
    ++result.calls;
  });
  pushed(entry);
  EXPECT_EQ(entry->countryBtn()->currentTitle(), "+86");
  ASSERT_TRUE(tapRightButton());
  pass();
  EXPECT_EQ(result.calls, 1);
  // The button shows the code with a plus sign, but the block receives the digits alone.
  EXPECT_EQ(result.code, "86");
  EXPECT_EQ(result.phone, "13800000005");
  EXPECT_EQ(nav_->topViewController(), root_);

  entry = std::make_shared<BQBecomeTeaherHponeViewController>();
  entry->setSelected([&](const std::string& code, const std::string& phone) {
    result.code = code;
    result.phone = phone;
    ++result.calls;
  });
  pushed(entry);
  LocalModel hongKong;
  // The list's entry holds the code without the plus sign; the button adds it.
  hongKong.areanumber = "852";
  entry->countryListDidSelected(hongKong);
  EXPECT_EQ(entry->countryBtn()->currentTitle(), "+852");
  entry->textField()->becomeFirstResponder();
  entry->textField()->insertText(std::string(40, '9'));
  // Forty digits are typed and the first thirty stay: the rest is cut, the input is not refused as
  // a whole.
  EXPECT_EQ(entry->textField()->text(), std::string(30, '9'));
  // Four spaces leave nothing once they are removed, so this counts as an empty number although
  // the field has text.
  entry->textField()->setText("    ");
  ui::Toast::resetForTesting();
  ASSERT_TRUE(tapRightButton());
  EXPECT_EQ(toastText(), tobrek("PleaseFillIn") + tobrek("phone"));
  // The refused entry stays open, and its block has not run again.
  EXPECT_EQ(nav_->topViewController(), entry);
  entry->textField()->setText("9123 4567");
  ASSERT_TRUE(tapRightButton());
  pass();
  EXPECT_EQ(result.calls, 2);
  // The chosen country code has outlived the refused attempt.
  EXPECT_EQ(result.code, "852");
  EXPECT_EQ(result.phone, "91234567");
}

TEST_F(BecomeTeacherTest, TheDirectionListShowsNoRestrictionFirstAndClearsTheFilterWithIt) {
  signInStudent();
  // The filter is shared by the whole app, so a choice left by another test would change which row
  // is marked.
  filterModel::sharedInstance().directionID.clear();
  filterModel::sharedInstance().direction.clear();
  // The double slash belongs to the path that the screen requests, so the answer must be set under
  // exactly this string.
  server_.setAnswer("/liveapi//base/theme/loadByLevel",
                    testnet::Answer::envelope(0, "", labelstest::parse(R"([{"id": 11, "name": "Speaking"},
                      {"id": 12, "name": "Exams"}, {"id": 21, "name": "Beginners"}])")));
  auto list = std::make_shared<selectdirectionViewController>();
  pushed(list);
  // Three directions come from the server and the list puts its own "no restriction" row before
  // them, which makes four.
  ASSERT_TRUE(runUntil([&] { return list->array().size() == 4; }));
  const auto sent = requestsTo("/liveapi//base/theme/loadByLevel").back();
  EXPECT_EQ(fieldOf(sent, "level"), "2");
  auto& table = *list->tableview();
  // The rows are built again once the data is there, before any cell is asked for.
  table.reloadData();
  window_->layoutIfNeeded();
  ASSERT_EQ(table.numberOfRowsInSection(0), 4);
  auto first = std::dynamic_pointer_cast<desCell>(table.cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
  auto second = std::dynamic_pointer_cast<desCell>(table.cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0)));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->textLabel()->text(), "不限");
  // With an empty filter, the "no restriction" row is the marked one.
  EXPECT_TRUE(first->isSelect());
  EXPECT_EQ(second->textLabel()->text(), "Speaking");
  EXPECT_FALSE(second->isSelect());
  EXPECT_EQ(second->imgselect()->image(), ui::Image::imageNamed("check2"));

  ASSERT_TRUE(finger_->tapView(*second));
  pass();
  // A tap stores both the id and the name, and then the list closes.
  EXPECT_EQ(filterModel::sharedInstance().directionID, "11");
  EXPECT_EQ(filterModel::sharedInstance().direction, "Speaking");
  EXPECT_EQ(nav_->topViewController(), root_);

  // A new list reads the filter as it is now. Since "11" is stored, the first row must no longer
  // be marked.
  list = std::make_shared<selectdirectionViewController>();
  pushed(list);
  ASSERT_TRUE(runUntil([&] { return list->array().size() == 4; }));
  list->tableview()->reloadData();
  window_->layoutIfNeeded();
  auto any = std::dynamic_pointer_cast<desCell>(list->tableview()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(any);
  EXPECT_FALSE(any->isSelect());
  ASSERT_TRUE(finger_->tapView(*any));
  pass();
  // Choosing the first row empties both fields; its label is not stored as a direction.
  EXPECT_EQ(filterModel::sharedInstance().directionID, "");
  EXPECT_EQ(filterModel::sharedInstance().direction, "");
}

// ---------------------------------------------------------------------------
// The application form

class ApplicationFormTest : public BecomeTeacherTest {
 protected:
  // The receiver is kept in the fixture, so a test can still read it after the form has closed.
  std::shared_ptr<BQBecomeTeacherViewController> openForm() {
    auto form = std::make_shared<BQBecomeTeacherViewController>();
    commits_ = std::make_shared<CommitReceiver>();
    form->setDelegate(commits_);
    pushed(form);
    return form;
  }
  // Every field but the movie, as the editors hand them back.
  static void fill(BQBecomeTeacherViewController& form, std::vector<ui::Image::Ptr> pictures = {},
                   std::vector<std::string> names = {}) {
    form.singleEditViewEndEdited("Leo Wang", kSingleEditRealName);
    form.setCode("86", "13800000005");
    TagsModel group;
    // The group and the label inside it have different ids, so the upload shows which one is sent:
    // it is the label's "111".
    group.label_id = "11";
    group.label_name = "Speaking";
    group.labels = {labelstest::label("111", "Travel", true)};
    form.didFinishSelectedMainTags({group}, 0);
    std::string text = "I teach spoken English.";
    // Each picture's place in the text is marked by its name in brackets. For a.jpg and b.jpg the
    // text ends in "English.[a.jpg][b.jpg]". Names and pictures belong together by position.
    for (const auto& name : names) text += "[" + name + "]";
    form.editTextViewDidFinish(text, pictures, names);
    form.singleEditViewEndEdited("English teacher", kSingleEditJobTitle);
    form.singleEditViewEndEdited("Travel, food", kSingleEditGoodTopic);
  }
  std::shared_ptr<CommitReceiver> commits_;
};

TEST_F(ApplicationFormTest, AnEmptyFormTellsOnlyTheFirstMissingFieldAndTheMovieRuleCountsWholeSeconds) {
  signInStudent();
  auto form = openForm();
  ASSERT_TRUE(tapRightButton());
  EXPECT_EQ(toastText(), tobrek("PleaseFillIn") + tobrek("realName"));
  // The checks come before any upload work, so a refused form does not show the overlay even
  // briefly.
  EXPECT_FALSE(overlayOnWindow());
  fill(*form);
  EXPECT_FALSE(form->courses().empty());
  ui::Toast::resetForTesting();
  ASSERT_TRUE(tapRightButton());
  // With everything else filled in, the missing movie is what the form still asks for.
  EXPECT_EQ(toastText(), tobrek("PleaseRecordTheVideoFirst"));

  ui::Toast::resetForTesting();
  form->moviePicked(movie(99, 10));  // 9.9 s counts 9
  EXPECT_EQ(toastText(), tobrek("VideoLessThanSeconds"));
  // A refused movie leaves nothing behind: neither its path nor a thumbnail is kept.
  EXPECT_EQ(form->sourceURL(), "");
  EXPECT_FALSE(form->vieoImage());
  ui::Toast::resetForTesting();
  // Exactly ten seconds is enough, so the limit itself is allowed.
  const std::string ten = movie(10, 1);
  form->moviePicked(ten);
  EXPECT_EQ(toastText(), "");
  EXPECT_EQ(form->sourceURL(), ten);
  EXPECT_EQ(form->videoURL(), ten);
  // The thumbnail is ready as soon as moviePicked returns.
  ASSERT_TRUE(form->vieoImage());
  EXPECT_EQ(form->vieoImage()->pixelWidth(), 64);
}

TEST_F(ApplicationFormTest, AnApplicationUnderReviewSendsOnlyTheVerifiedProfile) {
  // The teacher application is under review with "0", while vip_status 2 still leaves room for a
  // verified profile. The two statuses are separate.
  signInStudent(R"({"nickname": "Leo", "user_type": "1", "verify_status": "0", "vip_status": 2})");
  auto form = openForm();
  fill(*form);
  form->moviePicked(movie(10, 1));
  ASSERT_TRUE(tapRightButton());
  // Without profile data there is nothing left to send, so the form says that the application is
  // already in.
  EXPECT_EQ(toastText(), quilm("VERIFY_STATUS_APPLY"));
  EXPECT_FALSE(overlayOnWindow());
  // Gives a request sent by mistake the time to arrive; without the wait, a count of 0 would prove
  // little.
  settle();
  EXPECT_EQ(countOf("v2/account/identify/submit"), 0u);
  EXPECT_EQ(countOf("account/vip/identify/submit"), 0u);

  Json::Value vip(Json::objectValue);
  vip["certificate_type"] = "1";
  vip["certificate_name"] = "Leo Wang";
  vip["certificate_no"] = "E1";
  vip["office_name"] = "School";
  vip["job_title"] = "Teacher";
  // The same call that the verification form makes on its delegate. It gives the form something it
  // may send.
  form->didFinishVOauth(vip, {picture(0x111111), picture(0x222222), picture(0x333333)});
  ASSERT_TRUE(tapRightButton());
  ASSERT_TRUE(overlayOnWindow()) << toastText();
  ASSERT_TRUE(runUntil([&] { return countOf("account/vip/identify/submit") == 1; }));
  const auto sent = requestsTo("/liveapi/account/vip/identify/submit").back();
  // A movie was picked, yet neither it nor its thumbnail goes along, because they belong to the
  // application that is held back.
  EXPECT_EQ(allOf(sent, "types").size(), 3u) << "the profile's own pictures only";
  EXPECT_EQ(fieldOf(sent, "certificate_no"), "E1");
  EXPECT_EQ(countOf("v2/account/identify/submit"), 0u);
  ASSERT_TRUE(passUntil([&] { return !overlayOnWindow(); }));
  EXPECT_EQ(toastText(), tobrek("SubmitCertifiedInformationToSuccess"));
}

TEST_F(ApplicationFormTest, AVerifiedUserIsNotOfferedTheVerificationAndTheAgreementFollowsTheLanguage) {
  // Here the profile is verified with vip_status 1, while the application itself stands at "2".
  signInStudent(R"({"nickname": "Leo", "user_type": "1", "verify_status": "2", "vip_status": 1})");
  auto form = openForm();
  auto& table = *form->tableView();
  const auto path = ui::IndexPath::forRow(0, 5);
  // The verification row lies in the sixth section, so it is scrolled into view before its cell is
  // read.
  table.scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::None, false);
  window_->layoutIfNeeded();
  auto row = std::dynamic_pointer_cast<BQBecomeTeacherCell>(table.cellForRowAtIndexPath(path));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->title()->text(), quilm("no_need_with_weibo_vip"));
  // Called directly, so the method itself has to refuse, whatever the row shows.
  form->openVerification();
  pass();
  EXPECT_EQ(nav_->topViewController(), form);

  struct Case {
    const char* language;
    const char* page;
  } cases[] = {{"zh-Hant", "/system/protocol-teacher-ft.html"},
               {"en", "/system/protocol-teacher-en.html"},
               {"zh-Hans", "/system/protocol-teacher.html"}};
  for (const auto& c : cases) {
    // The same form is used for all three languages, so the page must be chosen when tea() runs,
    // not when the form is made.
    LangUtil::setUserlanguage(c.language);
    form->tea();
    pass();
    auto web = std::dynamic_pointer_cast<BQWebViewController>(nav_->topViewController());
    ASSERT_TRUE(web) << c.language;
    EXPECT_EQ(web->url(), AppServerMgr::sharedInstance().getResUrl() + c.page);
    // Back to the form, so that the next round finds its own page on top and not this one.
    nav_->popViewControllerAnimated(false);
    pass();
  }
}

TEST_F(ApplicationFormTest, TheUploadCarriesThumbnailPicturesAndMovieThenTheFormCloses) {
  signInStudent();
  auto form = openForm();
  // The picture names are built from the signed-in user's id, as the app builds them.
  const auto names = NSStringUtils::getFileNamesWithLoginID(kStudentUid);
  const std::string first = names[0];
  // The second name comes from the first, with "-2" before the extension, so the two cannot be
  // equal.
  const std::string second = plat::text::replaceOccurrences(first, ".jpg", "-2.jpg");
  fill(*form, {picture(0x336699), picture(0x996633)}, {first, second});
  form->moviePicked(movie(12, 1));
  ASSERT_TRUE(tapRightButton());
  // Held on to, because its percentage is read later, after the upload has finished.
  auto overlay = overlayOnWindow();
  ASSERT_TRUE(overlay);
  ASSERT_TRUE(runUntil([&] { return countOf("v2/account/identify/submit") == 1; }, 60));
  const auto sent = requestsTo("/liveapi/v2/account/identify/submit").back();
  // The order is fixed: the thumbnail, the two pictures of the introduction, then the movie. The
  // names and files checked below follow the same order.
  EXPECT_EQ(allOf(sent, "types"), (std::vector<std::string>{"image", "image", "image", "video"}));
  const auto sentNames = allOf(sent, "filenames");
  ASSERT_EQ(sentNames.size(), 4u);
  EXPECT_EQ(sentNames[1], first);
  EXPECT_EQ(sentNames[2], second);
  EXPECT_EQ(sentNames[0].substr(sentNames[0].size() - 4), ".jpg");
  // The movie takes the thumbnail's name with another extension: a thumbnail x.jpg goes with
  // x.mp4. The next check compares both names without their last four characters.
  EXPECT_EQ(sentNames[3], NSStringUtils::getMp4URL(sentNames[0]));
  EXPECT_EQ(sentNames[3].substr(0, sentNames[3].size() - 4), sentNames[0].substr(0, sentNames[0].size() - 4));
  EXPECT_EQ(fieldOf(sent, "video"), sentNames[3]);
  EXPECT_EQ(fieldOf(sent, "realname"), "Leo Wang");
  EXPECT_EQ(fieldOf(sent, "contact_number"), "13800000005");
  EXPECT_EQ(fieldOf(sent, "nation_code"), "86");
  EXPECT_EQ(fieldOf(sent, "labelV3"), "111");
  // The plain field carries the text without the picture marks, while introduce_v3 keeps them, so
  // the pictures can be put back in place.
  EXPECT_EQ(fieldOf(sent, "introduce"), "I teach spoken English.");
  EXPECT_EQ(fieldOf(sent, "introduce_v3"), "I teach spoken English.[" + first + "][" + second + "]");
  ASSERT_EQ(sent.files.size(), 4u);
  // The movie sent is the exported one, in the QuickTime container.
  EXPECT_EQ(sent.files[3].data.substr(4, 4), "ftyp");
  // In such a file, bytes 4 to 7 hold the box type and bytes 8 to 11 the main brand. A brand of
  // "isom" would mean a plain MP4 file.
  EXPECT_NE(sent.files[3].data.substr(8, 4), "isom");

  ASSERT_TRUE(runUntil([&] { return commits_->calls == 1; }));
  // The form sets the new status and direction on the user before it tells its delegate.
  EXPECT_EQ(commits_->last->verify_status, "0");
  EXPECT_EQ(commits_->last->teaching_direction, "111");
  EXPECT_TRUE(overlayOnWindow()) << "the overlay stays for a second";
  form->setProgress(0.5);
  // The label does not show the bare value: a progress of 0.5 reads 75%.
  EXPECT_EQ(overlay->percentLabel()->text(), "75%");
  ASSERT_TRUE(passUntil([&] { return !overlayOnWindow(); }));
  EXPECT_EQ(toastText(), tobrek("SubmitCertifiedInformationToSuccess"));
  EXPECT_EQ(nav_->topViewController(), root_);
  // Checked again after the form has closed, since closing must not report the commit a second
  // time.
  EXPECT_EQ(commits_->calls, 1);
}

TEST_F(ApplicationFormTest, ARefusalKeepsTheFormFilledAndASignOutRemovesTheOverlay) {
  signInStudent();
  // The server refuses the application with an error status, so the failure path runs after a
  // complete upload.
  answer("v2/account/identify/submit", 500);
  auto form = openForm();
  fill(*form);
  form->moviePicked(movie(10, 1));
  ASSERT_TRUE(tapRightButton());
  ASSERT_TRUE(runUntil([&] { return countOf("v2/account/identify/submit") == 1; }, 60));
  ASSERT_TRUE(runUntil([&] { return !overlayOnWindow(); }));
  EXPECT_EQ(toastText(), quilm("submit_error"));
  // Text and movie are kept, so the student can submit again without filling anything in.
  EXPECT_EQ(form->paperName(), "Leo Wang");
  EXPECT_FALSE(form->sourceURL().empty());
  EXPECT_EQ(nav_->topViewController(), form);
  // The delegate hears of success alone.
  EXPECT_EQ(commits_->calls, 0);

  // A sign-out on the way calls no block back; the overlay goes with it.
  testnet::Answer late = testnet::Answer::envelope(0, "", Json::Value(Json::objectValue));
  // The delay keeps the answer away while the sign-out is posted, so the overlay cannot have gone
  // because of a finished upload.
  late.delay = std::chrono::milliseconds(300);
  server_.setAnswer("/liveapi/v2/account/identify/submit", late);
  // Nothing was entered again: the second submit runs on what the refusal left in place.
  ASSERT_TRUE(tapRightButton());
  ASSERT_TRUE(overlayOnWindow());
  plat::NotificationCenter::defaultCenter().postNotificationName(kNotificationLoggedOut);
  // Checked at once, with no waiting, so the notification itself must take the overlay down.
  EXPECT_FALSE(overlayOnWindow());
}

TEST_F(ApplicationFormTest, AMovieThatCannotBeExportedLeavesNoOverlay) {
  signInStudent();
  auto form = openForm();
  fill(*form);
  const std::string path = movie(10, 1);
  form->moviePicked(path);
  // The movie was accepted while its file still existed, so the failure below belongs to the
  // export and not to the choice.
  ASSERT_FALSE(form->sourceURL().empty());
  std::filesystem::remove(path);  // gone before the export
  ui::Toast::resetForTesting();
  ASSERT_TRUE(tapRightButton());
  // The overlay goes up before the export, so a failed export has to remove it; no answer from the
  // server will come to do that.
  ASSERT_TRUE(runUntil([&] { return !overlayOnWindow(); }, 30));
  // The student reads the same message as when no movie was picked.
  EXPECT_EQ(toastText(), tobrek("PleaseRecordTheVideoFirst"));
  settle();
  // No application goes out without its movie, not even with the fields that are complete.
  EXPECT_EQ(countOf("v2/account/identify/submit"), 0u);
}

}  // namespace becometeachertest
