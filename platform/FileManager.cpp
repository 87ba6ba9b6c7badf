/*
 * Wraps the system's file calls: folders, listings, attributes, moves, whole-file reads and
 * writes, streams and extended attributes. The methods keep no state between calls and report
 * failure by their return value, many also by an optional error text built in fail(). Refused
 * writes go through StorageTrouble as well, and finished ones are told to it. Writes that replace
 * a file go to a temporary neighbour that is then renamed over it, while the reads share one
 * bounded loop. How symbolic links are treated differs by method, depending on whether it uses the
 * stat or the lstat family.
 */
#include "platform/FileManager.h"

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/StorageTrouble.h"

namespace plat {
namespace fs = std::filesystem;
namespace {

// The tail that mkdtemp and mkostemp replace with random characters.
const std::string kUniqueTail(6, 'X');

}  // namespace

namespace {

// Where the backup mark lives on the item.
const char kBackupExclusionAttribute[] = "user.tavolen.exclude-from-backup";

// Returns false in every case, so a caller can report and leave in one statement. `error` may be
// null. The text reads like "cannot create folder /x: No such file or directory".
bool fail(std::string* error, const std::string& what, const std::string& path, int code) {
  if (error) *error = what + " " + path + ": " + std::generic_category().message(code);
  return false;
}

// The same for std::filesystem calls, which hand back an error_code instead of setting errno.
bool fail(std::string* error, const std::string& what, const std::string& path,
          const std::error_code& ec) {
  if (error) *error = what + " " + path + ": " + ec.message();
  return false;
}

// "/data/a" gives "/data", "/a" gives "/", and a bare "a" gives ".", so the result can be opened
// as a folder in each case.
std::string folderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// write may take fewer bytes than asked, so the rest is offered again until none is left. An
// interrupted call is repeated. On false, errno still holds the cause, and callers read it at
// once.
bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Looks at the name itself: a link whose target is gone still exists here, whereas
// FileManager::fileExists follows the link and says no. Code that must not overwrite a name needs
// this form.
bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// What the data folder's owner alone may read and enter.
constexpr mode_t kPrivateFolderMode = 0700;
constexpr mode_t kPrivateFileMode = 0600;

// Makes one folder; a folder already there is a success only when
// `existingIsFine`, and a symbolic link in its place (whatever it points
// at) is replaced by the folder: nothing made below it may land elsewhere.
int makeOneFolder(const std::string& path, bool existingIsFine) {
  // mkdir comes first and the look at what is there second, so a folder made by another process in
  // between shows up as EEXIST rather than as a surprise. Returns 0 or an errno value.
  if (::mkdir(path.c_str(), kPrivateFolderMode) == 0) return 0;
  if (errno != EEXIST) return errno;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return errno;
  // lstat is what makes this test work; stat would describe the link's target. unlink removes only
  // the link and leaves the target alone.
  if (S_ISLNK(st.st_mode)) {
    if (::unlink(path.c_str()) != 0) return errno;
    return ::mkdir(path.c_str(), kPrivateFolderMode) == 0 ? 0 : errno;
  }
  if (!S_ISDIR(st.st_mode)) return EEXIST;
  return existingIsFine ? 0 : EEXIST;
}

// A write the system refused, told to StorageTrouble and answered.
bool refusedWrite(std::string* error, const std::string& what, const std::string& path, int code) {
  // The code arrives as a value, so nothing the report does to errno can change the message built
  // after it.
  StorageTrouble::writeRefused(path, code);
  return fail(error, what, path, code);
}

}  // namespace

bool FileManager::fileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool FileManager::fileExists(const std::string& path, bool* isDir) {
  struct stat st;
  // stat follows links, and any failure, including a folder on the way that may not be entered,
  // counts as not found. `isDir` is written in both cases, false when nothing is there.
  const bool found = ::stat(path.c_str(), &st) == 0;
  if (isDir) *isDir = found && S_ISDIR(st.st_mode);
  return found;
}

bool FileManager::isDirectory(const std::string& path) {
  bool dir = false;
  return fileExists(path, &dir) && dir;
}

// Without intermediates, a folder already at the path is an error (EEXIST); with them it is a
// success. `errorCode` is written only on failure.
bool FileManager::createDirectory(const std::string& path, bool withIntermediates,
                                  std::string* error, int* errorCode) {
  auto failWith = [&](int code) {
    if (errorCode) *errorCode = code;
    return fail(error, "cannot create folder", path, code);
  };
  if (path.empty()) return failWith(ENOENT);
  if (!withIntermediates) {
    const int code = makeOneFolder(path, false);
    return code == 0 ? true : failWith(code);
  }
  // Each missing folder on the way is made in turn; those above the last
  // one are used as they are (a link among them is the owner's choice of
  // where the data folder lives).
  size_t at = path.find_first_not_of('/');
  // Each turn handles one name. For "/a/b//" the prefixes are "/a" and then "/a/b"; the latter is
  // the last because only slashes follow it. Repeated slashes between names are skipped the same
  // way.
  while (at != std::string::npos && at < path.size()) {
    const size_t slash = path.find('/', at);
    const std::string prefix = path.substr(0, slash);
    const bool last = slash == std::string::npos || path.find_first_not_of('/', slash) == std::string::npos;
    if (last) {
      const int code = makeOneFolder(prefix, true);
      return code == 0 ? true : failWith(code);
    }
    // isDirectory follows links, so a link to a folder passes here and is left in place. One that
    // leads to no folder reaches makeOneFolder and is replaced.
    if (!isDirectory(prefix)) {
      const int code = makeOneFolder(prefix, true);
      if (code != 0) return failWith(code);
    }
    at = path.find_first_not_of('/', slash);
  }
  // Reached only when the path is nothing but slashes, since otherwise the last name returns from
  // inside the loop.
  return isDirectory(path) ? true : failWith(EEXIST);
}

bool FileManager::removeItem(const std::string& path, std::string* error) {
  // remove_all treats a missing path as success, so absence has to be checked beforehand. It
  // deletes a link itself and does not follow it.
  if (!exists(path)) return fail(error, "cannot remove", path, ENOENT);
  std::error_code ec;
  fs::remove_all(path, ec);
  if (ec) return fail(error, "cannot remove", path, ec);
  return true;
}

std::optional<std::vector<std::string>> FileManager::contentsOfDirectory(const std::string& path,
                                                                         std::string* error) {
  // The entries' names as the folder gives them: no path is built for
  // each (the bundle's folder has hundreds).
  DIR* dir = ::opendir(path.c_str());
  if (!dir) {
    fail(error, "cannot list", path, errno);
    return std::nullopt;
  }
  std::vector<std::string> names;
  for (;;) {
    // readdir returns null both at the end and on an error; only errno tells them apart, so it
    // must be cleared before each call.
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (!entry) break;
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    names.emplace_back(name);
  }
  // Saved before closedir, which may change errno.
  const int code = errno;
  ::closedir(dir);
  if (code != 0) {
    fail(error, "cannot list", path, code);
    return std::nullopt;
  }
  // The folder gives its entries in no set order; sorting by byte values makes the result
  // repeatable, and subpathsOfDirectory builds its order on this.
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::vector<std::string>> FileManager::subpathsOfDirectory(const std::string& path,
                                                                         std::string* error) {
  auto top = contentsOfDirectory(path, error);
  if (!top) return std::nullopt;
  std::vector<std::string> result;
  // Depth first, each level sorted, a folder before its contents.
  std::vector<std::string> stack(top->rbegin(), top->rend());
  // Names are pushed in reverse so that the smallest is popped first. With a folder "a" holding
  // "x", and a file "b", the stack starts as b, a; popping "a" pushes "a/x", and the result is a,
  // a/x, b.
  while (!stack.empty()) {
    std::string relative = std::move(stack.back());
    stack.pop_back();
    result.push_back(relative);
    const std::string full = path + "/" + relative;
    struct stat st;
    // lstat keeps the walk from entering links to folders, which could lead out of the tree or
    // round in a circle; the links themselves are still listed.
    if (::lstat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      auto inner = contentsOfDirectory(full, error);
      // One folder that cannot be listed fails the whole call, so a caller does not get a partial
      // list.
      if (!inner) return std::nullopt;
      for (auto it = inner->rbegin(); it != inner->rend(); ++it) {
        stack.push_back(relative + "/" + *it);
      }
    }
  }
  return result;
}

std::optional<FileAttributes> FileManager::attributesOfItem(const std::string& path,
                                                            std::string* error) {
  struct stat st;
  // Follows links: the answer describes the target, and a link without a target fails.
  if (::stat(path.c_str(), &st) != 0) {
    fail(error, "cannot read attributes of", path, errno);
    return std::nullopt;
  }
  FileAttributes attributes;
  attributes.isDirectory = S_ISDIR(st.st_mode);
  // A folder reports 0, because its st_size is a detail of the file system and not the size of its
  // contents.
  attributes.size = attributes.isDirectory ? 0 : static_cast<uint64_t>(st.st_size);
  attributes.modificationDate =
      WallTime(std::chrono::duration_cast<WallTime::duration>(
          std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
  return attributes;
}

bool FileManager::moveItem(const std::string& from, const std::string& to, std::string* error) {
  if (!exists(from)) return fail(error, "cannot move", from, ENOENT);
  // rename would silently replace a file at the target, so a taken name, even a dangling link, is
  // refused first.
  if (exists(to)) return fail(error, "cannot move to", to, EEXIST);
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  // EXDEV means the two paths lie on different file systems, where rename cannot work. Other
  // errors are final.
  if (errno != EXDEV) return fail(error, "cannot move", from, errno);
  // Another file system: copy, then remove the original.
  if (!copyItem(from, to, error)) return false;
  // The original goes only after the copy has fully succeeded; if removing it fails, the result is
  // false and the copy remains.
  return removeItem(from, error);
}

bool FileManager::copyItem(const std::string& from, const std::string& to, std::string* error) {
  if (!exists(from)) return fail(error, "cannot copy", from, ENOENT);
  if (exists(to)) return fail(error, "cannot copy to", to, EEXIST);
  std::error_code ec;
  // Links inside the tree are copied as links, so their targets are not duplicated and a circular
  // link cannot make the copy endless.
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  if (ec) return fail(error, "cannot copy", from, ec);
  return true;
}

// An empty `parent` means the temporary folder: a non-empty TMPDIR, else the library's choice,
// else "/tmp". The parent must already exist. Returns an empty string on failure.
std::string FileManager::createUniqueFolder(const std::string& parent, const std::string& prefix) {
  std::string base = parent;
  if (base.empty()) {
    const char* tmpdir = std::getenv("TMPDIR");
    std::error_code ec;
    base = (tmpdir && *tmpdir) ? std::string(tmpdir) : std::filesystem::temp_directory_path(ec).string();
    if (base.empty()) base = "/tmp";
  }
  std::string pattern = base + "/" + prefix + kUniqueTail;
  // mkdtemp writes its random characters into `pattern` itself, so the same string is the result.
  // The folder is created for the owner alone.
  if (::mkdtemp(pattern.data()) == nullptr) return std::string();
  return pattern;
}

bool FileManager::writeAtomically(const std::string& path, std::string_view bytes,
                                  std::string* error, unsigned permissions,
                                  WriteDurability durability) {
  const bool flush = durability == WriteDurability::flushToDisk;
  const std::string folder = folderOf(path);
  // The temporary file sits in the target's own folder because rename is atomic only within one
  // file system. For "/data/a.json" it is "/data/.a.json." plus six random characters.
  std::string temp = folder + "/." + nameOf(path) + "." + kUniqueTail;
  // mkostemp creates the file with mode 0600, so it is never readable by
  // others, whatever `permissions` finally grants.
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return refusedWrite(error, "cannot write", path, errno);
  int code = 0;
  // The steps stop at the first failure, so errno belongs to the one that failed. fchmod sets the
  // mode exactly, unaffected by the umask. The contents are flushed before the rename, otherwise a
  // power loss could leave the new name with incomplete data.
  if (::fchmod(fd, static_cast<mode_t>(permissions & 07777)) != 0 ||
      !writeAll(fd, bytes.data(), bytes.size()) || (flush && ::fsync(fd) != 0)) {
    code = errno;
  }
  // close can report a write error that was held back until then, so it is checked too, but it
  // does not replace an earlier cause.
  if (::close(fd) != 0 && code == 0) code = errno;
  // Readers see either the whole old file or the whole new one. A link at `path` is itself
  // replaced; its target is not written.
  if (code == 0 && ::rename(temp.c_str(), path.c_str()) != 0) code = errno;
  if (code != 0) {
    ::unlink(temp.c_str());
    return refusedWrite(error, "cannot write", path, code);
  }
  if (flush) {
    // Make the rename itself durable: until then a power loss may bring
    // the old content back, which the caller asked not to happen.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0 || ::fsync(dirFd) != 0) code = errno;
    if (dirFd >= 0) ::close(dirFd);
    // By now the new content is already under its name; false here means that its survival of a
    // power loss is not confirmed.
    if (code != 0) return refusedWrite(error, "cannot flush", path, code);
  }
  StorageTrouble::writeDone(path);
  return true;
}

// Creates a missing file for the owner alone; an existing file keeps its mode. Unlike
// writeAtomically it works on the file in place, so after a failure some of the bytes may already
// have been added.
bool FileManager::appendToFile(const std::string& path, std::string_view bytes, std::string* error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kPrivateFileMode);
  if (fd < 0) {
    // A link at the path is refused, not a write the disk refused.
    if (errno == ELOOP) return fail(error, "cannot append to", path, errno);
    return refusedWrite(error, "cannot append to", path, errno);
  }
  int code = writeAll(fd, bytes.data(), bytes.size()) ? 0 : errno;
  if (::close(fd) != 0 && code == 0) code = errno;
  if (code != 0) return refusedWrite(error, "cannot append to", path, code);
  StorageTrouble::writeDone(path);
  return true;
}

// Opens with open and wraps the descriptor with fdopen, because fopen has no way to refuse a link
// at the path. The caller closes the stream; null means failure.
std::FILE* FileManager::openStream(const std::string& path, const char* mode) {
  int flags = O_CLOEXEC | O_NOFOLLOW;
  std::string plain;  // the mode fdopen takes: without "x" and "e"
  bool plus = false;
  bool exclusive = false;
  // "wx" sets `exclusive` and leaves "w" for fdopen; "r+b" sets `plus` and stays whole. "e" is
  // dropped because O_CLOEXEC is set regardless.
  for (const char* c = mode; *c; ++c) {
    if (*c == '+') plus = true;
    if (*c == 'x') {
      exclusive = true;
      continue;
    }
    if (*c == 'e') continue;
    plain.push_back(*c);
  }
  switch (mode[0]) {
    case 'r': flags |= plus ? O_RDWR : O_RDONLY; break;
    case 'w': flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    // An empty mode ends up here too, as its first character is the terminating zero.
    default: errno = EINVAL; return nullptr;
  }
  if (exclusive) flags |= O_EXCL;
  const int fd = ::open(path.c_str(), flags, kPrivateFileMode);
  if (fd < 0) {
    // Only modes that may create a file report trouble. ELOOP is a refused link and EEXIST the
    // expected answer to "x", so neither says anything about the disk.
    if ((flags & O_CREAT) != 0 && errno != ELOOP && errno != EEXIST) StorageTrouble::writeRefused(path, errno);
    return nullptr;
  }
  std::FILE* stream = ::fdopen(fd, plain.c_str());
  if (stream == nullptr) {
    // close may overwrite errno, so the cause from fdopen is kept and put back for the caller.
    const int code = errno;
    ::close(fd);
    errno = code;
  }
  return stream;
}

// Renames the file within its folder, so its bytes are kept and the path is free for a new file.
// None means either that nothing was at the path, which is not reported, or that the rename
// failed, which is.
std::optional<std::string> FileManager::setAsideDamaged(const std::string& path, const std::string& why) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  const std::time_t now = std::chrono::system_clock::to_time_t(Clock::current().wallNow());
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  std::string kept = path + ".damaged-" + stamp;
  // rename would replace an earlier kept file, so a taken name gets "-2", then "-3" and so on.
  // This happens when two files are set aside within the same second, the stamp's resolution.
  for (int n = 2; exists(kept); ++n) kept = path + ".damaged-" + stamp + "-" + std::to_string(n);
  if (::rename(path.c_str(), kept.c_str()) != 0) {
    const int code = errno;
    StorageTrouble::report("damaged file " + path + " (" + why + ") kept where it is: cannot move it: " +
                           std::generic_category().message(code));
    return std::nullopt;
  }
  StorageTrouble::report("damaged file " + path + " (" + why + ") set aside as " + nameOf(kept));
  return kept;
}

bool FileManager::writeAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                                  std::string* error, unsigned permissions,
                                  WriteDurability durability) {
  // The view borrows the vector's bytes for the length of the call; nothing is copied.
  return writeAtomically(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error,
      permissions, durability);
}

namespace {

// Reads the open descriptor to its end and closes it: at most `largest`
// bytes (one byte past the bound tells a file that grew); none on a read
// error or a larger file.
std::optional<std::string> readAndClose(int fd, const std::string& path, size_t largest, size_t expected,
                                        std::string* error) {
  std::string content;
  content.reserve(expected);
  char buffer[65536];
  for (;;) {
    // The size does not exceed `largest` at the top of the loop, so this cannot wrap. With largest
    // 10 and 10 bytes read, left is 0 and room is 1: end of file accepts the content, one more
    // byte makes 11 and fails with EFBIG.
    const size_t left = largest - content.size();
    const size_t room = left >= sizeof buffer ? sizeof buffer : left + 1;
    const ssize_t n = ::read(fd, buffer, room);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      ::close(fd);
      fail(error, "cannot read", path, code);
      return std::nullopt;
    }
    if (n == 0) break;
    content.append(buffer, static_cast<size_t>(n));
    if (content.size() > largest) {
      ::close(fd);
      fail(error, "cannot read", path, EFBIG);
      return std::nullopt;
    }
  }
  ::close(fd);
  return content;
}

}  // namespace

