// The picture text editor: pictures inserted on lines of their own and
// written back as markers, the checks of "done", the order of the caller's
// pictures, stored pictures downloaded from a loopback resource server,
// and the camera and album sources of the picture button.
#include "platform/ui/NavigationItem.h"
#include "app/ui/TextViewController.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "app/core/AppServerMgr.h"
#include "app/ui/BQActionSheet.h"
#include "app/ui/BQTextAttachment.h"
#include "platform/AppPaths.h"
#include "platform/FileManager.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TextView.h"
#include "tests/app/core/AppClientTestSupport.h"
#include "tests/app/ui/ChoosingTestSupport.h"
#include "tests/app/ui/ViewKitTestSupport.h"
#include "testnet/appserver/AppServer.h"

namespace picturetexttest {

// The signed-in user. Names made for inserted pictures carry this number in front of a dash, as in
// 5001-17, so the expected pattern of a written marker repeats it.
constexpr const char* kUid = "5001";
// The attachment character as the text view holds it.
const std::string kPic = "\xEF\xBF\xBC";

// One call of the delegate. `files` and `names` belong together by index, and both start with the
// last picture of the text.
struct Finished {
  std::string text;
  std::vector<plat::ui::Image::Ptr> files;
  std::vector<std::string> names;
};

// Keeps the calls in a list instead of the last one alone, so a test can tell a delegate that was
// not called from one called with an empty result.
class RecordingEditorDelegate : public TextViewControllerDelegate {
 public:
  void editTextViewDidFinish(const std::string& text, const std::vector<plat::ui::Image::Ptr>& files,
                             const std::vector<std::string>& fileNames) override {
    finished.push_back({text, files, fileNames});
  }
  std::vector<Finished> finished;
};

class PictureTextEditorTest : public choosingtest::ChoosingTest {
 protected:
  // The order matters: the port is known only after start(), so the address is set after it, and
  // the manager is reset once address and server type are in place so that it holds nothing of an
  // earlier test. A failed start ends SetUp and skips the test body, but TearDown still runs.
  void SetUp() override {
    ChoosingTest::SetUp();
    plat::ui::ImagePickerController::resetAvailabilityForTesting();
    testnet::AppServerOptions options;
    options.idleTimeout = std::chrono::seconds(0);
    // The same folder that storePicture() writes into. A file res/user/image/x in it is asked for
    // as /live-res/user/image/x.
    options.resourcesFolder = plat::AppPaths::documents() + "/res";
    std::string error;
    ASSERT_TRUE(server_.start(options, &error)) << error;
    apptest::useAppServerAt("127.0.0.1:" + std::to_string(server_.port()));
    plat::UserDefaults::standardUserDefaults().setObject(Json::Value("10"), "SAVE_SERVER_TYPE_KEY");
    AppServerMgr::resetForTesting();
    // The camera check starts the device manager: its device report and the
    // failure report of a refused one are answered, since a refused failure
    // report brings up the "busy" alert, which may come over the sheet.
    for (const char* api : {"/liveapi/base/report/device", "/liveapi/base/bug/gather"}) {
      server_.setAnswer(api, testnet::Answer::envelope(0, "", Json::Value(Json::objectValue)));
    }
    apptest::signIn(kUid, "token");
  }
  // The editor is let go first, while the server and the window it worked with still exist. The
  // availability of picker sources is static state and would otherwise reach the next test.
  void TearDown() override {
    editor_.reset();
    server_.stop();
    plat::ui::ImagePickerController::resetAvailabilityForTesting();
    AppServerMgr::resetForTesting();
    ChoosingTest::TearDown();
  }

