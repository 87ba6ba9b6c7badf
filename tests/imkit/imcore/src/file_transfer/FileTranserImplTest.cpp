// Uploads of the file-transfer component against a fake transfer that
// refuses at once or answers later on its own thread.
#include <gtest/gtest.h>

#include "imkit/imcore/src/SessionType.h"
#include "imkit/imcore/src/file_transfer/FileTranserImpl.h"
#include "imkit/imcore/src/msg/Elem.h"
#include "imkit/imcore/src/msg/MsgNode.h"
#include "imkit/imcore/src/session/SessionCache.h"
#include "platform/FileManager.h"
#include "tests/imkit/imcore/src/msg_send_task/SendTestSupport.h"

namespace imcore::testing {
namespace {

// What the two callbacks of one upload received.
struct UploadAnswer {
  std::mutex mutex;
  int calls = 0;
  int code = 0;
  std::string text;
  std::string fileId;
  std::optional<openbdh::DownloadInfo> info;
};

class FileTransferTest : public SendTest {
 protected:
  void SetUp() override {
    SendTest::SetUp();
    StartUser();
    cache_ = dir_ + "/cache/";
    sources_ = dir_ + "/sources/";
    ASSERT_TRUE(plat::FileManager::createDirectory(cache_, true));
    ASSERT_TRUE(plat::FileManager::createDirectory(sources_, true));
    transer().SetCachePath(cache_);
  }
  FileTranserImpl& transer() { return *user_->GetFileTranser(); }
  // A message of the conversation with one element of the kind.
  Msg Message(int sessionType, int elemType) {
    Msg msg = Msg::CreateMsg();
    msg.GetMsgNode()->SetSession(manager().GetSessionMgr()->GetOrCreate(sessionType, "peer"));
    msg.GetMsgNode()->Write([&](pb::Msg& r) { r.add_elems()->set_type(elemType); });
    return msg;
  }
  // The message's element as it is now, and a change to it.
  static pb::Msg_Elem ElemOf(const Msg& msg) { return msg.GetMsgNode()->Snapshot().elems(0); }
  template <class F>
  static void EditElem(const Msg& msg, F&& edit) {
    msg.GetMsgNode()->Write([&](pb::Msg& record) { edit(*record.mutable_elems(0)); });
  }
  bool Upload(TransFileType type, const Msg& msg, const std::shared_ptr<UploadAnswer>& answer) {
    return transer().Upload(
        type, msg, ElemOf(msg), 0,
        [answer](const FileTransSuccParam& param) {
          std::lock_guard<std::mutex> lock(answer->mutex);
          ++answer->calls;
          answer->fileId = param.file_id;
          if (param.result != nullptr) answer->info = *param.result;
        },
        [answer](int code, const std::string& text) {
          std::lock_guard<std::mutex> lock(answer->mutex);
          ++answer->calls;
          answer->code = code;
          answer->text = text;
        });
  }
  std::string Source(const std::string& name, const std::string& bytes) {
    const std::string path = sources_ + name;
    EXPECT_TRUE(plat::FileManager::writeAtomically(path, bytes));
    return path;
  }
  size_t CacheFiles() {
    return plat::FileManager::contentsOfDirectory(cache_).value_or(std::vector<std::string>()).size();
  }

  std::string cache_;
  std::string sources_;
};

TEST_F(FileTransferTest, APictureWithoutPathIsRefusedByTheTransfer) {
  Msg msg = Message(kC2CSession, kElemImage);
  auto answer = std::make_shared<UploadAnswer>();
  EXPECT_TRUE(Upload(kTransFilePic, msg, answer));
  EXPECT_EQ(answer->calls, 1);
  EXPECT_EQ(answer->code, -989 + 115000);
  EXPECT_EQ(answer->text, "submit bdhup parameter error");
  EXPECT_EQ(ElemOf(msg).image().task_id(), -989);
}

TEST_F(FileTransferTest, APictureGoesWithItsPathBusinessOneAndItsLevel) {
  Msg msg = Message(kC2CSession, kElemImage);
  EditElem(msg, [&](pb::Msg_Elem& e) {
    e.set_path(Source("pic.jpg", "jpeg"));
    e.mutable_image()->set_level(2);
  });
  auto answer = std::make_shared<UploadAnswer>();
  EXPECT_TRUE(Upload(kTransFilePic, msg, answer));
  std::vector<FakeTransfer::Submission> sent = user_->transfer.submissions();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].path, ElemOf(msg).path());
  EXPECT_EQ(sent[0].businessId, 1u);
  EXPECT_EQ(sent[0].kind, 0u);
  EXPECT_EQ(sent[0].level, 0u);
  EXPECT_EQ(sent[0].extra, 2);
  EXPECT_EQ(ElemOf(msg).image().task_id(), sent[0].taskId);

