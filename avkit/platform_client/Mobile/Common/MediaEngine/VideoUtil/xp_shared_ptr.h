// xp_shared_ptr: the video engine's reference-counted handle. A handle is
// two words, the object and its control block (the object pointer and an
// atomic count); the last handle released destroys the object through its
// virtual destructor and deletes the block. Media buffers and their pools
// travel between threads in these handles, so whoever drops the last one
// recycles the buffer, whatever thread that is.
//
// One handle is not itself thread-safe (as a plain pointer is not); copies
// held by different threads are.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

struct ref_base {
  void* object = nullptr;
  std::atomic<int32_t> count{1};
};

template <typename T>
class xp_shared_ptr {
 public:
  xp_shared_ptr() = default;
  // Takes ownership of a newly created object (null makes an empty handle).
  explicit xp_shared_ptr(T* object) : object_(object) {
    if (object_) {
      ref_ = new ref_base;
      ref_->object = object_;
    }
  }
  xp_shared_ptr(const xp_shared_ptr& other) : object_(other.object_), ref_(other.ref_) {
    if (ref_) ref_->count.fetch_add(1);
  }
  xp_shared_ptr(xp_shared_ptr&& other) noexcept : object_(other.object_), ref_(other.ref_) {
    other.object_ = nullptr;
    other.ref_ = nullptr;
  }
  // Assigning a handle of the same block leaves the count as it is.
  xp_shared_ptr& operator=(const xp_shared_ptr& other) {
    if (ref_ != other.ref_) {
      release();
      object_ = other.object_;
      ref_ = other.ref_;
      if (ref_) ref_->count.fetch_add(1);
    }
    return *this;
  }
  xp_shared_ptr& operator=(xp_shared_ptr&& other) noexcept {
    if (this != &other) {
      if (ref_ == other.ref_) {
        other.release();
      } else {
        release();
        std::swap(object_, other.object_);
        std::swap(ref_, other.ref_);
      }
    }
    return *this;
  }
  ~xp_shared_ptr() { release(); }

  // Drops this handle's reference; the handle is empty afterwards.
  void release() {
    ref_base* ref = ref_;
    T* object = object_;
    ref_ = nullptr;
    object_ = nullptr;
    if (ref && ref->count.fetch_sub(1) == 1) {
      delete object;
      delete ref;
    }
  }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  // The number of handles sharing the block (0 for an empty handle).
  int32_t use_count() const { return ref_ ? ref_->count.load() : 0; }

 private:
  T* object_ = nullptr;
  ref_base* ref_ = nullptr;
};