  // Sets all properties before the push, so the editor has them when its view comes up. In these
  // tests type 1 goes with pictures handed over by the caller, while stored pictures are
  // downloaded with type 0. A second call replaces `editor_`, so pointers taken from the former
  // editor must not be used afterwards.
  std::shared_ptr<TextViewController> open(const std::string& content, int64_t type = 0,
                                           std::vector<plat::ui::Image::Ptr> files = {}) {
    editor_ = std::make_shared<TextViewController>();
    editor_->setContent(content);
    editor_->setType(type);
    editor_->setFiles(std::move(files));
    editor_->setDelegate(delegate_);
    push(editor_);
    return editor_;
  }
  // Needs an earlier open(), as `editor_` is empty until then.
  plat::ui::TextView& text() { return *editor_->textView(); }
  // Reads the attachments out of the text itself, in text order, and not from the editor's own
  // list, so it shows what is really on the line. An attachment of another class would come out as
  // a null entry.
  std::vector<std::shared_ptr<BQTextAttachment>> shownAttachments() {
    std::vector<std::shared_ptr<BQTextAttachment>> out;
    if (!text().attributedText()) return out;
    for (auto& [at, a] : text().attributedText()->attachments()) {
      out.push_back(std::dynamic_pointer_cast<BQTextAttachment>(a));
    }
    return out;
  }
  // No toast gives an empty string, which lets a table of cases write "accepted" as an empty
  // toast.
  std::string toastText() const {
    auto toast = plat::ui::Toast::current();
    return toast ? toast->text() : std::string();
  }
  // The name may hold date folders, so everything up to the last slash is created first. A failed
  // ASSERT here leaves only this helper; the test itself goes on.
  void storePicture(const std::string& name, int width, int height) {
    const std::string path = plat::AppPaths::documents() + "/res/user/image/" + name;
    ASSERT_TRUE(plat::FileManager::createDirectory(path.substr(0, path.rfind('/')), true));
    ASSERT_TRUE(plat::FileManager::writeAtomically(path, viewkittest::noisePicture(width, height)->jpegData(0.8)));
  }
  // Drops the application's other calls to the same server and keeps the order of arrival. Loads
  // that run side by side can arrive either way round, so a test with several must sort them.
  std::vector<std::string> resourceRequests() const {
    std::vector<std::string> out;
    for (const auto& r : server_.recordedRequests()) {
      if (r.path.find("/user/image/") != std::string::npos) out.push_back(r.path);
    }
    return out;
  }
  // The sheet comes 0.3 s after the tap, through a delayed call.
  void settleSheet() {
    // The first wait covers the delay, the pump covers the sheet's arrival in the window, and the
    // last wait lets it come to rest before a finger aims at a row. A sheet that never comes is
    // noticed by the callers, since sheetRow() then returns null.
    settle(0.3);
    pumpUntil([&] { return sheet() != nullptr; });
    settle(0.3);
  }
  // The sheet is looked for in the window, not in the editor's view. The pointer is good only as
  // long as the window holds the sheet, so ask again after a tap.
  BQActionSheet* sheet() const {
    for (const auto& v : window_->subviews()) {
      if (auto* s = dynamic_cast<BQActionSheet*>(v.get())) return s;
    }
    return nullptr;
  }
  // Null both without a sheet and without a row of that title, so one assertion on the result
  // covers both.
  plat::ui::Button* sheetRow(const std::string& title) const {
    auto* s = sheet();
    if (!s) return nullptr;
    for (const auto& v : s->panel().subviews()) {
      auto* b = dynamic_cast<plat::ui::Button*>(v.get());
      if (b && b->currentTitle() == title) return b;
    }
    return nullptr;
  }
  // The front visible button of that title under `root`.
  static plat::ui::Button* buttonTitled(plat::ui::View& root, const std::string& title) {
    // Later subviews lie in front, hence the walk from the back of the list. A hidden view is
    // skipped with all that is under it, and children are tried before the view itself, so the
    // innermost match in front wins.
    const auto& subs = root.subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
      if ((*it)->isHidden()) continue;
      if (auto* found = buttonTitled(**it, title)) return found;
    }
    auto* b = dynamic_cast<plat::ui::Button*>(&root);
    return b && b->currentTitle() == title ? b : nullptr;
  }
  // Null when nothing is presented and also when something other than a picker is.
  std::shared_ptr<plat::ui::ImagePickerController> picker() const {
    return std::dynamic_pointer_cast<plat::ui::ImagePickerController>(editor_->presentedViewController());
  }

  testnet::AppServer server_;
  std::shared_ptr<TextViewController> editor_;
  // One recorder serves all editors of a test, so its list grows over several open() calls unless
  // the test clears it.
  std::shared_ptr<RecordingEditorDelegate> delegate_ = std::make_shared<RecordingEditorDelegate>();
};

