#include "platform/SqliteFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sqlite3.h>

#include <cstring>
#include <vector>

#include "platform/FileManager.h"

namespace plat::sqlite_files {
namespace {

// The database file's header (the SQLite file format).
constexpr size_t kDbHeaderSize = 100;
constexpr char kDbMagic[] = "SQLite format 3";  // and its NUL: 16 bytes
// The write-ahead log's header and its frames' headers.
constexpr size_t kWalHeaderSize = 32;
constexpr size_t kFrameHeaderSize = 24;
constexpr uint32_t kWalMagicLittle = 0x377f0682;  // checksums of little-endian words
constexpr uint32_t kWalMagicBig = 0x377f0683;     // of big-endian words
constexpr uint32_t kWalVersion = 3007000;
// The log's index: two copies of its 48-byte header, in the machine's own
// byte order.
constexpr size_t kIndexHeaderSize = 48;

uint32_t bigEndian(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

uint32_t littleEndian(const uint8_t* p) {
  return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | uint32_t{p[0]};
}

// The log's running checksum over `size` bytes (a multiple of 8), on from
// `s`.
void checksum(bool bigWords, const uint8_t* data, size_t size, uint32_t s[2]) {
  for (size_t i = 0; i + 8 <= size; i += 8) {
    const uint32_t a = bigWords ? bigEndian(data + i) : littleEndian(data + i);
    const uint32_t b = bigWords ? bigEndian(data + i + 4) : littleEndian(data + i + 4);
    s[0] += a + s[1];
    s[1] += b + s[0];
  }
}

bool pageSizeValid(uint32_t size) { return size >= 512 && size <= 65536 && (size & (size - 1)) == 0; }

// Reads `n` bytes at `offset` into `out`; false past the end.
using Reader = bool (*)(const void* source, uint64_t offset, size_t n, uint8_t* out);

bool readView(const void* source, uint64_t offset, size_t n, uint8_t* out) {
  const auto* view = static_cast<const std::string_view*>(source);
  if (offset > view->size() || view->size() - offset < n) return false;
  std::memcpy(out, view->data() + offset, n);
  return true;
}

bool readFd(const void* source, uint64_t offset, size_t n, uint8_t* out) {
  const int fd = *static_cast<const int*>(source);
  size_t done = 0;
  while (done < n) {
    const ssize_t got = ::pread(fd, out + done, n - done, static_cast<off_t>(offset + done));
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

std::optional<Damage> logDamage(std::string why) { return Damage{false, std::move(why)}; }

// The log of `walSize` bytes read through `read`; `shm` its index's first
// bytes (empty when absent).
std::optional<Damage> walDamage(Reader read, const void* source, uint64_t walSize, std::string_view shm) {
  if (walSize < kWalHeaderSize) return std::nullopt;  // never begun: SQLite reads none of it
  uint8_t header[kWalHeaderSize];
  if (!read(source, 0, sizeof header, header)) return std::nullopt;
  const uint32_t magic = bigEndian(header);
  const uint32_t pageSize = bigEndian(header + 8);
  const bool headerShaped = (magic == kWalMagicLittle || magic == kWalMagicBig) &&
                            bigEndian(header + 4) == kWalVersion && pageSizeValid(pageSize);
  const bool bigWords = magic == kWalMagicBig;
  uint32_t sum[2] = {0, 0};
  if (headerShaped) checksum(bigWords, header, 24, sum);
  if (!headerShaped || sum[0] != bigEndian(header + 24) || sum[1] != bigEndian(header + 28)) {
    // A header cut short by a crash is followed by nothing whole.
    if (walSize >= kWalHeaderSize + kFrameHeaderSize + 512) return logDamage("its write-ahead log's header is damaged");
    return std::nullopt;
  }
  const uint64_t frameSize = kFrameHeaderSize + pageSize;
  std::vector<uint8_t> frame(frameSize);
  uint64_t whole = 0;  // frames that check, in a row from the first
  bool broken = false;
  uint32_t seed[2] = {sum[0], sum[1]};
  for (uint64_t offset = kWalHeaderSize; offset + frameSize <= walSize; offset += frameSize) {
    if (!read(source, offset, frameSize, frame.data())) break;
    const bool sameLog = std::memcmp(frame.data() + 8, header + 16, 8) == 0;
    if (!sameLog) break;  // a frame of an earlier pass of the log: the end
    uint32_t s[2] = {seed[0], seed[1]};
    checksum(bigWords, frame.data(), 8, s);
    checksum(bigWords, frame.data() + kFrameHeaderSize, pageSize, s);
    const bool checks = bigEndian(frame.data()) != 0 && s[0] == bigEndian(frame.data() + 16) &&
                        s[1] == bigEndian(frame.data() + 20);
    if (broken) {
      // The frame after a broken one: when it carries the chain on from
      // what the broken one's header holds, it was written after it.
      if (checks) return logDamage("a frame of its write-ahead log is damaged");
      break;
    }
    if (!checks) {
      broken = true;
      seed[0] = bigEndian(frame.data() + 16);
      seed[1] = bigEndian(frame.data() + 20);
      continue;
    }
    ++whole;
    seed[0] = s[0];
    seed[1] = s[1];
  }
  // The index, when its two header copies agree and it names this pass of
  // the log, says how many frames the log held when it was last written.
  if (shm.size() >= 2 * kIndexHeaderSize &&
      std::memcmp(shm.data(), shm.data() + kIndexHeaderSize, kIndexHeaderSize) == 0) {
    const auto* index = reinterpret_cast<const uint8_t*>(shm.data());
    uint32_t version;
    uint32_t frames;
    std::memcpy(&version, index, 4);
    std::memcpy(&frames, index + 16, 4);
    const bool initialised = index[12] != 0;
    if (version == kWalVersion && initialised && std::memcmp(index + 32, header + 16, 8) == 0 && frames > whole) {
      return logDamage("its write-ahead log holds " + std::to_string(whole) + " of the " + std::to_string(frames) +
                       " frames its index names");
    }
  }
  return std::nullopt;
}

std::optional<Damage> storeDamage(uint64_t storeSize, std::string_view head) {
  if (storeSize < kDbHeaderSize || head.size() < kDbHeaderSize) {
    // SQLite writes its header with the first table: a file without one
    // was cut off (or emptied), and opening it would start a new store.
    return Damage{true, storeSize == 0 ? "the store file is empty" : "the store file is cut off"};
  }
  const auto* h = reinterpret_cast<const uint8_t*>(head.data());
  if (std::memcmp(h, kDbMagic, sizeof kDbMagic) != 0) return Damage{true, "the store file is not an SQLite database"};
  uint32_t pageSize = (uint32_t{h[16]} << 8) | h[17];
  if (pageSize == 1) pageSize = 65536;
  if (!pageSizeValid(pageSize)) return Damage{true, "the store file's header is damaged"};
  // The page count of the header counts when the header says it is
  // current (its change counter and the counter it is valid for agree).
  const uint32_t pages = bigEndian(h + 28);
  if (pages > 0 && bigEndian(h + 24) == bigEndian(h + 92) && storeSize < uint64_t{pages} * pageSize) {
    return Damage{true, "the store file is cut off"};
  }
  return std::nullopt;
}

// The file's size, when it is a regular file.
std::optional<uint64_t> sizeOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

}  // namespace

std::optional<Damage> damageOf(uint64_t storeSize, std::string_view storeHead, std::string_view wal,
                               std::string_view shm) {
  if (auto damage = storeDamage(storeSize, storeHead)) return damage;
  return walDamage(readView, &wal, wal.size(), shm);
}

std::optional<Damage> damageBeforeOpen(const std::string& path) {
  const auto storeSize = sizeOf(path);
  if (!storeSize) return std::nullopt;  // no store yet: SQLite makes one
  std::string head(kDbHeaderSize, '\0');
  {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;  // SQLite's open says why
    const bool read = readFd(&fd, 0, head.size(), reinterpret_cast<uint8_t*>(head.data()));
    ::close(fd);
    if (!read) head.clear();
  }
  if (auto damage = storeDamage(*storeSize, head)) return damage;
  const std::string walPath = path + kWalSuffix;
  const auto walSize = sizeOf(walPath);
  if (!walSize) return std::nullopt;
  std::string shm;
  if (const auto shmSize = sizeOf(path + kShmSuffix); shmSize && *shmSize >= 2 * kIndexHeaderSize) {
    const int fd = ::open((path + kShmSuffix).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      shm.assign(2 * kIndexHeaderSize, '\0');
      if (!readFd(&fd, 0, shm.size(), reinterpret_cast<uint8_t*>(shm.data()))) shm.clear();
      ::close(fd);
    }
  }
  const int fd = ::open(walPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  auto damage = walDamage(readFd, &fd, *walSize, shm);
  ::close(fd);
  return damage;
}

std::optional<std::string> quickCheckFailure(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &stmt, nullptr) != SQLITE_OK) {
    std::string why = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    return why;
  }
  std::optional<std::string> finding;
  const int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    const std::string answer = text ? text : "";
    if (answer != "ok") finding = answer;
  } else {
    finding = sqlite3_errmsg(db);
  }
  sqlite3_finalize(stmt);
  return finding;
}

bool checkpoint(sqlite3* db) {
  int log = 0;
  int folded = 0;
  const int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &log, &folded);
  return rc == SQLITE_OK && log == folded;
}

void moveSideFiles(const std::string& path, const std::string& target) {
  for (const char* side : {kWalSuffix, kShmSuffix}) {
    if (FileManager::fileExists(path + side)) FileManager::moveItem(path + side, target + side);
  }
}

void setAsideDamaged(const std::string& path, const Damage& damage) {
  const std::string& named = damage.store ? path : path + kWalSuffix;
  const auto kept = FileManager::setAsideDamaged(named, damage.why);
  if (!kept) return;
  const std::string tail = kept->substr(named.size());  // ".damaged-<time>"
  if (damage.store) {
    moveSideFiles(path, *kept);
  } else if (FileManager::fileExists(path + kShmSuffix)) {
    FileManager::moveItem(path + kShmSuffix, path + kShmSuffix + tail);
  }
}

bool isRefusedWrite(int resultCode) {
  const int primary = resultCode & 0xff;
  return primary == SQLITE_FULL || primary == SQLITE_IOERR || primary == SQLITE_READONLY ||
         primary == SQLITE_CANTOPEN;
}

bool isFull(int resultCode) { return (resultCode & 0xff) == SQLITE_FULL; }

}  // namespace plat::sqlite_files
