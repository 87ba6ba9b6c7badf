#include "platform/DataFolder.h"

#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string_view>
#include <system_error>

#include "platform/FileManager.h"

namespace plat {
namespace {

constexpr mode_t kNarrowFolderMode = 0700;
constexpr mode_t kNarrowFileMode = 0600;

std::string reasonOf(int code) { return std::generic_category().message(code); }

bool notWritable(std::string* error, const std::string& folder, int code) {
  if (error) *error = "data folder " + folder + " cannot be written: " + reasonOf(code);
  return false;
}

// The holder's process id as its lock file says it; 0 when the file holds
// none (a holder that has not written it yet).
long holderOf(int fd) {
  char text[32] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return 0;
  char* end = nullptr;
  const long pid = std::strtol(text, &end, 10);
  return end != text && pid > 0 ? pid : 0;
}

std::atomic<bool> narrowingFailed{false};

int narrowOne(const char* path, const struct stat* st, int kind, struct FTW*) {
  mode_t wanted = 0;
  if (kind == FTW_D || kind == FTW_DP) {
    wanted = kNarrowFolderMode;
  } else if (kind == FTW_F && S_ISREG(st->st_mode)) {
    wanted = kNarrowFileMode;
  } else {
    // Links stay as they are (their targets are not the folder's), and
    // sockets or pipes are nobody's to narrow.
    return 0;
  }
  if ((st->st_mode & 07777) != wanted && ::chmod(path, wanted) != 0) narrowingFailed = true;
  return 0;
}

}  // namespace

bool DataFolder::narrowModes(const std::string& folder) {
  narrowingFailed = false;
  // Physical walk: a link is an entry of its own, never followed.
  if (::nftw(folder.c_str(), narrowOne, 16, FTW_PHYS) != 0) return false;
  return !narrowingFailed;
}

std::unique_ptr<DataFolder> DataFolder::open(const std::string& folder, std::string* error) {
  // Everything the process makes from here on is its owner's alone,
  // whatever the umask it was started with: the files the kits, SQLite and
  // the libraries create as well as ours.
  ::umask(077);
  // The folder itself may be a link the owner made; only what is made in
  // it is checked.
  if (!FileManager::isDirectory(folder)) {
    int code = 0;
    if (!FileManager::createDirectory(folder, true, nullptr, &code)) {
      if (code == EROFS || code == EACCES || code == EPERM) {
        notWritable(error, folder, code);
      } else if (error) {
        *error = "cannot make data folder " + folder + ": " + reasonOf(code);
      }
      return nullptr;
    }
  }
  const std::string lockPath = folder + "/" + kLockFileName;
  const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kNarrowFileMode);
  if (fd < 0) {
    const int code = errno;
    if (code == EROFS || code == EACCES || code == EPERM) {
      notWritable(error, folder, code);
    } else if (error) {
      *error = "cannot open the lock file of data folder " + folder + ": " + reasonOf(code);
    }
    return nullptr;
  }
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    const int code = errno;
    if (code == EAGAIN || code == EACCES) {
      const long holder = holderOf(fd);
      if (error) {
        *error = "data folder " + folder + " is in use by " +
                 (holder > 0 ? "process " + std::to_string(holder) : std::string("another process"));
      }
    } else if (error) {
      *error = "cannot lock data folder " + folder + ": " + reasonOf(code);
    }
    ::close(fd);
    return nullptr;
  }
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
    const int code = errno;
    ::close(fd);
    notWritable(error, folder, code);
    return nullptr;
  }
  // A lock file that was there already opens for writing also in a folder
  // that refuses new files: a file made and removed tells.
  // mkostemp's template: six placeholder letters it fills in.
  std::string probe = folder + "/.write-check-" + std::string(6, 'X');
  const int probeFd = ::mkostemp(probe.data(), O_CLOEXEC);
  if (probeFd < 0) {
    const int code = errno;
    ::close(fd);
    notWritable(error, folder, code);
    return nullptr;
  }
  ::close(probeFd);
  ::unlink(probe.c_str());
  // A folder of an earlier build was made readable by others, and not
  // always at its top: under a narrow umask its folders were private while
  // the files it set 0644 were not. The walk is one stat an entry, once a
  // start.
  narrowModes(folder);
  return std::unique_ptr<DataFolder>(new DataFolder(folder, fd));
}

DataFolder::~DataFolder() {
  if (lockFd_ >= 0) ::close(lockFd_);
}

}  // namespace plat
