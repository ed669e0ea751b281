#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/refusal.h"

namespace areaflag::platform::posix {

// What Linux alone offers, each behind a name that says what it does, and with what the
// program does without it on another system (or an older kernel, or a sandbox that refuses
// the call). A system without one of these replaces the definition here and nowhere else.
// Not yet here: opens of a bare path (O_PATH) and the calls on an empty path
// (AT_EMPTY_PATH) that the careful walk and its callers make (trusted_open.cpp,
// prepared_open.cpp, same_file.cpp, safe_copy.cpp, process_start.cpp), and the refused
// open that a lease's holder is asked through (files.cpp).

// Locks of the open file description rather than of the process (F_OFD_*): closing another
// descriptor of the file keeps them. Without them the commands are refused (EINVAL), as on
// a kernel before 3.15: the record lock falls back to a classic lock, the run lock is not
// taken.
#if defined(__linux__) && defined(F_OFD_SETLK)
inline constexpr int GetOpenFileLock = F_OFD_GETLK;
inline constexpr int SetOpenFileLock = F_OFD_SETLK;
#else
inline constexpr int GetOpenFileLock = -1;
inline constexpr int SetOpenFileLock = -1;
#endif

// The whole path opened in one call that follows no link (openat2 with
// RESOLVE_NO_SYMLINKS): -1 with ELOOP where a link is on the way, ENOSYS where the system
// has no such call or refuses it; the careful walk then opens the path.
int OpenInOneCallWithoutLinks(const std::string& path, int flags, mode_t mode = 0);

// A file without a name in the directory (O_TMPFILE), which a killed run leaves nothing of:
// -1 with EOPNOTSUPP, EISDIR or EINVAL where the system or the file system has none (a
// named temporary file serves then), another errno for a refusal.
int OpenUnnamedFile(int directoryFd, mode_t permissions);

// Gives a file opened by OpenUnnamedFile the name `name` in `directoryFd`: 0, or -1 with
// errno (EEXIST: the name is taken).
int NameUnnamedFile(int fd, int directoryFd, const std::string& name);

// Renames `from` to `to` in one step, refused with EEXIST where `to` exists (renameat2 with
// RENAME_NOREPLACE): 0, or -1 with errno; EINVAL or ENOSYS where the system or the file
// system cannot, and the caller takes a second name and removes the first.
int RenameInOneStepNoReplace(int fromDirectory, const char* from, int toDirectory, const char* to);

// The status of an open file that its type, identity, length, links and owner need
// (st_mode, st_dev, st_ino, st_size, st_nlink, st_uid), asked for without its times
// (statx): where the file system keeps fine-grained timestamps, a change time that was
// read makes the next write take a fresh timestamp and dirty the inode. Where statx is
// missing or refused, or gives no inode number, the full status (fstat). False when
// neither answered.
bool StatusWithoutTimes(int fd, struct stat& status);

// The absolute path under which an open descriptor stands now (/proc/self/fd); empty where
// the system cannot tell.
std::string HostPathOfDescriptor(int fd);

// The program's own executable, opened to read (/proc/self/exe); -1 where the system
// cannot tell.
int OpenOwnExecutable();

// Whether process `pid` exists and runs the program named `program`: the file name of its
// executable (a deleted one, replaced by an update, still counts), or where another user's
// process keeps that from us, the name the system gives the process (/proc/PID). False
// where the system cannot tell.
bool ProcessRunsProgram(std::uint64_t pid, const std::string& program);

// How long the system gives a lease's holder to give it up before it takes the lease away
// itself (/proc/sys/fs/lease-break-time); 45 s, Linux's default, where it does not say.
int LeaseBreakSeconds();

// Copies up to `count` bytes from `from`'s offset to `to`'s inside the kernel
// (copy_file_range): the bytes copied, 0 at the source's end, or -1 with errno; ENOSYS
// where the system has no such call, and the caller copies through a buffer.
ssize_t CopyInKernel(int from, int to, std::size_t count);

// Starts writing what has been written to the file so far to the disk, without waiting for
// it (sync_file_range), so that the disk works while a copy goes on and the flush at the end
// has little left to wait for. Only a head start: the flush is what makes the copy durable,
// so a system without the call loses nothing by it.
void StartWritingOut(int fd);

// Starts `child(argument)` in a new process that shares the caller's memory, on the stack
// that ends at `stackTop`, while the caller sleeps until the child execs or exits (clone
// with CLONE_VM and CLONE_VFORK): no copy of the program's memory is made or charged, and
// the child can tell the caller what failed through that memory. The child's id, or -1
// with errno. No fallback: elsewhere the call is refused (ENOSYS) and a system of its own
// provides it.
pid_t StartChildSharingMemory(int (*child)(void*), void* stackTop, void* argument);

// Asks the system to kill the calling process when its parent ends (PR_SET_PDEATHSIG);
// nothing where it cannot.
void KillWhenParentEnds();

// The append-only and immutable attributes of an open file, where the file system keeps
// them (FS_IOC_GETFLAGS): ReasonKind::Immutable, AppendOnly or None.
ReasonKind ChangeLockOfDescriptor(int fd);

}  // namespace areaflag::platform::posix
