#include "AllocCounter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

// The address and thread sanitizers define operator new themselves (a
// second definition here would not link); their allocator reports every
// allocation to hooks instead.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ALLOC_COUNTER_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ALLOC_COUNTER_UNDER_SANITIZER 1
#endif
#endif

#ifdef ALLOC_COUNTER_UNDER_SANITIZER
// From the sanitizer runtime's allocator interface (its header is not
// installed with every compiler).
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*mallocHook)(const volatile void*, size_t), void (*freeHook)(const volatile void*));
#endif

namespace alloc_counter {

namespace detail {
thread_local bool tCounting = false;
std::atomic<long> gCount{0};

inline void Note() {
  if (tCounting) gCount.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace detail

void SetCounting(bool on) { detail::tCounting = on; }

long Count() { return detail::gCount.load(); }

}  // namespace alloc_counter

#ifdef ALLOC_COUNTER_UNDER_SANITIZER

// The sanitizer owns operator new; its allocator tells us of every
// allocation instead.
namespace alloc_counter::detail {
void OnMalloc(const volatile void*, size_t) { Note(); }
void OnFree(const volatile void*) {}
const int kInstalled = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
}  // namespace alloc_counter::detail

#else

void* operator new(std::size_t size) {
  alloc_counter::detail::Note();
  void* p = std::malloc(size != 0 ? size : 1);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void operator delete(void* p) noexcept { std::free(p); }

void operator delete(void* p, std::size_t) noexcept { std::free(p); }

#endif
