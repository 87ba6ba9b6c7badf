// RecordLog: what a loopback server keeps of what its clients sent, for
// tests to read: the newest records only, at most a number of them and, for
// records that carry bodies, at most a number of body bytes together. The
// oldest records go first; the newest one is always kept. Not locked: its
// server's mutex guards it.
#pragma once

#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

namespace testnet {

// The body bytes a record holds; records without bodies weigh nothing.
struct NoRecordBytes {
  template <class T>
  size_t operator()(const T&) const {
    return 0;
  }
};

template <class T, class Bytes = NoRecordBytes>
class RecordLog {
 public:
  // Limits of 0 keep nothing but the newest record.
  void setLimits(size_t maxRecords, size_t maxBytes = static_cast<size_t>(-1)) {
    maxRecords_ = maxRecords;
    maxBytes_ = maxBytes;
    trim();
  }
  size_t maxRecords() const { return maxRecords_; }

  void push_back(T record) {
    bytes_ += Bytes()(record);
    items_.push_back(std::move(record));
    trim();
  }
  T& back() { return items_.back(); }
  const T& back() const { return items_.back(); }
  void clear() {
    items_.clear();
    bytes_ = 0;
  }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  size_t bytes() const { return bytes_; }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  std::vector<T> list() const { return std::vector<T>(items_.begin(), items_.end()); }

 private:
  void trim() {
    while (items_.size() > 1 && (items_.size() > maxRecords_ || bytes_ > maxBytes_)) {
      bytes_ -= Bytes()(items_.front());
      items_.pop_front();
    }
  }

  std::deque<T> items_;
  size_t bytes_ = 0;
  size_t maxRecords_ = static_cast<size_t>(-1);
  size_t maxBytes_ = static_cast<size_t>(-1);
};

}  // namespace testnet
