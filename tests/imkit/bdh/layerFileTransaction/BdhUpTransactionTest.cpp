// The upload transaction on the manual clock, its worker driven by the test
// (no loop thread, a connection side that only keeps books): size limits by
// kind, recompression into the cache folder, resume offsets, segment reads,
// answers (progress, resend, success, empty addresses), failures,
// cancellation, the report header and exactly one outcome per upload.
#include "imkit/bdh/layerFileTransaction/BdhUpTransaction.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "imkit/bdh/layerFileTransaction/DataTransInfo.h"
#include "imkit/bdh/layerFileTransaction/RecompressPicture.h"
#include "imkit/bdh/layerFileTransaction/TransactionWorker.h"
#include "imkit/bdh/layerFileTransaction/VideoUploadInfo.h"
#include "imkit/bdh/layerRequest/BdhMgr.h"
#include "imkit/bdh/layerRequest/BdhResponse.h"
#include "imkit/bdh/layerRequest/RequestWorker.h"
#include "imkit/bdh/utils/MD5.h"
#include "imkit/bdh/utils/UVLoop.h"
#include "imkit/bdh/utils/TransReportStore.h"
#include "tests/imkit/bdh/BdhTestSupport.h"
#include "tests/imkit/bdh/layerFileTransaction/JpegFixtures.h"
#include "tests/imkit/imcore/src/TestEnv.h"

namespace bdhup_test {

namespace fs = std::filesystem;
using bdh_test_support::FakeConnMgr;
using bdh_test_support::RecordingCallback;
using openbdh::BdhUpTransaction;

// Bytes whose value tells their offset apart.
std::string patterned(size_t size) {
  // The factor 31 is odd, so 256 neighbouring bytes within a block are all different, and i / 4096
  // shifts each block by one more. Offsets 0, 4096 and 8192 therefore hold 0, 1 and 2, and a read
  // from the wrong block shows up in a comparison.
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + i / 4096) & 0xFF);
  return bytes;
}

// Gives the raw digest bytes, which is how the transaction keeps them; the report test converts
// them to hex itself.
std::string md5Of(const std::string& bytes) {
  openbdh::MD5 md5;
  md5.update(bytes);
  md5.final();
  return md5.getDigest();
}

