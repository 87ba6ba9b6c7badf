// Uploads against the loopback big-data server, the engine's loop on its own
// thread: each case of the table sets the server's faults, submits one
// upload and checks that the callback hears exactly one outcome, what the
// server stored, and the transfer report it received.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "imkit/bdh/layerFileTransaction/BdhUpTransaction.h"
#include "imkit/bdh/layerFileTransaction/VideoUploadInfo.h"
#include "imkit/bdh/utils/MD5.h"
#include "testnet/bdhserver/BdhServer.h"
#include "tests/imkit/bdh/BdhTestSupport.h"
#include "tests/imkit/bdh/layerConnection/ConnectionTestSupport.h"
#include "tests/imkit/bdh/layerFileTransaction/JpegFixtures.h"

namespace bdhupwire_test {

namespace fs = std::filesystem;

std::string digestOf(const std::string& bytes) {
  openbdh::MD5 md5;
  md5.update(bytes);
  md5.final();
  return md5.getDigest();
}

struct WireCase {
  const char* name;
  uint32_t type;
  size_t size;
  std::vector<testnet::BdhFault> faults;
  // The server is told to read again once it has paused.
  bool resumeAfterPause = false;
  // 0: the upload succeeds; else the server's refusal code reaches onError.
  int32_t error = 0;
  // The server read more data requests than the file has segments.
  bool resends = false;
  // A line the client logs on the way (empty: none looked for).
  const char* clientLog = "";
};

void PrintTo(const WireCase& c, std::ostream* os) { *os << c.name; }

testnet::BdhFault fault(testnet::BdhFaultKind kind, const char* command) {
  testnet::BdhFault made;
  made.kind = kind;
  made.command = command;
  return made;
}

testnet::BdhFault closeAt(uint32_t frames) {
  testnet::BdhFault made = fault(testnet::BdhFaultKind::CloseAfterFrames, "IMBDH.PicUp");
  made.frames = frames;
  return made;
}

testnet::BdhFault refuse(uint64_t offset, bool noRetry) {
  testnet::BdhFault made = fault(testnet::BdhFaultKind::RefuseSegment, "IMBDH.PicUp");
  made.offset = offset;
  made.noRetry = noRetry;
  return made;
}

testnet::BdhFault fewer(uint64_t bytes) {
  testnet::BdhFault made = fault(testnet::BdhFaultKind::ReportFewerBytes, "IMBDH.PicUp");
  made.bytes = bytes;
  return made;
}

const WireCase kWireCases[] = {
    {"CleanPicture", openbdh::kUpTypePicture, 3 * 8192 + 1000, {}},
    // The closed frame's bytes were taken in: whether it goes again depends
    // on which answer finds the file whole first.
    {"ConnectionDroppedMidUpload", openbdh::kUpTypePicture, 3 * 8192 + 1000, {closeAt(2)}, false,
     0, false, "read tcp error:"},
    {"RefusedSegmentMayBeRetried", openbdh::kUpTypePicture, 3 * 8192 + 1000,
     {refuse(8192, false)}, false, 0, true},
    {"PausedReads", openbdh::kUpTypePicture, 3 * 8192 + 1000,
     {fault(testnet::BdhFaultKind::PauseReading, "IMBDH.PicUp")}, true},
    // One segment: its answer, which would finish, says the server lacks
    // the last 4096 bytes, so the client sends them again.
    {"ServerLacksData", openbdh::kUpTypePicture, 5000, {fewer(4096)}, false, 0, true,
     "client send all, but server not got all. resend from 0\n"},
    {"RefusedSegmentNoRetry", openbdh::kUpTypePicture, 3 * 8192 + 1000, {refuse(0, true)}, false,
     testnet::kBdhRefusedByFault},
    {"VideoWithSnapshot", openbdh::kUpTypeVideo, 3 * 8192 + 1000, {}},
    {"File", openbdh::kUpTypeFile, 8192, {}},
    {"Voice", openbdh::kUpTypeVoice, 4097, {}},
};

constexpr uint32_t kSnapshotBytes = 1000;

const char* commandOf(uint32_t type) {
  switch (type) {
    case openbdh::kUpTypeFile: return "IMBDH.FileUp";
    case openbdh::kUpTypeVideo: return "IMBDH.VideoUp";
    case openbdh::kUpTypeVoice: return "IMBDH.PttUp";
    default: return "IMBDH.PicUp";
  }
}

class BdhUpWireTest : public bdh_connection_support::LoopbackEngineTest,
                      public ::testing::WithParamInterface<WireCase> {
 protected:
  void TearDown() override {
    LoopbackEngineTest::TearDown();
    fs::remove_all(folder_);
  }
  std::string writeSource(size_t size) {
    folder_ = fs::path(::testing::TempDir()) / ("bdh_up_wire_" + std::string(GetParam().name) +
                                                "_" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 977) & 0xFF);
    jpeg_fixtures::writeFile(folder_ / "source.bin", bytes);
    return bytes;
  }
  // The data requests the server read for this upload.
  std::vector<testnet::BdhRequestRecord> dataRecords(const std::string& command) {
    std::vector<testnet::BdhRequestRecord> out;
    for (const auto& r : server_.requests()) {
      if (r.command == command) out.push_back(r);
    }
    return out;
  }

  fs::path folder_;
};

