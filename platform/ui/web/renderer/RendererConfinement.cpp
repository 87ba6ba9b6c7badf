#include "platform/ui/web/renderer/RendererConfinement.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <sched.h>
#include <seccomp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace plat::ui::webrenderer {
namespace {
namespace confinement {

// The uid a page process takes where it runs as root: one above any a
// system gives its users, made its own by its process id (no two page
// processes alive share one, and no file on the machine belongs to it).
constexpr uid_t kOwnUidBase = uid_t{1} << 30;

// Where an empty root is mounted in the process's own mount namespace:
// the first of these folders that the machine has.
constexpr const char* kEmptyRootAt[] = {"/tmp", "/mnt", "/media", "/srv"};

// Landlock's rights and scopes by the ABI that brought them (its header on
// Debian bookworm knows only the first two ABIs).
constexpr uint64_t kLandlockFsAbi1 = (uint64_t{1} << 13) - 1;  // execute ... make symlink
constexpr uint64_t kLandlockFsRefer = uint64_t{1} << 13;       // ABI 2
constexpr uint64_t kLandlockFsTruncate = uint64_t{1} << 14;    // ABI 3
constexpr uint64_t kLandlockFsIoctlDev = uint64_t{1} << 15;    // ABI 5
constexpr uint64_t kLandlockNetTcp = 3;                        // ABI 4: bind and connect
constexpr uint64_t kLandlockScopes = 3;                        // ABI 6: abstract sockets, signals
constexpr unsigned kLandlockVersion = 1;

struct LandlockRuleset {
  uint64_t fs = 0;
  uint64_t net = 0;
  uint64_t scoped = 0;
};

// ---- The filter's table ----

enum class Condition {
  Any,
  OnSocket,          // the first argument is its socket
  NotExecutable,     // the protection (third argument) has no PROT_EXEC
  ThreadsOnly,       // clone's flags hold CLONE_THREAD
  OwnProcess,        // the first argument is its own process id
  ReadingOnly,       // prlimit64 of itself, with no new limit
  DescriptorFlags,   // fcntl's commands that read or set a descriptor's flags and seals
  SharedMemory,      // memfd_create with the flags the wire's memory takes
  NotTheTrapSignal,  // rt_sigaction of any signal but SIGSYS
};

struct Allowed {
  const char* name;
  Condition condition;
  const char* why;
};

// Found by running the engine on the tests' pages under the filter, each
// call refused logged by name on the process's error output.
constexpr Allowed kAllowed[] = {
    {"read", Condition::Any, "reads what it holds: request bodies from their shared memory"},
    {"pread64", Condition::Any, "copies a request's body out of its shared memory"},
    {"readv", Condition::Any, "the C library's reads"},
    {"write", Condition::Any, "fills the shared memory of a large answer; writes its error output"},
    {"writev", Condition::Any, "the C library's and sanitizers' writes to the error output"},
    {"close", Condition::Any, "lets go of shared memory once its answer went, and of what requests brought"},
    {"fstat", Condition::Any, "the size of a request's shared memory"},
    {"fcntl", Condition::DescriptorFlags, "seals its pictures' shared memory; reads a received body's seals"},
    {"ftruncate", Condition::Any, "cuts a picture's shared memory to its tile"},
    {"memfd_create", Condition::SharedMemory, "shared memory for large answers and for tiles"},
    {"sendmsg", Condition::OnSocket, "sends its answers on its socket"},
    {"recvmsg", Condition::OnSocket, "receives requests on its socket"},
    {"brk", Condition::Any, "the allocator's heap"},
    {"mmap", Condition::NotExecutable, "memory, and the mapping of its shared memory (never executable)"},
    {"mprotect", Condition::NotExecutable, "thread stacks' guard pages and the allocator (never executable)"},
    {"munmap", Condition::Any, "gives memory back"},
    {"mremap", Condition::Any, "the allocator grows large blocks"},
    {"madvise", Condition::Any, "the allocator and finished threads give pages back"},
    {"clone", Condition::ThreadsOnly, "threads of its own (the drawing libraries start some), never a process"},
    {"set_robust_list", Condition::Any, "each new thread's start"},
    {"rseq", Condition::Any, "each new thread's start"},
    {"futex", Condition::Any, "locks between its threads"},
    {"sched_yield", Condition::Any, "locks between its threads"},
    {"gettid", Condition::Any, "the C library's and sanitizers' thread ids"},
    {"getpid", Condition::Any, "the C library's abort signals its own process"},
    {"tgkill", Condition::OwnProcess, "a signal to one of its own threads (abort)"},
    {"rt_sigprocmask", Condition::Any, "threads start with signals blocked"},
    {"rt_sigaction", Condition::NotTheTrapSignal, "the C library's and sanitizers' handlers; never the refusals' handler"},
    {"rt_sigreturn", Condition::Any, "returns from a signal handler (the refusals' own)"},
    {"sigaltstack", Condition::Any, "sanitizers' signal stacks of new threads"},
    {"clock_gettime", Condition::Any, "time, where the kernel's fast path does not answer"},
    {"clock_getres", Condition::Any, "time"},
    {"gettimeofday", Condition::Any, "time"},
    {"nanosleep", Condition::Any, "the allocator's and sanitizers' back-off"},
    {"clock_nanosleep", Condition::Any, "the allocator's and sanitizers' back-off"},
    {"prlimit64", Condition::ReadingOnly, "reads its own limits (never sets one)"},
    {"restart_syscall", Condition::Any, "a call interrupted by a signal goes on"},
    {"exit", Condition::Any, "a thread ends"},
    {"exit_group", Condition::Any, "the process ends"},
};

// A build with the sanitizers runs their runtimes in the page process too,
// and they need a few more calls once it is confined. They are allowed
// in that build only (the tests' ways out stay refused there as well).
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define CONFINEMENT_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CONFINEMENT_SANITIZED 1
#endif
#ifdef CONFINEMENT_SANITIZED
constexpr Allowed kSanitizersAllowed[] = {
    {"pipe2", Condition::Any, "the sanitizers test whether memory can be read by writing it into a pipe of their own"},
    {"sched_getaffinity", Condition::Any, "the address sanitizer reads each new thread's attributes at its start"},
};
#endif

// The C library tries clone3 first for a thread and falls back to clone
// when the kernel has none: told so, the threads come through clone,
// whose flags the filter reads (clone3's are in memory it cannot).
constexpr const char* kNotThere[] = {"clone3"};

int callNumber(const char* name) { return seccomp_syscall_resolve_name(name); }

// ---- The handler of refused calls ----

// What the handler reads, made before the filter is set and never freed
// (a signal handler may not allocate).
constexpr int kMostCallNumbers = 1024;
const char* gCallNames[kMostCallNumbers];
const char** gFaces = nullptr;
size_t gFaceCount = 0;
// Calls the handler refused (a face's access it answers is no refusal).
std::atomic<unsigned long> gRefused{0};

bool isHandedFace(const char* path) {
  if (!path) return false;
  for (size_t i = 0; i < gFaceCount; ++i) {
    if (std::strcmp(gFaces[i], path) == 0) return true;
  }
  return false;
}

void writeAll(const char* text, size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(STDERR_FILENO, text, length);
    if (n <= 0) return;
    text += n;
    length -= static_cast<size_t>(n);
  }
}

// "refused NAME (NUMBER)" on the error output, built without allocating.
void logRefusal(long call) {
  char line[160] = "tavolen-web-renderer: refused ";
  size_t at = std::strlen(line);
  const char* name = call >= 0 && call < kMostCallNumbers && gCallNames[call] ? gCallNames[call] : "a call";
  for (const char* c = name; *c && at < sizeof line - 32; ++c) line[at++] = *c;
  line[at++] = ' ';
  line[at++] = '(';
  char digits[24];
  int count = 0;
  unsigned long value = call < 0 ? 0 : static_cast<unsigned long>(call);
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value && count < 20);
  while (count > 0) line[at++] = digits[--count];
  line[at++] = ')';
  line[at++] = '\n';
  writeAll(line, at);
}