// Tests reach a transaction in two ways. Those that submit to the worker need handle() to start,
// time out and drop it, and see results through the callback. Those that use make() hold a
// transaction that the worker does not list, so they call initTransaction, getSegment and
// onResponse themselves.
class BdhUpTransactionTest : public imcore::testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    StartCore();
    ASSERT_NE(mgr_.getUVLoop()->loop(), nullptr);
    worker_ = std::make_unique<openbdh::TransactionWorker>(&mgr_);
    // The book-keeping connection side goes in before anything is submitted, so that no request of
    // these tests can open a socket.
    worker_->getRequestWorker()->replaceConnMgrForTesting(std::make_unique<FakeConnMgr>());
    // The process id in the name keeps test processes that run side by side out of each other's
    // files.
    folder_ = fs::path(::testing::TempDir()) /
              ("bdh_up_transaction_test_" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // The worker has to go first: on its way out it cancels uploads that are still running and
    // calls their callbacks. callback_ is declared after worker_ and would already be destroyed if
    // this were left to the members' own destruction.
    worker_.reset();
    fs::remove_all(folder_);
    CoreTest::TearDown();
  }

  // A file of `size` patterned bytes, or a sparse one (zeros) for the
  // large sizes.
  std::string file(const std::string& name, uint64_t size, bool sparse = false) {
    const fs::path path = folder_ / name;
    if (sparse) {
      jpeg_fixtures::writeFile(path, "");
      // Growing an empty file sets its size without writing the bytes, so the cases of 50 MB and
      // more stay quick.
      fs::resize_file(path, size);
    } else {
      jpeg_fixtures::writeFile(path, patterned(static_cast<size_t>(size)));
    }
    return path.string();
  }
  std::unique_ptr<BdhUpTransaction> make(const std::string& path, uint32_t type, uint32_t level,
                                         int64_t resume,
                                         const openbdh::VideoUploadInfo* video = nullptr) {
    // The transaction is returned before initTransaction, so it has no block marks, size or digest
    // yet. All of these share callback_, and a test that needs to tell outcomes apart passes a
    // callback of its own.
    return std::make_unique<BdhUpTransaction>(
        worker_.get(), worker_->getRequestWorker(), openbdh::TransactionWorker::nextTransactionId(),
        path, 7, &callback_, type, level, resume, video);
  }
  // A descriptor of blocks `first` to `last` of the transaction.
  static std::unique_ptr<openbdh::DataTransInfo> blocks(BdhUpTransaction& t, uint32_t first,
                                                        uint32_t last) {
    // Stands in for a segment that was sent, so that an answer can be given for chosen blocks
    // without cutting or sending them. It has no offset, length or data, and points to the
    // transaction without owning it.
    auto info = std::make_unique<openbdh::DataTransInfo>();
    info->transaction = &t;
    info->first_block = first;
    info->last_block = last;
    info->valid = true;
    return info;
  }
  static openbdh::BdhResponse progressAnswer(uint64_t serverOffset) {
    openbdh::BdhResponse answer;
    answer.server_offset = serverOffset;
    return answer;
  }
  static openbdh::BdhResponse finishedAnswer(std::vector<openbdh::BdhUrlInfo> urls) {
    openbdh::BdhResponse answer;
    answer.finished = true;
    answer.file_id = "FILE-1";
    answer.pic_kind = 1000;
    answer.url_infos = std::move(urls);
    return answer;
  }
  // One entry per block of 4096 bytes, 1 for confirmed and 0 for still to be confirmed. A file of
  // 10000 bytes has three, the last of them 1808 bytes long.
  std::vector<uint8_t> marks(const BdhUpTransaction& t) {
    std::vector<uint8_t> out;
    for (int32_t b = 0; b < t.getBlockCount(); ++b) out.push_back(t.getBlockMark(b));
    return out;
  }
  std::string report(uint32_t transId) {
    return openbdh::TransReportStore::instance().getReport(transId);
  }
  size_t logCount(const std::string& text) {
    // The log is flushed before counting, so lines still on their way to the sink are not missed.
    EXPECT_TRUE(sink_->Flush());
    return sink_->CountContaining(text);
  }
  // The id given back by a worker submission, then one worker pass.
  uint32_t submitAndStart(const std::string& path, uint32_t type, uint32_t level, int64_t resume,
                          const openbdh::VideoUploadInfo* video = nullptr) {
    const uint32_t id =
        worker_->submitBdhUpTask(path, 7, &callback_, type, level, resume, video);
    worker_->handle();
    return id;
  }

  // The worker keeps a pointer to mgr_, so mgr_ is declared first and destroyed last.
  openbdh::BdhMgr mgr_;
  std::unique_ptr<openbdh::TransactionWorker> worker_;
  RecordingCallback callback_;
  fs::path folder_;
};

