#pragma once

// What whole runs under faults are judged by: the progress lines left on the screen, the
// data file compared area by area with what a run may have done to it, the files left
// beside it, and a tmpfs mounted over a directory for one test.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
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

// Waits until `done()` holds, polling every few microseconds while the run `pid` goes on:
// a loop shows itself on the screen a few times a second at most, so what it has done is
// looked for in the files themselves. False once the run has ended without it, or after a
// minute.
template <typename Done>
bool WaitForRun(pid_t pid, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int i = 0; std::chrono::steady_clock::now() < deadline; ++i) {
        if (done())
            return true;
        if (i % 256 == 0 && (ProcessState(pid) == 'Z' || ProcessState(pid) == '?'))
            return done();
        std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    return false;
}

// Waits until the run's loop has written a record of `dataFile`: its modification time
// moves, and nothing else writes it in a run. False if the run ended without it.
inline bool WaitForLoop(const TerminalSession& session, const std::string& dataFile) {
    struct stat start {};
    if (::stat(dataFile.c_str(), &start) != 0)
        return false;
    return WaitForRun(session.Pid(), [&] {
        struct stat now {};
        return ::stat(dataFile.c_str(), &now) == 0 &&
               (now.st_mtim.tv_sec != start.st_mtim.tv_sec ||
                now.st_mtim.tv_nsec != start.st_mtim.tv_nsec);
    });
}

// Bit 4 of `area`'s record in `dataFile` as it stands; none if the record cannot be read.
inline std::optional<bool> RecordBit4(const std::string& dataFile, int area) {
    const int fd = ::open(dataFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char flags = 0;
    const off_t at = static_cast<off_t>(area - 1) * static_cast<off_t>(RecordBytes) +
                     static_cast<off_t>(FlagsAt);
    const bool read = ::pread(fd, &flags, 1, at) == 1;
    ::close(fd);
    if (!read)
        return std::nullopt;
    return (flags & Bit4) != 0;
}

// Holds a run in its loop at a frame: waits until the loop has written a record
// (WaitForLoop), stops the run there, and holds it in its next screen write
// (HoldAtNextScreenWrite) after letting it go on. A loop of a few thousand areas is over
// before the pace of the frames lets one come by itself; while the run stands stopped,
// that pace runs out, and the frame that is then due is written after the next area's
// progress line and before that area's open. The screen is then read up to that frame.
// False if the loop wrote nothing or the run could not be held.
inline bool HoldInTheLoop(TerminalSession& session, const std::string& dataFile) {
    if (!WaitForLoop(session, dataFile) || ::kill(session.Pid(), SIGSTOP) != 0)
        return false;
    for (int i = 0; i < 1000 && ProcessState(session.Pid()) != 'T'; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    session.SendInput("\x13");
    // Longer than the quiet start of a run and the least time between two frames.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    ::kill(session.Pid(), SIGCONT);
    if (!HoldAtNextScreenWrite(session))
        return false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    session.WaitUntil([&] { return std::chrono::steady_clock::now() >= until; });
    return true;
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
