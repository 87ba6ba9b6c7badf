// Fuzz target: the message store's element blob, the one column of a
// message row that the store decodes (a serialized ElemValue: the elements,
// the custom fields and the sender's profiles). The input is put into a
// message row of a real store file, the store reads the conversation, and
// every element and profile of what it gives back is read through the
// message handle, as the public layer reads it.
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "imkit/imcore/src/msg/Msg.h"
#include "imkit/imcore/src/session/SessionNode.h"
#include "imkit/imcore/src/sqlite_store/SqliteMsgStore.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzQuiet.h"

namespace store_elem_blob_fuzz {

// One store file for the whole run, in a folder of its own that the
// process removes when it ends; a second connection writes the rows.
struct StoreUnderTest {
  std::string dir;
  imcore::SqliteMsgStore store;
  sqlite3* writer = nullptr;
  sqlite3_stmt* clear = nullptr;
  sqlite3_stmt* insert = nullptr;
  std::shared_ptr<imcore::SessionNode> session =
      std::make_shared<imcore::SessionNode>("alice", imcore::kC2CSession, "bob");

  StoreUnderTest() {
    char pattern[] = "/tmp/store_elem_blob_fuzz.XXXXXX";
    FUZZ_CHECK(mkdtemp(pattern) != nullptr);
    dir = pattern;
    const std::string path = dir + "/alice_v4.msgstore";
    FUZZ_CHECK(store.Open("alice", path));
    FUZZ_CHECK(sqlite3_open(path.c_str(), &writer) == SQLITE_OK);
    // The rows are thrown away after each input: no need to wait for the disk.
    FUZZ_CHECK(sqlite3_exec(writer, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr) == SQLITE_OK);
    FUZZ_CHECK(sqlite3_prepare_v2(writer, "delete from message", -1, &clear, nullptr) == SQLITE_OK);
    FUZZ_CHECK(sqlite3_prepare_v2(writer,
                                  "insert into message(type, sid, time, is_self, is_read, status, "
                                  "seq, rand, flag, content, sender) "
                                  "values(1, 'bob', 1000, 0, 0, 2, 7, 7, 0, ?, 'bob')",
                                  -1, &insert, nullptr) == SQLITE_OK);
  }
  ~StoreUnderTest() {
    sqlite3_finalize(clear);
    sqlite3_finalize(insert);
    sqlite3_close(writer);
    std::error_code error;
    std::filesystem::remove_all(dir, error);
  }
};

}  // namespace store_elem_blob_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (FuzzQuietProtobuf(), true);
  (void)quiet;
  static store_elem_blob_fuzz::StoreUnderTest under;
  sqlite3_reset(under.clear);
  FUZZ_CHECK(sqlite3_step(under.clear) == SQLITE_DONE);
  sqlite3_reset(under.insert);
  sqlite3_bind_blob(under.insert, 1, data, int(size), SQLITE_TRANSIENT);
  FUZZ_CHECK(sqlite3_step(under.insert) == SQLITE_DONE);

  std::vector<imcore::Msg> msgs;
  FUZZ_CHECK(under.store.ReadMsgs(under.session, 10, msgs, nullptr, true));
  FUZZ_CHECK(msgs.size() <= 1);
  for (const imcore::Msg& msg : msgs) {
    FUZZ_CHECK(msg.seq() == 7 && msg.sender() == "bob");
    msg.custom_data();
    msg.custom_int();
    msg.GetSenderProfile();
    msg.GetSenderGroupMemberProfile();
    const int count = msg.elem_count();
    FUZZ_CHECK(count >= 0 && size_t(count) <= size);
    for (int i = 0; i < count; ++i) {
      const imcore::Elem elem = msg.GetElem(i);
      FUZZ_CHECK(elem.type == msg.elem_type(i));
    }
  }
  return 0;
}