TEST_F(PictureTextEditorTest, AnInsertedPictureStandsOnALineOfItsOwn) {
  // Caret positions count the picture as one unit although its character takes three bytes. For
  // "abcd" with the caret at 2 the result is a, b, break, picture, break, then cd, which puts the
  // caret at 5, in front of the c.
  const struct {
    std::string before;
    size_t caret;
    std::string after;
    size_t caretAfter;
  } cases[] = {
      {"", 0, kPic + "\n", 2},                          // at the very start
      {"ab\n", 3, "ab\n" + kPic + "\n", 5},             // right after a line break
      {"ab", 2, "ab\n" + kPic + "\n", 5},               // after text: a break before
      {"abcd", 2, "ab\n" + kPic + "\ncd", 5},           // inside a line
  };
  for (const auto& c : cases) {
    open(c.before);
    // A range of length 0 is a bare caret, so the insertion replaces nothing.
    text().setSelectedRange({c.caret, 0});
    editor_->insertImage(viewkittest::noisePicture(100, 50));
    EXPECT_EQ(text().text(), c.after) << c.before;
    EXPECT_EQ(text().selectedRange(), (plat::text::Range{c.caretAfter, 0})) << c.before;
  }
}

TEST_F(PictureTextEditorTest, AnInsertedPictureIsWrittenAsAMarkerWithTwiceItsSize) {
  open("");
  text().insertText("Hi");
  editor_->insertImage(viewkittest::noisePicture(100, 50));
  // Typing after the picture keeps it.
  text().insertText("there");
  ASSERT_EQ(shownAttachments().size(), 1u);
  // The attachment keeps the picture's own 100 x 50 because that is narrower than the allowed
  // width; the doubling happens only in the written name.
  EXPECT_EQ(shownAttachments()[0]->imageSize(), (plat::ui::Size{100, 50}));
  editor_->done();
  ASSERT_EQ(delegate_->finished.size(), 1u);
  const Finished& f = delegate_->finished[0];
  // The name is a date folder, the user, a number and the doubled size: 100 x 50 gives 200x100.
  // The group leaves out the brackets, because the delegate gets its names without them. The
  // breaks around the picture stay in the text as the marker's own line.
  const std::regex shape(R"(Hi\n\[(\d{4}/\d{2}/\d{2}/5001-\d+\.jpg\.200x100\.jpg)\]\nthere)");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(f.text, m, shape)) << f.text;
  EXPECT_EQ(f.names, (std::vector<std::string>{m[1].str()}));
  ASSERT_EQ(f.files.size(), 1u);
  EXPECT_EQ(f.files[0]->size(), (plat::ui::Size{100, 50}));
  // An accepted text also takes the editor off the screen.
  EXPECT_FALSE(onTop(editor_));
}

TEST_F(PictureTextEditorTest, APictureWiderThanTheScreenLessTwentyIsScaledWithItsAspect) {
  open("");
  const double width = editor_->imageWidth();
  EXPECT_EQ(width, plat::ui::Screen::mainScreen().bounds().width() - 20);
  text().insertText("Wide:");
  // Twice the allowed width by 400 has to be halved, which gives the full width by 200.
  editor_->insertImage(viewkittest::noisePicture(static_cast<int>(width) * 2, 400));
  ASSERT_EQ(shownAttachments().size(), 1u);
  EXPECT_EQ(shownAttachments()[0]->imageSize(), (plat::ui::Size{width, 200}));
  // The picture itself is resized too, not merely shown smaller by its attachment.
  EXPECT_EQ(shownAttachments()[0]->image()->size(), (plat::ui::Size{width, 200}));
  editor_->done();
  ASSERT_EQ(delegate_->finished.size(), 1u);
  // The marker doubles the scaled size: twice the width by 2 * 200 = 400.
  EXPECT_NE(delegate_->finished[0].text.find(".jpg." + std::to_string(static_cast<int>(width) * 2) + "x400.jpg]"),
            std::string::npos);
}

TEST_F(PictureTextEditorTest, DoneRefusesEmptyTextsTooManyPicturesAndTooLongTexts) {
  struct Case {
    const char* name;
    int pictures;
    std::string typed;
    int64_t maxCount;
    std::string toast;  // empty: accepted
  };
  // A limit of 0 in this table means that the editor's own limit is left alone. In the last case
  // the shown text is only six units, abc, break, picture and break, but the written marker has
  // over thirty characters, so a limit of 20 is passed only when markers are counted as written.
  const Case cases[] = {
      {"pictures and blank lines only", 2, "\n\n\n", 0, "The text cannot be empty"},
      {"eleven pictures", 11, "words", 0, "At most 10 pictures"},
      {"ten pictures", 10, "words", 0, ""},
      {"markers count in the length", 1, "abc", 20, "The text is too long"},
  };
  for (const Case& c : cases) {
    // The toast of the case before could still be up and would be taken for this one's.
    plat::ui::Toast::resetForTesting();
    delegate_->finished.clear();
    open("");
    if (c.maxCount) editor_->setMaxCount(c.maxCount);
    text().insertText(c.typed);
    for (int i = 0; i < c.pictures; ++i) editor_->insertImage(viewkittest::noisePicture(20, 20, i + 1));
    editor_->done();
    EXPECT_EQ(toastText(), c.toast) << c.name;
    EXPECT_EQ(delegate_->finished.size(), c.toast.empty() ? 1u : 0u) << c.name;
    // A refused text leaves the editor open for changes; an accepted one closes it.
    EXPECT_EQ(onTop(editor_), !c.toast.empty()) << c.name;
    if (c.toast.empty()) {
      EXPECT_EQ(delegate_->finished[0].files.size(), static_cast<size_t>(c.pictures));
    }
  }
  // The screen's own texts are kept in the properties.
  EXPECT_EQ(editor_->maxLengthTip(), std::optional<std::string>("The text is too long"));
}

