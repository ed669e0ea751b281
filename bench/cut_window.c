/* Loaded into areaflag (LD_PRELOAD) to measure the time in which a cut of the data file
 * goes unseen: from the end of each 4096-byte positioned read to the start of the
 * positioned write that follows it, the only stretch of an area in which no check of the
 * run looks at the file. Writes "areas N, window median M ns, max X ns" to the file that
 * AREAFLAG_CUT_WINDOW_TO names when the program ends.
 *
 *   cc -O2 -shared -fPIC -o cut_window.so bench/cut_window.c -ldl */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#define MaxAreas 65536
static long long windows[MaxAreas];
static int count = 0;
static long long readEnd = -1;

static long long Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

ssize_t pread64(int fd, void* into, size_t n, off_t offset) {
    static ssize_t (*next)(int, void*, size_t, off_t) = NULL;
    if (next == NULL)
        next = (ssize_t(*)(int, void*, size_t, off_t))dlsym(RTLD_NEXT, "pread64");
    const ssize_t got = next(fd, into, n, offset);
    if (n == 4096)
        readEnd = Now();
    return got;
}

ssize_t pwrite64(int fd, const void* from, size_t n, off_t offset) {
    static ssize_t (*next)(int, const void*, size_t, off_t) = NULL;
    if (next == NULL)
        next = (ssize_t(*)(int, const void*, size_t, off_t))dlsym(RTLD_NEXT, "pwrite64");
    if (n == 4096 && readEnd >= 0 && count < MaxAreas)
        windows[count++] = Now() - readEnd;
    readEnd = -1;
    return next(fd, from, n, offset);
}

ssize_t pread(int fd, void* into, size_t n, off_t offset) {
    return pread64(fd, into, n, offset);
}

ssize_t pwrite(int fd, const void* from, size_t n, off_t offset) {
    return pwrite64(fd, from, n, offset);
}

static int Compare(const void* a, const void* b) {
    const long long x = *(const long long*)a, y = *(const long long*)b;
    return x < y ? -1 : x > y;
}

__attribute__((destructor)) static void Report(void) {
    const char* to = getenv("AREAFLAG_CUT_WINDOW_TO");
    if (to == NULL || count == 0)
        return;
    qsort(windows, (size_t)count, sizeof windows[0], Compare);
    FILE* out = fopen(to, "w");
    if (out == NULL)
        return;
    fprintf(out, "areas %d, window median %lld ns, max %lld ns\n", count, windows[count / 2],
            windows[count - 1]);
    fclose(out);
}
