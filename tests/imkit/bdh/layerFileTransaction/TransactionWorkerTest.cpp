// The transaction worker with test transactions: the segment cut, ids,
// failed starts, the whole-transaction time-out on the manual clock,
// cancellations (one real worker thread), the compressed-picture folder
// and the file-size query.
#include "imkit/bdh/layerFileTransaction/TransactionWorker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "imkit/bdh/layerFileTransaction/DataTransInfo.h"
#include "imkit/bdh/layerFileTransaction/Transaction.h"
#include "imkit/bdh/layerRequest/BdhMgr.h"
#include "imkit/bdh/layerRequest/BdhResponse.h"
#include "imkit/bdh/layerRequest/RequestWorker.h"
#include "imkit/bdh/utils/UVLoop.h"
#include "tests/imkit/bdh/BdhTestSupport.h"
#include "tests/imkit/imcore/src/TestEnv.h"

namespace transworker_test {

namespace fs = std::filesystem;
using bdh_test_support::Events;
using bdh_test_support::FakeConnMgr;
using bdh_test_support::RecordingCallback;
using bdh_test_support::TestTransaction;

// Fixture that drives the worker by hand. Unless a test calls runLoop, no loop runs and the body
// plays its part: one call of handle() is one pass, so a state change falls at a known line. The
// request worker gets a FakeConnMgr that is handed the same event list as the transactions.
class TransactionWorkerTest : public imcore::testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    StartCore();
    ASSERT_NE(mgr_.getUVLoop()->loop(), nullptr);
    worker_ = std::make_unique<openbdh::TransactionWorker>(&mgr_);
    auto conn = std::make_unique<FakeConnMgr>(&events_);
    worker_->getRequestWorker()->replaceConnMgrForTesting(std::move(conn));
  }
  void TearDown() override {
    // The loop must be stopped and joined before the worker goes, since its thread calls into the
    // worker; destroying a thread that is still joinable would also end the process. A test that
    // joined by itself leaves nothing to do here.
    if (thread_.joinable()) {
      mgr_.getUVLoop()->stopUVLoop();
      thread_.join();
    }
    worker_.reset();
    CoreTest::TearDown();
  }

  // Hands ownership to the worker and returns a borrowed pointer. It is good only until the pass
  // that destroys the transaction, so tests copy the id into a string before that pass.
  TestTransaction* submit(TestTransaction::Options options) {
    auto transaction = std::make_unique<TestTransaction>(worker_.get(), &events_, options);
    TestTransaction* shown = transaction.get();
    worker_->submitTransaction(std::move(transaction));
    return shown;
  }
  std::string id(const TestTransaction* t) const { return std::to_string(t->getTransId()); }
  size_t logCount(const std::string& text) {
    // Flushed first, so lines that are still on their way to the sink are counted too.
    EXPECT_TRUE(sink_->Flush());
    return sink_->CountContaining(text);
  }

  // The manager's set-up, then the loop on a thread of its own.
  void runLoop() {
    openbdh::UVLoop* loop = mgr_.getUVLoop();
    ASSERT_EQ(loop->initUVNotify(), 0);
    ASSERT_EQ(loop->initUVStop(), 0);
    ASSERT_EQ(loop->initUVTimer(), 0);
    // All handles are set up before the thread starts, because a libuv loop may not be touched
    // from a second thread while it runs. A failed ASSERT leaves only this helper; thread_ then
    // stays unstarted and TearDown skips the stop.
    ASSERT_EQ(worker_->init(), 0);
    thread_ = std::thread(&openbdh::UVLoop::loop_run, loop);
  }

  // Declared first and so destroyed last: the transactions write their destruction into it, and
  // the worker that owns them keeps a pointer to the manager below.
  Events events_;
  openbdh::BdhMgr mgr_;
  std::unique_ptr<openbdh::TransactionWorker> worker_;
  std::thread thread_;
};

struct CutCase {
  const char* name;
  uint64_t size;
  std::vector<int32_t> confirmed;
  // offset, length, first block, last block of each cut, in order
  std::vector<std::vector<uint64_t>> cuts;
};

