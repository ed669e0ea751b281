#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/refusal.h"
#include "platform/waits.h"

namespace areaflag::platform {

// File names arrive here as the program's own DOS-style texts ("C:\BBS\MWORK\FAREA.DAT");
// each platform resolves them in its own way. A name holding "*", "?" or NUL is refused
// as BadFileName before the file system sees it.

enum class Access { ReadWrite, WriteOnly, ReadOnly };

// An open file, closed when it goes out of scope (or by Close). Moving it hands the file
// on; a default-made File holds none. Refusals while closing are ignored: the file is
// gone either way.
class File {
  public:
    File() = default;
    File(File&& other) noexcept
        : handle_(std::exchange(other.handle_, NoHandle)), access_(other.access_) {}
    File& operator=(File&& other) noexcept {
        if (this != &other) {
            Close();
            handle_ = std::exchange(other.handle_, NoHandle);
            access_ = other.access_;
        }
        return *this;
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() { Close(); }

    bool IsOpen() const { return handle_ != NoHandle; }
    Access access() const { return access_; }
    void Close();  // nothing when none is open
    // The same open file, handed on as one open with `access`: a dry run's read-only open
    // standing for the open a run would make.
    File WithAccess(Access access) && { return File(std::exchange(handle_, NoHandle), access); }

    // The platform's own handle (a descriptor on POSIX, a HANDLE on Windows), for the
    // platform layer alone.
    using NativeHandle = std::intptr_t;
    static constexpr NativeHandle NoHandle = -1;
    File(NativeHandle handle, Access access) : handle_(handle), access_(access) {}
    NativeHandle native() const { return handle_; }

  private:
    NativeHandle handle_ = NoHandle;
    Access access_ = Access::ReadOnly;
};

// Which file an open handle reaches, whatever name it was opened under: the device and the
// inode on POSIX, the volume serial number and the file index on Windows. Two opens reach
// the same file exactly when their identities are equal and known.
struct FileIdentity {
    bool known = false;
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// What an open found. On a refusal, `hostPath` is the absolute host path the open used
// as far as the name could be followed (the directory as found, the missing name as
// written), empty when the name stands for no host path; `reason` says what the open
// knew beyond the kind of refusal (the first missing directory, an unmapped drive,
// another user's link, what stands there instead of a file).
struct [[nodiscard]] FileOpen : Refused {
    std::string hostPath;
    File file;
    FileIdentity identity;     // of the file opened
    std::int64_t length = -1;  // its length when it was opened, where the open learnt it
    // The break key that stopped the wait for another program's lease, in words (see
    // WaitWatch); refused as SharingViolation. nullptr when none did.
    const char* stoppedBy = nullptr;
};

// A name prepared once for many opens, held by whoever made it: the program's own text,
// and what the platform learns about the name as it opens it (on POSIX: the host path the
// text stands for, the path a lookup without regard to case found, whether the system
// refuses to open a path without following links in one call, and the directory it then
// walked to and holds). What it learnt is the platform's own business; an open through
// the name tries the exact spelling first, so an exact match always wins. A copy is the
// same name, learning afresh.
class FileName {
  public:
    explicit FileName(std::string text = {});
    FileName(const FileName& other);
    FileName& operator=(const FileName& other);
    FileName(FileName&& other) noexcept;
    FileName& operator=(FileName&& other) noexcept;
    ~FileName();

    const std::string& text() const { return text_; }

    // For the platform layer alone: what it learnt, of a type each platform defines.
    struct Learnt;
    Learnt& learnt() { return *learnt_; }
    const Learnt& learnt() const { return *learnt_; }

