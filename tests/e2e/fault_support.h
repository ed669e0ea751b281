#pragma once

// What whole runs under faults are judged by: the progress lines left on the screen, the
// data file compared area by area with what a run may have done to it, the files left
// beside it, and a tmpfs mounted over a directory for one test.
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/board_fixture.h"

namespace areaflag::testing {

// The area numbers of the progress lines on the screen, top to bottom. A line cut short
// by a kill counts only while its number is still there.
inline std::vector<int> ProgressAreas(const std::vector<std::string>& rows) {
    static const std::string prefix = "Processing File Area # ";
    std::vector<int> areas;
    for (const std::string& row : rows) {
        if (row.rfind(prefix, 0) != 0 || row.size() == prefix.size() ||
            row.size() > prefix.size() + 5)
            continue;
        const std::string digits = row.substr(prefix.size());
        if (digits.find_first_not_of("0123456789") == std::string::npos)
            areas.push_back(std::stoi(digits));
    }
    return areas;
}

// The last area number shown, or 0 when no progress line is on the screen.
inline int LastProgressArea(const std::vector<std::string>& rows) {
    const std::vector<int> areas = ProgressAreas(rows);
    return areas.empty() ? 0 : areas.back();
}

inline std::string Hex(unsigned char byte) {
    static const char digits[] = "0123456789abcdef";
    return std::string("0x") + digits[byte >> 4] + digits[byte & 0xF];
}

// Where `data` first differs from `expected`, as an area and an offset in its record (or
// in the bytes after the last whole record); empty when the two are the same.
inline std::string FirstDifference(const std::string& data, const std::string& expected) {
    if (data.size() != expected.size())
        return "length " + std::to_string(data.size()) + ", expected " +
               std::to_string(expected.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (data[i] == expected[i])
            continue;
        const std::size_t wholeRecords = expected.size() / RecordBytes;
        const std::string where = i / RecordBytes < wholeRecords
                                      ? "area " + std::to_string(i / RecordBytes + 1) + " byte " +
                                            std::to_string(i % RecordBytes)
                                      : "byte " + std::to_string(i - wholeRecords * RecordBytes) +
                                            " after the last whole record";
        return where + ": " + Hex(static_cast<unsigned char>(data[i])) + ", expected " +
               Hex(static_cast<unsigned char>(expected[i]));
    }
    return {};
}

// Whether a file holds exactly `expected`; otherwise says where it first differs, without
// printing the whole file.
inline ::testing::AssertionResult HoldsBytes(const std::optional<std::string>& file,
                                             const std::string& expected) {
    if (!file.has_value())
        return ::testing::AssertionFailure() << "the file is missing";
    const std::string difference = FirstDifference(*file, expected);
    if (difference.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << difference;
}

// The rule for the data file whatever happened to a run over `first`..`last`: records
// outside the range and the bytes after the last whole record are as before, and a record
// inside the range differs from before in bit 4 of its Flags byte at most. Empty when the
// rule holds, else the first byte that breaks it.
inline std::string BreachOfBit4Rule(const std::string& data, const std::string& before, int first,
                                    int last) {
    if (data.size() != before.size())
        return "length " + std::to_string(data.size()) + ", was " + std::to_string(before.size());
    std::string allowed = before;
    for (int area = first; area <= last; ++area) {
        const std::size_t flags = static_cast<std::size_t>(area - 1) * RecordBytes + FlagsAt;
        allowed[flags] = static_cast<char>((allowed[flags] & ~Bit4) | (data[flags] & Bit4));
    }
    return FirstDifference(data, allowed);
}

// The names in a directory, in no particular order.
inline std::vector<std::string> EntriesOf(const std::string& directory) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error))
        names.push_back(entry.path().filename().string());
    return names;
}

// The temporary files a copy to FAREA.001 makes beside it (".FAREA.001." and six letters or
// digits).
inline std::vector<std::string> CopyTemporaries(const std::string& directory) {
    std::vector<std::string> found;
    for (const std::string& name : EntriesOf(directory)) {
        if (name.rfind(".FAREA.001.", 0) == 0)
            found.push_back(directory + "/" + name);
    }
    return found;
}

// The size of the largest unnamed file (O_TMPFILE) in `directory` that process `pid` or
// one of its children holds open: a copy's temporary file before it is given a name.
// -1 while there is none. Read from /proc, where such a file shows as
// "<directory>/#<inode> (deleted)".
inline long long UnnamedFileBytes(pid_t pid, const std::string& directory) {
    std::vector<std::string> pids = {std::to_string(pid)};
    std::ifstream children("/proc/" + pids[0] + "/task/" + pids[0] + "/children");
    for (std::string child; children >> child;)
        pids.push_back(child);
    const std::string prefix = directory + "/#";
    long long largest = -1;
    for (const std::string& process : pids) {
        const std::string fds = "/proc/" + process + "/fd";
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
            std::error_code linkError;
            const std::string target = std::filesystem::read_symlink(entry.path(), linkError);
            struct stat info {};
            if (!linkError && target.rfind(prefix, 0) == 0 &&
                ::stat(entry.path().c_str(), &info) == 0)
                largest = std::max<long long>(largest, info.st_size);
        }
    }
    return largest;
}

// Waits until a copy into `directory`, made by process `pid` or one of its children, has
// written `bytes` or more into its temporary file (named or not), or `over()` says the copy
// is over. Polls every few microseconds, leaving the processor to the copy in between: the
// copy prints nothing while it runs. False after a minute without either (a disk busy with
// other tests' writes can hold a copy back for seconds).
template <typename Over>
bool WaitForCopiedBytes(pid_t pid, const std::string& directory, std::uintmax_t bytes, Over over) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        if (UnnamedFileBytes(pid, directory) >= static_cast<long long>(bytes))
            return true;
        for (const std::string& temporary : CopyTemporaries(directory)) {
            struct stat info {};
            if (::stat(temporary.c_str(), &info) == 0 &&
                static_cast<std::uintmax_t>(info.st_size) >= bytes)
                return true;
        }
        if (over())
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    return false;
}

// The state letter of a process in /proc/<pid>/stat ('R' running, 'S' sleeping, ...).
inline char ProcessState(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
}

// Stops the terminal's output and waits until the program sleeps in a write to it. The
// loop sleeps nowhere else, so once it is seen asleep a few times in a row, it is held
// there.
inline bool HoldAtNextScreenWrite(TerminalSession& session) {
    session.SendInput("\x13");
    int asleep = 0;
    for (int i = 0; i < 2000 && asleep < 5; ++i) {
        asleep = ProcessState(session.Pid()) == 'S' ? asleep + 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return asleep == 5;
}

// A tmpfs of `size` (in mount's terms, "64k") over a directory for one test, unmounted when
// the test ends, whatever happened.
class MountedTmpfs {
  public:
    MountedTmpfs(const std::string& directory, const std::string& size) : directory_(directory) {
        const std::string data = "size=" + size + ",mode=0755";
        mounted_ = ::mount("tmpfs", directory.c_str(), "tmpfs", 0, data.c_str()) == 0;
    }
    ~MountedTmpfs() {
        if (mounted_)
            ::umount2(directory_.c_str(), MNT_DETACH);
    }
    MountedTmpfs(const MountedTmpfs&) = delete;
    MountedTmpfs& operator=(const MountedTmpfs&) = delete;
    bool mounted() const { return mounted_; }

  private:
    std::string directory_;
    bool mounted_ = false;
};

}  // namespace areaflag::testing