TEST_F(TransactionWorkerTest, SegmentCutFollowsTheMarks) {
  // A block is 4096 bytes and a cut takes at most two neighbouring unconfirmed blocks. 10000 bytes
  // make blocks 0 to 2: the first cut is 8192 long, the second starts there and has 10000 - 8192 =
  // 1808 left. With block 1 confirmed the first cut ends after block 0 and the next one begins at
  // block 2, offset 8192.
  const CutCase cases[] = {
      {"10000 bytes", 10000, {}, {{0, 8192, 0, 1}, {8192, 1808, 2, 2}}},
      {"block 1 confirmed", 16384, {1}, {{0, 4096, 0, 0}, {8192, 8192, 2, 3}}},
      {"exactly 8192 bytes", 8192, {}, {{0, 8192, 0, 1}}},
      {"all confirmed", 8192, {0, 1}, {}},
      {"one byte", 1, {}, {{0, 1, 0, 0}}},
  };
  for (const CutCase& c : cases) {
    // Built on the stack and not submitted, so the worker does not list it and no pass changes it
    // between the cuts.
    TestTransaction transaction(worker_.get(), &events_, {c.size});
    // Comes before the confirmations, because a start clears the marks.
    transaction.startRunning();
    for (int32_t block : c.confirmed) transaction.confirm(block);
    for (const std::vector<uint64_t>& cut : c.cuts) {
      openbdh::DataTransInfo info;
      EXPECT_EQ(transaction.getSegment(info), 0);
      ASSERT_TRUE(info.valid) << c.name;
      EXPECT_EQ(info.offset, cut[0]) << c.name;
      EXPECT_EQ(info.length, cut[1]) << c.name;
      EXPECT_EQ(info.first_block, cut[2]) << c.name;
      EXPECT_EQ(info.last_block, cut[3]) << c.name;
      EXPECT_EQ(info.total_size, c.size) << c.name;
    }
    // Once the expected cuts are used up, getSegment still returns 0 and tells only by `valid`
    // that nothing is left. For the case with all blocks confirmed this is the very first call.
    openbdh::DataTransInfo none;
    EXPECT_EQ(transaction.getSegment(none), 0);
    EXPECT_FALSE(none.valid) << c.name;
    // The cut confirms nothing.
    for (int32_t block = 0; block < transaction.getBlockCount(); ++block) {
      // The second cut of a case started past the first although its blocks were still unmarked,
      // so the cut position is kept apart from the marks.
      const bool confirmed = std::find(c.confirmed.begin(), c.confirmed.end(), block) !=
                             c.confirmed.end();
      EXPECT_EQ(transaction.getBlockMark(block), confirmed ? 1 : 0) << c.name;
    }
  }
}

// The count of confirmed blocks is kept as marks change; it must agree
// with the marks after confirmations again, resets over confirmed and
// unconfirmed blocks and past the end, and a new start.
TEST_F(TransactionWorkerTest, ConfirmedCountFollowsTheMarks) {
  TestTransaction transaction(worker_.get(), &events_, {10 * 4096});
  transaction.startRunning();
  // Counts the marks one by one, independently of the count the transaction keeps, so a drift
  // between the two shows.
  const auto walked = [&] {
    uint32_t marked = 0;
    for (int32_t block = 0; block < transaction.getBlockCount(); ++block) {
      marked += transaction.getBlockMark(block) == openbdh::kBlockConfirmed ? 1 : 0;
    }
    return marked;
  };
  struct Step {
    const char* name;
    std::function<void()> change;
    uint32_t confirmed;
  };
  // The steps build on each other and must stay in this order. Blocks 0, 1 and 5 give 3;
  // confirming 1 again, or 10 and -1 outside the ten blocks, adds nothing. The first reset clears
  // 1 and leaves 0 and 5, the second clears 5 and leaves 0, so the count falls to 2 and then to 1.
  const Step steps[] = {
      {"three confirmed", [&] { for (int32_t b : {0, 1, 5}) transaction.confirm(b); }, 3},
      {"one confirmed again", [&] { transaction.confirm(1); }, 3},
      {"outside the file", [&] { transaction.confirm(10); transaction.confirm(-1); }, 3},
      {"reset over confirmed and not", [&] { transaction.resetBlocks(1, 3); }, 2},
      {"reset past the end", [&] { transaction.resetBlocks(4, 40); }, 1},
      {"all confirmed", [&] { for (int32_t b = 0; b < 10; ++b) transaction.confirm(b); }, 10},
      {"a new start", [&] { transaction.startRunning(); }, 0},
  };
  for (const Step& step : steps) {
    step.change();
    EXPECT_EQ(transaction.getConfirmedBlocks(), step.confirmed) << step.name;
    EXPECT_EQ(walked(), step.confirmed) << step.name;
  }
}