  private:
    // Each platform's part deletes its Learnt, so that the rest of the class is written
    // once without knowing it.
    struct DeleteLearnt {
        void operator()(Learnt* learnt) const;
    };
    std::string text_;
    std::unique_ptr<Learnt, DeleteLearnt> learnt_;
};
FileName MakeFileName(const std::string& name);

// Opens an existing regular file with the given access, sharing it with every other
// reader and writer (nothing is locked). Never creates. A directory or other
// non-regular file is refused as AccessDenied. The first form keeps what its lookup
// found in `name` for the next open; the second is for a name opened once. With a known
// `expected` identity, a file that is not that one (the name now leads elsewhere: the file
// was replaced, renamed over or linked away) is closed again and refused as
// ReplacedFile.
//
// A file that another program holds under a lease (a file server's delegation or oplock)
// is waited for until the holder gives the lease up, as the system asks it to, no longer
// than the system's lease-break time; the wait is told to `watch`'s observer and can be
// stopped as WaitWatch says. A lease is never answered with another access.
FileOpen OpenFile(FileName& name, Access access, const FileIdentity& expected = {},
                  const WaitWatch& watch = {});
FileOpen OpenFile(const std::string& name, Access access);

// The system's own open behind OpenFile, which checks the identity on every system; for the
// platform layer alone.
FileOpen OpenExistingFile(FileName& name, Access access, const WaitWatch& watch);

// The absolute host path that the name's last open reached; before any, the one its
// exact spelling stands for. Empty when the name stands for no host path.
std::string HostPathOf(const FileName& name);

// The absolute host path under which the open file stands now, whatever name it was
// opened under (a directory on the way may have been renamed since); empty where the
// system cannot tell.
std::string HostPathOf(const File& file);

// Where a file under the name stands, or would stand once made (on POSIX a new file gets
// its last component in upper case), as an absolute host path; empty when the name stands
// for no host path.
std::string HostPathForName(const std::string& name);

// Creates a missing file empty (0 bytes, ordinary permissions) and closes it again.
Refusal CreateEmptyFile(const std::string& name);

struct [[nodiscard]] FileLength : Refused {
    std::int64_t bytes = 0;
};
FileLength LengthOf(const File& file);

// Brings what was written to the file onto the disk (its data, and the length where it
// changed), so that a power loss after it keeps the writes. A file system that keeps
// nothing to flush answers as a flushed one.
Refusal FlushToDisk(const File& file);

// Where the next data of an open file begins, at or after `offset`: what lies between
// `offset` and there is a hole, which reads as zeros. The file's length when nothing but a
// hole follows. Where the system or the file system cannot tell holes from data, every
// byte counts as data and the answer is `offset` itself.
std::uint64_t NextDataAt(const File& file, std::uint64_t offset);

struct [[nodiscard]] Transfer : Refused {
    std::size_t bytes = 0;  // bytes actually moved
    // `reason`: what the file told of a refusal (Windows: a read-only attribute)
};

// Reads up to `count` bytes at `offset`; a short result without refusal means the file
// ended. Interrupted and short reads are retried until the count or the end is reached.
Transfer ReadAt(const File& file, std::uint64_t offset, unsigned char* into, std::size_t count);

// Writes `count` bytes at `offset`, retrying short writes while the system makes
// progress. A full disk is Refusal::DiskFull with `bytes` telling how much went out.
Transfer WriteAt(const File& file, std::uint64_t offset, const unsigned char* from,
                 std::size_t count);

// Whether two names reach one and the same file, each found as the safe copy finds its
// source: on POSIX through the DOS-name resolver and only the runner's or root's links,
// then the same device and inode; on Windows as the names stand, the same volume and
// file index. False when either cannot be found or opened. Nothing in either is read.
bool NamesSameFile(const std::string& first, const std::string& second);

// The safe copy used for backups: the source is copied byte for byte into a new file in
// the target's directory, flushed to disk and renamed over the target, so that an old
// target survives any failure. `failedName` tells which of the two names the refusal
// belongs to (the source or the target), for messages.
struct [[nodiscard]] CopyOutcome : Refused {
    std::string failedName;
    // `reason`: what the refused file told (Windows: a read-only attribute)
    CopyOutcome() = default;
    CopyOutcome(Refusal refused, std::string name, RefusalReason why = {})
        : Refused{refused, std::move(why)}, failedName(std::move(name)) {}
};
CopyOutcome CopyFileSafely(const std::string& source, const std::string& target);

// Writes `bytes` as the whole content of the file `name`, the way the safe copy writes its
// target: into a new file beside the name, flushed to disk, renamed over the name (a link
// there is replaced, not followed) and the directory flushed, so that the old file stays
// whole until the new one is complete on the disk. The new file has ordinary permissions
// (0644 less the umask on POSIX).
Refusal ReplaceFileSafely(const std::string& name, const std::string& bytes);

// After a backup is proven, through the open file that was compared (never by its name,
// which could lead elsewhere by now): on POSIX the new backup gets the permission bits of
// the old one, `oldBackup` (and its owner and group where that was the board's), so that
// it is never wider, whoever copied; with no old backup (an empty name, or nothing regular
// under it) it keeps what its copy gave it. On Windows it loses the read-only and hidden
// attributes that a copy carried over from the data file, so that a later run can keep it
// aside and drop it. What the file system could not keep is said, not refused; a change
// refused for want of rights leaves the backup readable by its owner alone.
struct [[nodiscard]] BackupRights : Refused {
    bool ownerNotKept = false;  // the file system keeps no owners
    bool modeNotKept = false;   // ... or no permission bits
    bool narrowed = false;      // the owner was refused: the bits are the owner's alone
    std::int64_t owner = 0;     // what was asked for
    std::int64_t group = 0;
    std::uint32_t mode = 0;
};
BackupRights GiveOldBackupRights(const File& backup, const std::string& oldBackup,
                                 const File& dataFile);

}  // namespace areaflag::platform
