#pragma once

#include <cstdint>
#include <vector>

#include "areastore/board_files.h"
#include "messages/describe.h"
#include "platform/files.h"

namespace areaflag {

// What the comparison of the backup with the data file found: whether the backup holds the
// data file's bytes exactly, and which file the data file was when they were compared;
// when it does not, why in words, with the host paths the words name.
struct BackupCheck {
    bool matches = false;
    platform::FileIdentity dataFile;
    platform::File dataFileHandle;  // the data file that was compared, still open
    platform::File backupHandle;    // ... and the backup, when it matches
    std::string dataFilePath;
    std::string backupPath;
    std::string mismatch;
    std::vector<unsigned char> flags;  // the Flags byte of each whole record, area 1 first
};

// Two open files compared byte for byte from the first byte to the end of both: equal, or
// where they differ first, or that one is longer, or which could not be read. With
// `firstFlags`, the Flags byte of each whole record of the first file read is added to it,
// up to the most areas a run reaches, at no cost beyond the comparison's reads.
struct [[nodiscard]] FileComparison : Refused {
    bool equal = false;
    bool lengthsDiffer = false;
    std::uint64_t differsAt = 0;
    bool secondRefused = false;  // the refusal was the second file's
};
FileComparison CompareOpenFiles(const platform::File& first, const platform::File& second,
                                std::vector<unsigned char>* firstFlags = nullptr);

// Opens the data file and the backup read-only, as the run opens its files, and compares
// them byte for byte in large blocks, from the first byte to the end of both. A backup
// that is missing, cannot be read, is shorter or longer or differs anywhere does not
// match; nor does the data file itself under the backup's name, nor anything when the data
// file cannot be read.
BackupCheck CompareBackupWithDataFile(BoardFiles& files);

// Why the check found no backup, when a file of the two could not be read.
std::string DataFileUnreadableWords(Refusal refusal);
std::string BackupUnreadableWords(Refusal refusal);

// Where the backup stands on the host, or would stand once made, for the words.
std::string BackupHostPath(const BoardFiles& files);

// Whether the two named files hold the same bytes; false where either cannot be read.
bool SameBytes(const Text& first, const Text& second);

}  // namespace areaflag