// The start tick is taken at the first cut, not by startRunning: it equals the clock after the
// 1234 ms. The second cut leaves it alone, which is why the distance to now is then 10.
TEST_F(TransactionWorkerTest, FirstCutStartsTheTransactionOnTheLoopClock) {
  TestTransaction transaction(worker_.get(), &events_, {4096});
  transaction.startRunning();
  clock_->advance(plat::millis(1234));
  openbdh::DataTransInfo info;
  transaction.getSegment(info);
  EXPECT_EQ(transaction.getStartTick(), worker_->now());
  clock_->advance(plat::millis(10));
  transaction.getSegment(info);
  EXPECT_EQ(worker_->now() - transaction.getStartTick(), 10u);
}

// The value set is the last id given out, so 0 makes the next one 1. After 2147483647, the largest
// signed 32-bit value, the count goes back to 1 and skips 0; a submission can thus return an id as
// a positive number beside its negative error codes.
TEST_F(TransactionWorkerTest, IdsStartAtOneAndWrapToOne) {
  openbdh::TransactionWorker::resetTransactionIdForTesting(0);
  EXPECT_EQ(openbdh::TransactionWorker::nextTransactionId(), 1u);
  EXPECT_EQ(openbdh::TransactionWorker::nextTransactionId(), 2u);
  openbdh::TransactionWorker::resetTransactionIdForTesting(2147483646);
  EXPECT_EQ(openbdh::TransactionWorker::nextTransactionId(), 2147483647u);
  EXPECT_EQ(openbdh::TransactionWorker::nextTransactionId(), 1u);
}

TEST_F(TransactionWorkerTest, SessionIdIsSecondsPlusRandomHighHalf) {
  TestTransaction transaction(worker_.get(), &events_, {1});
  const auto seconds = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                                 clock_->wallNow().time_since_epoch()).count());
  // The random half cannot be compared with a value, so only its top bit is checked: it is clear,
  // and the id stays positive when read as a signed 64-bit number.
  const uint64_t session = transaction.getSessionId();
  EXPECT_EQ(session & 0xFFFFFFFFu, seconds);
  EXPECT_EQ(session >> 63, 0u);
}

TEST_F(TransactionWorkerTest, FailedStartReportsOnceAndIsGoneNextPass) {
  struct Case {
    int32_t code;
    std::string text;
  };
  // One code with a text of its own and one that gets the general text.
  for (const Case& c : {Case{-998, "init Transaction failed. file too big."},
                        Case{-1000, "init Transaction failed"}}) {
    RecordingCallback callback;
    TestTransaction* transaction = submit({100, openbdh::kCmdTypePicUp, c.code, &callback});
    // Id and number are copied now, because the second pass below destroys the transaction and
    // leaves the pointer dangling.
    const std::string tid = id(transaction);
    const uint32_t number = transaction->getTransId();
    worker_->handle();
    ASSERT_EQ(callback.errors.size(), 1u);
    EXPECT_EQ(callback.errors[0].first, c.code);
    EXPECT_EQ(callback.errors[0].second, c.text);
    // The failing pass only reports and marks it finished. The transaction is still listed here,
    // so its state may be read.
    EXPECT_EQ(events_.count("destroy " + tid), 0u);
    EXPECT_EQ(transaction->getState(), openbdh::kTransStateFinished);
    worker_->handle();
    EXPECT_EQ(events_.count("destroy " + tid), 1u);
    // An id that is no longer listed reads as 100 percent, even though this upload failed.
    EXPECT_EQ(worker_->getTransactionProgress(number), 100);
    EXPECT_EQ(callback.errors.size(), 1u);
    EXPECT_EQ(logCount("init Transaction error : " + std::to_string(c.code) + "\n"), 1u);
  }
}

