// A file layer of the tests' own, loaded into a host (LD_PRELOAD) where a
// test may not mount a small file system: it stands between the host and
// the system for the files below one folder, as a full or a read-only disk
// would. The folder is named by TAVOLEN_TEST_DISK_FOLDER; the room left is
// an 8-byte signed count in the file named by TAVOLEN_TEST_DISK_CONTROL,
// shared with the test (mapped by both), which the test changes while the
// host runs:
// - 0 or more: the bytes the folder's files may still grow by; a write
//   past them writes what fits and then fails with ENOSPC (SQLite answers
//   SQLITE_FULL), and the file system's free space is reported as that;
// - kUnlimited: no limit;
// - kReadOnly: every change below the folder fails with EROFS.
// Only calls that reach the C library through its exported names are seen
// (the kits' stdio log streams are not): the platform's files and SQLite's
// are.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>

namespace {

constexpr int64_t kUnlimited = -1;
constexpr int64_t kReadOnly = -2;

struct Layer {
  char folder[PATH_MAX] = {};
  size_t folderLength = 0;
  std::atomic<int64_t>* room = nullptr;
};

template <class F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

Layer& layer() {
  static Layer* made = [] {
    auto* l = new Layer();
    const char* folder = ::getenv("TAVOLEN_TEST_DISK_FOLDER");
    const char* control = ::getenv("TAVOLEN_TEST_DISK_CONTROL");
    if (!folder || !control || !::realpath(folder, l->folder)) return l;
    l->folderLength = ::strlen(l->folder);
    using OpenFn = int (*)(const char*, int, ...);
    const int fd = next<OpenFn>("open")(control, O_RDWR | O_CLOEXEC);
    if (fd < 0) return l;
    void* map = ::mmap(nullptr, sizeof(int64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map != MAP_FAILED) l->room = static_cast<std::atomic<int64_t>*>(map);
    return l;
  }();
  return *made;
}

bool under(const char* path) {
  const Layer& l = layer();
  if (!l.room || !path) return false;
  char whole[PATH_MAX];
  const char* seen = path;
  if (path[0] != '/') {
    if (!::getcwd(whole, sizeof whole)) return false;
    const size_t n = ::strlen(whole);
    if (n + 1 + ::strlen(path) >= sizeof whole) return false;
    whole[n] = '/';
    ::strcpy(whole + n + 1, path);
    seen = whole;
  }
  return ::strncmp(seen, l.folder, l.folderLength) == 0 && (seen[l.folderLength] == '/' || seen[l.folderLength] == 0);
}

bool fdUnder(int fd) {
  if (!layer().room) return false;
  char link[64];
  char target[PATH_MAX];
  ::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, target, sizeof target - 1);
  if (n <= 0) return false;
  target[n] = 0;
  return under(target);
}

bool readOnly() { return layer().room && layer().room->load() == kReadOnly; }

// How many of `size` bytes a write below the folder may write: all, some,
// or none (then errno is set).
ssize_t allowed(size_t size) {
  std::atomic<int64_t>& room = *layer().room;
  for (;;) {
    int64_t left = room.load();
    if (left == kUnlimited) return static_cast<ssize_t>(size);
    if (left == kReadOnly) {
      errno = EROFS;
      return -1;
    }
    if (left == 0 && size > 0) {
      errno = ENOSPC;
      return -1;
    }
    const int64_t taken = static_cast<int64_t>(size) < left ? static_cast<int64_t>(size) : left;
    if (room.compare_exchange_weak(left, left - taken)) return static_cast<ssize_t>(taken);
  }
}

bool writes(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0; }

// An open for writing below a read-only folder fails; anything else opens.
int opened(int (*real)(const char*, int, ...), const char* path, int flags, mode_t mode) {
  if (writes(flags) && readOnly() && under(path)) {
    errno = EROFS;
    return -1;
  }
  return real(path, flags, mode);
}

// The room left as the file system's free space (both names: a caller
// built with 64-bit offsets calls the second).
template <class Stat>
void reportRoom(const char* path, Stat* out) {
  if (!under(path)) return;
  const int64_t left = layer().room->load();
  if (left >= 0) out->f_bavail = out->f_bfree = static_cast<uint64_t>(left) / (out->f_frsize ? out->f_frsize : 1);
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t size) {
  static auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
  if (size == 0 || fd <= STDERR_FILENO || !fdUnder(fd)) return real(fd, data, size);
  const ssize_t n = allowed(size);
  return n < 0 ? -1 : real(fd, data, static_cast<size_t>(n));
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
  static auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  if (size == 0 || !fdUnder(fd)) return real(fd, data, size, offset);
  const ssize_t n = allowed(size);
  return n < 0 ? -1 : real(fd, data, static_cast<size_t>(n), offset);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off64_t offset) {
  static auto real = next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
  if (size == 0 || !fdUnder(fd)) return real(fd, data, size, offset);
  const ssize_t n = allowed(size);
  return n < 0 ? -1 : real(fd, data, static_cast<size_t>(n), offset);
}

ssize_t writev(int fd, const struct iovec* parts, int count) {
  static auto real = next<ssize_t (*)(int, const struct iovec*, int)>("writev");
  if (!fdUnder(fd)) return real(fd, parts, count);
  size_t size = 0;
  for (int i = 0; i < count; ++i) size += parts[i].iov_len;
  if (allowed(size) != static_cast<ssize_t>(size)) {
    if (errno != EROFS) errno = ENOSPC;
    return -1;
  }
  return real(fd, parts, count);
}

int open(const char* path, int flags, ...) {
  static auto real = next<int (*)(const char*, int, ...)>("open");
  va_list args;
  va_start(args, flags);
  const mode_t mode = (flags & O_CREAT) ? static_cast<mode_t>(va_arg(args, int)) : 0;
  va_end(args);
  return opened(real, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  static auto real = next<int (*)(const char*, int, ...)>("open64");
  va_list args;
  va_start(args, flags);
  const mode_t mode = (flags & O_CREAT) ? static_cast<mode_t>(va_arg(args, int)) : 0;
  va_end(args);
  return opened(real, path, flags, mode);
}

int mkdir(const char* path, mode_t mode) {
  static auto real = next<int (*)(const char*, mode_t)>("mkdir");
  if (readOnly() && under(path)) {
    errno = EROFS;
    return -1;
  }
  return real(path, mode);
}

int rename(const char* from, const char* to) {
  static auto real = next<int (*)(const char*, const char*)>("rename");
  if (readOnly() && (under(from) || under(to))) {
    errno = EROFS;
    return -1;
  }
  return real(from, to);
}

int unlink(const char* path) {
  static auto real = next<int (*)(const char*)>("unlink");
  if (readOnly() && under(path)) {
    errno = EROFS;
    return -1;
  }
  return real(path);
}


int statvfs(const char* path, struct statvfs* out) {
  static auto real = next<int (*)(const char*, struct statvfs*)>("statvfs");
  const int rc = real(path, out);
  if (rc == 0) reportRoom(path, out);
  return rc;
}

int statvfs64(const char* path, struct statvfs64* out) {
  static auto real = next<int (*)(const char*, struct statvfs64*)>("statvfs64");
  const int rc = real(path, out);
  if (rc == 0) reportRoom(path, out);
  return rc;
}

}  // extern "C"
