/*
 * Exercises the store that builds one report text per id from printf-style fragments. append
 * returns the length of the formatted fragment; its flag marks the front one, which goes before
 * the text already stored and adds the closing "}]". Because the store outlives each test, the
 * tests use separate ids and erase the entries they make.
 */
#include "imkit/bdh/utils/TransReportStore.h"

#include <gtest/gtest.h>

#include <string>

namespace trans_report_test {

// Ids of their own: the store is one per process.
constexpr uint32_t kFrontId = 46001;
constexpr uint32_t kLongId = 46002;
constexpr uint32_t kUnseenId = 46003;
constexpr uint32_t kUnknownId = 46004;
constexpr uint32_t kEmptyId = 46005;
constexpr uint32_t kResetId = 46006;

TEST(TransReportStoreTest, FrontFragmentOpensTheReportAndClosesIt) {
  auto& store = openbdh::TransReportStore::instance();
  // The body fragment arrives before the header. "3_0_8192_12;" has 12 characters and the header
  // has 10; the later "}]" is not counted in the returned length.
  EXPECT_EQ(store.append(kFrontId, false, "%u_%d_%llu_%llu;", 3u, 0, 8192ull, 12ull), 12);
  EXPECT_EQ(store.append(kFrontId, true, "[{\"apn\":%d,", 0), 10);
  EXPECT_EQ(store.getReport(kFrontId), "[{\"apn\":0,3_0_8192_12;}]");
  EXPECT_TRUE(store.eraseReport(kFrontId));
}

TEST(TransReportStoreTest, LongHeaderIsKeptWhole) {
  auto& store = openbdh::TransReportStore::instance();
  // The path has 6 + 1500 + 4 = 1510 characters and the header 1521, so a fixed buffer of 1024
  // bytes, for example, would cut it.
  const std::string path = "/data/" + std::string(1500, 'p') + ".jpg";
  const int32_t length = store.append(kLongId, true, "{\"file\":\"%s\",", path.c_str());
  const std::string header = "{\"file\":\"" + path + "\",";
  EXPECT_EQ(length, static_cast<int32_t>(header.size()));
  EXPECT_EQ(store.getReport(kLongId), header + "}]");
  EXPECT_TRUE(store.eraseReport(kLongId));
}

TEST(TransReportStoreTest, UnseenIdReadsEmptyAndGetsAnEntry) {
  auto& store = openbdh::TransReportStore::instance();
  EXPECT_EQ(store.getReport(kUnseenId), "");
  // The read left an entry behind, which erasing finds.
  EXPECT_TRUE(store.eraseReport(kUnseenId));
  EXPECT_FALSE(store.eraseReport(kUnseenId));
}

// This id must not be read or appended to elsewhere in the process, since even getReport would
// create an entry and turn the result to true.
TEST(TransReportStoreTest, ErasingAnUnknownIdIsFalse) {
  EXPECT_FALSE(openbdh::TransReportStore::instance().eraseReport(kUnknownId));
}

TEST(TransReportStoreTest, EmptyFragmentIsNotStored) {
  auto& store = openbdh::TransReportStore::instance();
  store.append(kEmptyId, false, "%s", "a;");
  // An empty front fragment returns 0 and leaves the report open, with the earlier "a;" intact.
  EXPECT_EQ(store.append(kEmptyId, true, "%s", ""), 0);
  EXPECT_EQ(store.getReport(kEmptyId), "a;");  // no "}]" either
  store.eraseReport(kEmptyId);
}

TEST(TransReportStoreTest, ResetEmptiesTheReport) {
  auto& store = openbdh::TransReportStore::instance();
  store.append(kResetId, false, "x;");
  store.resetReport(kResetId);
  EXPECT_EQ(store.getReport(kResetId), "");
  // getReport creates a missing entry, so erasing after it returns true whether or not the reset
  // kept one.
  EXPECT_TRUE(store.eraseReport(kResetId));
}

}  // namespace trans_report_test
