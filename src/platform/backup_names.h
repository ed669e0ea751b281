#pragma once

#include <string>
#include <vector>

#include "platform/refusal.h"

namespace areaflag::platform {

// The names of a backup and of the files kept beside it, all in one directory. Names are
// the program's own texts, found as OpenFile finds them (on POSIX through the DOS-name
// resolver, any case of the letters; a name made anew gets its last component in upper
// case); every change of a name is flushed to disk with its directory. On Windows a name
// made anew gets its last component in upper case too, and the kept name, which begins
// with a dot as hidden names do on POSIX, gets the hidden attribute where it is a file of
// its own (renamed there, not linked), which a name given from it loses again.

// Whether a file (anything but a directory) stands under the name.
bool NameExists(const std::string& name);

// The name with its last component as the file system has it, where a file stands under
// it in another case of its letters ("...\mwork\farea.001" for "...\mwork\FAREA.001"); else
// the name as given.
std::string NameAsFound(const std::string& name);

// What stands under a name that backups are kept under, the name itself (a link there is
// not followed). A file is plainly the board's when it is a regular file with one name, or a
// second name of the file under `secondNameOf` (empty: none), owned by the owner of
// `dataFile` or the user running, in a directory where no other user can have put it (not
// writable by all, or sticky, so that each file there was put by its owner). Anything else
// is told by `foreign`. Windows tells directories and reparse points, not owners.
struct [[nodiscard]] NameTrust : Refused {
    // `refusal`: the name could not be looked at
    bool exists = false;
    std::string hostPath;   // where the name stands, for the words
    RefusalReason foreign;  // kind None: nothing there, or plainly the board's
};
NameTrust TrustOfName(const std::string& name, const std::string& dataFile,
                      const std::string& secondNameOf);

// A change of a name: its refusal, and what the refused file told of it (on Windows a
// read-only attribute, with the name of the file that has it, which may be the target).
struct [[nodiscard]] NameChange : Refused {
    NameChange() = default;
    NameChange(Refusal refused) : Refused{refused, {}} {}  // NOLINT: a refusal alone is a change's
};

// Gives the existing file `from` the second name `to`, which must be free: a hard link where
// the file system has them, so that `from` keeps its file, else a rename (`renamed`: `from`
// is gone until the file is given its name back). Whatever stands under `to` stays there,
// and the refusal is NameTaken.
struct [[nodiscard]] SecondName : Refused {
    bool renamed = false;
    // `reason`: as NameChange's
};
SecondName GiveSecondName(const std::string& from, const std::string& to);

// Renames the existing file `from` to `to`, which must be free (NameTaken, and nothing
// renamed, when anything stands there).
NameChange RenameToFreeName(const std::string& from, const std::string& to);

// Renames the existing file `from` to `to`, in one step replacing a file there. With
// `exactly`, the new name's last component is taken as written, not looked up in other
// cases of its letters.
NameChange RenameOver(const std::string& from, const std::string& to, bool exactly = false);

// Removes the name; a name that does not exist is no refusal.
NameChange RemoveName(const std::string& name);

// The full-size temporary files that a copy to `backup` leaves beside it when it is ended
// between the copy and its rename, on a file system without unnamed files: those that are
// plainly the run's own (the copy's name pattern, a regular file with one name, owned by
// the user running or the owner of `dataFile`) are removed; the others are listed with
// what makes them not the run's, and left alone.
struct [[nodiscard]] LeftoverCopy : Refused {
    std::string hostPath;
    RefusalReason foreign;  // kind None: the run's own, but its removal was refused
    // `refusal`: why it was not removed, when it is the run's own
};
std::vector<LeftoverCopy> ClearLeftoverCopies(const std::string& backup,
                                              const std::string& dataFile);

}  // namespace areaflag::platform
