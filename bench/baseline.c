/* baseline: the least a run can do, in system calls, for the same work as areaflag.
 *
 *   baseline bare|careful|unlocked|floor DIR on|off FIRST LAST
 *
 * DIR holds MWORK/FAREA.DAT. The calls of the bare loop, in order:
 *   - the screen: open /dev/tty;
 *   - the count: open FAREA.DAT, pread record 1, fstat, close;
 *   - the backup: open the source, create a temporary file beside FAREA.001, copy in
 *     64 KiB reads and writes, fsync, close both, rename over FAREA.001, fsync the
 *     directory (what a backup that survives a crash needs), then the interpreter's
 *     "1 file(s) copied" line on the terminal, which marks the end of the copy for the
 *     runner as it does in areaflag's run;
 *   - per area: one write of the progress line (line end and text, as a terminal gets
 *     them), then open, pread 4096, pwrite 4096, close.
 * The careful loop makes the same calls and adds what a run that trusts no file makes:
 *   - the count asks the file's type, device and inode (statx) instead of fstat;
 *   - after the backup, the check: FAREA.001 and FAREA.DAT opened, their lengths taken and
 *     compared, then both read in 1 MiB preads and compared byte for byte;
 *   - per area: the open follows no link (openat2 with RESOLVE_NO_SYMLINKS, without
 *     blocking or taking a terminal; where openat2 is refused, openat from MWORK, held
 *     open), and one statx of the open
 *     file (type, device, inode) checked against the file that was counted; a short read
 *     fails;
 *   - the locks of a run that shares its board: the run lock (an open-file-description
 *     write lock of one byte at 2^62, on a descriptor of its own held to the end), a
 *     shared lock of the whole file on it while the backup is copied and compared, and per
 *     area a write lock of the record right after the open (F_OFD_SETLK), which the close
 *     gives back;
 *   - after the last area's write, the data file flushed (fdatasync) before its close, so
 *     that the run is on the disk when it ends.
 * The unlocked loop is the careful loop without the locks, so that their cost shows. The
 * floor is the careful loop, locks and all, without its progress writes: one progress
 * line before the loop (the first area's, which marks the loop's start for the runner) and
 * none in it, the least that careful work costs.
 * Bit 4 of the Flags byte (offset 1262) is set (on) or cleared (off).
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

enum { RecordSize = 4096, FlagsOffset = 1262, FlagBit4 = 0x10 };
enum { CheckChunk = 1024 * 1024 };

static void Fail(const char* what) {
    perror(what);
    exit(1);
}

/* The file's identity: its type must be a regular file. */
typedef struct {
    unsigned long long device;
    unsigned long long inode;
} Identity;

static Identity IdentityOf(int fd) {
    struct statx info;
    if (statx(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_INO, &info) != 0)
        Fail("baseline: statx");
    if (!S_ISREG(info.stx_mode)) {
        fprintf(stderr, "baseline: not a regular file\n");
        exit(1);
    }
    const Identity identity = {((unsigned long long)info.stx_dev_major << 32) | info.stx_dev_minor,
                               info.stx_ino};
    return identity;
}

/* The data file opened without following a link. Where openat2 is refused (old kernels,
 * seccomp filters, valgrind), the refusal is kept and the file opened from its directory,
 * held open once. */
typedef struct {
    int refused;
    int directory;
} OpenWay;

