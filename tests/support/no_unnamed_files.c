/* no_unnamed_files: runs a command where no unnamed temporary file (O_TMPFILE) can be made,
 * as on a file system that has none (vfat, older network file systems) or a kernel before
 * 3.11.
 *
 *   no_unnamed_files COMMAND [ARG...]
 *
 * Installs a seccomp filter that answers every open and openat whose flags ask for an
 * unnamed file with EOPNOTSUPP, what such a file system answers, and every openat2 with
 * EPERM, as container runtimes answer it (the flags of openat2 lie behind a pointer, out
 * of a filter's reach), so that every open goes through one of the other two. Every other
 * call is let through; the filter stays in force in the command and in all it starts.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <stdio.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

/* The bit of the open flags that asks for an unnamed file (O_TMPFILE is it and O_DIRECTORY). */
#define UNNAMED_FILE_BIT (O_TMPFILE & ~O_DIRECTORY)

/* open(2) as a call of its own, where the system has one (not on every architecture). */
#ifdef SYS_open
#define OpenCall SYS_open
#else
#define OpenCall 0xFFFFFFFFu
#endif

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: no_unnamed_files COMMAND [ARG...]\n");
        return 125;
    }
    struct sock_filter filter[] = {
        /* 0 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        /* 1 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1),
        /* 2 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        /* 3 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 2),
        /* 4: openat(dirfd, path, flags, mode) */
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[2])),
        /* 5 */ BPF_STMT(BPF_JMP | BPF_JA, 2),
        /* 6 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, OpenCall, 0, 3),
        /* 7: open(path, flags, mode) */
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[1])),
        /* 8 */ BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, UNNAMED_FILE_BIT, 0, 1),
        /* 9 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        /* 10 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program = {(unsigned short)(sizeof filter / sizeof filter[0]), filter};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        perror("no_unnamed_files: seccomp");
        return 125;
    }
    execvp(argv[1], argv + 1);
    perror("no_unnamed_files: exec");
    return 127;
}