// Each limit is inclusive and is tried at its exact size and one byte above: 19, 20 and 50 MiB for
// picture, voice and file. For a video with part sizes, thumbnail and video must add up to the
// file size, as 1000 + 5000 = 6000 does and 6001 does not. With both parts zero that sum is not
// checked and the file limit applies, which is why the last case gives -998 and not -989.
TEST_F(BdhUpTransactionTest, SizeLimitsByKind) {
  struct LimitCase {
    const char* name;
    uint32_t type;
    uint64_t size;
    uint32_t thumb;
    uint32_t video;
    int32_t code;  // 0: accepted
    const char* text;
  };
  const LimitCase cases[] = {
      {"picture at its limit", openbdh::kUpTypePicture, 19922944, 0, 0, 0, ""},
      {"picture one byte over", openbdh::kUpTypePicture, 19922945, 0, 0, -998,
       "init Transaction failed. file too big."},
      {"voice at its limit", openbdh::kUpTypeVoice, 20971520, 0, 0, 0, ""},
      {"voice one byte over", openbdh::kUpTypeVoice, 20971521, 0, 0, -998,
       "init Transaction failed. file too big."},
      {"file at its limit", openbdh::kUpTypeFile, 52428800, 0, 0, 0, ""},
      {"file one byte over", openbdh::kUpTypeFile, 52428801, 0, 0, -998,
       "init Transaction failed. file too big."},
      {"video parts add up", openbdh::kUpTypeVideo, 6000, 1000, 5000, 0, ""},
      {"video parts one byte short", openbdh::kUpTypeVideo, 6001, 1000, 5000, -989,
       "init Transaction failed"},
      {"video without snapshot is a file", openbdh::kUpTypeVideo, 52428801, 0, 0, -998,
       "init Transaction failed. file too big."},
  };
  for (const LimitCase& c : cases) {
    RecordingCallback heard;
    const std::string path = file("limit.bin", c.size, true);
    openbdh::VideoUploadInfo video(path, 7);
    video.setThumbSize(c.thumb);
    video.setVideoSize(c.video);
    const uint32_t id = worker_->submitBdhUpTask(path, 7, &heard, c.type, 0, 0, &video);
    worker_->handle();
    if (c.code == 0) {
      // Progress alone tells the states apart here: 0 means listed and running, while an id that
      // is no longer listed gives 100.
      EXPECT_TRUE(heard.errors.empty()) << c.name;
      // Started: running, with no block confirmed yet.
      EXPECT_EQ(worker_->getTransactionProgress(id), 0) << c.name;
      // An accepted upload is cancelled within the same round because `heard` lives only that
      // long, and the worker would otherwise call a destroyed callback later.
      worker_->cancelTransactionTask(id);
      worker_->handle();
      ASSERT_EQ(heard.errors.size(), 1u) << c.name;
      EXPECT_EQ(heard.errors[0].first, -997) << c.name;
    } else {
      ASSERT_EQ(heard.errors.size(), 1u) << c.name;
      EXPECT_EQ(heard.errors[0].first, c.code) << c.name;
      EXPECT_EQ(heard.errors[0].second, c.text) << c.name;
      // A failed start sends no report.
      EXPECT_EQ(report(id), "") << c.name;
    }
    // A finished transaction stays listed until the following pass removes it, hence one more call
    // before the progress is read.
    worker_->handle();
    EXPECT_EQ(worker_->getTransactionProgress(id), 100) << c.name << ": not listed any more";
  }
  EXPECT_EQ(logCount("file " + (folder_ / "limit.bin").string() +
                     " is too big, type:0, size:19922945.\n"),
            1u);
  EXPECT_EQ(logCount("thunmbnail and video together, but size not correct. thumbsize:1000 "
                     "videosize:5000 filesize:6001\n"),
            1u);
}

// A file that cannot be opened fails during the start with its own code, and like the other failed
// starts it leaves no report behind.
TEST_F(BdhUpTransactionTest, MissingFileFailsTheStart) {
  const uint32_t id = submitAndStart((folder_ / "absent.jpg").string(), 0, 0, 0);
  ASSERT_EQ(callback_.errors.size(), 1u);
  EXPECT_EQ(callback_.errors[0], std::make_pair(-1000, std::string("init Transaction failed")));
  EXPECT_EQ(report(id), "");
}

// The offset is divided by 4096 and rounded down: 8192 confirms two blocks, 8191 only one.
// Progress is in whole percent of the bytes, so 8192 of 10000 gives 81 and 4096 gives 40. An
// offset of 20480 means five blocks where the file has three, and is ignored altogether. 12288
// lies past the file's end but is exactly three blocks, so it is accepted.
TEST_F(BdhUpTransactionTest, ResumeOffsetConfirmsWholeBlocksAtLevelZeroOnly) {
  const std::string path = file("resume.bin", 10000);
  struct ResumeCase {
    const char* name;
    uint32_t level;
    int64_t offset;
    std::vector<uint8_t> marks;
    int32_t progress;
    int32_t firstCut;  // -1: nothing to send
  };
  const ResumeCase cases[] = {
      {"two blocks at level 0", 0, 8192, {1, 1, 0}, 81, 2},
      {"ignored at level 1", 1, 8192, {0, 0, 0}, 0, 0},
      {"a part block counts down", 0, 8191, {1, 0, 0}, 40, 1},
      {"past the block count", 0, 20480, {0, 0, 0}, 0, 0},
      {"exactly every block", 0, 12288, {1, 1, 1}, 100, -1},
  };
  for (const ResumeCase& c : cases) {
    auto t = make(path, openbdh::kUpTypePicture, c.level, c.offset);
    EXPECT_EQ(t->getProgress(), 100) << c.name << ": no marks yet";
    ASSERT_EQ(t->initTransaction(), 0) << c.name;
    EXPECT_EQ(marks(*t), c.marks) << c.name;
    EXPECT_EQ(t->getProgress(), c.progress) << c.name;
    // The digest covers the whole file, however many blocks the resume offset has already
    // confirmed.
    EXPECT_EQ(t->getFileDigest(), md5Of(patterned(10000))) << c.name;
    openbdh::DataTransInfo cut;
    // When each block is confirmed there is nothing to cut, and the descriptor is left invalid.
    t->getSegment(cut);
    EXPECT_EQ(cut.valid, c.firstCut >= 0) << c.name;
    if (c.firstCut >= 0) {
      EXPECT_EQ(cut.first_block, static_cast<uint32_t>(c.firstCut)) << c.name;
      EXPECT_EQ(cut.transaction, t.get()) << c.name;
    }
  }
}

