// The settings-table kit: items and groups rendered by its one cell, the
// tag row, reuse, accessories, and a screen built from groups driven by
// touches and drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/core/BaseViewController.h"
#include "app/core/NotificationUtil.h"
#include "app/course/UserTagsModel.h"
#include "app/ui/AvatarViews.h"
#include "app/ui/HLSettingCell.h"
#include "app/ui/HLSettingGroup.h"
#include "app/ui/NSStringUtils.h"
#include "app/ui/SimpleCellModel.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "tests/app/ui/ChoosingTestSupport.h"

namespace settingskittest {

// Names under which the fixture registers two interface files: one holds a tags view, the other
// nothing but a plain view.
constexpr const char* kTagsFile = "SettingsKitTestTags";
constexpr const char* kPlainFile = "SettingsKitTestPlain";

std::shared_ptr<UserTagsModel> tagRecord(const std::string& text) {
  auto tag = std::make_shared<UserTagsModel>();
  tag->setValue(text);
  return tag;
}

// A screen as the settings pages build theirs: groups of items, one cell
// class, taps that run the item's block or push its screen.
class SettingsScreen : public BaseViewController,
                       public plat::ui::TableViewDataSource,
                       public plat::ui::TableViewDelegate {
 public:
  void viewDidLoad() override {
    BaseViewController::viewDidLoad();
    // The table takes the space below viewTop(), so its height is reduced by the same amount.
    const plat::ui::Rect b = view()->bounds();
    table = std::make_shared<plat::ui::TableView>(
        plat::ui::Rect(0, viewTop(), b.width(), b.height() - viewTop()), plat::ui::TableViewStyle::Grouped);
    // shared_from_this() needs the screen to be owned by a shared_ptr already, so tests create it
    // with make_shared. The cast gets back from the base type to the one that implements both
    // table interfaces.
    auto self = std::dynamic_pointer_cast<SettingsScreen>(shared_from_this());
    table->setDataSource(self);
    table->setDelegate(self);
    view()->addSubview(table);
  }
  int numberOfSectionsInTableView(plat::ui::TableView&) override { return static_cast<int>(groups.size()); }
  int tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) override {
    return static_cast<int>(groups[static_cast<size_t>(section)].items()->size());
  }
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView& tableView,
                                                                          const plat::ui::IndexPath& p) override {
    return HLSettingCell::cellForItem(tableView, item(p));
  }
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& p) override {
    // The row is deselected before the item acts, since the action may cover this screen with
    // another.
    tableView.deselectRowAtIndexPath(p, true);
    // The screen passes itself along as the controller from which an item's own screen is pushed.
    HLSettingCell::selectItem(item(p), *this);
  }
  // Neither index is checked, so the path must name an existing group and row, as the table's own
  // paths do.
  std::shared_ptr<HLSettingItem> item(const plat::ui::IndexPath& p) {
    return (*groups[static_cast<size_t>(p.section)].items())[static_cast<size_t>(p.row)];
  }
  // Layout runs first so that the table has made its cells. The result is null if there is no cell
  // at that place or it is of another class.
  std::shared_ptr<HLSettingCell> cell(int section, int row) {
    table->layoutIfNeeded();
    return std::dynamic_pointer_cast<HLSettingCell>(
        table->cellForRowAtIndexPath(plat::ui::IndexPath::forRow(row, section)));
  }

  // Filled in before the screen is pushed, because the table takes its sections and rows from
  // here. Tests also change items in place and then reload.
  std::vector<HLSettingGroup> groups;
  std::shared_ptr<plat::ui::TableView> table;
};

class PushedScreen : public BaseViewController {};

class SettingsKitTest : public choosingtest::ChoosingTest {
 protected:
  void SetUp() override {
    ChoosingTest::SetUp();
    // The builder returns new views on each load, so cells do not share them. The tags view comes
    // second, after a plain view, so code that looked at the first view alone would find no tags.
    plat::ui::InterfaceFiles::shared().registerFile(kTagsFile, [](plat::ui::InterfaceFileLoad&) {
      return std::vector<std::shared_ptr<plat::ui::View>>{std::make_shared<plat::ui::View>(),
                                                          std::make_shared<UserTagsView>()};
    });
    plat::ui::InterfaceFiles::shared().registerFile(kPlainFile, [](plat::ui::InterfaceFileLoad&) {
      return std::vector<std::shared_ptr<plat::ui::View>>{std::make_shared<plat::ui::View>()};
    });
  }
  void TearDown() override {
    // The registry is shared by the whole process, so both names are taken out again for the tests
    // that follow.
    plat::ui::InterfaceFiles::shared().unregisterFile(kTagsFile);
    plat::ui::InterfaceFiles::shared().unregisterFile(kPlainFile);
    ChoosingTest::TearDown();
  }
};