#if defined(__x86_64__)
constexpr bool kCanAnswer = true;
long argumentOf(ucontext_t* context, int i) {
  static constexpr int kRegisters[] = {REG_RDI, REG_RSI, REG_RDX, REG_R10, REG_R8, REG_R9};
  return static_cast<long>(context->uc_mcontext.gregs[kRegisters[i]]);
}
void setResult(ucontext_t* context, long result) { context->uc_mcontext.gregs[REG_RAX] = result; }
#elif defined(__aarch64__)
constexpr bool kCanAnswer = true;
long argumentOf(ucontext_t* context, int i) { return static_cast<long>(context->uc_mcontext.regs[i]); }
void setResult(ucontext_t* context, long result) { context->uc_mcontext.regs[0] = static_cast<unsigned long>(result); }
#else
constexpr bool kCanAnswer = false;
long argumentOf(ucontext_t*, int) { return 0; }
void setResult(ucontext_t*, long) {}
#endif

// A call the filter did not allow: answered here for the two kinds the
// process answers itself, else refused (EPERM) and logged.
void onRefusedCall(int, siginfo_t* info, void* raw) {
  const int savedErrno = errno;
  auto* context = static_cast<ucontext_t*>(raw);
  const long call = info->si_syscall;
  long result = -EPERM;
  bool answered = false;
#ifdef SYS_newfstatat
  if (call == SYS_newfstatat) {
    // fstat(fd) as the C library makes it: the empty path of a descriptor.
    const auto* path = reinterpret_cast<const char*>(argumentOf(context, 1));
    if ((argumentOf(context, 3) & AT_EMPTY_PATH) && path && path[0] == '\0') {
      const long r = ::syscall(SYS_fstat, argumentOf(context, 0), argumentOf(context, 2));
      result = r < 0 ? -errno : r;
      answered = true;
    }
  }
#endif
#ifdef SYS_access
  if (call == SYS_access) {
    result = isHandedFace(reinterpret_cast<const char*>(argumentOf(context, 0))) &&
                     (argumentOf(context, 1) & ~static_cast<long>(R_OK)) == 0
                 ? 0
                 : -EACCES;
    answered = true;
  }
#endif
  if (call == SYS_faccessat
#ifdef SYS_faccessat2
      || call == SYS_faccessat2
#endif
  ) {
    result = static_cast<int>(argumentOf(context, 0)) == AT_FDCWD &&
                     isHandedFace(reinterpret_cast<const char*>(argumentOf(context, 1))) &&
                     (argumentOf(context, 2) & ~static_cast<long>(R_OK)) == 0
                 ? 0
                 : -EACCES;
    answered = true;
  }
  if (!answered) logRefusal(call);
  if (result == -EPERM || result == -EACCES) gRefused.fetch_add(1, std::memory_order_relaxed);
  setResult(context, result);
  errno = savedErrno;
}