TEST_F(TransactionWorkerTest, RunningTransactionTimesOutAfter600000Ms) {
  TestTransaction* transaction = submit({4096});
  worker_->handle();
  ASSERT_EQ(transaction->getState(), openbdh::kTransStateRunning);
  EXPECT_EQ(worker_->getRequestWorker()->workFlag(), openbdh::kReqWorkPending);
  const std::string tid = id(transaction);

  // The limit is exceeded only by more than 600000 ms: at exactly that age the transaction still
  // runs, and one millisecond later it fails with -995.
  clock_->advance(plat::millis(600000));
  worker_->handle();
  EXPECT_EQ(events_.count("fail " + tid + " -995 transaction timeout"), 0u);
  EXPECT_EQ(transaction->getState(), openbdh::kTransStateRunning);

  clock_->advance(plat::millis(1));
  worker_->handle();
  EXPECT_EQ(events_.count("fail " + tid + " -995 transaction timeout"), 1u);
  EXPECT_EQ(logCount("transaction timeout, transId:" + tid + "\n"), 1u);
  // Finished by its own failure: destroyed by the next pass.
  worker_->handle();
  EXPECT_EQ(events_.count("destroy " + tid), 1u);
}

TEST_F(TransactionWorkerTest, CancellingUnknownOrFinishedChangesNothing) {
  RecordingCallback callback;
  TestTransaction* finished = submit({4096, openbdh::kCmdTypePicUp, 0, &callback});
  TestTransaction* running = submit({4096});
  worker_->handle();
  // Forced by hand, so no outcome has been reported. That lets the test show that a cancellation
  // of a finished transaction does not bring a late error to the callback.
  finished->setState(openbdh::kTransStateFinished);
  const std::string finishedId = id(finished);
  const std::string runningId = id(running);

  // An unknown id gives 0 as well; the result does not tell whether anything was cancelled.
  EXPECT_EQ(worker_->cancelTransactionTask(999999), 0);
  EXPECT_EQ(worker_->cancelTransactionTask(finished->getTransId()), 0);
  EXPECT_EQ(finished->getState(), openbdh::kTransStateFinished);
  EXPECT_EQ(running->getState(), openbdh::kTransStateRunning);
  worker_->handle();
  EXPECT_EQ(events_.count("cancel " + finishedId + " loud"), 0u);
  EXPECT_EQ(events_.count("destroy " + finishedId), 1u);
  EXPECT_TRUE(callback.errors.empty());
  EXPECT_EQ(events_.count("destroy " + runningId), 0u);

  // A created one can be cancelled before it ever starts.
  TestTransaction* created = submit({4096});
  const std::string createdId = id(created);
  worker_->cancelTransactionTask(created->getTransId());
  // One pass both cancels and destroys it. No init is recorded, so the cancellation is honoured
  // before the start would be.
  worker_->handle();
  EXPECT_EQ(events_.count("init " + createdId), 0u);
  EXPECT_EQ(events_.count("cancel " + createdId + " loud"), 1u);
  EXPECT_EQ(events_.count("destroy " + createdId), 1u);
}