std::optional<std::string> FileManager::contentsOfFile(const std::string& path,
                                                       std::string* error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    fail(error, "cannot read", path, errno);
    return std::nullopt;
  }
  struct stat st;
  // A folder can be opened for reading, and only read would fail, so it is named as the cause
  // here. If fstat itself fails, reading is still tried.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    fail(error, "cannot read", path, EISDIR);
    return std::nullopt;
  }
  // The bound stays one below the string's maximum to leave room for the extra byte that
  // readAndClose may append. The expected size is 0 because kernel files such as /proc/cpuinfo
  // report no size and must simply be read to the end.
  return readAndClose(fd, path, std::string().max_size() - 1, 0, error);
}

std::optional<std::string> FileManager::contentsOfRegularFile(const std::string& path, size_t largest,
                                                              std::string* error) {
  // Not blocking: opening a pipe for reading would otherwise wait for a
  // writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    fail(error, "cannot read", path, errno);
    return std::nullopt;
  }
  struct stat st;
  // Asks the open descriptor, not the path, so the file checked is the file read even if the name
  // is replaced meanwhile. Pipes, devices and folders all give EINVAL.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    fail(error, "cannot read", path, EINVAL);
    return std::nullopt;
  }
  // Turns a large file away before any of it is read; readAndClose keeps the same bound for a file
  // that grows afterwards.
  if (static_cast<uint64_t>(st.st_size) > largest) {
    ::close(fd);
    fail(error, "cannot read", path, EFBIG);
    return std::nullopt;
  }
  return readAndClose(fd, path, largest, static_cast<size_t>(st.st_size), error);
}

