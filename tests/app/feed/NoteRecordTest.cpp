// The note record and the reading of saved notes: the initialiser, the
// content object with either pair of size keys, the size a picture note is
// laid out at, its full and thumbnail addresses, and the time text.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>

#include "app/core/AppServerMgr.h"
#include "app/core/LangUtil.h"
#include "app/feed/NoteContent.h"
#include "app/feed/NoteModel.h"
#include "platform/Calendar.h"
#include "platform/Json.h"
#include "tests/app/core/AppTestSupport.h"

namespace noterecordtest {

// The content goes in as JSON text inside a string, not as a nested object, so reading a note
// takes two parses: one for the note and one for its content.
Json::Value savedNote(int contentType, const std::string& content) {
  Json::Value note(Json::objectValue);
  note["content_type"] = contentType;
  note["content"] = content;
  return note;
}

// Takes weith before heigh, the reverse of the initialiser's last two arguments. Both are plain
// numbers, so a swap compiles without complaint.
UploadModel sized(double weith, double heigh) {
  UploadModel content;
  content.weith = weith;
  content.heigh = heigh;
  return content;
}

TEST(NoteRecordTest, TheInitialiserSetsItsNinePropertiesAndLeavesTheNames) {
  // The last two arguments are heigh and then weith: 480 must land in heigh and 640 in weith. The
  // two values differ so that a swap shows.
  const NoteModel note = NoteModel::initWithrecord_id("300001", "2027/01/02/a.jpg", "200001", "words", "Course",
                                                      kNoteRecordLive, kNoteTypePicture, 480, 640);
  EXPECT_EQ(note.record_id, "300001");
  EXPECT_EQ(note.imageurl, "2027/01/02/a.jpg");
  EXPECT_EQ(note.user_id, "200001");
  EXPECT_EQ(note.text, "words");
  EXPECT_EQ(note.title, "Course");
  // Compared with the bare number, not the constant passed in, so renumbering kNoteRecordLive or
  // kNoteTypePicture fails here.
  EXPECT_EQ(note.record_type, 1);
  EXPECT_EQ(note.type, 1);
  EXPECT_EQ(note.heigh, 480);
  EXPECT_EQ(note.weith, 640);
  EXPECT_EQ(note.username, "");
  EXPECT_EQ(note.groupname, "");
  EXPECT_EQ(kNoteRecordLesson, 2);
}

TEST(NoteRecordTest, AContentObjectReadsWithEitherPairOfSizeKeys) {
  struct Case {
    const char* what;
    const char* text;
    double weith;
    double heigh;
    const char* imageurl;
    const char* body;
  };
  const Case cases[] = {
      {"the own keys", R"({"weith": 640, "heigh": 480, "imageurl": "a.jpg"})", 640, 480, "a.jpg", ""},
      {"width and height stand for them", R"({"width": 640, "height": 480, "imageurl": "a.jpg"})", 640, 480, "a.jpg",
       ""},
      {"numbers as texts", R"({"width": "3000", "height": "1000"})", 3000, 1000, "", ""},
      {"the own keys win over the others", R"({"weith": 10, "heigh": 20, "width": 640, "height": 480})", 10, 20, "", ""},
      {"one of each", R"({"weith": 10, "height": 480})", 10, 480, "", ""},
      {"a text holding the words stays", R"({"text": "width and height: \"width\": 5"})", 0, 0, "",
       "width and height: \"width\": 5"},
      {"a text that is no object reads as an empty object", "width 640 height 480", 0, 0, "", ""},
      {"a list reads as an empty object", R"([{"width": 640}])", 0, 0, "", ""},
      {"an empty text", "", 0, 0, "", ""},
      {"a null size is 0", R"({"width": null, "heigh": null})", 0, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const UploadModel content = NoteContent::read(c.text);
    EXPECT_EQ(content.weith, c.weith);
    EXPECT_EQ(content.heigh, c.heigh);
    EXPECT_EQ(content.imageurl, c.imageurl);
    EXPECT_EQ(content.text, c.body);
    // The same text wrapped in a saved note must give the same size, so the two ways in cannot
    // drift apart.
    const UploadModel fromNote = NoteContent::ofSavedNote(savedNote(kSavedNotePicture, c.text));
    EXPECT_EQ(fromNote.weith, c.weith);
    EXPECT_EQ(fromNote.heigh, c.heigh);
  }
}