// With no segment to send no answer can come either, so neither a success nor a refusal would ever
// end these uploads. The timeout is what guarantees them an outcome.
TEST_F(BdhUpTransactionTest, NothingToSendEndsByTheTransactionTimeout) {
  struct IdleCase {
    const char* name;
    uint64_t size;
    int64_t resume;
  };
  const IdleCase cases[] = {{"every block resumed", 10000, 12288}, {"an empty file", 0, 0}};
  for (const IdleCase& c : cases) {
    RecordingCallback heard;
    const std::string path = file("idle.bin", c.size);
    const uint32_t id = worker_->submitBdhUpTask(path, 7, &heard, 0, 0, c.resume, nullptr);
    worker_->handle();
    ASSERT_TRUE(heard.errors.empty()) << c.name;
    // All eight requested places come back unused, which shows that neither upload produced a
    // request.
    EXPECT_EQ(worker_->getRequestWorker()->prepareRequests(8), 8u) << c.name << ": no segment";
    // The limit is exclusive: 600000 ms after the start the upload is still running, and one more
    // millisecond ends it on the next pass.
    clock_->advance(plat::millis(600000));
    worker_->handle();
    EXPECT_TRUE(heard.errors.empty()) << c.name << ": not after exactly 600000 ms";
    clock_->advance(plat::millis(1));
    worker_->handle();
    ASSERT_EQ(heard.errors.size(), 1u) << c.name;
    EXPECT_EQ(heard.errors[0], std::make_pair(-995, std::string("transaction timeout"))) << c.name;
    // rfind with position 0 matches at the start of the text only, so this checks the beginning of
    // the report.
    EXPECT_EQ(report(id).rfind("[{result:-995,", 0), 0u) << c.name << ": " << report(id);
    // One more pass takes the finished upload off the list while its callback still exists.
    worker_->handle();
  }
}

// A copy is sent only if it is smaller than the source; otherwise it stays in the cache folder
// unused and the source goes out. Level 0 makes no copy at all.
TEST_F(BdhUpTransactionTest, PicturesAreRecompressedIntoTheCacheFolderWhenSmaller) {
  const fs::path cache = folder_ / "cache";
  fs::create_directories(cache);
  mgr_.setCacheDir(cache.string());
  const std::string large = (folder_ / "large.jpg").string();
  jpeg_fixtures::writeFile(large, jpeg_fixtures::makeJpeg(2000, 1500, 95));
  // Grey, progressive and of quality 71: the colour copy at 70 is larger.
  const std::string tight = (folder_ / "tight.jpg").string();
  jpeg_fixtures::writeFile(tight, jpeg_fixtures::makeJpeg(1000, 800, 71, TJSAMP_GRAY,
                                                          TJFLAG_PROGRESSIVE));
  struct CompressCase {
    const char* name;
    std::string path;
    uint32_t level;
    bool copied;    // a copy is written
    bool smaller;   // and sent
  };
  const CompressCase cases[] = {
      {"level 1 shrinks", large, 1, true, true},
      {"level 2 shrinks less", large, 2, true, true},
      {"a copy not smaller is not sent", tight, 1, true, false},
      {"level 0 sends the source", large, 0, false, false},
  };
  for (const CompressCase& c : cases) {
    const uint64_t sourceSize = fs::file_size(c.path);
    auto t = make(c.path, openbdh::kUpTypePicture, c.level, 0);
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(t->initTransaction(), 0) << c.name;
    ::testing::internal::GetCapturedStdout();
    // The copy is named after the session id, so the expected path can only be built from the
    // transaction itself.
    const std::string expected =
        (cache / (std::to_string(t->getSessionId()) + ".jpg")).string();
    EXPECT_EQ(t->compressedPath(), c.copied ? expected : "") << c.name;
    EXPECT_EQ(fs::exists(expected), c.copied) << c.name;
    // Guards the fixture: if the copy of the tight picture came out smaller, the case would no
    // longer test what its name says. An equal size also counts as not smaller.
    if (c.copied && !c.smaller) {
      EXPECT_GE(fs::file_size(expected), sourceSize) << c.name << ": the fixture";
    }
    const std::string sent = c.smaller ? expected : c.path;
    EXPECT_EQ(t->uploadPath(), sent) << c.name;
    // Size and digest describe the file that is really sent, so they change with the copy, unlike
    // the name.
    EXPECT_EQ(t->getFileSize(), fs::file_size(sent)) << c.name;
    EXPECT_EQ(t->getFileDigest(), md5Of(jpeg_fixtures::readFile(sent))) << c.name;
    // The name sent is always the source's.
    EXPECT_EQ(t->getFileName(), fs::path(c.path).filename().string()) << c.name;
  }
  EXPECT_EQ(logCount("compress file " + tight + " to "), 1u);
}

