/* Loaded into a program (LD_PRELOAD) to cut a file short between the read of a record and
 * its write, the moment another program's cut would be worst: the first 4096-byte
 * positioned write at offset AREAFLAG_TEST_CUT_AT first shortens the file it writes to
 * AREAFLAG_TEST_CUT_TO bytes, then writes as asked. Every other write goes straight on. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <sys/types.h>
#include <unistd.h>

typedef ssize_t (*PositionedWrite)(int, const void*, size_t, off_t);

static int cutDone = 0;

static void CutWhenDue(int fd, size_t count, off_t offset) {
    const char* at = getenv("AREAFLAG_TEST_CUT_AT");
    const char* to = getenv("AREAFLAG_TEST_CUT_TO");
    if (cutDone || at == NULL || to == NULL || count != 4096 || offset != (off_t)atoll(at))
        return;
    cutDone = 1;
    if (ftruncate(fd, (off_t)atoll(to)) != 0)
        _exit(99);
}

ssize_t pwrite64(int fd, const void* from, size_t count, off_t offset) {
    static PositionedWrite next = NULL;
    if (next == NULL)
        next = (PositionedWrite)dlsym(RTLD_NEXT, "pwrite64");
    CutWhenDue(fd, count, offset);
    return next(fd, from, count, offset);
}

ssize_t pwrite(int fd, const void* from, size_t count, off_t offset) {
    static PositionedWrite next = NULL;
    if (next == NULL)
        next = (PositionedWrite)dlsym(RTLD_NEXT, "pwrite");
    CutWhenDue(fd, count, offset);
    return next(fd, from, count, offset);
}