TEST_F(PictureTextEditorTest, TheCallersTipsAreShownInPlaceOfTheScreensOwn) {
  open("");
  // Set after the editor was pushed: done() goes by the tip that is in place when it is called.
  editor_->setNotNullTip(std::string("Say something"));
  editor_->done();
  EXPECT_EQ(toastText(), "Say something");
  EXPECT_TRUE(onTop(editor_));
}

TEST_F(PictureTextEditorTest, AnUnchangedServerTextPopsWithoutCallingTheDelegate) {
  // Opened with type 0 and not edited, so there is nothing to hand back. The text with the
  // caller's pictures below is opened with type 1 and reaches the delegate without an edit.
  open("hello");
  editor_->done();
  EXPECT_TRUE(delegate_->finished.empty());
  EXPECT_FALSE(onTop(editor_));
}

TEST_F(PictureTextEditorTest, TheCallersPicturesComeLastFirstAndReadBackInTextOrder) {
  auto first = viewkittest::noisePicture(30, 20, 1);
  auto second = viewkittest::noisePicture(40, 20, 2);
  // `files` lists the last picture of the text first.
  open("[a.jpg.30x20.jpg]one\n[b.jpg.40x20.jpg]two", 1, {second, first});
  auto shown = shownAttachments();
  ASSERT_EQ(shown.size(), 2u);
  // Compares pointers: the editor shows the caller's very picture, not a resized or reloaded copy.
  EXPECT_EQ(shown[0]->image(), first);
  EXPECT_EQ(shown[1]->image(), second);
  // This list runs in text order and holds names without brackets, unlike the lists given to the
  // delegate, which run backwards.
  EXPECT_EQ(editor_->imageNames(), (std::vector<std::string>{"a.jpg.30x20.jpg", "b.jpg.40x20.jpg"}));
  editor_->done();
  ASSERT_EQ(delegate_->finished.size(), 1u);
  const Finished f = delegate_->finished[0];
  ASSERT_EQ(f.files.size(), 2u);
  EXPECT_EQ(f.files[0], second);
  EXPECT_EQ(f.files[1], first);
  ASSERT_EQ(f.names.size(), 2u);
  // Names come in the same order: the second marker's name first.
  EXPECT_LT(f.text.find(f.names[1]), f.text.find(f.names[0]));

  // What the caller got back opens with the pictures where they were.
  open(f.text, 1, f.files);
  shown = shownAttachments();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0]->image(), first);
  EXPECT_EQ(shown[1]->image(), second);
  // The first opening used the marker's 30 x 20, done() wrote it doubled as 60x40, and the second
  // opening reads those numbers as the size to show.
  EXPECT_EQ(shown[0]->imageSize(), (plat::ui::Size{60, 40}));
  // Pictures that come with the text are not asked for at the server, in either opening.
  EXPECT_TRUE(resourceRequests().empty());
}

