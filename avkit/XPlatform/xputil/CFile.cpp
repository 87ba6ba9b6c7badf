/*
 * Wraps one stdio stream with 64-bit lengths and offsets. Each operation on the stream passes
 * checkOpen first, and Open fills file_ and path_ only after fopen succeeded. Read and Write share
 * inPieces, which splits long transfers.
 */
#include "avkit/XPlatform/xputil/CFile.h"

#include <sys/types.h>
#include <unistd.h>

#include <string>

#include "avkit/XPlatform/xputil/xplog.h"

namespace cfile_detail {

constexpr const char* kModule = "xpfile";
// stdio moves at most this much in one call.
constexpr uint64_t kPiece = 0x7FFFFFFFull;

// Moves `length` bytes a piece at a time until done or a piece moves
// nothing; the bytes moved.
template <typename Move>
int64_t inPieces(uint64_t length, Move move) {
  uint64_t done = 0;
  while (done < length) {
    const uint64_t piece = length - done < kPiece ? length - done : kPiece;
    // A length of 5000000000 goes out as two pieces of 2147483647 bytes and one of 705032706.
    const size_t n = move(done, piece);
    // Zero means end of file or an error; the caller learns of either only from a count below the
    // length asked for.
    if (n == 0) break;
    done += n;
  }
  return static_cast<int64_t>(done);
}

}  // namespace cfile_detail

namespace xp::io {

CFile::~CFile() {
  if (file_) fclose(file_);
}

// The line is passed in so that the log names the method that was called, not this helper.
bool CFile::checkOpen(int line) {
  if (file_) return true;
  xplog_print(XPLOG_ERROR, cfile_detail::kModule, line, "illegal operating!");
  return false;
}

bool CFile::Open(const char* path, const char* mode) {
  if (!path || !mode) {
    xplog_print(XPLOG_ERROR, cfile_detail::kModule, __LINE__, "illegal agurment!");
    return false;
  }
  // An open file is refused, not replaced; Close has to come first.
  if (file_) {
    xplog_print(XPLOG_WARNING, cfile_detail::kModule, __LINE__, "CFile object is under used!");
    return false;
  }
  std::string normalised(path);
  for (char& c : normalised)
    if (c == '\\') c = '/';
  FILE* f = fopen(normalised.c_str(), mode);
  if (!f) {
    xplog_print(XPLOG_DEBUG, cfile_detail::kModule, __LINE__, "failed to open file[%s]!",
                normalised.c_str());
    return false;
  }
  file_ = f;
  path_ = normalised.c_str();
  return true;
}

bool CFile::Close() {
  if (!checkOpen(__LINE__)) return false;
  // The stream is gone after fclose even when it reports an error, so file_ is cleared in both
  // cases and must not be closed again.
  const bool ok = fclose(file_) == 0;
  file_ = nullptr;
  path_.clear();
  return ok;
}

// Finds the length by seeking to the end, then returns to where the caller was, so reading and
// writing go on undisturbed.
int64_t CFile::GetLength() {
  if (!checkOpen(__LINE__)) return -1;
  const off_t here = ftello(file_);
  if (here < 0 || fseeko(file_, 0, SEEK_END) != 0) return -1;
  const off_t end = ftello(file_);
  if (fseeko(file_, here, SEEK_SET) != 0) return -1;
  return end;
}

int64_t CFile::Read(void* buffer, uint64_t length) {
  if (!checkOpen(__LINE__)) return -1;
  if (!buffer) return 0;
  return cfile_detail::inPieces(length, [&](uint64_t done, uint64_t piece) {
    return fread(static_cast<char*>(buffer) + done, 1, piece, file_);
  });
}

int64_t CFile::Write(const void* data, uint64_t length) {
  if (!checkOpen(__LINE__)) return -1;
  if (!data) return 0;
  return cfile_detail::inPieces(length, [&](uint64_t done, uint64_t piece) {
    return fwrite(static_cast<const char*>(data) + done, 1, piece, file_);
  });
}

bool CFile::Seek(int64_t offset, int whence) {
  if (!checkOpen(__LINE__)) return false;
  return fseeko(file_, static_cast<off_t>(offset), whence) == 0;
}

int64_t CFile::Tell() {
  if (!checkOpen(__LINE__)) return -1;
  return ftello(file_);
}

bool CFile::Flush() {
  if (!checkOpen(__LINE__)) return false;
  return fflush(file_) == 0;
}

bool CFile::SetLength(int64_t length) {
  if (!checkOpen(__LINE__)) return false;
  if (length < 0) return false;
  if (GetLength() == length) return true;
  // Buffered writes must reach the file before it is cut or extended.
  if (fflush(file_) != 0) return false;
  // The stream position does not move, so after a cut it may lie past the new end.
  return ftruncate(fileno(file_), static_cast<off_t>(length)) == 0;
}

}  // namespace xp::io
