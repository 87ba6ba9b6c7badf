// Support of the message store's tests: a store opened on a fresh file in a
// folder of this process, a core context that collects the log lines, and
// raw SQLite access to look at what the store wrote.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "../TestEnv.h"

#include "imkit/imcore/src/FriendGroupEntry.h"
#include "imkit/imcore/src/GroupCacheInfo.h"
#include "imkit/imcore/src/friendship_manager/FriendProfile.h"
#include "imkit/imcore/src/sqlite_store/SqliteMsgStore.h"

namespace imcore::testing {

// A new empty folder for this process and test; removed by RemoveTree.
std::string MakeTempFolder(const std::string& tag);
void RemoveTree(const std::string& path);

// The bytes in lower-case hexadecimal, as QueryFile shows a text after "t:".
std::string HexOf(const void* data, int size);
inline std::string HexOf(const std::string& text) { return HexOf(text.data(), static_cast<int>(text.size())); }

// Rows of a query on a separate connection to the file, each column as its
// bytes in hexadecimal prefixed with its storage class ("i:", "t:", "b:",
// "n"), so that two dumps compare exactly.
std::vector<std::vector<std::string>> QueryFile(const std::string& path, const std::string& sql);
// Every row of the table, ordered by all its columns.
std::vector<std::vector<std::string>> DumpTable(const std::string& path, const std::string& table);
// One text value (first column of the first row), or "" without a row.
std::string QueryText(const std::string& path, const std::string& sql);
// Runs statements on a separate connection; false on an error.
bool ExecFile(const std::string& path, const std::string& sql);

class StoreTest : public CoreTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Closes the store and opens the same file in a new object.
  void Reopen();

  std::string dir_;
  std::string path_;
  std::unique_ptr<SqliteMsgStore> store_;
};

}  // namespace imcore::testing