TEST(NoteRecordTest, ASavedNotesKindAndContentAreReadFromAnyValue) {
  struct Case {
    const char* what;
    const char* note;
    int32_t type;
    const char* text;
  };
  // The content's quotes are escaped because it is a string holding JSON. Given as a real object
  // it is not read, and the text comes out empty while the kind is still 2. A missing kind is 0,
  // and the numeric text "1" counts as 1.
  const Case cases[] = {
      {"a number", R"({"content_type": 2, "content": "{\"text\": \"a\"}"})", kSavedNoteText, "a"},
      {"a numeric text", R"({"content_type": "1", "content": "{\"text\": \"b\"}"})", kSavedNotePicture, "b"},
      {"missing", R"({"content": "{\"text\": \"c\"}"})", 0, "c"},
      {"a content that is an object, not its text", R"({"content_type": 2, "content": {"text": "d"}})", kSavedNoteText,
       ""},
      {"no object", R"("a note")", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Whether the parse succeeds or falls back to a null value, the last row hands over something
    // that is no object, and both readers must bear it.
    const Json::Value note = plat::json::parse(c.note).value_or(Json::Value());
    EXPECT_EQ(NoteContent::contentType(note), c.type);
    EXPECT_EQ(NoteContent::ofSavedNote(note).text, c.text);
  }
}

TEST(NoteRecordTest, APicturesHeightFollowsItsSizeAndTheBoxStopsAt170) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    double width;
    UploadModel content;
    double picture;
    double box;
  };
  // The height is the row's width times heigh over weith: 214 wide with 3000 by 1000 gives 214 /
  // 3, about 71.3, and with 1000 by 3000 gives 642, which the box cuts to 170. Without a usable
  // ratio the picture is a square as high as the row is wide. A zero heigh over a real weith is
  // still a ratio, so it gives 0. In the last row both sides are finite but their quotient
  // overflows, so checking the inputs alone would not be enough.
  const Case cases[] = {
      {"wide", 214, sized(3000, 1000), 214.0 / 3, 214.0 / 3},
      {"exactly 170 high fills the box", 170, sized(100, 100), 170, 170},
      {"just under 170", 169, sized(100, 100), 169, 169},
      {"tall: the box shows its top", 214, sized(1000, 3000), 642, 170},
      {"no size: a square", 269, sized(0, 0), 269, 170},
      {"no size on a narrow row: a square below 170", 100, sized(0, 0), 100, 100},
      {"no width", 214, sized(0, 500), 214, 170},
      {"no height: a line", 214, sized(500, 0), 0, 0},
      {"a negative side", 214, sized(-640, 480), 214, 170},
      {"an endless side", 214, sized(inf, 480), 214, 170},
      {"not a number", 214, sized(640, nan), 214, 170},
      {"a size too small to divide by", 214, sized(1e-320, 1e300), 214, 170},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double picture = NoteContent::pictureHeight(c.width, c.content);
    const double box = NoteContent::boxHeight(c.width, c.content);
    EXPECT_NEAR(picture, c.picture, 1e-9);
    EXPECT_NEAR(box, c.box, 1e-9);
    EXPECT_TRUE(std::isfinite(picture));
    EXPECT_LE(box, NoteContent::kMaxBoxHeight);
  }
}

class NoteAddressTest : public apptest::AppTest {};

TEST_F(NoteAddressTest, AStoredPictureGetsTheResourceBaseAndItsThumbnailAnS) {
  // Read from the server manager at run time, so the expected addresses follow whatever resource
  // address the fixture has in force.
  const std::string base = AppServerMgr::sharedInstance().getResUrl() + "user/image/";
  struct Case {
    const char* what;
    std::string imageurl;
    const char* marker;
    std::string full;
    std::string thumbnail;
  };
  const Case cases[] = {
      {"a stored picture's name", "local/note/500002.jpg", "http:", base + "local/note/500002.jpg",
       base + "local/note/500002-s.jpg"},
      {"a full address stays", "http://elsewhere.test/a/b.png", "http:", "http://elsewhere.test/a/b.png",
       "http://elsewhere.test/a/b-s.png"},
      {"an address already below the base stays", base + "x/y.jpg", "http://", base + "x/y.jpg", base + "x/y-s.jpg"},
      {"the viewer's marker wants the slashes", "http:odd.jpg", "http://", base + "http:odd.jpg",
       base + "http:odd-s.jpg"},
      {"only the last dot counts", "2027/01.02/a.b.jpg", "http:", base + "2027/01.02/a.b.jpg",
       base + "2027/01.02/a.b-s.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string full = NoteContent::pictureURL(c.imageurl, c.marker);
    EXPECT_EQ(full, c.full);
    // The thumbnail is made from the finished address, not from the stored name, so the base has
    // to be added first.
    EXPECT_EQ(NoteContent::thumbnailURL(full), c.thumbnail);
  }
  // With no dot there is no place for the "-s", and the address comes back unchanged.
  EXPECT_EQ(NoteContent::thumbnailURL("no-dot-at-all"), "no-dot-at-all");
  EXPECT_EQ(NoteContent::thumbnailURL(""), "");
}

class NoteTimeTest : public apptest::AppTest {
 protected:
  // The chosen language is shared state that outlives the test, so it is reset here or later tests
  // would read their texts in the last row's language.
  void TearDown() override {
    LangUtil::resetForTesting();
    AppTest::TearDown();
  }
};

TEST_F(NoteTimeTest, TheTimeTextFollowsTheLanguagesTable) {
  // 2027-03-04 05:06 in the process's time zone.
  plat::DateComponents date;
  // Built from calendar parts in the current time zone, so 05:06 is expected wherever the test
  // runs. A fixed timestamp would match in one zone only.
  date.year = 2027;
  date.month = 3;
  date.day = 4;
  date.hour = 5;
  date.minute = 6;
  date.second = 7;
  const plat::WallTime when = plat::Calendar::current().dateFromComponents(date);
  // The extra 123 ms, on top of the 7 seconds, must neither show in the text nor push the minute
  // up.
  const std::string millis = std::to_string(
      std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() + 123);
  struct Case {
    const char* language;
    const char* text;
  };
  // Month and day are written without a leading zero, hour and minute with one. Both Chinese
  // tables give the same text.
  for (const Case& c : {Case{"en", "3/4/2027 05:06"}, Case{"zh-Hans", "3月4日 05:06"}, Case{"zh-Hant", "3月4日 05:06"}}) {
    SCOPED_TRACE(c.language);
    // Clears the previous row's language, so each row depends only on the one it sets.
    LangUtil::resetForTesting();
    LangUtil::setUserlanguage(c.language);
    EXPECT_EQ(NoteContent::timeText(millis), c.text);
  }
}

}  // namespace noterecordtest