TEST_F(BdhUpTransactionTest, FailedRecompressionSendsTheSource) {
  // The cache folder is set but never created, so opening the copy for writing fails. That costs
  // the upload nothing but the compression: no error reaches the callback and the transaction runs
  // on with the source.
  mgr_.setCacheDir((folder_ / "absent").string());
  const std::string path = (folder_ / "small.jpg").string();
  jpeg_fixtures::writeFile(path, jpeg_fixtures::makeJpeg(640, 480, 95));
  ::testing::internal::CaptureStdout();
  const uint32_t id = submitAndStart(path, openbdh::kUpTypePicture, 1, 0);
  ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(callback_.errors.empty());
  EXPECT_EQ(worker_->getTransactionProgress(id), 0);
  EXPECT_EQ(logCount("compress pic[" + path + "] error:-21[Error: open dst file[" +
                     (folder_ / "absent").string() + "/"),
            1u);
}

// The first cut takes blocks 0 and 1, bytes 0 to 8191, so the second starts at 8192 and holds the
// remaining 1808 bytes. The digest of a segment covers its own bytes, not the file's.
TEST_F(BdhUpTransactionTest, SegmentBytesAndDigestComeFromTheUploadFile) {
  const std::string path = file("data.bin", 10000);
  auto t = make(path, openbdh::kUpTypeFile, 1, 0);
  ASSERT_EQ(t->initTransaction(), 0);
  openbdh::DataTransInfo info;
  t->getSegment(info);
  t->getSegment(info);  // the second cut replaces the first
  ASSERT_TRUE(info.valid);
  const uint8_t* data = nullptr;
  uint64_t length = 0;
  ASSERT_EQ(info.getData(&data, &length), 0);
  const std::string expected = patterned(10000).substr(8192);
  ASSERT_EQ(length, expected.size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), length), expected);
  EXPECT_EQ(info.digest, md5Of(expected));

  // A run past the file's end cannot be read.
  info.offset = 9000;
  info.length = 4000;
  // 9000 + 4000 reaches past the 10000 bytes of the file. The read fails as a whole instead of
  // giving the 1000 bytes that exist, and both the pointer and the buffer are cleared so that no
  // earlier data can be sent by mistake.
  EXPECT_EQ(info.getData(&data, &length), -996);
  EXPECT_EQ(data, nullptr);
  EXPECT_TRUE(info.data.empty());
  EXPECT_EQ(logCount("read file error["), 1u);
}

