// Small helpers shared by the message store's source files: the log call
// that names the store operation, and reading and binding of byte columns.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "imkit/imcore/src/Logger.h"

// Logs with the store operation's name (not the helper's) as the function.
#define STORE_LOG(level, op, ...)                                                \
  do {                                                                           \
    if (::imcore::LogGateOpen(level))                                            \
      ::imcore::LOGGER_FORMAT((level), __FILE__, (op), __LINE__, __VA_ARGS__);   \
  } while (0)

namespace imcore::sqlite_store {

// The bytes of a column, whatever its storage class (empty for NULL).
inline std::string ColumnBytes(sqlite3_stmt* stmt, int column) {
  const void* data = sqlite3_column_blob(stmt, column);
  const int size = sqlite3_column_bytes(stmt, column);
  if (data == nullptr || size <= 0) return std::string();
  return std::string(static_cast<const char*>(data), static_cast<size_t>(size));
}

// Strings are bound as text of their full length (zero bytes included).
inline int BindText(sqlite3_stmt* stmt, int index, const std::string& text) {
  return sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

inline int BindBlob(sqlite3_stmt* stmt, int index, const std::string& bytes) {
  return sqlite3_bind_blob(stmt, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

// Unsigned decimal text to a number; empty or absent text reads as 0.
uint64_t DecimalToU64(const std::string& text);

}  // namespace imcore::sqlite_store
