#include "platform/ui/web/renderer/RendererConfinement.h"

#include <fcntl.h>
#include <seccomp.h>
#include <sys/prctl.h>

#include <cerrno>
#include <cstring>

namespace plat::ui::webrenderer {

bool confine(std::string* why) {
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
    *why = std::string("no new privileges: ") + std::strerror(errno);
    return false;
  }
  scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
  if (!filter) {
    *why = "the filter could not be made";
    return false;
  }
  const uint32_t refuse = SCMP_ACT_ERRNO(EACCES);
  int rc = 0;
  auto rule = [&](int call, unsigned count, const scmp_arg_cmp* args) {
    if (rc == 0) rc = seccomp_rule_add_array(filter, refuse, call, count, args);
  };
  // Every new socket, of any family.
  rule(SCMP_SYS(socket), 0, nullptr);
  rule(SCMP_SYS(socketpair), 0, nullptr);
  // Openings for writing, creating or truncating, whichever call makes them:
  // each flag that asks for one refuses the opening (flags are the second
  // argument of open, the third of openat).
  const scmp_datum_t accessMode = O_ACCMODE;
  for (const auto& [call, flags] : {std::pair{SCMP_SYS(open), 1u}, std::pair{SCMP_SYS(openat), 2u}}) {
    const scmp_arg_cmp writeOnly = SCMP_CMP(flags, SCMP_CMP_MASKED_EQ, accessMode, O_WRONLY);
    const scmp_arg_cmp readWrite = SCMP_CMP(flags, SCMP_CMP_MASKED_EQ, accessMode, O_RDWR);
    const scmp_arg_cmp creating = SCMP_CMP(flags, SCMP_CMP_MASKED_EQ, O_CREAT, O_CREAT);
    const scmp_arg_cmp truncating = SCMP_CMP(flags, SCMP_CMP_MASKED_EQ, O_TRUNC, O_TRUNC);
    const scmp_arg_cmp appending = SCMP_CMP(flags, SCMP_CMP_MASKED_EQ, O_APPEND, O_APPEND);
    for (const scmp_arg_cmp& c : {writeOnly, readWrite, creating, truncating, appending}) rule(call, 1, &c);
  }
  // Its flags lie in a structure the filter cannot read.
  if (rc == 0) rc = seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(openat2), 0);
  for (const int call : {SCMP_SYS(creat), SCMP_SYS(truncate), SCMP_SYS(unlink), SCMP_SYS(unlinkat), SCMP_SYS(rename),
                         SCMP_SYS(renameat), SCMP_SYS(renameat2), SCMP_SYS(link), SCMP_SYS(linkat),
                         SCMP_SYS(symlink), SCMP_SYS(symlinkat), SCMP_SYS(mkdir), SCMP_SYS(mkdirat),
                         SCMP_SYS(rmdir), SCMP_SYS(mknod), SCMP_SYS(mknodat), SCMP_SYS(chmod),
                         SCMP_SYS(fchmodat), SCMP_SYS(fchmod), SCMP_SYS(chown), SCMP_SYS(lchown), SCMP_SYS(fchownat),
                         SCMP_SYS(fchown), SCMP_SYS(utimensat), SCMP_SYS(utimes), SCMP_SYS(utime)}) {
    rule(call, 0, nullptr);
  }
  if (rc == 0) rc = seccomp_load(filter);
  seccomp_release(filter);
  if (rc != 0) {
    *why = std::string("the filter could not be set: ") + std::strerror(-rc);
    return false;
  }
  return true;
}

}  // namespace plat::ui::webrenderer
