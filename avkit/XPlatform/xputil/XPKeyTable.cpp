/*
 * Both set and get bisect the sorted entries and copy the POSIX key out before unlocking; the copy
 * stays usable because an entry, once added, remains until the table is destroyed.
 */
#include "avkit/XPlatform/xputil/XPKeyTable.h"

#include <cerrno>

#include "avkit/XPlatform/xputil/xplock.h"

XPKeyTable::XPKeyTable(size_t capacity) : capacity_(capacity) {
  xplock_init(&mutex_);
  entries_.reserve(capacity);
}

XPKeyTable::~XPKeyTable() {
  for (const Entry& e : entries_) pthread_key_delete(e.posixKey);
  xplock_destroy(&mutex_);
}

XPKeyTable& XPKeyTable::process() {
  static XPKeyTable* table = new XPKeyTable(kProcessCapacity);
  return *table;
}

// The answer stays within low to high: for key 20 among 10, 20, 30, mid 1 lowers high to 1, mid 0
// raises low to 1, and 1 is returned.
size_t XPKeyTable::lowerBound(uint32_t key) const {
  size_t low = 0;
  size_t high = entries_.size();
  while (low < high) {
    const size_t mid = low + (high - low) / 2;
    if (entries_[mid].key < key) low = mid + 1;
    else high = mid;
  }
  return low;
}

int XPKeyTable::set(uint32_t key, const void* value) {
  pthread_key_t posixKey;
  xplock_lock(&mutex_);
  const size_t at = lowerBound(key);
  // The capacity is tested before pthread_key_create, so a full table makes no key.
  if (at < entries_.size() && entries_[at].key == key) {
    posixKey = entries_[at].posixKey;
  } else if (entries_.size() >= capacity_ || pthread_key_create(&posixKey, nullptr) != 0) {
    xplock_unlock(&mutex_);
    return ENOMEM;
  } else {
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), Entry{key, posixKey});
  }
  xplock_unlock(&mutex_);
  return pthread_setspecific(posixKey, value) == 0 ? 0 : ENOMEM;
}

void* XPKeyTable::get(uint32_t key) const {
  xplock_lock(&mutex_);
  const size_t at = lowerBound(key);
  const bool found = at < entries_.size() && entries_[at].key == key;
  const pthread_key_t posixKey = found ? entries_[at].posixKey : pthread_key_t{};
  xplock_unlock(&mutex_);
  return found ? pthread_getspecific(posixKey) : nullptr;
}