  openbdh::DownloadInfo info;
  info.file_id = "pic-id";
  user_->transfer.Succeed(0, info);
  user_->transfer.JoinAll();
  EXPECT_EQ(answer->calls, 1);
  ASSERT_TRUE(answer->info.has_value());
  EXPECT_EQ(answer->info->file_id, "pic-id");
  std::vector<ProgressCall> progress = user_->notify.calls();
  ASSERT_EQ(progress.size(), 2u);
  EXPECT_EQ(progress[1].percent, 100);
  EXPECT_EQ(progress[1].taskId, sent[0].taskId);
  EXPECT_EQ(progress[1].msgRand, msg.rand());
}

TEST_F(FileTransferTest, AVideoWithoutItsSnapshotMakesNoFile) {
  Msg msg = Message(kGroupSession, kElemVideo);
  EditElem(msg, [&](pb::Msg_Elem& e) {
    e.mutable_video()->set_video_path(Source("clip.mp4", "video"));
    e.mutable_video()->set_snapshot_path(sources_ + "missing.jpg");
  });
  auto answer = std::make_shared<UploadAnswer>();
  EXPECT_FALSE(Upload(kTransFileVideo, msg, answer));
  EXPECT_EQ(answer->calls, 1);
  EXPECT_EQ(answer->code, 6017);
  EXPECT_EQ(answer->text, "generate video file failed");
  EXPECT_EQ(CacheFiles(), 0u);
  EXPECT_TRUE(user_->transfer.submissions().empty());
}

TEST_F(FileTransferTest, AnEmptyVideoFileIsRefused) {
  Msg msg = Message(kGroupSession, kElemVideo);
  EditElem(msg, [&](pb::Msg_Elem& e) {
    e.mutable_video()->set_video_path(Source("empty.mp4", ""));
    e.mutable_video()->set_snapshot_path(Source("snap.jpg", "SNAP"));
  });
  auto answer = std::make_shared<UploadAnswer>();
  EXPECT_FALSE(Upload(kTransFileVideo, msg, answer));
  EXPECT_EQ(answer->code, 6017);
  EXPECT_EQ(answer->text, "video file is empty");
}

TEST_F(FileTransferTest, TheCombinedVideoFileHoldsSnapshotThenVideoAndCarriesTheMeasuredSizes) {
  Msg msg = Message(kGroupSession, kElemVideo);
  EditElem(msg, [&](pb::Msg_Elem& e) {
    e.mutable_video()->set_video_path(Source("clip.mp4", "VIDEOBYTES"));
    e.mutable_video()->set_snapshot_path(Source("snap.jpg", "SNAP"));
  });
  auto answer = std::make_shared<UploadAnswer>();
  EXPECT_TRUE(Upload(kTransFileVideo, msg, answer));

  std::vector<FakeTransfer::Submission> sent = user_->transfer.submissions();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].contents, "SNAPVIDEOBYTES");
  EXPECT_EQ(sent[0].kind, 2u);
  EXPECT_EQ(sent[0].businessId, 1u);
  ASSERT_TRUE(sent[0].video.has_value());
  EXPECT_EQ(sent[0].video->file_path, sent[0].path);
  EXPECT_EQ(sent[0].video->thumb_size, 4u);
  EXPECT_EQ(sent[0].video->video_size, 10u);
  EXPECT_EQ(sent[0].video->upload_action, "MultipartUploadVodFile");
  EXPECT_EQ(sent[0].path.rfind(cache_, 0), 0u) << "made in the cache folder";
  EXPECT_EQ(ElemOf(msg).video().task_id(), sent[0].taskId);

  openbdh::DownloadInfo info;
  openbdh::DownloadEntry video;
  video.type = 1;
  video.size = 999;
  openbdh::DownloadEntry snapshot;
  snapshot.type = 2;
  snapshot.size = 888;
  info.entries = {video, snapshot};
  user_->transfer.Succeed(0, info);
  user_->transfer.JoinAll();
  ASSERT_TRUE(answer->info.has_value());
  ASSERT_EQ(answer->info->entries.size(), 2u);
  EXPECT_EQ(answer->info->entries[0].size, 10u);
  EXPECT_EQ(answer->info->entries[1].size, 4u);
  EXPECT_FALSE(plat::FileManager::fileExists(sent[0].path));
}

