/*
 * Indexes, replaces and deletes items in a LocalSearchableIndex and reads them back through
 * items(). Changes show in items() without waiting, while a completion runs on another thread by
 * way of the global WorkQueue. So each test drains that queue, either before it reads what a
 * completion wrote or before it ends.
 */
#include "platform/LocalSearchableIndex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/WorkQueue.h"

namespace {

plat::SearchableItem searchItem(const std::string& id, const std::string& title) {
  plat::SearchableItem item;
  item.uniqueIdentifier = id;
  item.title = title;
  return item;
}

TEST(LocalSearchableIndexTest, ReplacesBySameIdentifierAndDeletesSomeOrAll) {
  plat::LocalSearchableIndex index;
  index.indexSearchableItems({searchItem("a", "A"), searchItem("b", "B")}, nullptr);
  index.indexSearchableItems({searchItem("a", "A2"), searchItem("c", "C")}, nullptr);
  std::vector<plat::SearchableItem> items = index.items();
  ASSERT_EQ(items.size(), 3u);
  // Four items went in under three identifiers: the second "a" took over the first one's place.
  EXPECT_EQ(items[0].title, "A2");
  EXPECT_EQ(items[2].uniqueIdentifier, "c");

  // An unknown identifier is passed over and does not stop "b" from being deleted.
  index.deleteSearchableItemsWithIdentifiers({"b", "missing"}, nullptr);
  items = index.items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].uniqueIdentifier, "c");
  index.deleteAllSearchableItems(nullptr);
  EXPECT_TRUE(index.items().empty());
  plat::WorkQueue::global().drain();
}

TEST(LocalSearchableIndexTest, CompletesOffTheCallersThreadAndFailsWhenTold) {
  plat::LocalSearchableIndex index;
  index.setFailure(std::string("quota"));
  std::atomic<bool> done{false};
  std::optional<std::string> error;
  std::thread::id completedOn;
  index.indexSearchableItems({searchItem("a", "A")}, [&](const std::optional<std::string>& e) {
    error = e;
    completedOn = std::this_thread::get_id();
    done = true;
  });
  // The completion writes to locals by reference, so it must have run before they are read or go
  // out of scope.
  plat::WorkQueue::global().drain();
  ASSERT_TRUE(done);
  EXPECT_EQ(error, "quota");
  EXPECT_NE(completedOn, std::this_thread::get_id());
  EXPECT_TRUE(index.items().empty());

  // `error` still holds "quota" here, so finding it empty later proves that the second completion
  // overwrote it.
  index.setFailure(std::nullopt);
  done = false;
  index.indexSearchableItems({searchItem("a", "A")}, [&](const std::optional<std::string>& e) {
    error = e;
    done = true;
  });
  plat::WorkQueue::global().drain();
  ASSERT_TRUE(done);
  EXPECT_FALSE(error);
  EXPECT_EQ(index.items().size(), 1u);
}

}  // namespace
