#include "AllocCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace alloc_counter {

namespace {
thread_local bool tCounting = false;
std::atomic<long> gCount{0};
}  // namespace

void SetCounting(bool on) { tCounting = on; }

long Count() { return gCount.load(); }

}  // namespace alloc_counter

void* operator new(std::size_t size) {
  if (alloc_counter::tCounting) alloc_counter::gCount.fetch_add(1);
  void* p = std::malloc(size != 0 ? size : 1);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void operator delete(void* p) noexcept { std::free(p); }

void operator delete(void* p, std::size_t) noexcept { std::free(p); }
