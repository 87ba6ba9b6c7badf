/*
 * Runs a loop that sleeps on a semaphore, drains the queue into the handler and releases each
 * buffer afterwards; Stop raises the flag before it signals, so the woken loop sees it and leaves.
 */
#include "avkit/comp/libSpeechEngine/KavoBufferPump.h"

#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"

KavoBufferPump::~KavoBufferPump() {
  // Must happen here: once this destructor ends, ThreadProc and the members it uses are gone.
  Stop();
  queue_.Clear();
}

bool KavoBufferPump::Start() {
  stopping_.store(false);
  semaphore_.Reset();
  return StartThread(true);
}

void KavoBufferPump::Stop() {
  stopping_.store(true);
  semaphore_.Signal();
  StopThread();
  queue_.Clear();
}

void KavoBufferPump::Push(CDatBuf* buffer) {
  if (buffer == nullptr) return;
  queue_.Push(buffer);
  semaphore_.Signal();
}

void KavoBufferPump::ThreadProc() {
  while (!stopping_.load()) {
    const bool signalled = semaphore_.Wait(waitMs_);
    if (stopping_.load()) break;
    if (!signalled) {
      handler_(nullptr);
      continue;
    }
    CDatBuf* buffer = nullptr;
    while (!stopping_.load() && queue_.Pop(&buffer) == KAVO_OK && buffer != nullptr) {
      handler_(buffer);
      buffer->Release();
      buffer = nullptr;
    }
    KavoSafeRelease(buffer);
  }
}