TEST_F(TransactionWorkerTest, CancelAllRunsOnTheWorkerThreadInOnePass) {
  runLoop();
  std::vector<std::string> ids;
  // The ids can be read although the loop already runs, since nothing finishes these transactions
  // before the cancellation below.
  for (int i = 0; i < 3; ++i) ids.push_back(id(submit({4096})));
  mgr_.getUVLoop()->notifyUVChange();
  // Waits for all three starts, so that the cancellation meets transactions the worker thread has
  // already taken up.
  ASSERT_TRUE(events_.waitFor([&] {
    size_t inits = 0;
    for (const std::string& line : events_.lines) inits += line.rfind("init ", 0) == 0 ? 1 : 0;
    return inits == 3;
  }));
  worker_->cancelAllTransactionTask();
  mgr_.getUVLoop()->notifyUVChange();
  ASSERT_TRUE(events_.waitFor([&] {
    size_t destroyed = 0;
    for (const std::string& line : events_.lines) destroyed += line.rfind("destroy ", 0) == 0 ? 1 : 0;
    return destroyed == 3;
  }));
  // Read before the join: afterwards get_id() gives the empty id and the comparison at the end
  // would fail.
  const std::thread::id loopThread = thread_.get_id();
  mgr_.getUVLoop()->stopUVLoop();
  thread_.join();

  const std::vector<std::string> lines = events_.snapshot();
  // Starting values for the minimum and maximum. Should no cancellation be found, firstCancel
  // stays at the end and the last loop checks nothing, but the count above it has failed by then.
  size_t firstCancel = lines.size(), lastDestroy = 0;
  for (const std::string& tid : ids) {
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "cancel " + tid + " loud"), 1) << tid;
    const auto at = std::find(lines.begin(), lines.end(), "cancel " + tid + " loud");
    firstCancel = std::min(firstCancel, static_cast<size_t>(at - lines.begin()));
    const auto gone = std::find(lines.begin(), lines.end(), "destroy " + tid);
    ASSERT_NE(gone, lines.end());
    lastDestroy = std::max(lastDestroy, static_cast<size_t>(gone - lines.begin()));
  }
  // No loop iteration ended between the first cancellation and the last
  // destruction.
  for (size_t i = firstCancel; i <= lastDestroy; ++i) EXPECT_NE(lines[i], "pass") << i;
  // Read without a copy, which is fine only because the worker thread has been joined.
  ASSERT_EQ(events_.cancelThreads.size(), 3u);
  for (const std::thread::id& thread : events_.cancelThreads) EXPECT_EQ(thread, loopThread);
}

// One transaction has started and the other was not yet seen by any pass; the destructor treats
// both alike. "quiet" marks these cancellations, against "loud" for those asked for by a caller.
TEST_F(TransactionWorkerTest, DestructorCancelsQuietly) {
  const std::string first = id(submit({4096}));
  worker_->handle();
  const std::string second = id(submit({4096}));
  worker_.reset();
  EXPECT_EQ(events_.count("cancel " + first + " quiet"), 1u);
  EXPECT_EQ(events_.count("cancel " + second + " quiet"), 1u);
  EXPECT_EQ(events_.count("destroy " + first), 1u);
  EXPECT_EQ(events_.count("destroy " + second), 1u);
}

