// Media messages end to end: a user with its own big-data transfer, its
// keys and servers fetched from the loopback access point, which names the
// loopback big-data server; the picture, file, voice clip and video of a
// message are uploaded there before the message goes out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "imkit/bdh/layerRequest/BdhMgr.h"
#include "imkit/bdh/utils/MD5.h"
#include "imkit/imcore/src/MsgStore.h"
#include "imkit/imcore/src/file_transfer/FileTranserImpl.h"
#include "imkit/imcore/src/SessionType.h"
#include "imkit/imcore/src/msg/Elem.h"
#include "imkit/imcore/src/msg/MsgNode.h"
#include "imkit/imcore/src/session/Session.h"
#include "imkit/imcore/src/session/SessionCache.h"
#include "imkit/imcore/src/session/SessionNode.h"
#include "testnet/bdhserver/BdhServer.h"
#include "testnet/imserver/ImServer.h"
#include "tests/imkit/imcore/src/msg_manager/e2e/AccessPointEnv.h"
#include "tests/imkit/imcore/src/msg_send_task/SendTestSupport.h"
#include "tests/imkit/imcore/src/sqlite_store/StoreTestSupport.h"

namespace imcore::testing {
namespace {

constexpr const char* kKeyCommand = "IMBDH.GetKeyAndIp";
// A refusal of the transfer reaches the sender shifted by this.
constexpr int kUploadCodeShift = 115000;

std::string Md5Of(const std::string& bytes) {
  openbdh::MD5 md5;
  md5.update(bytes);
  md5.final();
  return md5.getDigest();
}

// A user whose transfer is its own (the real one); only identifier
// conversion and upload progress are the tests'.
class TransferUser final : public UserImp {
 public:
  explicit TransferUser(const std::string& identifier) : UserImp(identifier), cvt(identifier) {}
  IdCvt* GetIdCvt() override { return &cvt; }
  INotify* GetNotify() override { return &notify; }
  TableIdCvt cvt;
  ProgressNotify notify;
};

class SendTransferTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    StartCore();
    dir_ = MakeTempFolder("send_transfer");
    ASSERT_FALSE(dir_.empty());
    std::string error;
    ASSERT_TRUE(bdh_.start(testnet::BdhServerOptions{}, &error)) << error;
    ASSERT_TRUE(im_.start(testnet::ImServerOptions(), &error)) << error;
    im_.setTransferKeys(bdh_.transferKeys());
    ap_ = std::make_unique<AccessPointEnv>(env_, im_.tcpPort(), std::to_string(kSenderTinyId));
    ASSERT_TRUE(ap_->connected());

    ctx().InitOpenIM("", dir_, ap_.get());
    user_ = std::make_shared<TransferUser>(kSender);
    ZELUser* self = user_->GetSelfUser();
    self->identifier = kSender;
    self->account_type = "884";
    self->app_id_at_3rd = "1400000001";
    self->tinyid = kSenderTinyId;
    self->tinyid_str = std::to_string(kSenderTinyId);
    user_->set_sdk_app_id(1400000001);
    user_->set_a2("a2-bytes");
    user_->GetBdhMgr()->setClientInfo(self->tinyid_str, 1400000001);
    user_->GetFileTranser()->SetCachePath(dir_ + "/");
    ctx().addUserForTesting(user_);
    ASSERT_TRUE(user_->GetMsgManager()->Init(false, [] {}, nullptr));
    ASSERT_TRUE(PumpUntil([this] { return user_->GetMsgManager()->IsInit(); }));
    ZELUser bob = *self;
    bob.identifier = "bob";
    bob.tinyid = 0;
    bob.tinyid_str = "0";
    user_->cvt.Put(bob, kBobTinyId);
  }
  void TearDown() override {
    user_.reset();
    ctx().resetForTesting();
    im_.stop();
    bdh_.stop();
    CoreTest::TearDown();
    RemoveTree(dir_);
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string Pattern(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * seed + i / 251) & 0xFF);
    return bytes;
  }
  Session Conversation() {
    return Session(user_->GetMsgManager()->GetSessionMgr()->GetOrCreate(kC2CSession, "bob"));
  }
  std::vector<Msg> Stored() {
    std::vector<Msg> msgs;
    std::shared_ptr<SessionNode> node =
        user_->GetMsgManager()->GetSessionMgr()->Find(kC2CSession, "bob");
    std::shared_ptr<MsgStore> store = user_->GetMsgManager()->GetMsgStore();
    if (!node || !store) return msgs;
    EXPECT_TRUE(store->ReadMsgs(node, 100, msgs, nullptr, true));
    return msgs;
  }
  // Lets the store jobs queued so far, and the main-thread work they post,
  // run.
  void DrainIO() {
    auto done = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(user_->GetMsgManager()->PostIOTask([done] {
      *done = true;
      IMCoreCtx::GetInstance().RunOnMainThread([] {});
    }));
    ASSERT_TRUE(PumpUntil([done] { return done->load(); }));
  }
  std::string StoredBytes(const std::string& uuid) {
    std::optional<testnet::BdhStoredFile> file = bdh_.storedFile(uuid);
    EXPECT_TRUE(file.has_value()) << uuid;
    return file ? file->bytes : std::string();
  }

  std::string dir_;
  testnet::BdhServer bdh_;
  testnet::ImServer im_;
  std::unique_ptr<AccessPointEnv> ap_;
  std::shared_ptr<TransferUser> user_;
};

