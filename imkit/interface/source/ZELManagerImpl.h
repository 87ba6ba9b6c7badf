// ZELManagerImpl: made once, when the first core bridge is made. The
// manager's conversation operations (ZELManagerImpl.cpp) are ordinary
// members of ZELManager and exist from the start.
#pragma once

class ZELManagerImpl {
 public:
  static ZELManagerImpl& sharedInstance();

 private:
  ZELManagerImpl() = default;
};