TEST(SettingsTagRowTest, TagsWrapToANewLineStartingAt20) {
  const double h = 15;
  // The row starts at x 20 with gaps of 10, so the second tag is at 20 + 100 + 10 = 130. The third
  // would start at 240 and end at 390, past 320, so it goes to x 20 on the next line, at y 10 + 10
  // + 15 = 35. The fourth follows at 20 + 150 + 10 = 180.
  const auto frames = HLSettingCell::tagFrames({{100, h}, {100, h}, {150, h}, {20, h}}, 320);
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[0], plat::ui::Rect(20, 10, 100, h));
  EXPECT_EQ(frames[1], plat::ui::Rect(130, 10, 100, h));
  EXPECT_EQ(frames[2], plat::ui::Rect(20, 10 + 10 + h, 150, h));
  EXPECT_EQ(frames[3], plat::ui::Rect(180, 10 + 10 + h, 20, h));
  // A first tag that just fits with its margins (10 + 10 + w + 20 + 10)
  // stays on the first line; one point wider, even the first tag wraps.
  EXPECT_EQ(HLSettingCell::tagFrames({{270, h}}, 320)[0].origin, (plat::ui::Point{20, 10}));
  // A width of 270 adds up to exactly 320, which still fits. With 271 the sum is 321, so the tag
  // goes to y 35 and the first line stays empty.
  EXPECT_EQ(HLSettingCell::tagFrames({{271, h}}, 320)[0].origin, (plat::ui::Point{20, 10 + 10 + h}));
}

TEST(SettingsItemsTest, ConstructorsMakeTheirKindAndGroupsShareTheirList) {
  // The template argument chooses the kind of item made, and the cell later picks its accessory by
  // that kind.
  auto arrow = HLSettingItem::itemWithIcon<HLSettingArrowItem>("head", "Profile");
  EXPECT_EQ(arrow->icon(), "head");
  EXPECT_EQ(arrow->title(), "Profile");
  auto label = HLSettingLabelItem::itemWithIcon("", "Version", "1.0", nullptr);
  EXPECT_EQ(label->text(), "1.0");
  auto both = HLSettingItem::itemWithIcon("i", "t", "r");
  EXPECT_EQ(both->rightIcon(), "r");
  // An item made from two icons has an empty title, so callers can read it as text without a
  // special case.
  EXPECT_EQ(HLSettingItem::itemWithIconRightIcon("i", "r")->title(), "");

  HLSettingGroup group;
  // A new group already owns an empty list, so items can be added without calling setItems first.
  ASSERT_TRUE(group.items());
  EXPECT_TRUE(group.items()->empty());
  auto list = std::make_shared<HLSettingGroup::Items>();
  group.setItems(list);
  // The item is added after setItems and still shows in the group: the group holds the same list,
  // not a copy.
  list->push_back(arrow);
  EXPECT_EQ(group.items()->size(), 1u);
}

TEST_F(SettingsKitTest, ReusedCellKeepsWhatItWasMadeWith) {
  plat::ui::TableView table(plat::ui::Rect(0, 0, 320, 400));
  auto made = HLSettingCell::cellWithTableView(table, "cell", kTagsFile,
                                               {tagRecord("IELTS"), tagRecord("Speaking"), tagRecord("")});
  // Three records give three views, so a record with empty text still gets its button.
  ASSERT_EQ(made->customViews().size(), 3u);
  auto first = std::dynamic_pointer_cast<plat::ui::Button>(made->customViews()[0]);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->titleForState(plat::ui::kControlStateNormal), "IELTS");
  EXPECT_EQ(first->frame().origin, (plat::ui::Point{20, 10}));
  // The button is exactly as large as its text at 12 points, with no padding; the tag row is laid
  // out from these sizes.
  EXPECT_EQ(first->frame().size,
            NSStringUtils::sizeWithFont("IELTS", plat::ui::Font::systemFontOfSize(12)));
  EXPECT_EQ(first->backgroundColor().alpha, 1.0);
  // The tags view itself is not shown.
  for (const auto& v : made->subviews()) EXPECT_FALSE(dynamic_cast<UserTagsView*>(v.get()));

  // A file whose view is of no known kind adds nothing.
  auto plain = HLSettingCell::cellWithTableView(table, "cell", kPlainFile, {});
  // The table and identifier are the same as above, yet none of the earlier cell's three tags turn
  // up here.
  EXPECT_TRUE(plain->customViews().empty());
}

