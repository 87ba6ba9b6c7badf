#include "imkit/interface/source/ZELManagerImpl.h"

ZELManagerImpl& ZELManagerImpl::sharedInstance() {
  static ZELManagerImpl* impl = new ZELManagerImpl();
  return *impl;
}