// ---- The layers ----

bool setHardLimit(int resource, rlim_t value, std::string* why, const char* what) {
  rlimit limit{value, value};
  rlimit now{};
  // A limit already lower stays as it is.
  if (::getrlimit(resource, &now) == 0 && now.rlim_max != RLIM_INFINITY && now.rlim_max < value) {
    limit.rlim_cur = limit.rlim_max = now.rlim_max;
  }
  if (::setrlimit(resource, &limit) == 0) return true;
  *why = std::string("the limit of ") + what + " could not be set: " + std::strerror(errno);
  return false;
}

bool takeOwnUid() {
  const uid_t own = kOwnUidBase + static_cast<uid_t>(::getpid());
  return ::setgroups(0, nullptr) == 0 && ::setresgid(own, own, own) == 0 && ::setresuid(own, own, own) == 0;
}

// An empty, read-only folder as the root: mounted over a folder of the
// process's own mount namespace (nothing outside it sees the mount).
bool enterEmptyRoot() {
  for (const char* at : kEmptyRootAt) {
    struct stat st {};
    if (::stat(at, &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    if (::mount("none", at, "tmpfs", MS_RDONLY | MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=4k,nr_inodes=2") != 0) {
      return false;
    }
    return ::chdir(at) == 0 && ::chroot(".") == 0 && ::chdir("/") == 0;
  }
  return false;
}

bool dropCapabilities() {
  for (int cap = 0; cap <= 63; ++cap) {
    if (::prctl(PR_CAPBSET_READ, cap, 0, 0, 0) < 0) break;
    ::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
  }
  ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct none[2] = {};
  if (::syscall(SYS_capset, &header, none) != 0) return false;
  __user_cap_data_struct now[2] = {};
  if (::syscall(SYS_capget, &header, now) != 0) return false;
  for (const auto& d : now) {
    if (d.effective || d.permitted || d.inheritable) return false;
  }
  return true;
}

// No file, no TCP, no signal nor abstract socket outside itself: every
// right the kernel's Landlock knows is handled and none is granted.
// Answers the ABI that holds, 0 when none does.
int confinePaths() {
#if defined(SYS_landlock_create_ruleset) && defined(SYS_landlock_restrict_self)
  const long abi = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, kLandlockVersion);
  if (abi <= 0) return 0;
  LandlockRuleset ruleset;
  ruleset.fs = kLandlockFsAbi1;
  if (abi >= 2) ruleset.fs |= kLandlockFsRefer;
  if (abi >= 3) ruleset.fs |= kLandlockFsTruncate;
  if (abi >= 5) ruleset.fs |= kLandlockFsIoctlDev;
  if (abi >= 4) ruleset.net = kLandlockNetTcp;
  if (abi >= 6) ruleset.scoped = kLandlockScopes;
  const size_t size = abi >= 6 ? sizeof(LandlockRuleset) : abi >= 4 ? 2 * sizeof(uint64_t) : sizeof(uint64_t);
  const long fd = ::syscall(SYS_landlock_create_ruleset, &ruleset, size, 0);
  if (fd < 0) return 0;
  const long rc = ::syscall(SYS_landlock_restrict_self, fd, 0);
  ::close(static_cast<int>(fd));
  return rc == 0 ? static_cast<int>(abi) : 0;
#else
  return 0;
#endif
}

bool installRefusalHandler() {
  for (int n = 0; n < kMostCallNumbers; ++n) {
    // Resolved now (libseccomp allocates the name): the handler only reads.
    gCallNames[n] = seccomp_syscall_resolve_num_arch(SCMP_ARCH_NATIVE, n);
  }
  struct sigaction action {};
  action.sa_sigaction = onRefusedCall;
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  if (::sigaction(SIGSYS, &action, nullptr) != 0) return false;
  sigset_t trap;
  sigemptyset(&trap);
  sigaddset(&trap, SIGSYS);
  return ::pthread_sigmask(SIG_UNBLOCK, &trap, nullptr) == 0;
}

// A condition on argument `index` (all four fields named: the library's
// macros leave one to the compiler).
scmp_arg_cmp argument(unsigned index, scmp_compare op, scmp_datum_t a, scmp_datum_t b = 0) {
  scmp_arg_cmp out{};
  out.arg = index;
  out.op = op;
  out.datum_a = a;
  out.datum_b = b;
  return out;
}

// Adds the rules of one allowed call; false when libseccomp refused one.
bool allow(scmp_filter_ctx filter, const Allowed& entry, int socket) {
  const int call = callNumber(entry.name);
  // A call this machine does not have needs no rule.
  if (call < 0) return true;
  const auto rule = [&](std::initializer_list<scmp_arg_cmp> args) {
    return seccomp_rule_add_array(filter, SCMP_ACT_ALLOW, call, static_cast<unsigned>(args.size()), args.begin()) == 0;
  };
  switch (entry.condition) {
    case Condition::Any:
      return rule({});
    case Condition::OnSocket:
      return rule({argument(0, SCMP_CMP_EQ, static_cast<scmp_datum_t>(socket))});
    case Condition::NotExecutable:
      return rule({argument(2, SCMP_CMP_MASKED_EQ, PROT_EXEC, 0)});
    case Condition::ThreadsOnly:
      return rule({argument(0, SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD)});
    case Condition::OwnProcess:
      return rule({argument(0, SCMP_CMP_EQ, static_cast<scmp_datum_t>(::getpid()))});
    case Condition::ReadingOnly:
      return rule({argument(0, SCMP_CMP_EQ, 0), argument(2, SCMP_CMP_EQ, 0)});
    case Condition::DescriptorFlags: {
      bool ok = true;
      for (const int command : {F_GETFD, F_SETFD, F_GETFL, F_SETFL, F_ADD_SEALS, F_GET_SEALS}) {
        ok = ok && rule({argument(1, SCMP_CMP_EQ, static_cast<scmp_datum_t>(command))});
      }
      return ok;
    }
    case Condition::SharedMemory: {
      bool ok = true;
      for (const unsigned flags : {unsigned{MFD_CLOEXEC}, unsigned{MFD_CLOEXEC | MFD_ALLOW_SEALING}}) {
        ok = ok && rule({argument(1, SCMP_CMP_EQ, flags)});
      }
      return ok;
    }
    case Condition::NotTheTrapSignal:
      return rule({argument(0, SCMP_CMP_NE, SIGSYS)});
  }
  return false;
}

bool setFilter(const ConfinementOptions& options, std::string* why) {
  // Every call the table does not allow traps into the handler above,
  // which refuses it (or answers the two kinds it answers).
  scmp_filter_ctx filter = seccomp_init(kCanAnswer ? SCMP_ACT_TRAP : SCMP_ACT_ERRNO(EPERM));
  if (!filter) {
    *why = "the filter could not be made";
    return false;
  }
  // Every thread of the process, those the engine's libraries started too.
  bool ok = seccomp_attr_set(filter, SCMP_FLTATR_CTL_TSYNC, 1) == 0;
  for (const Allowed& entry : kAllowed) ok = ok && allow(filter, entry, options.socket);
#ifdef CONFINEMENT_SANITIZED
  for (const Allowed& entry : kSanitizersAllowed) ok = ok && allow(filter, entry, options.socket);
#endif
  for (const char* name : kNotThere) {
    const int call = callNumber(name);
    if (ok && call >= 0) ok = seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), call, 0) == 0;
  }
  if (!kCanAnswer) {
    // Without the handler, the two kinds it answers are let through.
    for (const char* name : {"newfstatat", "access", "faccessat"}) {
      const int call = callNumber(name);
      if (ok && call >= 0) ok = seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0) == 0;
    }
  }
  int rc = ok ? seccomp_load(filter) : -EINVAL;
  seccomp_release(filter);
  if (rc != 0) {
    *why = std::string("the filter could not be set: ") + std::strerror(-rc);
    return false;
  }
  return true;
}

}  // namespace confinement
}  // namespace