TEST_F(PictureTextEditorTest, AMarkerNameGivesItsPictureSizeOrOneHundredSquare) {
  open("");
  const double w = editor_->imageWidth();
  // A size wider than the allowed width is brought down with its aspect: with a width of 355,
  // 710x400 becomes 355 x 200. A name without a size, with one number, with letters for numbers or
  // with two size parts falls back to 100 x 100.
  const struct {
    std::string name;
    plat::ui::Size size;
  } cases[] = {
      {"2026/03/14/5001-1.jpg.200x100.jpg", {200, 100}},
      {"2026/03/14/5001-1.jpg.710x400.jpg", {w, 400 * w / 710}},
      {"2026/03/14/5001-1.jpg", {100, 100}},
      {"a.jpg.200.jpg", {100, 100}},
      {"a.jpg.wxh.jpg", {100, 100}},
      {"a.jpg.1x2.jpg.3x4.jpg", {100, 100}},
  };
  for (const auto& c : cases) EXPECT_EQ(editor_->pictureSizeForName(c.name), c.size) << c.name;
  // The same through a shown text.
  open("[a.jpg]\n[b.JPG]", 1, {viewkittest::noisePicture(8, 8)});
  ASSERT_EQ(editor_->attachmentArrM().size(), 2u);
  EXPECT_EQ(editor_->attachmentArrM()[1]->imageSize(), (plat::ui::Size{100, 100}));
  // One caller picture for two markers: the second marker has none left.
  EXPECT_EQ(editor_->attachmentArrM()[1]->image()->name(), TextViewController::kPlaceholderPicture);
}

TEST_F(PictureTextEditorTest, StoredPicturesLoadFromTheResourceServerAndAFailedOneKeepsItsMarker) {
  const std::string stored = "2026/03/14/5001-7.jpg.120x80.jpg";
  storePicture(stored, 120, 80);
  // The second marker names a file that was not stored, so its download fails.
  const std::string content = "intro\n[" + stored + "]\n[2026/03/14/gone.jpg]";
  open(content);
  // The pixel width of 120 tells the downloaded picture from the one shown while waiting. Both
  // requests must have arrived too, or the failing load might not have begun.
  ASSERT_TRUE(pumpUntil([&] {
    auto a = editor_->attachmentArrM();
    return a.size() == 2 && a[0]->image() && a[0]->image()->pixelWidth() == 120 && resourceRequests().size() == 2;
  }));
  // The hidden holders leave once their loads end.
  ASSERT_TRUE(pumpUntil([&] {
    for (const auto& v : editor_->view()->subviews()) {
      if (v->isHidden() && dynamic_cast<plat::ui::ImageView*>(v.get())) return false;
    }
    return true;
  }));
  EXPECT_EQ(editor_->attachmentArrM()[1]->image()->name(), "head");
  auto requests = resourceRequests();
  // The two loads may reach the server in either order. Sorted, the name with the digit comes
  // before "gone".
  std::sort(requests.begin(), requests.end());
  EXPECT_EQ(requests[0], "/live-res/user/image/" + stored);
  EXPECT_EQ(requests[1], "/live-res/user/image/2026/03/14/gone.jpg");
  // The shown text is the content again, with the downloaded picture.
  ASSERT_EQ(shownAttachments().size(), 2u);
  EXPECT_EQ(shownAttachments()[0]->image()->pixelWidth(), 120);

  // The edit is needed: an unchanged text would close the editor without calling the delegate.
  text().setSelectedRange({0, 0});
  text().insertText("My ");
  editor_->done();
  ASSERT_EQ(delegate_->finished.size(), 1u);
  // Both markers return letter for letter, the failed one included, so a download error does not
  // cost the user a picture.
  EXPECT_EQ(delegate_->finished[0].text, "My " + content);
  // Stored pictures keep their names on the server, so only newly inserted ones would be listed
  // here.
  EXPECT_TRUE(delegate_->finished[0].names.empty());
  EXPECT_TRUE(delegate_->finished[0].files.empty());
}

