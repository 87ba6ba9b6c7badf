#include "imkit/Vossa/source/ZELInnerRunloop.h"

ZELInnerRunloop& ZELInnerRunloop::instance() {
  static ZELInnerRunloop* runloop = new ZELInnerRunloop();
  return *runloop;
}

void ZELInnerRunloop::start() {}