// Once all blocks are confirmed by answers and the server has still not finished, its offset
// decides what goes again: marks from offset / 4096 onwards are cleared. Until then the offset is
// not used to take marks back.
TEST_F(BdhUpTransactionTest, ProgressAnswersConfirmBlocksAndResendWhatTheServerLacks) {
  const std::string path = file("progress.bin", 10000);
  auto t = make(path, openbdh::kUpTypeFile, 1, 0);
  ASSERT_EQ(t->initTransaction(), 0);
  openbdh::BdhResponse early = progressAnswer(8192);
  EXPECT_EQ(t->onResponse(early, blocks(*t, 0, 1).get()), 0);
  EXPECT_EQ(callback_.progress, std::vector<uint32_t>({81}));
  EXPECT_EQ(marks(*t), std::vector<uint8_t>({1, 1, 0}));

  // Everything sent, the server holds 4096 bytes: blocks 1 and 2 go again.
  openbdh::BdhResponse lacking = progressAnswer(4096);
  EXPECT_EQ(t->onResponse(lacking, blocks(*t, 2, 2).get()), 0);
  // The 100 is reported before the marks are cleared, so the callback can hear 100 while the real
  // progress falls back to 40.
  EXPECT_EQ(callback_.progress, std::vector<uint32_t>({81, 100}));
  EXPECT_EQ(marks(*t), std::vector<uint8_t>({1, 0, 0}));
  EXPECT_EQ(logCount("client send all, but server not got all. resend from 1\n"), 1u);
  openbdh::DataTransInfo again;
  t->getSegment(again);
  ASSERT_TRUE(again.valid);
  EXPECT_EQ(again.first_block, 1u);
  EXPECT_EQ(again.last_block, 2u);
  EXPECT_EQ(t->getProgress(), 40);

  // The server claims the whole file yet has not finished: the last block.
  openbdh::BdhResponse whole = progressAnswer(10000);
  // 10000 / 4096 rounds down to 2, so the last block is sent again even though the server claims
  // to have all bytes. That gives the server another chance to answer that it has finished.
  t->onResponse(whole, blocks(*t, 1, 2).get());
  EXPECT_EQ(marks(*t), std::vector<uint8_t>({1, 1, 0}));
  EXPECT_EQ(logCount("client send all, but server not got all. resend from 2\n"), 1u);
  EXPECT_TRUE(callback_.errors.empty());
  EXPECT_EQ(callback_.successes, 0);
}

// The answer names blocks 2 to 5 of a file with three. Block 2 is still confirmed and the rest is
// dropped, so the marks are not written past their end. Progress becomes 1808 * 100 / 10000 = 18.
TEST_F(BdhUpTransactionTest, BlocksPastTheEndAreLoggedAndClipped) {
  const std::string path = file("clip.bin", 10000);
  auto t = make(path, openbdh::kUpTypeFile, 1, 0);
  ASSERT_EQ(t->initTransaction(), 0);
  openbdh::BdhResponse answer = progressAnswer(0);
  t->onResponse(answer, blocks(*t, 2, 5).get());
  EXPECT_EQ(logCount("update dot status error, start:2, end:5, bitmap length:3\n"), 1u);
  EXPECT_EQ(marks(*t), std::vector<uint8_t>({0, 0, 1}));
  // The last block counts with its own 1808 bytes.
  EXPECT_EQ(callback_.progress, std::vector<uint32_t>({18}));
}

// The finished flag ends the upload even though block 2 was never confirmed here. Success needs at
// least one address record and none without an address; a single empty one fails the whole upload
// with -983.
TEST_F(BdhUpTransactionTest, FinishedAnswersSucceedOnlyWithEveryAddress) {
  const std::string path = file("done.bin", 10000);
  openbdh::BdhUrlInfo full{1, "http://127.0.0.1/stored/a", 10000, 640, 480};
  openbdh::BdhUrlInfo thumb{2, "http://127.0.0.1/stored/b", 900, 198, 149};
  openbdh::BdhUrlInfo empty{4, "", 0, 0, 0};
  struct DoneCase {
    const char* name;
    std::vector<openbdh::BdhUrlInfo> urls;
    int32_t result;
    const char* line;
  };
  const DoneCase cases[] = {
      {"every record with an address", {full, thumb}, 0, "type:2, url:http://127.0.0.1/stored/b, "
                                                        "size:900, width:198, height:149\n"},
      {"no download record", {}, -983, "upload success, but no download url. transId:"},
      {"a record without address", {full, empty}, -983, "upload success, but type:4 has no url."},
  };
  for (const DoneCase& c : cases) {
    RecordingCallback heard;
    auto t = std::make_unique<BdhUpTransaction>(
        worker_.get(), worker_->getRequestWorker(),
        openbdh::TransactionWorker::nextTransactionId(), path, 7, &heard,
        openbdh::kUpTypePicture, 0, 0, nullptr);
    ASSERT_EQ(t->initTransaction(), 0);
    // The report is sent as a request of its own, so the number of waiting requests grows by one
    // for a success and a failure alike.
    const size_t logsBefore = worker_->getRequestWorker()->waitingCount();
    openbdh::BdhResponse answer = finishedAnswer(c.urls);
    EXPECT_EQ(t->onResponse(answer, blocks(*t, 0, 1).get()), 0);
    EXPECT_EQ(t->getState(), openbdh::kTransStateFinished) << c.name;
    EXPECT_GE(logCount(c.line), 1u) << c.name;
    const std::string text = report(t->getTransId());
    EXPECT_EQ(text.rfind("[{result:" + std::to_string(c.result) + ",costtime:", 0), 0u)
        << c.name << ": " << text;
    EXPECT_EQ(text.substr(text.size() - 2), "}]") << c.name;
    EXPECT_EQ(worker_->getRequestWorker()->waitingCount(), logsBefore + 1) << c.name
                                                                           << ": the report goes";
    if (c.result == 0) {
      EXPECT_TRUE(heard.errors.empty()) << c.name;
      ASSERT_EQ(heard.successes, 1) << c.name;
      EXPECT_EQ(heard.progress.back(), 100u) << c.name;
      const openbdh::DownloadInfo& info = heard.infos.at(0);
      EXPECT_EQ(info.file_id, "FILE-1");
      EXPECT_EQ(info.pic_format, 1000u);
      ASSERT_EQ(info.entries.size(), 2u);
      EXPECT_EQ(info.entries[1].type, 2u);
      EXPECT_EQ(info.entries[1].url, thumb.url);
      EXPECT_EQ(info.entries[1].size, 900u);
      EXPECT_EQ(info.entries[1].width, 198u);
      EXPECT_EQ(info.entries[1].height, 149u);
    } else {
      EXPECT_EQ(heard.successes, 0) << c.name;
      // A finished answer without addresses is turned into a failure before any progress is
      // reported, so the callback never hears 100 for it.
      EXPECT_TRUE(heard.progress.empty()) << c.name;
      ASSERT_EQ(heard.errors.size(), 1u) << c.name;
      EXPECT_EQ(heard.errors[0],
                std::make_pair(-983, std::string("upload success but url is empty")))
          << c.name;
    }
    // Whatever comes later changes nothing.
    openbdh::BdhResponse late;
    late.result_code = 5;
    // A late refusal, a timeout and a cancel arrive after the outcome. Each would normally report
    // an error of its own, and the finished state is what keeps the count at one.
    t->onResponse(late, nullptr);
    t->onTransFail(-995, "transaction timeout");
    t->cancel(false);
    EXPECT_EQ(heard.outcomes(), 1u) << c.name;
  }
}