TEST_F(PictureTextEditorTest, ThePictureButtonOffersTheCameraAndTheAlbum) {
  using Source = plat::ui::ImagePickerSourceType;
  const struct {
    const char* row;
    bool cameraAvailable;
    bool albumAvailable;
    Source source;
  } cases[] = {
      {"Album", true, true, Source::PhotoLibrary},
      {"Camera", true, true, Source::Camera},
      // An unavailable camera leaves the picker on its default source.
      {"Camera", false, true, Source::PhotoLibrary},
  };
  for (const auto& c : cases) {
    // Set before the editor opens and for the whole process, which is why TearDown puts it back.
    plat::ui::ImagePickerController::setSourceTypeAvailable(Source::Camera, c.cameraAvailable);
    plat::ui::ImagePickerController::setSourceTypeAvailable(Source::PhotoLibrary, c.albumAvailable);
    open("");
    editor_->clickBtn();
    // Nothing may show right after the tap, since the sheet comes through a delayed call.
    EXPECT_FALSE(sheet());
    settleSheet();
    auto* row = sheetRow(c.row);
    ASSERT_TRUE(row) << c.row;
    EXPECT_EQ(sheet()->tag(), TextViewController::kSheetTag);
    ASSERT_TRUE(finger_->tapView(*row));
    settle();
    auto shown = picker();
    ASSERT_TRUE(shown) << c.row;
    EXPECT_EQ(shown->sourceType(), c.source) << c.row;
    EXPECT_FALSE(shown->allowsEditing());
    // The picker runs with the default status bar, and cancelling it must bring back the light one
    // used by the application.
    EXPECT_EQ(plat::ui::Application::sharedApplication().statusBarStyle(), plat::ui::StatusBarStyle::Default);
    shown->cancel();
    // Lets the picker's dismissal finish, so that the next round starts without a presented
    // controller.
    settle();
    EXPECT_FALSE(picker());
    EXPECT_EQ(plat::ui::Application::sharedApplication().statusBarStyle(), plat::ui::StatusBarStyle::LightContent);
  }
  // Cancel on the sheet opens nothing.
  open("");
  editor_->clickBtn();
  settleSheet();
  ASSERT_TRUE(sheetRow("Cancel"));
  // The sheet has a Cancel row of its own; tapping it must not reach the picker.
  finger_->tapView(*sheetRow("Cancel"));
  settle();
  EXPECT_FALSE(picker());
}

TEST_F(PictureTextEditorTest, TwoStoredPicturesAreDrawnAndAPickedOneIsInsertedThroughTheButtons) {
  // The widths 240 and 160 differ from each other and from the 100 of a default size, so the wait
  // below can tell that each picture has landed in its own place.
  storePicture("2026/03/14/5001-1.jpg.240x120.jpg", 240, 120);
  storePicture("2026/03/14/5001-2.jpg.160x160.jpg", 160, 160);
  open("About me\n[2026/03/14/5001-1.jpg.240x120.jpg]\nand my class\n[2026/03/14/5001-2.jpg.160x160.jpg]\n");
  ASSERT_TRUE(pumpUntil([&] {
    auto a = editor_->attachmentArrM();
    return a.size() == 2 && a[0]->image()->pixelWidth() == 240 && a[1]->image()->pixelWidth() == 160;
  }));
  settle();
  auto picture = plat::ui::snapshotImage(*window_);
  ASSERT_TRUE(picture);
  EXPECT_DOUBLE_EQ(picture->size().width, window_->bounds().width());
  // The picture is written to disk only when the variable names a folder; otherwise the drawing is
  // checked in memory alone.
  if (const char* dir = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
    EXPECT_TRUE(plat::ui::writeSnapshot(*window_, std::string(dir) + "/picture-text-editor.png"));
  }

  // Shrinks a possible selection to a caret at its start, so the picked picture is added without
  // replacing text.
  text().setSelectedRange({text().selectedRange().location, 0});
  // Goes through a finger on the real button, where the test of the sources calls clickBtn()
  // directly.
  ASSERT_TRUE(finger_->tapView(*editor_->chooseBtn()));
  settleSheet();
  ASSERT_TRUE(sheetRow("Album"));
  ASSERT_TRUE(finger_->tapView(*sheetRow("Album")));
  settle();
  ASSERT_TRUE(picker());
  ASSERT_TRUE(picker()->pick(viewkittest::noisePicture(50, 30, 9)));
  settle();
  EXPECT_FALSE(picker());
  // The two stored pictures and the picked one.
  EXPECT_EQ(shownAttachments().size(), 3u);

  auto done = editor_->navigationItem()->rightBarButtonItem();
  ASSERT_TRUE(done);
  EXPECT_EQ(done->title(), "Done");
  // The bar item has only the title; the tap needs the button drawn for it, which is looked up in
  // the window.
  auto* doneButton = buttonTitled(*window_, "Done");
  ASSERT_TRUE(doneButton);
  ASSERT_TRUE(finger_->tapView(*doneButton));
  ASSERT_EQ(delegate_->finished.size(), 1u);
  const Finished& f = delegate_->finished[0];
  // Of the three pictures only the picked one is handed over by name. Its 50 x 30 is written as
  // 100x60, while the stored ones stay in the text under their old names.
  ASSERT_EQ(f.names.size(), 1u);
  EXPECT_NE(f.names[0].find(".jpg.100x60.jpg"), std::string::npos);
  EXPECT_NE(f.text.find("[2026/03/14/5001-1.jpg.240x120.jpg]"), std::string::npos);
  EXPECT_NE(f.text.find("[" + f.names[0] + "]"), std::string::npos);
}

}  // namespace picturetexttest