class BytesOnlyFileTest : public FileTransferTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BytesOnlyFileTest, IsSentFromANewCacheFileThatIsDeletedAfterwards) {
  const bool succeed = GetParam();
  Msg msg = Message(kC2CSession, kElemFile);
  EditElem(msg, [&](pb::Msg_Elem& e) { e.set_path("file-bytes"); });
  auto answer = std::make_shared<UploadAnswer>();
  EXPECT_TRUE(Upload(kTransFileFile, msg, answer));
  std::vector<FakeTransfer::Submission> sent = user_->transfer.submissions();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].path.rfind(cache_, 0), 0u);
  EXPECT_EQ(sent[0].contents, "file-bytes");
  EXPECT_EQ(sent[0].kind, 1u);
  EXPECT_EQ(sent[0].level, 1u);
  EXPECT_EQ(sent[0].businessId, 2u);
  EXPECT_EQ(ElemOf(msg).file().task_id(), sent[0].taskId);
  if (succeed) {
    openbdh::DownloadInfo info;
    info.file_id = "file-id";
    user_->transfer.Succeed(0, info);
  } else {
    user_->transfer.Fail(0, -997, "task is canceled");
  }
  user_->transfer.JoinAll();
  EXPECT_EQ(answer->calls, 1);
  if (succeed) {
    EXPECT_EQ(answer->fileId, "file-id");
  } else {
    EXPECT_EQ(answer->code, -997 + 115000);
    EXPECT_EQ(answer->text, "task is canceled");
  }
  EXPECT_FALSE(plat::FileManager::fileExists(sent[0].path));
  EXPECT_EQ(CacheFiles(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Outcome, BytesOnlyFileTest, ::testing::Bool());

TEST_F(FileTransferTest, ASoundWithItsOwnFileSendsThatFileAndKeepsIt) {
  Msg msg = Message(kSystemSession, kElemSound);
  const std::string path = Source("voice.amr", "amr");
  EditElem(msg, [&](pb::Msg_Elem& e) {
    e.mutable_sound()->set_path(path);
    e.set_path("ignored bytes");
  });
  auto answer = std::make_shared<UploadAnswer>();
  EXPECT_TRUE(Upload(kTransFileSound, msg, answer));
  std::vector<FakeTransfer::Submission> sent = user_->transfer.submissions();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].path, path);
  EXPECT_EQ(sent[0].kind, 3u);
  EXPECT_EQ(sent[0].businessId, 5u);
  user_->transfer.Succeed(0, openbdh::DownloadInfo());
  user_->transfer.JoinAll();
  EXPECT_EQ(answer->calls, 1);
  EXPECT_TRUE(plat::FileManager::fileExists(path));
  std::vector<ProgressCall> progress = user_->notify.calls();
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress[0].taskId, ElemOf(msg).sound().task_id());
}

TEST_F(FileTransferTest, NeitherPathNorBytesIsAnInputError) {
  Msg msg = Message(kC2CSession, kElemFile);
  auto answer = std::make_shared<UploadAnswer>();
  EXPECT_TRUE(Upload(kTransFileFile, msg, answer));
  EXPECT_EQ(answer->calls, 1);
  EXPECT_EQ(answer->code, 6003);
  EXPECT_EQ(answer->text, "input empty data");
  EXPECT_TRUE(user_->transfer.submissions().empty());
}

TEST_F(FileTransferTest, AnUnknownKindIsRefused) {
  Msg msg = Message(kC2CSession, kElemFile);
  auto answer = std::make_shared<UploadAnswer>();
  EXPECT_TRUE(Upload(static_cast<TransFileType>(2), msg, answer));
  EXPECT_EQ(answer->code, 6016);
  EXPECT_EQ(answer->text, "upload file failed: file type err");
  EXPECT_TRUE(user_->transfer.submissions().empty());
}

TEST_F(FileTransferTest, AnUnwritableCacheFolderFailsTheDataFile) {
  transer().SetCachePath(dir_ + "/no-such-folder/");
  Msg msg = Message(kC2CSession, kElemSound);
  EditElem(msg, [&](pb::Msg_Elem& e) { e.set_path("clip"); });
  auto answer = std::make_shared<UploadAnswer>();
  EXPECT_FALSE(Upload(kTransFileSound, msg, answer));
  EXPECT_EQ(answer->code, 6017);
  EXPECT_EQ(answer->text, "generate audio file failed");
}

TEST_F(FileTransferTest, TwoDataFilesInOneSecondGetTheirOwnNames) {
  const std::string first = transer().GetDataFile(cache_, "one");
  const std::string second = transer().GetDataFile(cache_, "two");
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);
  EXPECT_EQ(plat::FileManager::contentsOfFile(first).value_or(""), "one");
  EXPECT_EQ(plat::FileManager::contentsOfFile(second).value_or(""), "two");
  const std::string seconds = std::to_string(ctx().GetServerTime()) + "_";
  EXPECT_EQ(first.substr(cache_.size(), seconds.size()), seconds);
}

}  // namespace
}  // namespace imcore::testing