static int OpenWithoutLinks(OpenWay* way, const char* directory, const char* path) {
    if (!way->refused) {
        struct open_how how;
        memset(&how, 0, sizeof how);
        how.flags = O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
        how.resolve = RESOLVE_NO_SYMLINKS;
        const int fd = (int)syscall(SYS_openat2, AT_FDCWD, path, &how, sizeof how);
        if (fd >= 0 || (errno != ENOSYS && errno != EPERM))
            return fd;
        way->refused = 1;
        way->directory = open(directory, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (way->directory < 0)
            Fail("baseline: directory");
    }
    return openat(way->directory, "FAREA.DAT", O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
}

static void Backup(const char* source, const char* temporary, const char* target,
                   const char* directory) {
    static unsigned char buffer[64 * 1024];
    const int in = open(source, O_RDONLY | O_CLOEXEC);
    const int out = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (in < 0 || out < 0)
        Fail("baseline: backup open");
    for (;;) {
        const ssize_t got = read(in, buffer, sizeof buffer);
        if (got < 0)
            Fail("baseline: backup read");
        if (got == 0)
            break;
        if (write(out, buffer, (size_t)got) != got)
            Fail("baseline: backup write");
    }
    if (fsync(out) != 0 || close(out) != 0 || close(in) != 0)
        Fail("baseline: backup fsync");
    if (rename(temporary, target) != 0)
        Fail("baseline: backup rename");
    const int dir = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || fsync(dir) != 0 || close(dir) != 0)
        Fail("baseline: backup directory fsync");
}

/* The backup holds exactly the data file's bytes. */
static void CheckBackup(const char* backup, const char* data) {
    static unsigned char a[CheckChunk], b[CheckChunk];
    const int copy = open(backup, O_RDONLY | O_CLOEXEC);
    const int original = open(data, O_RDONLY | O_CLOEXEC);
    struct stat copyInfo, originalInfo;
    if (copy < 0 || original < 0 || fstat(copy, &copyInfo) != 0 ||
        fstat(original, &originalInfo) != 0)
        Fail("baseline: check open");
    if (copyInfo.st_size != originalInfo.st_size) {
        fprintf(stderr, "baseline: the backup's length differs\n");
        exit(1);
    }
    for (off_t at = 0; at < originalInfo.st_size;) {
        const ssize_t got = pread(original, a, CheckChunk, at);
        if (got <= 0)
            Fail("baseline: check read");
        if (pread(copy, b, (size_t)got, at) != got || memcmp(a, b, (size_t)got) != 0) {
            fprintf(stderr, "baseline: the backup differs\n");
            exit(1);
        }
        at += got;
    }
    close(copy);
    close(original);
}

/* An open-file-description lock of `length` bytes at `offset`, taken at once. */
static void Lock(int fd, short type, off_t offset, off_t length) {
    struct flock range;
    memset(&range, 0, sizeof range);
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = offset;
    range.l_len = length;
    if (fcntl(fd, F_OFD_SETLK, &range) != 0)
        Fail("baseline: lock");
}

int main(int argc, char** argv) {
    if (argc != 6 || (strcmp(argv[1], "bare") != 0 && strcmp(argv[1], "careful") != 0 &&
                      strcmp(argv[1], "unlocked") != 0 && strcmp(argv[1], "floor") != 0)) {
        fprintf(stderr, "usage: baseline bare|careful|unlocked|floor DIR on|off FIRST LAST\n");
        return 2;
    }
    const int floor = strcmp(argv[1], "floor") == 0;
    const int locks = floor || strcmp(argv[1], "careful") == 0;
    const int careful = locks || strcmp(argv[1], "unlocked") == 0;
    const off_t runLockAt = (off_t)1 << 62;
    const int on = strcmp(argv[3], "on") == 0;
    const long first = strtol(argv[4], NULL, 10);
    const long last = strtol(argv[5], NULL, 10);
    if (strlen(argv[2]) > 3000) {
        fprintf(stderr, "baseline: directory name too long\n");
        return 2;
    }
    char directory[3072], data[4096], temporary[4096], target[4096];
    snprintf(directory, sizeof directory, "%s/MWORK", argv[2]);
    snprintf(data, sizeof data, "%s/FAREA.DAT", directory);
    snprintf(temporary, sizeof temporary, "%s/.FAREA.001.%ld", directory, (long)getpid());
    snprintf(target, sizeof target, "%s/FAREA.001", directory);

    const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0)
        Fail("baseline: /dev/tty");
    unsigned char record[RecordSize];

    int fd = open(data, O_RDWR | O_CLOEXEC);
    if (fd < 0 || pread(fd, record, RecordSize, 0) < 0)
        Fail("baseline: count");
    Identity counted = {0, 0};
    struct stat info;
    if (careful)
        counted = IdentityOf(fd);
    int runLock = -1;
    if (locks) {
        runLock = fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (runLock < 0)
            Fail("baseline: run lock");
        Lock(runLock, F_WRLCK, runLockAt, 1);
    }
    if (fstat(fd, &info) != 0)
        Fail("baseline: count");
    close(fd);
    if (last > info.st_size / RecordSize || first < 1 || last < first) {
        fprintf(stderr, "baseline: range outside the file\n");
        return 1;
    }

    if (locks)
        Lock(runLock, F_RDLCK, 0, runLockAt);
    Backup(data, temporary, target, directory);
    static const char copied[] = "        1 file(s) copied\n";
    if (write(tty, copied, sizeof copied - 1) != (ssize_t)(sizeof copied - 1))
        Fail("baseline: write copied");
    if (careful)
        CheckBackup(target, data);
    if (locks)
        Lock(runLock, F_UNLCK, 0, runLockAt);

    /* The terminal's cursor is left at the end of the previous line: each write moves it
     * to the next row and prints the line there. */
    char line[64];
    OpenWay way = {0, -1};
    for (long area = first; area <= last; ++area) {
        if (!floor || area == first) {
            const int length = snprintf(line, sizeof line, "\r\nProcessing File Area # %ld ", area);
            if (write(tty, line, (size_t)length) != length)
                Fail("baseline: write line");
        }
        fd = careful ? OpenWithoutLinks(&way, directory, data) : open(data, O_RDWR | O_CLOEXEC);
        if (fd < 0)
            Fail("baseline: open");
        if (careful) {
            const Identity opened = IdentityOf(fd);
            if (opened.device != counted.device || opened.inode != counted.inode) {
                fprintf(stderr, "baseline: another file\n");
                return 1;
            }
        }
        const off_t offset = (off_t)(area - 1) * RecordSize;
        if (locks)
            Lock(fd, F_WRLCK, offset, RecordSize);
        if (pread(fd, record, RecordSize, offset) != RecordSize)
            Fail("baseline: pread");
        if (on)
            record[FlagsOffset] |= FlagBit4;
        else
            record[FlagsOffset] &= (unsigned char)~FlagBit4;
        if (pwrite(fd, record, RecordSize, offset) != RecordSize)
            Fail("baseline: pwrite");
        if (careful && area == last && fdatasync(fd) != 0)
            Fail("baseline: fdatasync");
        close(fd);
    }
    return 0;
}
