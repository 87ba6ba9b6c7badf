/*
 * Checks that the search words are put into the system's search index once, at the first start
 * that succeeds. The fixture installs a recording local index, and start() runs the manager's
 * start and then drains the global work queue, so that a test can read the outcome at once. Starts
 * are linked by the mark under kSpotlightInitKey: a successful indexing writes 100, and a start
 * that finds a mark leaves the index alone.
 */
#include "app/core/SpotlightMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/BuildSettings.h"
#include "platform/Bundle.h"
#include "platform/LocalSearchableIndex.h"
#include "platform/UserDefaults.h"
#include "platform/WorkQueue.h"
#include "platform/ui/Image.h"
#include "tests/app/core/AppTestSupport.h"

namespace {

class SpotlightMgrTest : public apptest::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    index_ = std::make_shared<plat::LocalSearchableIndex>();
    plat::SearchableIndex::setShared(index_);
    // The manager's own creation (first use in the process) is not the start
    // under test: it indexes into whatever store the first test had.
    SpotlightMgr::sharedInstance();
    // The queued work of the creation has to finish before the store is replaced and the key
    // removed. Left in the queue, it could index into the new store or write the mark after its
    // removal.
    plat::WorkQueue::global().drain();
    index_ = std::make_shared<plat::LocalSearchableIndex>();
    plat::SearchableIndex::setShared(index_);
    plat::UserDefaults::standardUserDefaults().removeObjectForKey(kSpotlightInitKey);
  }
  void TearDown() override {
    // Work still queued runs while the store is in place, not after the shared index has been
    // cleared or in the next test.
    plat::WorkQueue::global().drain();
    plat::SearchableIndex::setShared(nullptr);
    AppTest::TearDown();
  }
  // A start of the application: the manager's creation, then its queue.
  void start() {
    SpotlightMgr::sharedInstance().startForTesting();
    plat::WorkQueue::global().drain();
  }
  // Gives 0 for a key that is not set, so a test that must tell "unset" from a stored 0 asks
  // objectForKey() instead.
  int64_t mark() const {
    return plat::UserDefaults::standardUserDefaults().integerForKey(kSpotlightInitKey);
  }
  std::shared_ptr<plat::LocalSearchableIndex> index_;
};

TEST_F(SpotlightMgrTest, FirstStartClearsThenIndexesEveryWordInOneRequest) {
  // An item left from an earlier installation goes first.
  plat::SearchableItem old;
  old.uniqueIdentifier = "left-over";
  // This goes straight to the index, past the manager, and is therefore the first of the three
  // recorded operations below.
  index_->indexSearchableItems({old}, nullptr);
  plat::WorkQueue::global().drain();

  start();

  const std::vector<std::string> ops = index_->recorder().ops();
  // The order matters: clearing after indexing would delete the new words as well. The single
  // second "indexSearchableItems" shows that all 80 words go in one request.
  ASSERT_EQ(ops, (std::vector<std::string>{"indexSearchableItems", "deleteAllSearchableItems",
                                           "indexSearchableItems"}));
  const std::vector<plat::SearchableItem> items = index_->items();
  ASSERT_EQ(items.size(), 80u);
  const std::vector<std::string> words = SpotlightMgr::searchWords();
  ASSERT_EQ(words.size(), 80u);
  // Only a sample of the 80 words is looked up by name; the loop further down compares all items
  // with searchWords(), position by position.
  for (const char* expected : {"口语", "老师", "课程", "直播", "教程", "英语", "单词", "外教",
                               "听力", "四六级", "雅思", "托福", "GRE", "TOEFL", "美国", "英国",
                               "加拿大", "澳大利亚", "直播课", "公开课", "留学", "mooc"}) {
    EXPECT_NE(std::find(words.begin(), words.end(), expected), words.end()) << expected;
  }
  auto logo = plat::ui::Image::imageNamed("live_common_logo");
  ASSERT_TRUE(logo);
  const std::vector<uint8_t> png = logo->pngData();
  // Guards the reads of the first four bytes at the end of the test.
  ASSERT_GT(png.size(), 8u);
  const std::string prefix = "Tavolen - 在线1对1·公开直播课·";
  for (size_t i = 0; i < items.size(); ++i) {
    const plat::SearchableItem& item = items[i];
    // The word itself is the identifier, which is why deleteIndexWithKeys() can be given plain
    // words.
    EXPECT_EQ(item.uniqueIdentifier, words[i]);
    EXPECT_EQ(item.title, words[i]);
    EXPECT_EQ(item.contentType, "views");
    // The description has to be longer than the prefix, so some text must follow it for each word.
    ASSERT_GT(item.contentDescription.size(), prefix.size());
    EXPECT_EQ(item.contentDescription.substr(0, prefix.size()), prefix);
    EXPECT_EQ(item.thumbnailData, png);
    EXPECT_EQ(item.domainIdentifier, plat::Bundle::main().bundleIdentifier());
  }
  // The thumbnail is a PNG file.
  EXPECT_EQ(png[0], 0x89);
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  EXPECT_EQ(mark(), 100);
}