TEST_F(BdhUpTransactionTest, ReportHeaderGoesInFrontOfTheRequestLines) {
  const std::string path = file("report.bin", 10000);
  auto t = make(path, openbdh::kUpTypeFile, 1, 0);
  ASSERT_EQ(t->initTransaction(), 0);
  const uint32_t id = t->getTransId();
  // The request line is stored while the upload runs, before result and cost time are known. The
  // header is built at the end and put in front of it, and the line comes out as 11_0_5_1; inside
  // seg_info.
  openbdh::TransReportStore::instance().append(id, false, "%u_%d_%llu_%llu;", 11u, 0, 5ull, 1ull);
  clock_->advance(plat::millis(250));
  openbdh::BdhResponse refused;
  refused.result_code = 120;
  refused.error_text = "refused";
  EXPECT_EQ(t->onResponse(refused, blocks(*t, 0, 1).get()), 0);
  ASSERT_EQ(callback_.errors.size(), 1u);
  EXPECT_EQ(callback_.errors[0], std::make_pair(120, std::string("refused")));
  // Times and session id are read back from the transaction, since they differ from run to run;
  // the other values are fixed by the test. The clock was moved by 250 ms beforehand so that the
  // cost is not trivially zero.
  const std::string expected =
      "[{result:120,costtime:" + std::to_string(t->getEndTick() - t->getStartTick()) +
      ",compress_time:0,event_time:" + std::to_string(t->getStartTime()) +
      ",filetype:2,busi_id:7,session_id:" + std::to_string(t->getSessionId()) +
      ",filesize:10000,filemd5:" + openbdh::MD5::toHexUpper(md5Of(patterned(10000))) +
      ",apn:0,file_path:" + path + ",seg_info:11_0_5_1;}]";
  EXPECT_EQ(report(id), expected);
}

