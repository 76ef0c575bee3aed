// Linked into every test of a thread-sanitizer build.
//
// Qt starts a child process with a vfork-style clone (CLONE_VM | CLONE_VFORK)
// when the kernel has pidfds. That child runs in the parent's memory with the
// parent's thread-local data until it execs, so whatever the sanitizer's
// interceptors do in it (execve never returns to end its interceptor) lands
// in the state of the parent thread that started it. From then on the
// sanitizer ignores that thread's memory accesses: it misses real races and
// reports false ones (another thread reading a stack slot the starting
// thread wrote before the child was started, with the later writes unseen).
//
// Qt asks the kernel whether pidfds work once, with waitid(P_PIDFD, ...), and
// starts children with a plain fork when they do not; the sanitizer follows
// a forked child. So this filter answers that one question with EINVAL.

#include <errno.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <cstdio>

#ifndef P_PIDFD
#define P_PIDFD 3
#endif

namespace {

#if defined(__x86_64__)
constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#endif

__attribute__((constructor)) void childrenAreForked() {
#if defined(__x86_64__) || defined(__aarch64__)
  // The low half of the first argument (little-endian).
  const auto argLow = static_cast<unsigned>(offsetof(seccomp_data, args[0]));
  sock_filter code[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_waitid, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argLow),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, P_PIDFD, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EINVAL & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog prog{static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) != 0)
    std::perror("thread-sanitizer build: children will be started with vfork");
#endif
}

}  // namespace