TEST_F(SpotlightMgrTest, WrittenMarkOrOldSystemIndexesNothing) {
  // A mark of 0 means that the key is removed before the start, not that 0 is stored.
  struct Case {
    const char* name;
    int64_t mark;
    const char* systemVersion;
  };
  // A mark of 1 stops the indexing just as 100 does. The two system cases have no mark, so the
  // version alone holds them back, and "7" shows that a version without a dot is understood.
  for (const Case& c : {Case{"mark 100", 100, "10.3"}, Case{"mark 1", 1, "10.3"},
                        Case{"system 8.4", 0, "8.4"}, Case{"system 7", 0, "7"}}) {
    SCOPED_TRACE(c.name);
    index_ = std::make_shared<plat::LocalSearchableIndex>();
    plat::SearchableIndex::setShared(index_);
    auto& defaults = plat::UserDefaults::standardUserDefaults();
    if (c.mark > 0) {
      defaults.setInteger(c.mark, kSpotlightInitKey);
    } else {
      defaults.removeObjectForKey(kSpotlightInitKey);
    }
    plat::BuildSettings::shared().overrideForTesting("device.systemVersion",
                                                     Json::Value(c.systemVersion));
    start();
    EXPECT_TRUE(index_->recorder().calls().empty());
    // A start that indexes nothing must not write a mark either: on the old systems it stays 0.
    EXPECT_EQ(mark(), c.mark);
  }
}

TEST_F(SpotlightMgrTest, FailedIndexingLeavesTheKeyUnsetAndTheNextStartTriesAgain) {
  index_->setFailure(std::string("index unavailable"));
  start();
  // The mark may only follow a success. Written after a failure, it would keep every later start
  // from trying again.
  EXPECT_TRUE(plat::UserDefaults::standardUserDefaults().objectForKey(kSpotlightInitKey).isNull());
  EXPECT_TRUE(index_->items().empty());

  index_->setFailure(std::nullopt);
  start();
  EXPECT_EQ(index_->items().size(), 80u);
  EXPECT_EQ(mark(), 100);
  // A third start finds the mark and leaves the index alone.
  const size_t requests = index_->recorder().calls().size();
  start();
  EXPECT_EQ(index_->recorder().calls().size(), requests);
}

TEST_F(SpotlightMgrTest, DeletingSomeKeysRemovesOnlyThose) {
  start();
  SpotlightMgr::sharedInstance().deleteIndexWithKeys({"雅思", "托福"});
  // The deletion is queued work too, so the items are read only after the queue has run: 80 - 2 =
  // 78 are left.
  plat::WorkQueue::global().drain();
  const std::vector<plat::SearchableItem> items = index_->items();
  EXPECT_EQ(items.size(), 78u);
  for (const plat::SearchableItem& item : items) {
    EXPECT_NE(item.uniqueIdentifier, "雅思");
    EXPECT_NE(item.uniqueIdentifier, "托福");
  }
}

}  // namespace
