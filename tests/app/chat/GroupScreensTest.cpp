// The super-student group's information screen and its name and bulletin
// editors, signed in against the loopback IM access point and application
// server: the rows the owner and the other members see, the member grid,
// the length checks while typing, and the save on both servers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/chat/BQGroupInfoCell.h"
#include "app/chat/BQGroupInfoModel.h"
#include "app/chat/BQGroupInfoNameViewController.h"
#include "app/chat/BQGroupInfoTableCell.h"
#include "app/chat/BQGroupInfoViewController.h"
#include "app/chat/BQGroupInfoViewModel.h"
#include "app/chat/BQGrouoBulletinViewController.h"
#include "app/chat/GroupUserModel.h"
#include "platform/Text.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"
#include "tests/app/chat/ChatSignedInTestSupport.h"

namespace groupscreenstest {

using chatsignedintest::kPeer;
using chatsignedintest::kPeerTinyId;
using chatsignedintest::kTinyId;
using chatsignedintest::kUid;

// The application server's model and the IM server's record share this identifier, so one save can
// be followed on both sides.
constexpr const char* kGroupId = "@TGS#2000042";
constexpr const char* kMembersApi = "superstudent/group/getGroupNumberList";
constexpr const char* kModifyApi = "superstudent/group/modifyInfo";
// The IM command that carries a changed name or bulletin. Tests count its calls and make it fail
// by this name.
constexpr const char* kModifyImCommand = "group_open_svc.modify_group_base_info";
// Noon of 2036-01-01 (UTC): the same day in any time zone of the tests.
constexpr const char* kExpiry = "2082801600000";

// Builds the server's member list. The prefix marks where a list came from: members(3, "stored")
// gives stored0 to stored2, so a test can tell which answer is on the screen. Identifiers start at
// 8000 and creation times rise by one, so no two members are equal.
Json::Value members(int count, const std::string& prefix = "m") {
  Json::Value list(Json::arrayValue);
  for (int i = 0; i < count; ++i) {
    Json::Value m(Json::objectValue);
    m["uid"] = std::to_string(8000 + i);
    m["nickname"] = prefix + std::to_string(i);
    m["create_time"] = std::to_string(1700000000000 + i);
    list.append(m);
  }
  return list;
}

// Fixture for the information screen. Two servers take part: answer() prepares the application
// server's replies, while server is the IM side that keeps the group records. A test sets the
// answers first, then calls open(), which returns when the screen has asked for the members and
// the grid has its final height.
class GroupScreensTest : public chatsignedintest::ChatSignedInTest {
 protected:
  void SetUp() override {
    ChatSignedInTest::SetUp();
    wallClockPastStoredAnswers();
    // The toast is shared by the whole process, so it is cleared at both ends of a test. One left
    // over would be read as a message of the next test.
    plat::ui::Toast::resetForTesting();
    window_ = std::make_shared<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
    window_->makeKeyAndVisible();
    answer("account/info/getBasic", 1, Json::Value(Json::objectValue));
    // Saving succeeds unless a test replaces this answer. Code 0 means accepted and any other code
    // used here is a refusal.
    answer(kModifyApi, 0, Json::Value(Json::objectValue));
  }
  void TearDown() override {
    // The screens go before the window, and the window before the base class takes its own set-up
    // apart.
    nav_.reset();
    info_.reset();
    window_.reset();
    plat::ui::Toast::resetForTesting();
    ChatSignedInTest::TearDown();
  }
  // The owner decides which screen is shown: with the signed-in user's identifier it is the
  // owner's view, with any other a member's. The count is the group's own figure and need not
  // match the number of members the server lists.
  std::shared_ptr<BQGroupInfoModel> group(const std::string& owner, int count = 0) {
    auto g = std::make_shared<BQGroupInfoModel>();
    g->group_id = kGroupId;
    g->name = "Speaking Club";
    g->uid = owner;
    g->expire_time = kExpiry;
    g->group_number_count = count;
    return g;
  }
  // The IM group of the same id, with the signed-in user as its owner.
  void imGroup(const std::string& name) {
    testnet::GroupRecord record;
    record.name = name;
    record.owner = kTinyId;
    record.members.push_back({kTinyId, 400, 1, "", 0, {}});
    record.members.push_back({kPeerTinyId, 200, 1, "", 0, {}});
    // Setting the record replaces the earlier one, so calling this in a loop also undoes the name
    // or bulletin saved by the case before.
    server.setGroup(kGroupId, record);
  }
  // Opens the information screen; waits until the fetched members (when
  // `fetched` is not negative) reached the screen.
  void open(std::shared_ptr<BQGroupInfoModel> g, int fetched) {
    // Each opening uses a new controller, while the members kept by the group manager outlive it.
    // That lets a test open the screen a second time and see what was stored by the first.
    info_ = std::make_shared<BQGroupInfoViewController>();
    info_->setGroupInfo(std::move(g));
    info_->setTitle("Speaking Club");
    nav_ = plat::ui::NavigationController::withRootViewController(info_);
    window_->setRootViewController(nav_);
    info_->view()->setFrame(window_->bounds());
    window_->layoutIfNeeded();
    // Requests of an earlier opening in the same test satisfy this wait as well. A test that opens
    // twice and needs the second request has to compare the counts itself.
    ASSERT_TRUE(PumpUntil([&] { return !requestsTo(kMembersApi).empty(); }));
    if (fetched >= 0) {
      ASSERT_TRUE(PumpUntil([&] { return info_->data().size() == static_cast<size_t>(fetched); }));
    }
    relayout();
  }
  // Lets the grid's delayed relayout run (a toast, shown for a second,
  // stays).
  void relayout() {
    Settle();
    // The first Settle lets the relayout be scheduled, the clock step of 0.2 s makes it due, and
    // the second Settle runs it. The grid is ready when its frame is as tall as its content.
    clock_->advanceSeconds(0.2);
    Settle();
    ASSERT_TRUE(PumpUntil([&] {
      return info_->collectionView()->frame().height() == info_->collectionView()->contentSize().height;
    }));
    window_->layoutIfNeeded();
  }
  std::vector<std::string> rowTitles() const {
    std::vector<std::string> out;
    for (const auto& row : info_->tabelData()) out.push_back(row->title);
    return out;
  }
  std::shared_ptr<BQGroupInfoTableCell> rowCell(int row) {
    // Rows get their cells during layout, so it is forced first. The result is null for a row
    // without a cell or with one of another class, and callers check for that.
    info_->tableView()->layoutIfNeeded();
    return std::dynamic_pointer_cast<BQGroupInfoTableCell>(info_->tableView()->cellForRowAtIndexPath({0, row}));
  }
  // The grid's items per line, top to bottom.
  std::vector<int> gridLines() const {
    // Items with the same top edge belong to one line, and a new edge opens the next count. Nine
    // members with four to a line give the edges a a a a b b b b c and so 4, 4, 1. The test for an
    // empty list starts the first line whatever its position is.
    std::vector<int> lines;
    double lastY = -1;
    auto& grid = *info_->collectionView();
    for (int i = 0; i < grid.numberOfItemsInSection(0); ++i) {
      const double y = grid.frameForItemAtIndexPath({0, i}).minY();
      if (lines.empty() || y != lastY) lines.push_back(0);
      ++lines.back();
      lastY = y;
    }
    return lines;
  }
  std::string toastText() const {
    auto toast = plat::ui::Toast::current();
    // An empty string stands for no toast, so comparing with it asserts that nothing was shown.
    return toast ? toast->text() : std::string();
  }

