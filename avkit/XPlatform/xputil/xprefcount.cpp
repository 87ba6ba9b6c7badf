#include "avkit/XPlatform/xputil/xprefcount.h"

#include <cstdio>
#include <cstdlib>

#include "avkit/XPlatform/xputil/xplog.h"

namespace xprefcount_detail {

// Clears the quit target's owner when the process's statics are destroyed.
struct ExitGuard {
  ~ExitGuard() { CXPThreadEnding::Instance().OnProcessExit(); }
};

}  // namespace xprefcount_detail

CXPThreadEnding& CXPThreadEnding::Instance() {
  // Made once with new and never destroyed: see GetHolder.
  static CXPThreadEnding* ending = new CXPThreadEnding();
  return *ending;
}

CXPThreadEnding::CXPThreadEnding()
    : m_pHolder(new CScopeHolder<CXPThreadEnding, false, CRefCountSafe>(this)) {}

int32_t CXPThreadEnding::Nothing(CRefCount*) { return 0; }

namespace xprefcount_detail {
// Made during static initialisation, like the quit target itself.
[[maybe_unused]] const CXPThreadEnding& kEnding = CXPThreadEnding::Instance();
ExitGuard exitGuard;
}  // namespace xprefcount_detail

void xp_assert_fail(const char* text, int line) {
  xplog_print(XPLOG_IMPORTANT, "assert", line, "%s", text);
  fprintf(stderr, "assertion failed: %s\n", text);
  abort();
}
