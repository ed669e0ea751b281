/* ptyrun: runs one command on a fresh pseudo-terminal and drains it as fast as it is
 * written.
 *
 *   ptyrun MARKER COMMAND [ARG...]
 *
 * The command becomes a session leader whose controlling terminal is the new pty (so its
 * /dev/tty is that pty), 80 by 25, raw (no output processing, so what is counted is what
 * the command wrote). The runner reads the master in a tight loop until every slave
 * descriptor is closed, then reaps the command with wait4 and prints one line:
 *
 *   wall=S first=S bytes=N maxrss_kib=K user=S sys=S status=X
 *
 * wall: seconds from just before fork to the reap; first: seconds from just before fork
 * to the first read that completes MARKER in the stream (-1 if it never appeared);
 * bytes: everything read from the master; maxrss_kib, user, sys: the command's rusage
 * (its reaped children included); status: the exit status, or 128 + the signal.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

static double Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static double Seconds(struct timeval t) {
    return (double)t.tv_sec + (double)t.tv_usec / 1e6;
}

static void Fail(const char* what) {
    perror(what);
    exit(125);
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: ptyrun MARKER COMMAND [ARG...]\n");
        return 125;
    }
    const char* marker = argv[1];
    const size_t markerLength = strlen(marker);

    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        Fail("ptyrun: posix_openpt");
    const char* slaveName = ptsname(master);
    if (slaveName == NULL)
        Fail("ptyrun: ptsname");
    char slavePath[256];
    snprintf(slavePath, sizeof slavePath, "%s", slaveName);

    /* Size and mode are set once, on the slave, before the command starts. */
    int slave = open(slavePath, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0)
        Fail("ptyrun: open slave");
    struct winsize size = {.ws_row = 25, .ws_col = 80};
    struct termios mode;
    if (ioctl(slave, TIOCSWINSZ, &size) != 0 || tcgetattr(slave, &mode) != 0)
        Fail("ptyrun: slave set-up");
    cfmakeraw(&mode);
    if (tcsetattr(slave, TCSANOW, &mode) != 0)
        Fail("ptyrun: tcsetattr");

    const double start = Now();
    const pid_t child = fork();
    if (child < 0)
        Fail("ptyrun: fork");
    if (child == 0) {
        close(master);
        if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) != 0)
            _exit(126);
        if (dup2(slave, 0) < 0 || dup2(slave, 1) < 0 || dup2(slave, 2) < 0)
            _exit(126);
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    close(slave);

    static char buffer[1 << 16];
    /* The last markerLength - 1 bytes of the previous read, so that a marker split across
     * two reads is still seen. */
    char window[(1 << 16) + 256];
    size_t carried = 0;
    unsigned long long bytes = 0;
    double first = -1.0;
    for (;;) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; /* EIO: the last slave descriptor is closed */
        bytes += (unsigned long long)n;
        if (first < 0 && markerLength > 0 && markerLength < 256) {
            memcpy(window + carried, buffer, (size_t)n);
            const size_t have = carried + (size_t)n;
            if (memmem(window, have, marker, markerLength) != NULL) {
                first = Now() - start;
            } else {
                carried = have < markerLength - 1 ? have : markerLength - 1;
                memmove(window, window + have - carried, carried);
            }
        }
    }
    int status = 0;
    struct rusage usage;
    while (wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR)
            Fail("ptyrun: wait4");
    }
    const double wall = Now() - start;
    const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    printf("wall=%.6f first=%.6f bytes=%llu maxrss_kib=%ld user=%.6f sys=%.6f status=%d\n", wall,
           first, bytes, usage.ru_maxrss, Seconds(usage.ru_utime), Seconds(usage.ru_stime),
           exitStatus);
    return 0;
}