bool enterOwnSpace(const ConfinementOptions& options, Confinement* got, std::string* why) {
  namespace c = confinement;
  *got = Confinement();
  const rlim_t cpu = static_cast<rlim_t>(std::ceil(std::max(1.0, options.lifetimeCpuSeconds)));
  if (!c::setHardLimit(RLIMIT_CPU, cpu, why, "CPU time") ||
      !c::setHardLimit(RLIMIT_FSIZE, static_cast<rlim_t>(options.largestSharedMemory), why, "file size") ||
      !c::setHardLimit(RLIMIT_NOFILE, static_cast<rlim_t>(options.mostDescriptors), why, "descriptors") ||
      !c::setHardLimit(RLIMIT_CORE, 0, why, "core dumps")) {
    return false;
  }
  got->limits = true;
  if (!options.namespaces) return true;
  constexpr int kOwn = CLONE_NEWNET | CLONE_NEWIPC | CLONE_NEWNS;
  // Root makes them as it is (it takes its own uid later, once it has
  // mounted its empty root); any other user in a user namespace of its
  // own, where the kernel lets it.
  if (::geteuid() == 0 && ::unshare(kOwn) == 0) {
    got->networkNamespace = got->ipcNamespace = got->mountNamespace = true;
  } else if (::unshare(CLONE_NEWUSER | kOwn) == 0) {
    got->userNamespace = got->networkNamespace = got->ipcNamespace = got->mountNamespace = true;
  } else if (::unshare(CLONE_NEWNET | CLONE_NEWIPC) == 0) {
    got->networkNamespace = got->ipcNamespace = true;
  }
  // The mounts of its namespace are its own: none is shared back.
  if (got->mountNamespace && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    got->mountNamespace = false;
  }
  return true;
}