TEST_F(SettingsKitTest, AccessoriesIconsAndFrameFollowTheItem) {
  // One cell is given four kinds of item in turn, as happens when a table reuses it. Each step
  // shows what the new item replaces and what is left from the one before.
  HLSettingCell cell(plat::ui::TableViewCellStyle::Value1, "cell");
  ASSERT_TRUE(cell.detailTextLabel());

  auto label = HLSettingLabelItem::itemWithIcon("head", "Version", "v2.3", nullptr);
  label->setSubTitle("detail");
  cell.setItem(label);
  EXPECT_EQ(cell.accessoryView(), cell.labelView());
  EXPECT_EQ(cell.labelView()->text(), "v2.3");
  EXPECT_EQ(cell.labelView()->textColor(), plat::ui::Color::redColor());
  EXPECT_EQ(cell.labelView()->textAlignment(), plat::ui::TextAlignment::Right);
  EXPECT_DOUBLE_EQ(cell.labelView()->font().pointSize(), 12);
  EXPECT_EQ(cell.labelView()->bounds(), plat::ui::Rect(0, 0, 100, 44));
  EXPECT_EQ(cell.textLabel()->text(), "Version");
  EXPECT_EQ(cell.detailTextLabel()->text(), "detail");
  // Kept for the check after the next item. Pictures are compared by pointer, so imageNamed must
  // return the same object for the same name.
  const auto icon = plat::ui::Image::imageNamed("head");
  EXPECT_EQ(cell.imageView()->image(), icon);
  cell.setHighlighted(true, false);
  // The highlight is told by the background's superview: it is in the view tree while the row is
  // lit, and has none on the switch row below.
  EXPECT_TRUE(cell.selectedBackgroundView()->superview());
  // Turned off again so that the next item starts with an unlit cell.
  cell.setHighlighted(false, false);

  // A switch row does not light up; an empty icon leaves the picture.
  auto toggle = HLSettingItem::itemWithIcon<HLSettingSwitchItem>("", "Sound");
  cell.setItem(toggle);
  EXPECT_EQ(cell.accessoryView(), cell.switchView());
  EXPECT_EQ(cell.selectionStyle(), plat::ui::TableViewCellSelectionStyle::None);
  cell.setHighlighted(true, false);
  EXPECT_FALSE(cell.selectedBackgroundView()->superview());
  cell.setHighlighted(false, false);
  EXPECT_EQ(cell.imageView()->image(), icon);
  EXPECT_EQ(cell.selectedBackgroundView()->backgroundColor(), plat::ui::Color::fromBytes(237, 233, 218));

  auto arrow = HLSettingItem::itemWithIcon<HLSettingArrowItem>("", "Profile");
  cell.setItem(arrow);
  EXPECT_EQ(cell.accessoryView(), cell.imgView());
  EXPECT_EQ(cell.imgView()->image(), plat::ui::Image::imageNamed("CellArrow"));
  // A plain item has to clear the arrow left by the previous one, or a reused cell would show an
  // accessory its row does not have. The selection style also has to be back at the default after
  // the switch row's None.
  cell.setItem(HLSettingItem::itemWithIcon("", "Plain"));
  EXPECT_FALSE(cell.accessoryView());
  EXPECT_EQ(cell.selectionStyle(), plat::ui::TableViewCellSelectionStyle::Default);

  cell.setFrame({{0, 20}, {300, 44}});
  // The cell widens the frame it is given by 10 points on each side: x goes from 0 to -10 and the
  // width from 300 to 320. The y and height are kept.
  EXPECT_EQ(cell.frame(), plat::ui::Rect(-10, 20, 320, 44));
}