// Quiet concerns the report alone: the callback hears -997 in both cases, but a quiet cancel
// stores no report and queues no request for it. A second cancel is ignored.
TEST_F(BdhUpTransactionTest, CancelReportsOnceAndOnlyALoudOneSendsTheReport) {
  const std::string path = file("cancel.bin", 10000);
  for (bool quiet : {true, false}) {
    RecordingCallback heard;
    const size_t waitingBefore = worker_->getRequestWorker()->waitingCount();
    auto t = std::make_unique<BdhUpTransaction>(
        worker_.get(), worker_->getRequestWorker(),
        openbdh::TransactionWorker::nextTransactionId(), path, 7, &heard, openbdh::kUpTypeFile,
        1, 0, nullptr);
    ASSERT_EQ(t->initTransaction(), 0);
    EXPECT_EQ(t->cancel(quiet), 0);
    ASSERT_EQ(heard.errors.size(), 1u);
    EXPECT_EQ(heard.errors[0], std::make_pair(-997, std::string("task is canceled")));
    EXPECT_EQ(t->getState(), openbdh::kTransStateFinished);
    EXPECT_EQ(report(t->getTransId()).empty(), quiet);
    EXPECT_EQ(worker_->getRequestWorker()->waitingCount(), waitingBefore + (quiet ? 0 : 1));
    t->cancel(quiet);
    EXPECT_EQ(heard.outcomes(), 1u);
  }
}

// Destroying the worker cancels what it still lists. The first upload was refused and awaits
// removal, so it is on that list but must not be told again; the second is running and gets its
// -997.
TEST_F(BdhUpTransactionTest, WorkerShutdownGivesAFinishedUploadNoSecondOutcome) {
  const std::string path = file("shutdown.bin", 10000);
  RecordingCallback done;
  RecordingCallback running;
  const uint32_t first = worker_->submitBdhUpTask(path, 7, &done, 1, 1, 0, nullptr);
  worker_->submitBdhUpTask(path, 7, &running, 1, 1, 0, nullptr);
  worker_->handle();
  openbdh::BdhResponse refused;
  refused.result_code = 3;
  worker_->updateTransactionProgress(first, refused, nullptr);
  ASSERT_EQ(done.errors.size(), 1u);
  // The finished one is still listed until the next pass.
  worker_.reset();
  EXPECT_EQ(done.outcomes(), 1u);
  ASSERT_EQ(running.errors.size(), 1u);
  EXPECT_EQ(running.errors[0].first, -997);
}

TEST_F(BdhUpTransactionTest, SubmissionLogsAndSetsTheCommandType) {
  const std::string path = file("kinds.bin", 100);
  struct KindCase {
    uint32_t type;
    uint32_t commandType;
  };
  const KindCase cases[] = {{0, openbdh::kCmdTypePicUp},
                            {1, openbdh::kCmdTypeFileUp},
                            {2, openbdh::kCmdTypeVideoUp},
                            {3, openbdh::kCmdTypePttUp}};
  for (const KindCase& c : cases) {
    // The command type is settled in the constructor, so no start is needed to read it.
    auto t = make(path, c.type, 0, 0);
    EXPECT_EQ(t->getCommandType(), c.commandType) << c.type;
  }
  // An unknown type is logged during construction and does not stop the transaction from being
  // created.
  auto odd = make(path, 9, 0, 0);
  EXPECT_EQ(logCount("invalid bdh_type:9\n"), 1u);
  // Transactions from make() bypass the worker and write no submission line, so this single
  // submission accounts for the counts of one below.
  const uint32_t id = worker_->submitBdhUpTask(path, 7, &callback_, 3, 0, 0, nullptr);
  EXPECT_EQ(logCount("submit bdh up task, busiId:7, tranId:" + std::to_string(id) +
                     ", sessionId:"),
            1u);
  EXPECT_EQ(logCount(", type:3, lever:0, path:" + path + "\n"), 1u);
}

// Both slash and backslash separate, and whichever comes last counts, so mixed/x\y.amr gives
// y.amr. A path without a separator is its own name, and one that ends in a separator gives an
// empty name.
TEST(BdhUpFileName, AfterTheLastSeparator) {
  const std::pair<const char*, const char*> cases[] = {
      {"/a/b/c.jpg", "c.jpg"}, {"a\\b\\v.mp4", "v.mp4"}, {"mixed/x\\y.amr", "y.amr"},
      {"plain", "plain"},      {"/ends/", ""},
  };
  for (const auto& [path, name] : cases) {
    // The name is taken from the path text in the constructor, so neither a worker nor a callback
    // nor an existing file is needed.
    BdhUpTransaction t(nullptr, nullptr, 1, path, 7, nullptr, openbdh::kUpTypeFile, 0, 0,
                       nullptr);
    EXPECT_EQ(t.getFileName(), name) << path;
  }
}

}  // namespace bdhup_test
