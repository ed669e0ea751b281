#pragma once

#include <string>

#include "platform/refusal.h"

namespace areaflag::platform {

// The names of a backup and of the files kept beside it, all in one directory. Names are
// the program's own texts, found as OpenFile finds them (on POSIX through the DOS-name
// resolver, any case of the letters; a name made anew gets its last component in upper
// case); every change of a name is flushed to disk with its directory.

// Whether a file (anything but a directory) stands under the name.
bool NameExists(const std::string& name);

// The name with its last component as the file system has it, where a file stands under
// it in another case of its letters ("...\mwork\farea.001" for "...\mwork\FAREA.001"); else
// the name as given. Windows keeps names as given.
std::string NameAsFound(const std::string& name);

// Gives the existing file `from` the second name `to`, which must be free: a hard link where
// the file system has them, so that `from` keeps its file, else a rename (`renamed`: `from`
// is gone until the file is given its name back).
struct SecondName {
    Refusal refusal = Refusal::None;
    bool renamed = false;
};
SecondName GiveSecondName(const std::string& from, const std::string& to);

// Renames the existing file `from` to `to`, in one step replacing a file there. With
// `exactly`, the new name's last component is taken as written, not looked up in other
// cases of its letters.
Refusal RenameOver(const std::string& from, const std::string& to, bool exactly = false);

// Removes the name; a name that does not exist is no refusal.
Refusal RemoveName(const std::string& name);

}  // namespace areaflag::platform