TEST_F(SettingsKitTest, NotificationNamedByTheSendersTag) {
  std::vector<plat::Notification> heard;
  int observer = 0;
  // The address of the local int serves as the observer's identity, and the same address removes
  // it below. The name is the sender's tag written in decimal.
  NotificationUtil::registerNotification(&observer, [&](const plat::Notification& n) { heard.push_back(n); }, "1042");
  plat::ui::View sender;
  sender.setTag(1042);
  HLSettingCell::sendNoti(sender);
  // Removed before the assertions, because a failed ASSERT returns at once and the callback refers
  // to the local list.
  NotificationUtil::removeObserver(&observer);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].userInfo["error"].asString(), "10001");
  EXPECT_EQ(heard[0].userInfo.size(), 1u);
}

TEST_F(SettingsKitTest, AvatarRowTakesTheFirstRecordsCaptionAndPicture) {
  // The cell finds the avatar view through this interface file's name, so it must be registered
  // before the cell is made.
  UserAvatarItem::registerInterfaceFile();
  const std::string url = "http://127.0.0.1/user/image/avatar-row.png";
  auto picture = std::make_shared<plat::ui::Image>(6, 4, 1);
  // The picture is put in the memory cache under its address, so the row can show it with no
  // server running and no waiting. Its width of 6 identifies it later.
  plat::net::ImageLoader::sharedInstance().imageCache().storeInMemory(
      url, std::make_shared<const std::vector<uint8_t>>(picture->pngData()));
  auto first = std::make_shared<SimpleCellModel>();
  first->leftText = "Avatar";
  first->cellValue = url;
  auto second = std::make_shared<SimpleCellModel>();
  second->leftText = "Other";
  plat::ui::TableView table(plat::ui::Rect(0, 0, 320, 400));
  auto cell = HLSettingCell::cellWithTableView(table, "cell", UserAvatarItem::kInterfaceFile, {first, second});
  // Two records still give one view, filled from the first; the second record's caption is not
  // used.
  ASSERT_EQ(cell->customViews().size(), 1u);
  auto item = std::dynamic_pointer_cast<UserAvatarItem>(cell->customViews()[0]);
  ASSERT_TRUE(item);
  EXPECT_EQ(item->superview(), cell.get());
  EXPECT_EQ(item->leftText()->text(), "Avatar");
  ASSERT_TRUE(item->avatarView()->image());
  EXPECT_EQ(item->avatarView()->image()->pixelWidth(), 6);
  EXPECT_TRUE(item->avatarView()->isUserInteractionEnabled());
  // The loader is shared by the process, so the stored picture is dropped to keep it out of other
  // tests.
  plat::net::ImageLoader::sharedInstance().clearMemory();
}

