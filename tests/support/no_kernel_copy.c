/* no_kernel_copy: runs a command where the kernel neither copies between files nor starts
 * writing a file out ahead of a flush, as on kernels before 4.5 and in sandboxes that
 * offer neither call.
 *
 *   no_kernel_copy COMMAND [ARG...]
 *
 * Installs a seccomp filter that answers every copy_file_range and sync_file_range with
 * ENOSYS; every other call is let through. The filter stays in force in the command and
 * in all it starts.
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
        fprintf(stderr, "usage: no_kernel_copy COMMAND [ARG...]\n");
        return 125;
    }
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_copy_file_range, 1, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_sync_file_range, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program = {(unsigned short)(sizeof filter / sizeof filter[0]), filter};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        perror("no_kernel_copy: seccomp");
        return 125;
    }
    execvp(argv[1], argv + 1);
    perror("no_kernel_copy: exec");
    return 127;
}