TEST_F(SendTransferTest, WithoutKeysAPictureFailsAndWithThemEveryMediaKindArrivesWhole) {
  // The key request goes unanswered: the transfer stays without keys.
  testnet::Fault drop;
  drop.kind = testnet::FaultKind::DropReply;
  drop.command = kKeyCommand;
  im_.addFault(drop);
  user_->UpdatePicAddrAndKey();
  ASSERT_FALSE(user_->GetBdhMgr()->isReady());

  const std::string picture = Pattern(3 * 8192 + 100, 7);
  const std::string picturePath = Write("picture.jpg", picture);
  Msg refused = Msg::CreateMsg();
  refused.GetMsgNode()->Write([&](pb::Msg& r) {
    pb::Msg_Elem* image = r.add_elems();
    image->set_type(kElemImage);
    image->set_path(picturePath);
  });
  RecordingSend refusal;
  Conversation().SendMsg(refused, Unowned<ISendMsg>(refusal));
  ASSERT_TRUE(PumpUntil([&] { return refusal.outcome.calls > 0; }));
  EXPECT_EQ(refusal.outcome.code, openbdh::kBdhErrNotInitialised + kUploadCodeShift);
  EXPECT_EQ(refusal.outcome.text, "sdk not initialed");
  EXPECT_TRUE(im_.sentMessages().empty());
  EXPECT_TRUE(bdh_.storedFiles().empty());

  // Answered now: keys and the big-data server's addresses arrive.
  im_.clearFaults();
  user_->UpdatePicAddrAndKey();
  ASSERT_TRUE(user_->GetBdhMgr()->isReady());

  const std::string file = Pattern(20000, 13);
  const std::string voice = Pattern(4097, 29);
  const std::string video = Pattern(30000, 31);
  const std::string snapshot = Pattern(1500, 37);
  const std::string filePath = Write("report.bin", file);
  const std::string voicePath = Write("voice.amr", voice);
  const std::string videoPath = Write("clip.mp4", video);
  const std::string snapshotPath = Write("snap.jpg", snapshot);
  Msg msg = Msg::CreateMsg();
  msg.GetMsgNode()->Write([&](pb::Msg& r) {
    pb::Msg_Elem* image = r.add_elems();
    image->set_type(kElemImage);
    image->set_path(picturePath);
    pb::Msg_Elem* doc = r.add_elems();
    doc->set_type(kElemFile);
    doc->mutable_file()->set_path(filePath);
    pb::Msg_Elem* sound = r.add_elems();
    sound->set_type(kElemSound);
    sound->mutable_sound()->set_path(voicePath);
    pb::Msg_Elem* clip = r.add_elems();
    clip->set_type(kElemVideo);
    clip->mutable_video()->set_video_path(videoPath);
    clip->mutable_video()->set_snapshot_path(snapshotPath);
  });
  RecordingSend callback;
  Conversation().SendMsg(msg, Unowned<ISendMsg>(callback));
  ASSERT_TRUE(PumpUntil([&] { return callback.outcome.calls > 0; }));
  ASSERT_TRUE(callback.outcome.succeeded) << callback.outcome.code << " " << callback.outcome.text;
  EXPECT_EQ(callback.outcome.calls, 1);
  ASSERT_EQ(im_.sentMessages().size(), 1u);

  DrainIO();
  // Both messages carry the same manual-clock time: find this one by its
  // random number.
  std::optional<pb::Msg> found;
  for (const Msg& row : Stored()) {
    if (row.rand() == msg.rand()) found = row.GetMsgNode()->Snapshot();
  }
  ASSERT_TRUE(found.has_value());
  const pb::Msg& kept = *found;
  EXPECT_EQ(msg.status(), 2);
  ASSERT_EQ(kept.elems_size(), 4);
  EXPECT_EQ(Md5Of(StoredBytes(kept.elems(0).image().uuid())), Md5Of(picture));
  EXPECT_FALSE(kept.elems(0).image().source_url().empty());
  EXPECT_EQ(Md5Of(StoredBytes(kept.elems(1).file().uuid())), Md5Of(file));
  EXPECT_EQ(Md5Of(StoredBytes(kept.elems(2).sound().uuid())), Md5Of(voice));

  const pb::Msg_VideoElem& sent = kept.elems(3).video();
  EXPECT_EQ(sent.video_size(), static_cast<int32_t>(video.size()));
  EXPECT_EQ(sent.snapshot_size(), static_cast<int32_t>(snapshot.size()));
  std::string heldVideo;
  std::string heldSnapshot;
  for (const testnet::BdhStoredFile& held : bdh_.storedFiles()) {
    if (held.kind == testnet::BdhFileKind::Video) heldVideo = held.bytes;
    if (held.kind == testnet::BdhFileKind::Snapshot) heldSnapshot = held.bytes;
  }
  EXPECT_EQ(Md5Of(heldVideo), Md5Of(video));
  EXPECT_EQ(Md5Of(heldSnapshot), Md5Of(snapshot));
  EXPECT_FALSE(sent.video_uuid().empty());
  EXPECT_FALSE(sent.snapshot_uuid().empty());
  EXPECT_EQ(bdh_.storedFiles().size(), 5u) << "picture, file, voice, video and its snapshot";
}