TEST_P(BdhUpWireTest, OneOutcomeStoredFileAndReport) {
  const WireCase& c = GetParam();
  for (const testnet::BdhFault& f : c.faults) server_.addFault(f);
  const std::string source = writeSource(c.size);
  const std::string path = (folder_ / "source.bin").string();
  openbdh::VideoUploadInfo video(path, 2);
  video.setThumbSize(kSnapshotBytes);
  video.setVideoSize(static_cast<uint32_t>(c.size - kSnapshotBytes));
  bdh_test_support::RecordingCallback callback;
  worker_->submitBdhUpTask(path, 2, &callback, c.type, 0, 0, &video);
  mgr_.getUVLoop()->notifyUVChange();

  if (c.resumeAfterPause) {
    ASSERT_TRUE(imcore::testing::PollUntil([&] {
      for (const std::string& line : server_.logLines()) {
        if (line.find("pausing reads on connection") != std::string::npos) return true;
      }
      return false;
    }));
    server_.resumeReading();
  }
  ASSERT_TRUE(callback.waitOutcome());
  // The report follows the outcome.
  ASSERT_TRUE(imcore::testing::PollUntil([&] { return !server_.logTexts().empty(); }));
  if (*c.clientLog != '\0') {
    EXPECT_TRUE(waitLog(c.clientLog)) << c.clientLog;
  }
  stopLoop();
  worker_.reset();
  EXPECT_EQ(callback.outcomes(), 1u);

  const std::vector<testnet::BdhRequestRecord> records = dataRecords(commandOf(c.type));
  ASSERT_FALSE(records.empty());
  if (c.resends) {
    EXPECT_GT(records.size(), (c.size + 8191) / 8192);
  }
  const std::vector<testnet::BdhStoredFile> stored = server_.storedFiles();
  int32_t result = 0;
  if (c.error == 0) {
    ASSERT_TRUE(callback.errors.empty()) << callback.errors[0].first << " "
                                         << callback.errors[0].second;
    ASSERT_EQ(callback.successes, 1);
    EXPECT_EQ(callback.progress.back(), 100u);
    const openbdh::DownloadInfo& info = callback.infos.at(0);
    EXPECT_FALSE(info.file_id.empty());
    ASSERT_FALSE(info.entries.empty());
    std::string held;
    if (c.type == openbdh::kUpTypeVideo) {
      ASSERT_EQ(stored.size(), 2u);
      for (const auto& file : stored) {
        if (file.kind == testnet::BdhFileKind::Snapshot) held = file.bytes + held;
        if (file.kind == testnet::BdhFileKind::Video) held += file.bytes;
      }
      ASSERT_EQ(info.entries.size(), 2u);
      EXPECT_EQ(info.entries[0].size, c.size - kSnapshotBytes);
      EXPECT_EQ(info.entries[1].size, kSnapshotBytes);
    } else {
      ASSERT_EQ(stored.size(), 1u);
      held = stored[0].bytes;
      EXPECT_EQ(stored[0].uuid, info.file_id);
    }
    EXPECT_EQ(digestOf(held), digestOf(source));
  } else {
    ASSERT_EQ(callback.successes, 0);
    ASSERT_EQ(callback.errors.size(), 1u);
    const testnet::BdhRequestRecord* refused = nullptr;
    for (const auto& r : records) {
      if (r.result == c.error) refused = &r;
    }
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(callback.errors[0].first, c.error);
    EXPECT_EQ(callback.errors[0].second, refused->error);
    EXPECT_FALSE(refused->error.empty());
    EXPECT_TRUE(stored.empty());
    result = c.error;
  }

  const std::vector<std::string> reports = server_.logTexts();
  ASSERT_EQ(reports.size(), 1u);
  const std::string& text = reports[0];
  EXPECT_EQ(text.rfind("[{result:" + std::to_string(result) + ",", 0), 0u) << text;
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "}]") << text;
  EXPECT_NE(text.find(",file_path:" + path + ",seg_info:"), std::string::npos) << text;
  const size_t from = text.find("seg_info:") + 9;
  const std::string lines = text.substr(from, text.size() - 2 - from);
  const std::regex line("(\\d+)_(-?\\d+)_(\\d+)_(\\d+);");
  std::set<uint32_t> sentSeqs;
  for (const auto& r : records) sentSeqs.insert(r.seq);
  size_t count = 0;
  std::string rest = lines;
  std::smatch match;
  while (std::regex_search(rest, match, line, std::regex_constants::match_continuous)) {
    EXPECT_EQ(sentSeqs.count(static_cast<uint32_t>(std::stoul(match[1]))), 1u) << match[0];
    ++count;
    rest = match.suffix();
  }
  EXPECT_EQ(rest, "") << "not a request line: " << text;
  // At least the answer that ended the upload, at most one per request read.
  EXPECT_GE(count, 1u);
  EXPECT_LE(count, records.size());
  // The answer that ended the upload has its line (a resend the server
  // answered after the end may not).
  size_t endings = 0;
  for (const auto& r : records) {
    const bool ending = c.error == 0 ? r.finished : r.result == c.error;
    const std::string ended =
        std::to_string(r.seq) + "_" + std::to_string(c.error == 0 ? 0 : -c.error) + "_";
    if (ending && lines.find(ended) != std::string::npos) ++endings;
  }
  EXPECT_GE(endings, 1u) << text;
}

INSTANTIATE_TEST_SUITE_P(Faults, BdhUpWireTest, ::testing::ValuesIn(kWireCases),
                         [](const ::testing::TestParamInfo<WireCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace bdhupwire_test