std::optional<std::string> FileManager::contentsOfDataFile(const std::string& path, size_t largest,
                                                           std::string* why) {
  auto content = contentsOfRegularFile(path, largest);
  // `why` is written only on failure. A bound of 5242880 is shown as "5 MiB" (shifted right by 20
  // bits), one of 1000 as "1000 bytes".
  if (content || !why) return content;
  struct stat st;
  // The cause is found by a second look at the path, in the order missing, wrong kind, too large.
  // What passes all three, such as a file without read permission, is called unreadable.
  if (::stat(path.c_str(), &st) != 0) {
    *why = std::generic_category().message(errno);
  } else if (!S_ISREG(st.st_mode)) {
    *why = "not a regular file";
  } else if (static_cast<uint64_t>(st.st_size) > largest) {
    *why = largest >= (1u << 20) ? "larger than " + std::to_string(largest >> 20) + " MiB"
                                 : "larger than " + std::to_string(largest) + " bytes";
  } else {
    *why = "unreadable";
  }
  return content;
}

std::optional<std::vector<uint8_t>> FileManager::dataOfFile(const std::string& path,
                                                            std::string* error) {
  auto content = contentsOfFile(path, error);
  if (!content) return std::nullopt;
  return std::vector<uint8_t>(content->begin(), content->end());
}

