/* make_data: writes a data file of whole 4096-byte records for the benchmark.
 *
 *   make_data PATH RECORDS
 *
 * Every record is filled with pseudo-random bytes, the same for every call, except that
 * bit 4 of the Flags byte (offset 1262) is clear, so a run that sets it changes every
 * record of its range, and the run after it that clears it changes them back.
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

enum { RecordSize = 4096, FlagsOffset = 1262, FlagBit4 = 0x10 };

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: make_data PATH RECORDS\n");
        return 2;
    }
    const long records = strtol(argv[2], NULL, 10);
    FILE* out = fopen(argv[1], "wb");
    if (out == NULL) {
        perror("make_data");
        return 1;
    }
    uint64_t state = 0x9E3779B97F4A7C15u;
    unsigned char record[RecordSize];
    for (long n = 0; n < records; ++n) {
        for (int i = 0; i < RecordSize; ++i) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            record[i] = (unsigned char)state;
        }
        record[FlagsOffset] &= (unsigned char)~FlagBit4;
        if (fwrite(record, 1, RecordSize, out) != RecordSize) {
            perror("make_data");
            return 1;
        }
    }
    if (fclose(out) != 0) {
        perror("make_data");
        return 1;
    }
    return 0;
}
