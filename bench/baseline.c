/* baseline: the least a run can do, in system calls, for the same work as areaflag.
 *
 *   baseline DIR on|off FIRST LAST
 *
 * DIR holds MWORK/FAREA.DAT. The calls, in order:
 *   - the screen: open /dev/tty;
 *   - the count: open FAREA.DAT, pread record 1, fstat, close;
 *   - the backup: open the source, create a temporary file beside FAREA.001, copy in
 *     64 KiB reads and writes, fsync, close both, rename over FAREA.001, fsync the
 *     directory (what a backup that survives a crash needs);
 *   - per area: one write of the progress line (line end and text, as a terminal gets
 *     them), then open, pread 4096, pwrite 4096, close.
 * Bit 4 of the Flags byte (offset 1262) is set (on) or cleared (off).
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { RecordSize = 4096, FlagsOffset = 1262, FlagBit4 = 0x10 };

static void Fail(const char* what) {
    perror(what);
    exit(1);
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

int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: baseline DIR on|off FIRST LAST\n");
        return 2;
    }
    const int on = strcmp(argv[2], "on") == 0;
    const long first = strtol(argv[3], NULL, 10);
    const long last = strtol(argv[4], NULL, 10);
    if (strlen(argv[1]) > 3000) {
        fprintf(stderr, "baseline: directory name too long\n");
        return 2;
    }
    char directory[3072], data[4096], temporary[4096], target[4096];
    snprintf(directory, sizeof directory, "%s/MWORK", argv[1]);
    snprintf(data, sizeof data, "%s/FAREA.DAT", directory);
    snprintf(temporary, sizeof temporary, "%s/.FAREA.001.%ld", directory, (long)getpid());
    snprintf(target, sizeof target, "%s/FAREA.001", directory);

    const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0)
        Fail("baseline: /dev/tty");
    unsigned char record[RecordSize];

    int fd = open(data, O_RDWR | O_CLOEXEC);
    struct stat info;
    if (fd < 0 || pread(fd, record, RecordSize, 0) < 0 || fstat(fd, &info) != 0)
        Fail("baseline: count");
    close(fd);
    if (last > info.st_size / RecordSize || first < 1 || last < first) {
        fprintf(stderr, "baseline: range outside the file\n");
        return 1;
    }

    Backup(data, temporary, target, directory);

    /* The terminal's cursor is left at the end of the previous line: each write moves it
     * to the next row and prints the line there. */
    char line[64];
    for (long area = first; area <= last; ++area) {
        const int length = snprintf(line, sizeof line, "\r\nProcessing File Area # %ld ", area);
        if (write(tty, line, (size_t)length) != length)
            Fail("baseline: write line");
        fd = open(data, O_RDWR | O_CLOEXEC);
        if (fd < 0)
            Fail("baseline: open");
        const off_t offset = (off_t)(area - 1) * RecordSize;
        if (pread(fd, record, RecordSize, offset) != RecordSize)
            Fail("baseline: pread");
        if (on)
            record[FlagsOffset] |= FlagBit4;
        else
            record[FlagsOffset] &= (unsigned char)~FlagBit4;
        if (pwrite(fd, record, RecordSize, offset) != RecordSize)
            Fail("baseline: pwrite");
        close(fd);
    }
    return 0;
}
