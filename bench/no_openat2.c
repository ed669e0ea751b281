/* no_openat2: runs a command where openat2 is refused, as on a kernel before 5.6 or in a
 * container whose seccomp filter does not know the call.
 *
 *   no_openat2 COMMAND [ARG...]
 *
 * Installs a seccomp filter that answers every openat2 with EPERM (what container
 * runtimes answer) and lets every other call through, then executes the command. The
 * filter stays in force in the command and in everything it starts.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <stdio.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: no_openat2 COMMAND [ARG...]\n");
        return 125;
    }
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program = {(unsigned short)(sizeof filter / sizeof filter[0]), filter};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        perror("no_openat2: seccomp");
        return 125;
    }
    execvp(argv[1], argv + 1);
    perror("no_openat2: exec");
    return 127;
}