  std::shared_ptr<plat::ui::Window> window_;
  std::shared_ptr<plat::ui::NavigationController> nav_;
  std::shared_ptr<BQGroupInfoViewController> info_;
};

// ---- The information screen ----

TEST_F(GroupScreensTest, TheOwnerSeesNoExpiryAndOtherMembersSeeItWithoutArrowsOrTaps) {
  struct RoleCase {
    const char* name;
    std::string owner;
    std::vector<std::string> titles;
    // Stands for ownership in general: the same flag is compared with the controller's own answer,
    // the arrows and whether a tap opens an editor.
    bool arrows;
  };
  const std::vector<RoleCase> cases = {
      {"owner", kUid, {"Owner", "Group name", "Group notice"}, true},
      {"member", kPeer, {"Owner", "Group name", "Valid until", "Group notice"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answer(kMembersApi, 0, members(2));
    open(group(c.owner), 2);
    EXPECT_EQ(info_->isOwer(), c.arrows);
    EXPECT_EQ(rowTitles(), c.titles);
    EXPECT_EQ(info_->tabelData()[1]->text, "Speaking Club");
    if (!c.arrows) {
      // Index 2 is the expiry row only in the member's view. The owner has no such row, and the
      // notice moves up into its place. The time is given in milliseconds and shown as a day.
      EXPECT_EQ(info_->tabelData()[2]->text, "2036-01-01");
    }
    for (int row = 0; row < static_cast<int>(c.titles.size()); ++row) {
      auto cell = rowCell(row);
      ASSERT_NE(cell, nullptr) << row;
      EXPECT_EQ(cell->title()->text(), c.titles[static_cast<size_t>(row)]);
      // The first row names the owner and leads nowhere, so it has no arrow even for the owner.
      EXPECT_EQ(!cell->arrowView()->isHidden(), c.arrows && row > 0) << row;
    }
    // Taps on the name and the bulletin: an editor for the owner only.
    const int bulletinRow = static_cast<int>(c.titles.size()) - 1;
    for (int row : {1, bulletinRow}) {
      info_->tableView()->userSelectRowAtIndexPath({0, row});
      Settle();
      EXPECT_EQ(nav_->topViewController() != info_, c.arrows) << row;
      // Returns to the information screen for the next tap. For a member nothing was pushed, and
      // popping is skipped.
      if (nav_->topViewController() != info_) nav_->popViewControllerAnimated(false);
      Settle();
    }
  }
}

TEST_F(GroupScreensTest, TheEditorsOpenWithTheRowsTexts) {
  auto g = group(kUid);
  g->notification = "Bring a dictionary";
  answer(kMembersApi, 0, members(1));
  open(g, 1);
  // For the owner row 1 is the name and row 2 the notice. The cast shows which editor a tap
  // opened, and both must carry the model's text, not a placeholder.
  info_->tableView()->userSelectRowAtIndexPath({0, 1});
  Settle();
  auto name = std::dynamic_pointer_cast<BQGroupInfoNameViewController>(nav_->topViewController());
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text(), "Speaking Club");
  EXPECT_EQ(name->groupId(), kGroupId);
  EXPECT_EQ(name->title(), "Group name");
  // The name editor has to be closed first, because the next check looks at whatever controller is
  // on top.
  nav_->popViewControllerAnimated(false);
  info_->tableView()->userSelectRowAtIndexPath({0, 2});
  Settle();
  auto bulletin = std::dynamic_pointer_cast<BQGrouoBulletinViewController>(nav_->topViewController());
  ASSERT_NE(bulletin, nullptr);
  EXPECT_EQ(bulletin->text(), "Bring a dictionary");
  EXPECT_EQ(bulletin->title(), "Group notice");
}

// The counts cover a last line that is partly filled, one that is exactly full and a single
// member. A full line of four must not open an empty second one.
TEST_F(GroupScreensTest, TheGridHoldsFourMembersALine) {
  struct GridCase {
    int count;
    std::vector<int> lines;
  };
  for (const GridCase& c : {GridCase{9, {4, 4, 1}}, GridCase{4, {4}}, GridCase{1, {1}}}) {
    SCOPED_TRACE(c.count);
    answer(kMembersApi, 0, members(c.count));
    open(group(kPeer), c.count);
    EXPECT_EQ(gridLines(), c.lines);
    // Four items share the view's width less 20 points, and each is 25 points taller than wide. A
    // view 320 points wide would give items of 75 by 100.
    const double width = (info_->view()->bounds().width() - 20) / 4;
    const plat::ui::Rect first = info_->collectionView()->frameForItemAtIndexPath({0, 0});
    EXPECT_DOUBLE_EQ(first.width(), width);
    EXPECT_DOUBLE_EQ(first.height(), width + 25);
    // The grid is the table's header, as tall as its content.
    EXPECT_EQ(info_->tableView()->tableHeaderView(), info_->collectionView());
    // Even with a single line the grid is taller than its first item's lower edge, so the header
    // leaves some room below the members.
    EXPECT_GT(info_->collectionView()->frame().height(), first.maxY());
    auto cell = std::dynamic_pointer_cast<BQGroupInfoCell>(info_->collectionView()->cellForItemAtIndexPath({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->title()->text(), "m0");
  }
}

// What is on the screen and what is stored are separate here. An empty answer replaces the stored
// list but not the members shown, and a refused one changes neither, even though it carries five
// members of its own.
TEST_F(GroupScreensTest, AnEmptyOrFailedFetchKeepsTheStoredMembersShown) {
  struct FetchCase {
    const char* name;
    int code;
    Json::Value content;
  };
  const std::vector<FetchCase> cases = {
      {"empty list", 0, Json::Value(Json::arrayValue)},
      {"refused", 1, members(5, "refused")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An opening before stored the fetched list.
    answer(kMembersApi, 0, members(3, "stored"));
    open(group(kPeer), 3);
    ASSERT_EQ(GroupMgr::sharedInstance().GetMyServerGroupMembers(kGroupId).size(), 3u);
    // The first opening has already made requests, so only a count above this one proves that the
    // second opening asked.
    const size_t asked = requestsTo(kMembersApi).size();
    answer(kMembersApi, c.code, c.content, c.code != 0 ? "closed group" : "");
    // The list is expected not to change, so there is no new size to wait for, and the wait below
    // does that work.
    open(group(kPeer), -1);
    // The answer arrived: a refusal shows its message; an empty list is
    // stored as the group's list.
    ASSERT_TRUE(PumpUntil([&] {
      // A new request alone does not mean that its answer was handled. The toast of a refusal or
      // the emptied store shows that it was, and only then do unchanged members prove anything.
      if (requestsTo(kMembersApi).size() <= asked) return false;
      return c.code != 0 ? !toastText().empty() : GroupMgr::sharedInstance().GetMyServerGroupMembers(kGroupId).empty();
    }));
    Settle();
    // The members stored before are shown and stay.
    ASSERT_EQ(info_->data().size(), 3u);
    EXPECT_EQ(info_->data()[0]->nickname, "stored0");
    EXPECT_EQ(gridLines(), (std::vector<int>{3}));
    EXPECT_EQ(toastText(), c.code != 0 ? "closed group" : "");
  }
}

// The model is built from a dictionary here, so the test covers both the reading of the field and
// the text the row shows for it.
TEST_F(GroupScreensTest, TheBulletinRowSaysNotSetForAnAbsentOrEmptyBulletin) {
  struct BulletinCase {
    const char* name;
    Json::Value value;
    std::string shown;
  };
  const std::vector<BulletinCase> cases = {
      {"absent", Json::Value(), "Not set"},
      {"null", Json::Value(Json::nullValue), "Not set"},
      {"empty", Json::Value(""), "Not set"},
      {"given", Json::Value("Quiet hours after ten"), "Quiet hours after ten"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json::Value dic(Json::objectValue);
    dic["group_id"] = kGroupId;
    dic["uid"] = kUid;
    dic["name"] = "Speaking Club";
    // A default Json value is itself null, so the value cannot tell the first two cases apart. The
    // key is left out by the case's name instead.
    if (std::string(c.name) != "absent") dic["notification"] = c.value;
    auto g = BQGroupInfoModel::initWithDic(dic);
    answer(kMembersApi, 0, members(1));
    open(g, 1);
    EXPECT_EQ(info_->tabelData().back()->text, c.shown);
    // The signed-in user owns this group, so there is no expiry row and the notice is at index 2.
    auto cell = rowCell(2);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->content()->text(), c.shown);
  }
}

// ---- Saving from the editors ----

TEST_F(GroupScreensTest, ASavedNameReachesBothServersThenTheRowAndTheTitle) {
  signInOrFail();
  // The save also changes the IM server's record, so the group must exist there before the editor
  // is used.
  imGroup("Speaking Club");
  answer(kMembersApi, 0, members(2));
  // Twelve members by the group's own count but only two in the fetched list, which shows below
  // which of the two the title uses.
  open(group(kUid, 12), 2);
  info_->tableView()->userSelectRowAtIndexPath({0, 1});
  Settle();
  auto editor = std::dynamic_pointer_cast<BQGroupInfoNameViewController>(nav_->topViewController());
  ASSERT_NE(editor, nullptr);
  window_->layoutIfNeeded();
  ASSERT_NE(editor->textField(), nullptr);
  editor->textField()->setText("Reading club");
  editor->done();
  // The editor closes only after both saves, so its disappearance is the sign that the servers can
  // be checked.
  ASSERT_TRUE(PumpUntil([&] { return nav_->topViewController() == info_; }));
  Settle();
  ASSERT_EQ(requestsTo(kModifyApi).size(), 1u);
  EXPECT_EQ(requestsTo(kModifyApi)[0].field("name"), std::optional<std::string>("Reading club"));
  EXPECT_EQ(requestsTo(kModifyApi)[0].field("group_id"), std::optional<std::string>(kGroupId));
  EXPECT_EQ(server.group(kGroupId)->name, "Reading club");
  // The title joins the new name with the group's count of 12 and not with the two members
  // fetched.
  EXPECT_EQ(info_->title(), "Reading club(12)");
  EXPECT_EQ(info_->groupInfo()->name, "Reading club");
  // The row's model is checked first and then the visible cell, since a changed model without a
  // reload would leave the old name on the screen.
  EXPECT_EQ(info_->tabelData()[1]->text, "Reading club");
  auto cell = rowCell(1);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->content()->text(), "Reading club");
}

// ---- The editors ----

class GroupEditorsTest : public GroupScreensTest {
 protected:
  // An editor pushed over an empty root screen, its blocks recorded.
  template <class Editor>
  std::shared_ptr<Editor> push(const std::string& text) {
    // The empty root lets closed() recognise a finished editor: once it is popped, this controller
    // is on top again.
    root_ = std::make_shared<BaseViewController>();
    nav_ = plat::ui::NavigationController::withRootViewController(root_);
    window_->setRootViewController(nav_);
    auto editor = std::make_shared<Editor>();
    // Text, group and block are given before the push, because the editor fills its input when its
    // view loads.
    editor->setText(text);
    editor->setGroupId(kGroupId);
    editor->setTextBlock([this](const std::string& saved) { saved_.push_back(saved); });
    nav_->pushViewController(editor, false);
    window_->layoutIfNeeded();
    Settle();
    return editor;
  }
  // Types the characters one by one, as the keyboard does.
  template <class Input>
  static void type(Input& input, const std::string& text) {
    // Each character is its own change and so gets its own length check. Inserting the whole text
    // at once would be checked only once, and a refusal would drop all of it.
    for (const std::u16string& unit : characters(text)) input.insertText(plat::text::toUtf8(unit));
  }
  static std::vector<std::u16string> characters(const std::string& text) {
    std::vector<std::u16string> out;
    const std::u16string units = plat::text::toUtf16(text);
    for (size_t i = 0; i < units.size(); ++i) {
      // A character outside the basic plane takes two UTF-16 units, a high one from D800 to DBFF
      // and a low one. They are passed on together, as half a pair is no valid text: an a followed
      // by an emoji gives three units but two pieces.
      const bool pair = units[i] >= 0xD800 && units[i] < 0xDC00 && i + 1 < units.size();
      out.push_back(units.substr(i, pair ? 2 : 1));
      if (pair) ++i;
    }
    return out;
  }
  bool closed() const { return nav_->topViewController() == root_; }

  std::shared_ptr<BaseViewController> root_;
  std::vector<std::string> saved_;
};

// ASCII weighs 1, a Chinese character 2 and one outside the basic plane 4, with a limit of 20. Two
// letters and nine Chinese characters make 2 + 18 = 20 and pass. Seventeen letters and an emoji
// make 17 + 4 = 21, so the emoji is refused and the letters stay.
TEST_F(GroupEditorsTest, TheNameIsCheckedWhileTypingByItsWeightedLength) {
  struct TypingCase {
    const char* name;
    std::string typed;
    std::string shown;
    bool refused;
  };
  const std::vector<TypingCase> cases = {
      {"twenty ASCII", std::string(20, 'a'), std::string(20, 'a'), false},
      {"a 21st ASCII", std::string(21, 'a'), std::string(20, 'a'), true},
      {"ten Chinese", "一二三四五六七八九十", "一二三四五六七八九十", false},
      {"an eleventh Chinese", "一二三四五六七八九十百", "一二三四五六七八九十", true},
      {"mixed up to twenty", "ab一二三四五六七八九", "ab一二三四五六七八九", false},
      {"a character outside the basic plane counts four", "abcdefghijklmnopq😀", "abcdefghijklmnopq", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plat::ui::Toast::resetForTesting();
    auto editor = push<BQGroupInfoNameViewController>("");
    ASSERT_NE(editor->textField(), nullptr);
    type(*editor->textField(), c.typed);
    EXPECT_EQ(editor->textField()->text(), c.shown);
    EXPECT_EQ(toastText(), c.refused ? "The text is too long" : "");
  }
  EXPECT_EQ(BQGroupInfoNameViewController::stringConvertToInt(""), 0);
  // One character of each weight: 1 + 2 + 4 = 7.
  EXPECT_EQ(BQGroupInfoNameViewController::stringConvertToInt("a一😀"), 7);
}

TEST_F(GroupEditorsTest, ComposingInputIsNotCheckedUntilItIsCommitted) {
  auto editor = push<BQGroupInfoNameViewController>("");
  auto& field = *editor->textField();
  type(field, std::string(18, 'a'));
  // Candidates of an input method, longer than the limit allows.
  field.setMarkedText("zhongwen", {8, 0});
  // 18 letters and 8 more are 26, well over 20, yet the field keeps them while they are marked.
  // Checking at this point would break off the input method in the middle of a word.
  EXPECT_EQ(field.text(), std::string(18, 'a') + "zhongwen");
  EXPECT_EQ(toastText(), "");
  // Committing ends the composition and brings the check. The whole candidate is dropped and the
  // field returns to the 18 letters accepted before.
  field.unmarkText();
  EXPECT_EQ(field.text(), std::string(18, 'a'));
  EXPECT_EQ(toastText(), "The text is too long");
}

TEST_F(GroupEditorsTest, AnOverLongFirstChangeEmptiesTheField) {
  auto editor = push<BQGroupInfoNameViewController>("Speaking Club");
  editor->textField()->setText("");
  // All 25 characters arrive as one change, so there is no accepted part to keep. The field falls
  // back to empty and not to the name it was opened with. The bulletin editor differs, as it
  // returns to its opening text.
  editor->textField()->insertText(std::string(25, 'x'));
  EXPECT_EQ(editor->textField()->text(), "");
  EXPECT_EQ(toastText(), "The text is too long");
}

// The bulletin has a plain limit of 70 units without weights, so one Chinese character and 69
// letters just fit. In the last case 69 opening characters and p make 70, and only q is refused,
// which shows that the opening text counts as accepted.
TEST_F(GroupEditorsTest, TheBulletinIsCheckedByItsUtf16Length) {
  struct TypingCase {
    const char* name;
    std::string opening;
    std::string typed;
    std::string shown;
    bool refused;
  };
  const std::string seventy(70, 'b');
  const std::vector<TypingCase> cases = {
      {"seventy", "", seventy, seventy, false},
      {"a 71st", "", seventy + "c", seventy, true},
      {"Chinese count one", "", std::string("一") + std::string(69, 'b'), std::string("一") + std::string(69, 'b'), false},
      {"the opening bulletin is remembered", std::string(69, 'o'), "pq", std::string(69, 'o') + "p", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plat::ui::Toast::resetForTesting();
    auto editor = push<BQGrouoBulletinViewController>(c.opening);
    ASSERT_NE(editor->textView(), nullptr);
    EXPECT_EQ(editor->textView()->text(), c.opening);
    type(*editor->textView(), c.typed);
    EXPECT_EQ(editor->textView()->text(), c.shown);
    EXPECT_EQ(toastText(), c.refused ? "The text is too long" : "");
  }
}

// Spaces are removed only to decide whether there is anything to save: three spaces count as
// empty, and a name that differs from the old one by spaces alone counts as unchanged. An empty
// text keeps the editor open with a message, an unchanged one closes it quietly.
TEST_F(GroupEditorsTest, EmptyOrUnchangedTextsSendNothing) {
  struct SaveCase {
    const char* name;
    bool bulletin;
    std::string opening;
    std::string typed;
    std::string toast;
    bool closes;
  };
  const std::vector<SaveCase> cases = {
      {"a name of spaces", false, "Readers", "   ", "The group name cannot be empty", false},
      {"an empty name", false, "Readers", "", "The group name cannot be empty", false},
      {"an unchanged name", false, "Readers", "Readers", "", true},
      {"a name equal once its spaces are gone", false, "Mygroup", "My  group", "", true},
      {"a bulletin of spaces", true, "Quiet", "  ", "The bulletin cannot be empty", false},
      {"an unchanged bulletin", true, "Quiet", "Quiet", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plat::ui::Toast::resetForTesting();
    // The two editors have different types, so each branch wraps its own in these functions and
    // the checks below are shared. The lambdas hold the editor, which keeps it usable after it has
    // been popped.
    std::function<void()> done;
    std::function<bool()> saveEnabled;
    if (c.bulletin) {
      auto editor = push<BQGrouoBulletinViewController>(c.opening);
      editor->textView()->setText(c.typed);
      done = [editor] { editor->done(); };
      saveEnabled = [editor] { return editor->isSaveEnabled(); };
    } else {
      auto editor = push<BQGroupInfoNameViewController>(c.opening);
      editor->textField()->setText(c.typed);
      done = [editor] { editor->done(); };
      saveEnabled = [editor] { return editor->isSaveEnabled(); };
    }
    done();
    Settle();
    EXPECT_EQ(toastText(), c.toast);
    EXPECT_EQ(closed(), c.closes);
    if (!c.closes) {
      // Saving disables the button, so a save that ends early has to enable it again or the user
      // could not correct the text.
      EXPECT_TRUE(saveEnabled()) << "the save button works again";
    }
  }
  EXPECT_TRUE(requestsTo(kModifyApi).empty());
  EXPECT_EQ(ServerCount(kModifyImCommand), 0u);
  // The block stays silent even when an unchanged text closes the editor, so the caller hears only
  // of real changes.
  EXPECT_TRUE(saved_.empty());
}

// The application server is asked first, and the IM server only when the first has accepted. The
// block and the closing follow when both have, and a refusal by either shows that server's message
// and leaves the editor open.
TEST_F(GroupEditorsTest, TheBlockGetsTheTextOnlyAfterBothServersTookIt) {
  signInOrFail();
  struct StepCase {
    const char* name;
    bool bulletin;
    int serverCode;
    uint32_t imCode;
    std::string toast;
    bool saved;
  };
  const std::vector<StepCase> cases = {
      {"the server refuses the name", false, 1, 0, "no such group", false},
      {"the IM group refuses the name", false, 0, 10007, "not allowed", false},
      {"both take the name", false, 0, 0, "", true},
      {"the server refuses the bulletin", true, 1, 0, "no such group", false},
      {"the IM group refuses the bulletin", true, 0, 10007, "not allowed", false},
      {"both take the bulletin", true, 0, 0, "", true},
  };
  // The two spaces must arrive unchanged in the request, the IM record and the block. They are
  // ignored when the text is compared but not removed from what is saved.
  const std::string typed = "My  group";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plat::ui::Toast::resetForTesting();
    saved_.clear();
    // A fresh record for each case, so that a text saved by an earlier case cannot pass for the
    // result of this one.
    imGroup("Speaking Club");
    appServer_.setAnswer("/liveapi/" + std::string(kModifyApi),
                         testnet::Answer::envelope(c.serverCode, c.serverCode ? "no such group" : "",
                                                   Json::Value(Json::objectValue)));
    // A code of 0 also lifts the error set by the case before.
    server.setGroupError(kModifyImCommand, c.imCode, c.imCode ? "not allowed" : "");
    // The counts run on through the whole loop, so each case measures from where it starts.
    const size_t serverBefore = requestsTo(kModifyApi).size();
    const size_t imBefore = ServerCount(kModifyImCommand);
    std::function<bool()> saveEnabled;
    if (c.bulletin) {
      auto editor = push<BQGrouoBulletinViewController>("Quiet");
      editor->textView()->setText(typed);
      editor->done();
      saveEnabled = [editor] { return editor->isSaveEnabled(); };
    } else {
      auto editor = push<BQGroupInfoNameViewController>("Speaking Club");
      editor->textField()->setText(typed);
      editor->done();
      saveEnabled = [editor] { return editor->isSaveEnabled(); };
    }
    // Checked before the main loop runs again, while the save is still under way. A second tap in
    // that time must not send it twice.
    EXPECT_FALSE(saveEnabled()) << "disabled while saving";
    // A save ends in one of two ways, by closing or with a message, and waiting for either keeps a
    // wrong outcome from running into the time limit.
    ASSERT_TRUE(PumpUntil([&] { return closed() || !toastText().empty(); }));
    Settle();
    EXPECT_EQ(toastText(), c.toast);
    EXPECT_EQ(closed(), c.saved);
    EXPECT_EQ(saved_, c.saved ? std::vector<std::string>{typed} : std::vector<std::string>{});
    if (!c.saved) {
      EXPECT_TRUE(saveEnabled());
    }
    ASSERT_EQ(requestsTo(kModifyApi).size(), serverBefore + 1);
    EXPECT_EQ(requestsTo(kModifyApi).back().field(c.bulletin ? "notification" : "name"),
              std::optional<std::string>(typed));
    EXPECT_EQ(requestsTo(kModifyApi).back().field("owner_uid"), std::optional<std::string>(kUid));
    // One IM call when the application server accepted, even if the IM server then refuses it, and
    // none when the application server refused.
    EXPECT_EQ(ServerCount(kModifyImCommand), imBefore + (c.serverCode == 0 ? 1 : 0));
    const auto im = server.group(kGroupId);
    ASSERT_TRUE(im.has_value());
    // After any refusal the IM record keeps its starting values: the old name, or an empty
    // bulletin, as the record was made without one.
    EXPECT_EQ(c.bulletin ? im->notification : im->name,
              c.saved ? typed : (c.bulletin ? std::string() : std::string("Speaking Club")));
  }
}

// The editor does not remember that the application server took the name at the first try. Saving
// again starts from the beginning, so each server sees two calls while the block runs only once.
TEST_F(GroupEditorsTest, ASecondSaveAfterAnIMFailureSendsBothAgain) {
  signInOrFail();
  imGroup("Speaking Club");
  server.setGroupError(kModifyImCommand, 10007, "not allowed");
  auto editor = push<BQGroupInfoNameViewController>("Speaking Club");
  editor->textField()->setText("Readers");
  editor->done();
  ASSERT_TRUE(PumpUntil([&] { return !toastText().empty(); }));
  Settle();
  server.setGroupError(kModifyImCommand, 0, "");
  editor->done();
  // Waits for the closing alone, as the message of the first try may still be showing and says
  // nothing about the second.
  ASSERT_TRUE(PumpUntil([&] { return closed(); }));
  Settle();
  EXPECT_EQ(requestsTo(kModifyApi).size(), 2u);
  EXPECT_EQ(ServerCount(kModifyImCommand), 2u);
  EXPECT_EQ(saved_, std::vector<std::string>{"Readers"});
  EXPECT_EQ(server.group(kGroupId)->name, "Readers");
}

}  // namespace groupscreenstest
