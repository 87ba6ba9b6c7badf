// ZELInnerRunloop: the kit's background thread "ZELInnerThread". Until the
// push and report services run on it, start makes no thread.
#pragma once

#include <string>

inline constexpr const char* kZELInnerThreadName = "ZELInnerThread";

class ZELInnerRunloop {
 public:
  static ZELInnerRunloop& instance();
  void start();
  static std::string getThreadName() { return kZELInnerThreadName; }

 private:
  ZELInnerRunloop() = default;
};
