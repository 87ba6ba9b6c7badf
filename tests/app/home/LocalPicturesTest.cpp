// The local content's pictures are sharp where the application shows them:
// each thumbnail ("-s") and each picture laid out at a size of its own
// holds at least twice the points of the largest place that shows it (the
// host's screen is a 2x one), a thumbnail is no larger than its picture,
// and the label choice shows a picture of its own for each category.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/course/TagsMgr.h"
#include "app/home/find/BQOnLineTeacherCell.h"
#include "app/home/find/BQOnLineTeacherViewController.h"
#include "app/home/find/FilterViewController.h"
#include "app/home/find/GoodTeacherCell.h"
#include "app/home/find/membercell.h"
#include "app/home/follow/FollowCell.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/app/home/ListScreenTestSupport.h"
#include "tests/app/home/LocalContentTestSupport.h"

namespace localpicturestest {

namespace fs = std::filesystem;
namespace ui = plat::ui;

// The host's phone screen draws two pixels to the point.
constexpr double kScreenScale = 2;

std::string picturesFolder() { return testnet::LocalContent::defaultFolder() + "/files/user/image/local"; }

ui::Image::Ptr pictureAt(const std::string& path) { return ui::Image::imageWithContentsOfFile(path); }

bool isThumbnail(const std::string& file) { return file.size() > 6 && file.compare(file.size() - 6, 6, "-s.jpg") == 0; }

double screenWidth() { return ui::Screen::mainScreen().bounds().width(); }

ui::Size larger(ui::Size a, ui::Size b) { return a.width * a.height >= b.width * b.height ? a : b; }

// The largest place that shows the pictures of a folder of the local
// content: its thumbnails, or the pictures laid out at a size of their own.
// Places without a size are those where the thumbnail only stands in
// under its full picture until that comes.
struct Place {
  const char* folder;
  bool thumbnails;
  const char* where;
  std::function<std::optional<ui::Size>()> points;
};

// The avatars: the online teachers' grid (three to a row) has the largest
// circle; the find tab's member cards come next (97 points). The other
// places are smaller: the group members' grid 71, the teacher page's
// header, the lesson's evaluation and the user card 80, the posts' and
// search results' 90, the home cards 65, the rows 30 to 60.
ui::Size largestAvatarPlace() {
  const ui::Size cell = BQOnLineTeacherViewController::layoutForWidth(screenWidth(), false).itemSize;
  auto grid = std::make_shared<BQOnLineTeacherCell>(ui::Rect({0, 0}, cell));
  auto card = membercell::initWithFrame(ui::Rect({0, 0}, membercell::cardSize()));
  return larger(grid->headView()->frame().size, card->userimage()->frame().size);
}

// The course covers: the recommended course's card (150 points square);
// the album's cells, the likes' covers, the chat's live class card, the
// wallet's bills and the find tab's live row are smaller.
ui::Size largestCoursePlace() {
  auto card = std::make_shared<GoodTeacherCell>(ui::TableViewCellStyle::Default, "GoodTeacherCell",
                                                ui::IndexPath::forRow(0, 0));
  return card->imageview()->frame().size;
}

// The album of a user's pictures: three square cells to a row, each a
// third of the screen less its gaps.
ui::Size albumCell() {
  const double side = (screenWidth() - 4) / 3 - 1;
  return {side, side};
}

ui::Size categoryRow() { return FollowCell::init()->avatarView()->frame().size; }

// The adverts: the find tab's carousel and the group advert's page both
// show their picture as wide as the screen (the carousel 250/640 of that
// high, the page as high as the picture's shape makes it).
ui::Size advertWidth() { return {screenWidth(), screenWidth() * 250 / 640}; }

const std::vector<Place>& places() {
  static const std::vector<Place> table = {
      {"avatar", true, "the online teachers' grid", [] { return largestAvatarPlace(); }},
      {"course", true, "the recommended course's card", [] { return largestCoursePlace(); }},
      {"post", true, "the album's cells (the likes' covers are 72 points)", [] { return albumCell(); }},
      {"video", true, "the album's cell of a video", [] { return albumCell(); }},
      {"note", true, "the note preview, under the full picture that covers it", [] { return std::nullopt; }},
      {"label", false, "the label choice's rows", [] { return categoryRow(); }},
      {"advert", false, "the carousel and the advert page, as wide as the screen", [] { return advertWidth(); }},
  };
  return table;
}

struct Shown {
  std::string file;
  ui::Size points;
  std::string where;
};

// The places are measured on views the screens build.
class LocalPicturesTest : public hometest::HomeTest {};

TEST_F(LocalPicturesTest, EveryThumbnailHasTwiceThePointsOfItsLargestPlace) {
  std::vector<Shown> checked;
  std::set<std::string> thumbnails;
  // "200001.jpg.120x120.jpg": a picture the text lays out at 120 x 120.
  static const std::regex sized(R"(\.(\d+)x(\d+)\.jpg$)");
  for (const auto& entry : fs::recursive_directory_iterator(picturesFolder())) {
    if (!entry.is_regular_file()) continue;
    const std::string folder = entry.path().parent_path().filename().string();
    const std::string file = entry.path().filename().string();
    const std::string path = folder + "/" + file;
    std::smatch m;
    if (std::regex_search(file, m, sized)) {
      checked.push_back({path, {std::stod(m[1].str()), std::stod(m[2].str())}, "the size its name gives"});
    }
    const bool thumbnail = isThumbnail(file);
    if (thumbnail) thumbnails.insert(path);
    for (const Place& place : places()) {
      if (folder != place.folder || thumbnail != place.thumbnails) continue;
      thumbnails.erase(path);
      if (const auto points = place.points()) checked.push_back({path, *points, place.where});
    }
  }
  EXPECT_TRUE(thumbnails.empty()) << "thumbnails whose places the table does not name, first "
                                  << (thumbnails.empty() ? "" : *thumbnails.begin());
  ASSERT_FALSE(checked.empty());
  std::set<std::string> folders;
  for (const Shown& s : checked) {
    SCOPED_TRACE(s.file + " in " + s.where);
    folders.insert(s.file.substr(0, s.file.find('/')));
    ASSERT_GT(s.points.width, 0);
    const auto picture = pictureAt(picturesFolder() + "/" + s.file);
    ASSERT_TRUE(picture);
    EXPECT_GE(picture->pixelWidth(), s.points.width * kScreenScale);
    EXPECT_GE(picture->pixelHeight(), s.points.height * kScreenScale);
  }
  EXPECT_EQ(folders, (std::set<std::string>{"advert", "avatar", "course", "intro", "label", "post", "video"}))
      << "every place of the table found its pictures";
}

TEST_F(LocalPicturesTest, AThumbnailIsNoLargerThanItsPicture) {
  size_t pairs = 0;
  for (const auto& entry : fs::recursive_directory_iterator(picturesFolder())) {
    const std::string path = entry.path().string();
    if (!entry.is_regular_file() || !isThumbnail(path)) continue;
    SCOPED_TRACE(path);
    const auto thumbnail = pictureAt(path);
    const auto full = pictureAt(path.substr(0, path.size() - 6) + ".jpg");
    ASSERT_TRUE(thumbnail);
    ASSERT_TRUE(full) << "its full picture";
    EXPECT_LE(thumbnail->pixelWidth(), full->pixelWidth());
    EXPECT_LE(thumbnail->pixelHeight(), full->pixelHeight());
    ++pairs;
  }
  EXPECT_GT(pairs, 0u);
}

// The label choice over the local content: each category's row loads a
// picture of its own, sharp in its circle.
class CategoryPicturesTest : public hometest::ListScreenTest {
 protected:
  void SetUp() override {
    ListScreenTest::SetUp();
    TagsMgr::sharedInstance().resetForTesting();
    hometest::serveLocalContent(content_, server_);
  }
  void TearDown() override {
    TagsMgr::sharedInstance().resetForTesting();
    ListScreenTest::TearDown();
  }
  testnet::LocalContent content_;
};

TEST_F(CategoryPicturesTest, EachCategoryRowShowsAPictureOfItsOwn) {
  auto screen = std::make_shared<FilterViewController>();
  pushed(screen);
  ASSERT_TRUE(runUntil([&] { return screen->dataList().size() > 1; }));
  const int rows = static_cast<int>(screen->dataList().size());
  ASSERT_GE(rows, 3) << "the all row and at least two categories";
  const auto placeholder = ui::Image::imageNamed("filter_phone");
  ASSERT_TRUE(placeholder);
  std::vector<std::shared_ptr<FollowCell>> cells;
  for (int row = 1; row < rows; ++row) {
    cells.push_back(std::dynamic_pointer_cast<FollowCell>(
        screen->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0))));
    ASSERT_TRUE(cells.back()) << row;
  }
  const auto loaded = [&](const FollowCell& cell) {
    const auto image = cell.avatarView()->image();
    return image && image->name() != placeholder->name();
  };
  ASSERT_TRUE(runUntil([&] {
    return std::all_of(cells.begin(), cells.end(), [&](const auto& cell) { return loaded(*cell); });
  })) << "every category's picture comes from the local files";
  std::map<std::vector<uint32_t>, std::string> seen;
  for (const auto& cell : cells) {
    const std::string name = cell->nicknameLabel()->text();
    SCOPED_TRACE(name);
    const auto& picture = *cell->avatarView()->image();
    EXPECT_GE(picture.pixelWidth(), cell->avatarView()->frame().width() * kScreenScale);
    EXPECT_NE(picture.pixels(), placeholder->pixels());
    const auto [at, fresh] = seen.emplace(picture.pixels(), name);
    EXPECT_TRUE(fresh) << "the same picture as " << at->second;
  }
}

}  // namespace localpicturestest
