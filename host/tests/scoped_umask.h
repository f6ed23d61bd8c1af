#pragma once
// The process's file-mode creation mask is one for the whole process: a test that sets it must give the next
// test in the same binary the mask it found.

#include <sys/stat.h>   // umask
#include <sys/types.h>  // mode_t

namespace tarnivo::tests {

/// Sets the creation mask for the life of the object and puts the one it replaced back afterwards.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;
  ~ScopedUmask() { ::umask(previous_); }

 private:
  mode_t previous_;
};

}  // namespace tarnivo::tests
