/*
 * Passes each operation to one pthread lock, made with default attributes and destroyed with the
 * object, so no thread may still hold it by then.
 */
#include "avkit/comp/libOSCpp/CSysRWLock.h"

CSysRWLock::CSysRWLock() { pthread_rwlock_init(&lock_, nullptr); }

CSysRWLock::~CSysRWLock() { pthread_rwlock_destroy(&lock_); }

int CSysRWLock::ReadLock() { return pthread_rwlock_rdlock(&lock_); }

int CSysRWLock::WriteLock() { return pthread_rwlock_wrlock(&lock_); }

int CSysRWLock::TryReadLock() { return pthread_rwlock_tryrdlock(&lock_); }

int CSysRWLock::TryWriteLock() { return pthread_rwlock_trywrlock(&lock_); }

int CSysRWLock::Unlock() { return pthread_rwlock_unlock(&lock_); }