bool FileManager::setExcludedFromBackup(const std::string& path, bool excluded,
                                        std::string* error) {
  if (!exists(path)) return fail(error, "cannot mark", path, ENOENT);
  if (excluded) {
    // Flags of 0 create the attribute or overwrite it, so marking twice is fine. The call follows
    // links, so the mark goes on the target.
    if (::setxattr(path.c_str(), kBackupExclusionAttribute, "1", 1, 0) != 0) {
      return fail(error, "cannot mark", path, errno);
    }
    return true;
  }
  // ENODATA means there was no mark to remove, which is the state asked for, so it counts as
  // success.
  if (::removexattr(path.c_str(), kBackupExclusionAttribute) != 0 && errno != ENODATA) {
    return fail(error, "cannot mark", path, errno);
  }
  return true;
}

namespace {
// Where an item's named texts live: beside the backup mark.
std::string tagAttribute(const std::string& name) { return "user.tavolen." + name; }
// A tag is short; a longer attribute is none of ours.
constexpr size_t kLongestTag = 1024;
}  // namespace

bool FileManager::setTag(const std::string& path, const std::string& name, const std::string& value) {
  // The l form acts on a link itself and does not reach through to its target, unlike the backup
  // mark.
  return ::lsetxattr(path.c_str(), tagAttribute(name).c_str(), value.data(), value.size(), 0) == 0;
}

std::optional<std::string> FileManager::tagOf(const std::string& path, const std::string& name) {
  char value[kLongestTag];
  // An attribute longer than the buffer fails with ERANGE and so reads as none. The value has no
  // terminating zero, so its length comes from `n`; a length of 0 gives an empty text, which is
  // different from none.
  const ssize_t n = ::lgetxattr(path.c_str(), tagAttribute(name).c_str(), value, sizeof value);
  if (n < 0) return std::nullopt;
  return std::string(value, static_cast<size_t>(n));
}

bool FileManager::isExcludedFromBackup(const std::string& path) {
  char value = 0;
  // The value must be exactly one byte, '1'. A longer value does not fit the one-byte buffer, so
  // the call fails and the item counts as not excluded, as does a missing one.
  return ::getxattr(path.c_str(), kBackupExclusionAttribute, &value, 1) == 1 && value == '1';
}

}  // namespace plat
