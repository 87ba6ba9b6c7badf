// Counts heap allocations made through operator new on the threads that
// ask for it, so tests can show a steady state that allocates nothing.
#pragma once

namespace alloc_counter {

// Starts or stops counting on the calling thread.
void SetCounting(bool on);
// Allocations counted so far, over all threads.
long Count();

}  // namespace alloc_counter
