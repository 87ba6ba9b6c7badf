// The message store on a disk that fills and has room again, and a store
// that closes: what the disk refused is failed, told once, kept, and
// written once there is room (at the next message write or at the stop);
// after a close the store file alone holds everything written.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "imkit/imcore/src/msg/MsgNode.h"
#include "imkit/imcore/src/session/SessionNode.h"
#include "platform/StorageTrouble.h"
#include "tests/imkit/imcore/src/sqlite_store/FillingVfs.h"

namespace imcore::testing {
namespace {

class SqliteMsgStoreFullDiskTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    plat::StorageTrouble::resetForTesting();
    plat::StorageTrouble::setReportSink([this](const std::string& line) { lines_.push_back(line); });
    peer_ = std::make_shared<SessionNode>("alice", kC2CSession, "bob");
  }
  void TearDown() override {
    plat::StorageTrouble::setReportSink({});
    plat::StorageTrouble::resetForTesting();
    StoreTest::TearDown();
  }
  MsgNode Node(uint64_t seq, int status) const {
    pb::Msg record;
    record.set_seq(seq);
    record.set_rand(seq);
    record.set_client_time(static_cast<int64_t>(1000 + seq));
    record.set_is_self(true);
    record.set_status(status);
    record.set_sender("alice");
    record.add_elems()->set_type(1);
    return MsgNode(record, peer_);
  }
  std::string Rows() const { return QueryText(path_, "select group_concat(seq || ':' || status) from message"); }

  std::vector<std::string> lines_;
  std::shared_ptr<SessionNode> peer_;
};

TEST_F(SqliteMsgStoreFullDiskTest, ARefusedMessageIsToldOnceKeptAndWrittenAtTheNextWriteWithRoom) {
  sqlitetest::FillingVfs disk("alice_v4.msgstore", -1);
  Reopen();
  ASSERT_TRUE(store_->WriteMsg(Node(1, 2)));
  disk.fill();
  EXPECT_FALSE(store_->WriteMsg(Node(2, 1)));
  EXPECT_FALSE(store_->WriteMsg(Node(3, 1)));
  // The newest form of a refused row is the one kept (the send marks it
  // failed once the store refused it).
  EXPECT_FALSE(store_->WriteMsg(Node(2, 3)));
  EXPECT_GT(disk.refused(), 0);
  ASSERT_EQ(lines_.size(), 1u) << "one line for the full disk, not one a write";
  EXPECT_EQ(lines_[0], "storage full: cannot write " + path_ + ": database or disk is full");
  EXPECT_TRUE(plat::StorageTrouble::full());
  EXPECT_EQ(Rows(), "1:2") << "nothing of the refused rows reached the file";

  disk.room();
  ASSERT_TRUE(store_->WriteMsg(Node(4, 2)));
  EXPECT_EQ(QueryText(path_, "select group_concat(seq || ':' || status) from (select * from message order by seq)"),
            "1:2,2:3,3:1,4:2");
  EXPECT_EQ(lines_.size(), 1u);
}

TEST_F(SqliteMsgStoreFullDiskTest, ARefusedMessageIsWrittenAtTheStopOnceThereIsRoom) {
  {
    sqlitetest::FillingVfs disk("alice_v4.msgstore", -1);
    Reopen();
    disk.fill();
    EXPECT_FALSE(store_->WriteMsg(Node(7, 3)));
    disk.room();
    EXPECT_TRUE(store_->Checkpoint());
  }
  EXPECT_EQ(Rows(), "7:3");
  // The disk still full at the stop: the row waits in memory, the store
  // stays as it was.
  sqlitetest::FillingVfs disk("alice_v4.msgstore", -1);
  Reopen();
  disk.fill();
  EXPECT_FALSE(store_->WriteMsg(Node(8, 3)));
  store_->Checkpoint();
  disk.room();
  EXPECT_EQ(Rows(), "7:3");
  EXPECT_TRUE(store_->Checkpoint());
  EXPECT_EQ(QueryText(path_, "select count(*) from message"), "2");
}

// A store closed (at a clean stop) has folded its log into its file: the
// file alone, copied without its log, holds every message.
TEST_F(SqliteMsgStoreFullDiskTest, AfterACloseTheStoreFileAloneHoldsEveryMessage) {
  for (uint64_t seq = 1; seq <= 200; ++seq) ASSERT_TRUE(store_->WriteMsg(Node(seq, 2)));
  const std::string wal = path_ + "-wal";
  ASSERT_TRUE(std::filesystem::exists(wal));
  EXPECT_GT(std::filesystem::file_size(wal), 0u) << "the log holds them while the store is open";
  store_.reset();
  EXPECT_TRUE(!std::filesystem::exists(wal) || std::filesystem::file_size(wal) == 0);
  const std::string alone = dir_ + "/alone_v4.msgstore";
  std::filesystem::copy_file(path_, alone);
  EXPECT_EQ(QueryText(alone, "select count(*) from message"), "200");
  EXPECT_EQ(QueryText(alone, "PRAGMA integrity_check"), "ok");
  store_ = std::make_unique<SqliteMsgStore>();
  ASSERT_TRUE(store_->Open("alice", path_));
}

// A store that opens but does not read whole (a page written over) is not
// written into: the open refuses it, saying why, and leaves the file as it
// was.
TEST_F(SqliteMsgStoreFullDiskTest, AStoreThatFailsItsCheckIsNotOpened) {
  for (uint64_t seq = 1; seq <= 300; ++seq) ASSERT_TRUE(store_->WriteMsg(Node(seq, 2)));
  store_.reset();
  const auto pageSize = std::stoul(QueryText(path_, "PRAGMA page_size"));
  ASSERT_GT(std::filesystem::file_size(path_), 4 * pageSize);
  {
    std::fstream file(path_, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(2 * pageSize));
    const std::string zeros(pageSize, '\0');
    file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
  }
  const auto before = std::filesystem::file_size(path_);
  store_ = std::make_unique<SqliteMsgStore>();
  SqliteMsgStore::OpenDamage damage;
  EXPECT_FALSE(store_->Open("alice", path_, &damage));
  EXPECT_TRUE(damage.found);
  EXPECT_TRUE(damage.store);
  EXPECT_EQ(damage.why.rfind("PRAGMA quick_check: ", 0), 0u) << damage.why;
  EXPECT_EQ(std::filesystem::file_size(path_), before);
  EXPECT_FALSE(store_->WriteMsg(Node(400, 2))) << "not open";
}

}  // namespace
}  // namespace imcore::testing
