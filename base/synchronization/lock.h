#ifndef BASE_SYNCHRONIZATION_LOCK_H_
#define BASE_SYNCHRONIZATION_LOCK_H_

#include <windows.h>

namespace base {

// An in-process lock over a critical section. Re-entrant on the owning thread,
// as critical sections are. Spins briefly before it sleeps, since every holder
// in this library keeps it for a few instructions only.
class Lock {
 public:
  Lock() { InitializeCriticalSectionAndSpinCount(&section_, kSpinCount); }
  ~Lock() { DeleteCriticalSection(&section_); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

  void Acquire() { EnterCriticalSection(&section_); }
  void Release() { LeaveCriticalSection(&section_); }

 private:
  static constexpr DWORD kSpinCount = 2000;
  CRITICAL_SECTION section_;
};

// Holds |lock| for the lifetime of the scope.
class AutoLock {
 public:
  explicit AutoLock(Lock& lock) : lock_(lock) { lock_.Acquire(); }
  ~AutoLock() { lock_.Release(); }
  AutoLock(const AutoLock&) = delete;
  AutoLock& operator=(const AutoLock&) = delete;

 private:
  Lock& lock_;
};

}  // namespace base

#endif  // BASE_SYNCHRONIZATION_LOCK_H_
