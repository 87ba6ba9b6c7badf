// The public message read on the main thread while another thread changes
// the shared core node the way the core's queues do: a local save (sender
// and status), the server's seq and time, an upload's picture addresses
// and a removal. Every read must show one whole value that was written.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "imkit/Vossa/source/ZELElem.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "imkit/imcore/src/SessionType.h"
#include "imkit/imcore/src/msg/MsgNode.h"
#include "imkit/imcore/src/msg_send_task/UploadTask.h"
#include "tests/imkit/Vossa/source/ElemTestSupport.h"

namespace {

using elemtest::ElemTest;

// Server times the writer gives are kTimeBase + round: far below any
// client time, so a read tells the two apart.
constexpr int64_t kTimeBase = 1000;
constexpr auto kReadFor = std::chrono::milliseconds(200);

// Long enough to live on the heap: a read of a half-assigned text shows.
const std::string kSenders[2] = {std::string(64, 'a'), std::string(64, 'b')};

std::string Url(const char* kind, uint64_t round) {
  return std::string("http://pic/") + kind + "/" + std::to_string(round);
}

// The addresses an upload of one round answers.
openbdh::DownloadInfo UploadOfRound(uint64_t round) {
  openbdh::DownloadInfo info;
  info.file_id = "id-" + std::to_string(round);
  const char* kinds[] = {"o", "t", "l"};
  const uint32_t types[] = {1, 2, 4};
  for (int i = 0; i < 3; ++i) {
    openbdh::DownloadEntry entry;
    entry.type = types[i];
    entry.url = Url(kinds[i], round);
    entry.size = static_cast<uint32_t>(round);
    info.entries.push_back(entry);
  }
  return info;
}

// "" when the picture is one whole upload (or none yet), else what is wrong.
std::string CheckPicture(const std::shared_ptr<ZELElem>& elem) {
  auto image = std::dynamic_pointer_cast<ZELImageElem>(elem);
  if (!image) return "no picture element";
  if (image->imageList.empty()) return "";
  if (image->imageList.size() != 3) return "versions: " + std::to_string(image->imageList.size());
  const int64_t round = image->imageList[0]->size;
  const std::string id = "id-" + std::to_string(round);
  const char* kinds[] = {"o", "t", "l"};
  const char* prefixes[] = {"1_", "2_", "4_"};
  for (int i = 0; i < 3; ++i) {
    const ZELImage& version = *image->imageList[i];
    if (version.size != round || version.uuid != std::optional<std::string>(prefixes[i] + id) ||
        version.url != std::optional<std::string>(Url(kinds[i], static_cast<uint64_t>(round)))) {
      return "version " + std::to_string(i) + " of round " + std::to_string(round) + ": " +
             version.uuid.value_or("(none)") + " " + version.url.value_or("(none)");
    }
  }
  return "";
}

class MessageSharingTest : public ElemTest {};

TEST_F(MessageSharingTest, ReadsWhileTheCoreWritesSeeOnlyWholeValues) {
  ZELMessage msg;
  auto picture = std::make_shared<ZELImageElem>();
  picture->path = "/tmp/picture.jpg";
  ASSERT_EQ(msg.addElem(picture), kAddElemAdded);
  const int64_t clientTime = msg.timestamp();
  const uint64_t rand = msg.getMessage().rand();
  const uint64_t firstSeq = msg.getMessage().seq();
  ASSERT_GT(clientTime, kTimeBase + 1000000);
  std::shared_ptr<imcore::SessionNode> group = Conversation(imcore::kGroupSession, "g1");
  // A group message's unique id is its seq and rand, read in one step.
  msg.getMessagePtr()->GetMsgNode()->SetSession(group);

  std::atomic<bool> stop{false};
  std::atomic<uint64_t> rounds{0};
  std::thread core([&] {
    const imcore::Msg handle = msg.getMessage();
    for (uint64_t round = 1; !stop.load(); ++round) {
      group->SaveMsg(handle, kSenders[round % 2], 0);
      group->UpdateMsg(handle, round, static_cast<uint64_t>(kTimeBase) + round);
      const openbdh::DownloadInfo info = UploadOfRound(round);
      imcore::UploadTask::ApplyUploadResult(imcore::kTransFilePic, handle, 0, "", &info);
      if (round % 3 == 0) imcore::Msg(handle).remove();
      rounds.store(round);
    }
  });

  std::string bad;
  uint64_t reads = 0;
  const auto until = std::chrono::steady_clock::now() + kReadFor;
  while (bad.empty() && std::chrono::steady_clock::now() < until) {
    const std::string sender = msg.sender();
    const int64_t status = msg.status();
    const int64_t time = msg.timestamp();
    const uint64_t unique = msg.uniqueId();
    const std::string elem = CheckPicture(msg.getElem(0));
    // Read after the values: every round seen is at most this one.
    const uint64_t written = rounds.load() + 1;
    const uint64_t seq = unique >> 32;
    if (!sender.empty() && sender != kSenders[0] && sender != kSenders[1]) {
      bad = "sender of " + std::to_string(sender.size()) + " bytes";
    } else if (status != 1 && status != 2 && status != 4) {
      bad = "status " + std::to_string(status);
    } else if (time != clientTime && (time <= kTimeBase || time > kTimeBase + int64_t(written))) {
      bad = "time " + std::to_string(time);
    } else if ((unique & 0xFFFFFFFFull) != rand || (seq != firstSeq && seq > written)) {
      bad = "unique id " + std::to_string(unique);
    } else if (!elem.empty()) {
      bad = elem;
    }
    ++reads;
  }
  stop.store(true);
  core.join();

  const uint64_t last = rounds.load();
  RecordProperty("reads", std::to_string(reads));
  RecordProperty("rounds", std::to_string(last));
  EXPECT_EQ(bad, "") << "after " << reads << " reads";
  ASSERT_GT(last, 0u);
  EXPECT_GT(reads, 0u);
  // Once the writer is done the message shows its last round.
  EXPECT_EQ(msg.sender(), kSenders[last % 2]);
  EXPECT_EQ(msg.status(), last % 3 == 0 ? 4 : 2);
  EXPECT_EQ(msg.timestamp(), kTimeBase + static_cast<int64_t>(last));
  EXPECT_EQ(msg.uniqueId(), (last << 32) | rand);
  auto image = std::dynamic_pointer_cast<ZELImageElem>(msg.getElem(0));
  ASSERT_TRUE(image);
  ASSERT_EQ(image->imageList.size(), 3u);
  EXPECT_EQ(image->imageList[0]->uuid, std::optional<std::string>("1_id-" + std::to_string(last)));
}

}  // namespace