TEST_F(SettingsKitTest, ScreenFromGroupsPushesRunsBlocksAndIsDrawn) {
  auto screen = std::make_shared<SettingsScreen>();
  int optionRuns = 0;
  HLSettingGroup first;
  first.items()->push_back(HLSettingArrowItem::itemWithIcon("", "Account", [] {
    return std::make_shared<PushedScreen>();
  }));
  // This item has both a screen to push and a block. The tap further down shows that the block
  // takes precedence.
  auto withBlock = HLSettingArrowItem::itemWithIcon("", "Blocked", [] { return std::make_shared<PushedScreen>(); });
  withBlock->setOption([&] { ++optionRuns; });
  first.items()->push_back(withBlock);
  HLSettingGroup second;
  second.items()->push_back(HLSettingItem::itemWithIcon<HLSettingSwitchItem>("", "Sound"));
  second.items()->push_back(HLSettingLabelItem::itemWithIcon("", "Version", "NEW", nullptr));
  auto tags = HLSettingItem::itemWithIcon("", "");
  // The interface file's name is what gives this row its tags; the model array supplies one record
  // for each.
  tags->setNibName(kTagsFile);
  tags->setModelArray({tagRecord("IELTS"), tagRecord("Business English")});
  second.items()->push_back(tags);
  // The groups are set before the push so that the table finds its rows when it is first laid out.
  screen->groups = {first, second};
  push(screen);

  auto arrowCell = screen->cell(0, 0);
  auto switchCell = screen->cell(1, 0);
  auto labelCell = screen->cell(1, 1);
  auto tagCell = screen->cell(1, 2);
  ASSERT_TRUE(arrowCell && switchCell && labelCell && tagCell);
  EXPECT_EQ(arrowCell->accessoryView(), arrowCell->imgView());
  EXPECT_EQ(tagCell->customViews().size(), 2u);
  EXPECT_TRUE(arrowCell->clipsToBounds());
  // Turned on so that the snapshot contains the on-colour searched for below.
  switchCell->switchView()->setOn(true);

  // Scale 1 makes one pixel one point, so window coordinates can be used directly as pixel
  // positions.
  auto shot = plat::ui::snapshotImage(*window_, 1);
  ASSERT_TRUE(shot);
  const auto inWindow = [&](const std::shared_ptr<plat::ui::View>& v) {
    // A null target converts to window coordinates, those of the snapshot.
    return v->convertRectToView(v->bounds(), nullptr);
  };
  // Looks through the rectangle row by row and stops at the first pixel that matches. One match is
  // enough, so a test need not know where in the view the colour falls.
  const auto findPixel = [&](const plat::ui::Rect& r, auto&& wanted) {
    for (int y = static_cast<int>(r.minY()); y < static_cast<int>(r.maxY()); ++y) {
      for (int x = static_cast<int>(r.minX()); x < static_cast<int>(r.maxX()); ++x) {
        if (wanted(shot->pixelAt(x, y))) return true;
      }
    }
    return false;
  };
  // The arrow picture's grey, the switch's on-colour, the label's red.
  EXPECT_TRUE(findPixel(inWindow(arrowCell->imgView()), [](const plat::ui::Color& c) {
    // Asking for more blue than red rules out white and neutral greys, so the cell's background
    // cannot pass as the arrow.
    return c.red < 0.85 && c.red > 0.6 && c.blue > c.red;
  }));
  EXPECT_TRUE(findPixel(inWindow(switchCell->switchView()), [](const plat::ui::Color& c) {
    return c.green > 0.7 && c.red < 0.5 && c.blue < 0.5;
  }));
  EXPECT_TRUE(findPixel(inWindow(labelCell->labelView()), [](const plat::ui::Color& c) {
    return c.red > 0.7 && c.green < 0.4 && c.blue < 0.4;
  }));
  // The picture is written to disk only when the variable names a folder; an ordinary run leaves
  // no file.
  if (const char* dir = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
    EXPECT_TRUE(plat::ui::writeSnapshot(*window_, (std::filesystem::path(dir) / "settings-table.png").string(), 2));
  }

  // The row with a block runs it and opens nothing.
  ASSERT_TRUE(finger_->tapView(*screen->cell(0, 1)));
  settle();
  EXPECT_EQ(optionRuns, 1);
  // The settings screen is still on top, so the item's screen maker was not used for a push.
  EXPECT_TRUE(onTop(screen));

  // The arrow row pushes a screen of its class titled after the row.
  ASSERT_TRUE(finger_->tapView(*screen->cell(0, 0)));
  settle();
  auto pushed = std::dynamic_pointer_cast<PushedScreen>(nav_->topViewController());
  ASSERT_TRUE(pushed);
  EXPECT_EQ(pushed->title(), "Account");
  // Popped without animation so that the settings screen is on top again before its table is
  // reloaded.
  nav_->popViewControllerAnimated(false);
  settle();

  // A reload hands the same cells out again, each with what it was made
  // with, whatever file the rows name now.
  std::vector<std::shared_ptr<HLSettingCell>> before = {screen->cell(0, 0), screen->cell(0, 1), switchCell,
                                                        labelCell, tagCell};
  (*screen->groups[1].items())[2]->setNibName(kPlainFile);
  (*screen->groups[0].items())[0]->setNibName(kTagsFile);
  // By now the first row names the tags file and the former tags row names the plain one, so a
  // cell rebuilt from its item would differ from the old one.
  screen->table->reloadData();
  int withTags = 0;
  for (const auto& [section, row] : std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}}) {
    auto again = screen->cell(section, row);
    ASSERT_TRUE(again);
    // Each cell must be one of the five from before, but which row it serves is left open.
    EXPECT_NE(std::find(before.begin(), before.end(), again), before.end());
    if (!again->customViews().empty()) ++withTags;
  }
  // Custom views are decided when a cell is made. The tags cell is still the one that has them,
  // and the row now naming the tags file adds no second.
  EXPECT_EQ(withTags, 1);
  // Two, as before the reload: being handed out again neither drops the tags nor adds them twice.
  EXPECT_EQ(tagCell->customViews().size(), 2u);
}

}  // namespace settingskittest
