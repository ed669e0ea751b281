/* ptyrun: runs one command on a fresh pseudo-terminal and drains it as fast as it is
 * written, or at a given pace.
 *
 *   ptyrun [-r RATE] [-e EARLY] [-w FILE] MARKER COMMAND [ARG...]
 *
 * With -r the master is read at RATE bytes a second at most, as a serial line or a thin
 * link would take it: RATE / 100 bytes at a time, each read waiting until the bytes read
 * so far are due.
 *
 * The command becomes a session leader whose controlling terminal is the new pty (so its
 * /dev/tty is that pty), 80 by 25, raw (no output processing, so what is counted is what
 * the command wrote). The runner reads the master in a tight loop until every slave
 * descriptor is closed, then reaps the command with wait4 and prints one line:
 *
 *   wall=S exited=S early=S first=S bytes=N maxrss_kib=K user=S sys=S status=X
 *
 * wall: seconds from just before fork to the reap, after the last byte was read;
 * exited: seconds from just before fork to the command's end (seen through a pidfd while
 * the runner waits between reads; without -r the same as wall); first: seconds from just before fork
 * to the first read that completes MARKER in the stream (-1 if it never appeared);
 * early: the same for EARLY, looked for only before MARKER (-1 without -e or if it never
 * appeared before MARKER); with -w (and -e, without -r), first is instead the first
 * change of FILE's contents after EARLY, seen through inotify: a program that shows its
 * progress a few times a second may show its first progress line only at its end, and
 * the first record it writes marks the same moment as the line before it;
 * bytes: everything read from the master; maxrss_kib, user, sys: the command's rusage
 * (its reaped children included); status: the exit status, or 128 + the signal.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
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

/* One text looked for in the stream: the bytes of the previous reads that a match may
 * still begin in, and when it was first seen (-1 while it has not been). */
typedef struct {
    const char* text;
    size_t length;
    char window[(1 << 16) + 256];
    size_t carried;
    double seen;
} Marker;

static void StartMarker(Marker* marker, const char* text) {
    marker->text = text;
    marker->length = text != NULL ? strlen(text) : 0;
    marker->carried = 0;
    marker->seen = -1.0;
}

/* Looks for the marker in the bytes just read, with the end of the earlier reads before
 * them, so that a marker split across two reads is still seen; returns whether it is
 * seen now or was before. */
static int Look(Marker* marker, const char* bytes, size_t count, double now) {
    if (marker->seen >= 0)
        return 1;
    if (marker->length == 0 || marker->length >= 256)
        return 0;
    while (count > 0) {
        const size_t room = sizeof marker->window - marker->carried;
        const size_t take = count < room ? count : room;
        memcpy(marker->window + marker->carried, bytes, take);
        const size_t have = marker->carried + take;
        if (memmem(marker->window, have, marker->text, marker->length) != NULL) {
            marker->seen = now;
            return 1;
        }
        marker->carried = have < marker->length - 1 ? have : marker->length - 1;
        memmove(marker->window, marker->window + have - marker->carried, marker->carried);
        bytes += take;
        count -= take;
    }
    return 0;
}

int main(int argc, char** argv) {
    int next = 1;
    const char* earlyText = NULL;
    const char* watched = NULL;
    double rate = 0;
    while (argc > next + 1 && argv[next][0] == '-' && argv[next][1] != '\0' &&
           argv[next][2] == '\0') {
        if (argv[next][1] == 'r')
            rate = strtod(argv[next + 1], NULL);
        else if (argv[next][1] == 'e')
            earlyText = argv[next + 1];
        else if (argv[next][1] == 'w')
            watched = argv[next + 1];
        else
            break;
        next += 2;
    }
    if (argc - next < 2) {
        fprintf(stderr, "usage: ptyrun [-r RATE] [-e EARLY] [-w FILE] MARKER COMMAND [ARG...]\n");
        return 125;
    }
    static Marker early, marker;
    StartMarker(&early, earlyText);
    StartMarker(&marker, argv[next]);
    char** command = argv + next + 1;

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
        execvp(command[0], command);
        _exit(127);
    }
    close(slave);
    /* The command's end, for the paced reader, which must not read to learn of it. */
    const int exitFd = rate > 0 ? (int)syscall(SYS_pidfd_open, child, 0) : -1;
    if (rate > 0 && exitFd < 0)
        Fail("ptyrun: pidfd_open");
    double exited = -1.0;
    const size_t chunk = rate > 0 ? (rate >= 100 ? (size_t)(rate / 100) : 1) : (size_t)1 << 16;

    /* The watch of FILE, set once EARLY is seen, dropped at its first event. */
    const int changes = watched != NULL && earlyText != NULL && rate <= 0
                            ? inotify_init1(IN_CLOEXEC | IN_NONBLOCK)
                            : -1;
    int watch = -1;
    double changed = -1.0;

    static char buffer[1 << 16];
    unsigned long long bytes = 0;
    for (;;) {
        if (watch >= 0) {
            struct pollfd ready[2] = {{master, POLLIN, 0}, {changes, POLLIN, 0}};
            if (poll(ready, 2, -1) < 0 && errno != EINTR)
                Fail("ptyrun: poll");
            if (ready[1].revents & POLLIN) {
                changed = Now() - start;
                inotify_rm_watch(changes, watch);
                watch = -1;
            }
            if ((ready[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
        }
        const ssize_t n = read(master, buffer, chunk < sizeof buffer ? chunk : sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; /* EIO: the last slave descriptor is closed */
        bytes += (unsigned long long)n;
        if (marker.seen < 0) {
            const double now = Now() - start;
            /* The early marker counts only before the main one; in the read that holds
             * both, it is seen at the same time. */
            Look(&early, buffer, (size_t)n, now);
            Look(&marker, buffer, (size_t)n, now);
            if (changes >= 0 && early.seen >= 0 && watch < 0 && changed < 0) {
                watch = inotify_add_watch(changes, watched, IN_MODIFY);
                if (watch < 0)
                    Fail("ptyrun: inotify_add_watch");
            }
        }
        /* Paced: wait until the bytes read so far are due, watching for the command's end
         * while it runs and merely sleeping once it has ended. */
        for (;;) {
            const double left = rate > 0 ? (double)bytes / rate - (Now() - start) : 0;
            if (left <= 0)
                break;
            if (exited < 0) {
                struct pollfd end = {exitFd, POLLIN, 0};
                if (poll(&end, 1, (int)(left * 1000) + 1) > 0)
                    exited = Now() - start;
            } else {
                const struct timespec t = {(time_t)left, (long)((left - (double)(time_t)left) * 1e9)};
                nanosleep(&t, NULL);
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
    if (exited < 0)
        exited = wall;
    if (changes >= 0)
        marker.seen = changed;
    const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    printf("wall=%.6f exited=%.6f early=%.6f first=%.6f bytes=%llu maxrss_kib=%ld user=%.6f "
           "sys=%.6f status=%d\n",
           wall, exited, early.seen, marker.seen, bytes, usage.ru_maxrss, Seconds(usage.ru_utime),
           Seconds(usage.ru_stime), exitStatus);
    return 0;
}
