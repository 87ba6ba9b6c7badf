// xp::io::CFile: a stdio file of the AV runtime (HTTP bodies read and
// written in pieces). The path it was opened with is kept as UTF-16 with
// every back-slash turned into a slash, and that path is the one opened.
// A call on a file that is not open logs "illegal operating!" (module
// "xpfile") and fails. The destructor closes the file.
#pragma once

#include <cstdint>
#include <cstdio>

#include "avkit/XPlatform/xputil/xpstring.h"

namespace xp::io {

class CFile {
 public:
  CFile() = default;
  ~CFile();
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // `path` is UTF-8; `mode` as for fopen.
  bool Open(const char* path, const char* mode);
  bool Close();
  bool IsOpen() const { return file_ != nullptr; }
  // The path of the open file (empty when closed).
  const xp::strutf16& GetFilePath() const { return path_; }

  // -1 on failure.
  int64_t GetLength();
  // Bytes read or written, -1 when not open.
  int64_t Read(void* buffer, uint64_t length);
  int64_t Write(const void* data, uint64_t length);
  bool Seek(int64_t offset, int whence);
  int64_t Tell();
  bool SetLength(int64_t length);
  // Hands what stdio holds to the system (no sync to the disk).
  bool Flush();

 private:
  bool checkOpen(int line);

  FILE* file_ = nullptr;
  xp::strutf16 path_;
};

}  // namespace xp::io