bool confine(const ConfinementOptions& options, Confinement* got, std::string* why) {
  namespace c = confinement;
  if (got->mountNamespace) got->emptyRoot = c::enterEmptyRoot();
  if (options.namespaces && ::geteuid() == 0) {
    got->ownUid = c::takeOwnUid();
    if (got->ownUid && options.parent > 0 &&
        (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != options.parent)) {
      *why = "its parent is gone";
      return false;
    }
  }
  got->capabilitiesDropped = c::dropCapabilities();
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
    *why = std::string("no new privileges: ") + std::strerror(errno);
    return false;
  }
  if (options.landlock) got->landlock = c::confinePaths();
  // The faces' paths, kept for the handler.
  static std::vector<std::string>* faces = new std::vector<std::string>();
  static std::vector<const char*>* pointers = new std::vector<const char*>();
  *faces = options.faces;
  pointers->clear();
  for (const std::string& face : *faces) pointers->push_back(face.c_str());
  c::gFaces = pointers->data();
  c::gFaceCount = pointers->size();
  if (!c::installRefusalHandler()) {
    *why = std::string("the handler of refused calls could not be set: ") + std::strerror(errno);
    return false;
  }
  if (!c::setFilter(options, why)) return false;
  got->filtered = true;
  return true;
}

unsigned long refusedCalls() { return confinement::gRefused.load(std::memory_order_relaxed); }

std::string describe(const Confinement& got) {
  std::string out;
  const auto add = [&out](const char* what, bool holds) {
    if (!out.empty()) out += ", ";
    out += std::string(what) + (holds ? " yes" : " no");
  };
  add("hard limits", got.limits);
  add("own uid", got.ownUid);
  add("user namespace", got.userNamespace);
  add("network namespace", got.networkNamespace);
  add("IPC namespace", got.ipcNamespace);
  add("mount namespace", got.mountNamespace);
  add("empty root", got.emptyRoot);
  add("capabilities dropped", got.capabilitiesDropped);
  out += std::string(", Landlock ") + (got.landlock > 0 ? "ABI " + std::to_string(got.landlock) : std::string("no"));
  add("filter", got.filtered);
  return out;
}

}  // namespace plat::ui::webrenderer