// The transfer goes with its user: an upload still waiting for the server
// is cancelled, and the send that waited for it lets its callback go
// instead of keeping it forever.
TEST_F(SendTransferTest, AUserThatGoesMidUploadReleasesTheSendsCallback) {
  user_->UpdatePicAddrAndKey();
  ASSERT_TRUE(user_->GetBdhMgr()->isReady());
  testnet::BdhFault drop;
  drop.kind = testnet::BdhFaultKind::DropAnswer;
  drop.command = testnet::kBdhCmdFileUp;
  drop.times = 0;
  bdh_.addFault(drop);
  const std::string filePath = Write("held.bin", Pattern(9000, 3));
  Msg msg = Msg::CreateMsg();
  msg.GetMsgNode()->Write([&](pb::Msg& r) {
    pb::Msg_Elem* doc = r.add_elems();
    doc->set_type(kElemFile);
    doc->mutable_file()->set_path(filePath);
  });
  auto callback = std::make_shared<RecordingSend>();
  std::weak_ptr<RecordingSend> watch = callback;
  Conversation().SendMsg(msg, callback);
  callback.reset();
  ASSERT_TRUE(bdh_.waitForRequest(testnet::kBdhCmdFileUp, 0, std::chrono::seconds(20)));
  EXPECT_FALSE(watch.expired()) << "the send waiting for its upload holds its callback";

  user_.reset();
  ctx().resetForTesting();
  EXPECT_TRUE(PollUntil([&] { return watch.expired(); }));
  EXPECT_TRUE(im_.sentMessages().empty());
  EXPECT_TRUE(bdh_.logTexts().empty()) << "a quiet cancellation sends no report";
}

}  // namespace
}  // namespace imcore::testing