TEST_F(TransactionWorkerTest, EmptyListClearsTheCompressedPictures) {
  const fs::path folder = fs::path(::testing::TempDir()) / "bdh_compress_cache";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::vector<std::string> gone = {"a.jpg", "b.jpg"};
  // The names that must stay show the rule: the ending is matched with its case, and only at the
  // very end of the name.
  const std::vector<std::string> kept = {"c.png", "d.JPG", "e.jpg.txt"};
  for (const std::string& name : gone) std::ofstream(folder / name) << "x";
  for (const std::string& name : kept) std::ofstream(folder / name) << "x";
  // Clearing deletes real files, so the cache folder has to be one that belongs to this test.
  mgr_.setCacheDir(folder.string());

  EXPECT_EQ(worker_->workFlag(), openbdh::kTransWorkIdle);
  // An init code of -1 makes the start fail, the shortest way to a finished transaction.
  submit({100, openbdh::kCmdTypePicUp, -1});
  EXPECT_EQ(worker_->workFlag(), openbdh::kTransWorkPending);
  worker_->handle();  // the start fails
  worker_->handle();  // the finished transaction goes
  // The pass that drops the last transaction does not clear yet; the clearing belongs to the next
  // pass, the first to find the list empty.
  for (const std::string& name : gone) EXPECT_TRUE(fs::exists(folder / name)) << name;
  worker_->handle();  // the list is empty
  EXPECT_EQ(worker_->workFlag(), openbdh::kTransWorkDrained);
  for (const std::string& name : gone) EXPECT_FALSE(fs::exists(folder / name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(folder / name)) << name;

  // A folder that cannot be listed is logged.
  fs::remove_all(folder);
  // Another transaction has to come and go, so that the worker finds its list empty anew and tries
  // to list the missing folder.
  submit({100, openbdh::kCmdTypePicUp, -1});
  worker_->handle();
  worker_->handle();
  worker_->handle();
  EXPECT_EQ(logCount("scandir:" + folder.string() + " error:"), 1u);
}

TEST_F(TransactionWorkerTest, OutOfRangeStateIsLoggedEveryPassAndStays) {
  TestTransaction* odd = submit({4096});
  // 7 is a state the worker has no branch for: it neither advances nor removes the transaction and
  // logs one line per pass, two here.
  odd->setState(7);
  const std::string tid = id(odd);
  worker_->handle();
  worker_->handle();
  EXPECT_EQ(logCount("transaction[" + tid + "]'s state[7] is error\n"), 2u);
  EXPECT_EQ(events_.count("destroy " + tid), 0u);
  // Back to a known state before TearDown destroys the worker.
  odd->setState(openbdh::kTransStateFinished);
}

TEST_F(TransactionWorkerTest, AnswersReachTheirTransactionOrAreLogged) {
  TestTransaction* transaction = submit({4096});
  openbdh::BdhResponse answer;
  answer.result_code = -3;
  EXPECT_EQ(worker_->updateTransactionProgress(transaction->getTransId(), answer, nullptr), 0);
  EXPECT_EQ(events_.count("answer " + id(transaction) + " -3 -1"), 1u);
  // 4000000000 lies above 2147483647, where ids wrap, so no transaction can hold it. The call
  // still returns 0, and only the log tells that the answer found no owner.
  EXPECT_EQ(worker_->updateTransactionProgress(4000000000u, answer, nullptr), 0);
  EXPECT_EQ(logCount("cannot find transaction by the response transId:4000000000.\n"), 1u);
}

TEST_F(TransactionWorkerTest, FileSizeOrItsCodes) {
  const fs::path file = fs::path(::testing::TempDir()) / "bdh_size_probe.bin";
  std::ofstream(file, std::ios::binary) << std::string(12345, 'z');
  // One return value carries both the size and the error code, so callers must test for the code
  // before using it as a length.
  EXPECT_EQ(openbdh::TransactionWorker::getFileSize(file.string()), 12345);
  EXPECT_EQ(openbdh::TransactionWorker::getFileSize(file.string() + ".missing"),
            openbdh::kBdhErrFileUnreadable);
  fs::remove(file);
}

TEST_F(TransactionWorkerTest, InitHangsOnThePrepareHandle) {
  // The stop signal must exist before the loop runs, since TearDown ends the loop through it.
  ASSERT_EQ(mgr_.getUVLoop()->initUVStop(), 0);
  EXPECT_EQ(worker_->init(), 0);
  // libuv runs an active prepare handle once per loop iteration, just before it polls; this is how
  // passes come about without anyone calling handle().
  EXPECT_TRUE(uv_is_active(reinterpret_cast<uv_handle_t*>(mgr_.getUVLoop()->prepareHandle())));
  EXPECT_EQ(logCount("call uv_prepare_init succeed.\n"), 1u);
  // Closed by the stop signal when the loop runs; run it so nothing leaks.
  thread_ = std::thread(&openbdh::UVLoop::loop_run, mgr_.getUVLoop());
}

}  // namespace transworker_test
