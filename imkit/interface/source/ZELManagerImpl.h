// ZELManagerImpl: the object behind the manager's conversation operations.
// Made once, when the first core bridge is made; the conversations come
// with the conversation service.
#pragma once

class ZELManagerImpl {
 public:
  static ZELManagerImpl& sharedInstance();

 private:
  ZELManagerImpl() = default;
};
