#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "platform/process.h"
#include "platform/refusal.h"

namespace areaflag::platform {

// What COMSPEC names, judged without running it. Only two interpreters are known to copy
// as the backup needs: areaflag-cmd and the system's own cmd.exe on Windows; of any other
// program nothing can be said before it has run.
enum class InterpreterKind {
    AreaflagCmd,  // an executable of this system's format that carries areaflag-cmd's mark
    SystemCmd,    // the cmd.exe of the system directory (Windows only)
    BatchFile,    // a name ending in .BAT or .CMD (Windows only)
    Directory,    // a directory: the start would be refused as access denied
    Missing,      // no such file, or a missing directory on its way
    Refused,      // another start refusal: not executable, a device, a file on the way
    Unknown,      // a program that is none of the above
};

struct [[nodiscard]] InterpreterIdentity : Refused {
    InterpreterKind kind = InterpreterKind::Unknown;
    // The file the start would reach, with every link followed (for Missing, the path as
    // the start would have looked for it).
    std::string hostPath;
    // For Directory, Missing and Refused: what RunInterpreter would meet.
};

// Judges `program`, the COMSPEC value as RunInterpreter would start it: on POSIX a path
// (relative to the working directory, not searched for along PATH), on Windows the name
// without its quotes as CreateProcess takes it (no search, no extension added).
InterpreterIdentity IdentifyInterpreter(const std::string& program);

// What an interpreter is that the start would refuse: missing (the file or a directory on
// its way), a directory, or refused for another reason; with the refusal and its reason.
inline InterpreterIdentity RefusedStartIdentity(InterpreterRun& start) {
    InterpreterIdentity identity;
    identity.kind = start.refusal == Refusal::FileNotFound || start.refusal == Refusal::PathNotFound
                        ? InterpreterKind::Missing
                    : start.reason.kind == ReasonKind::Directory ? InterpreterKind::Directory
                                                                 : InterpreterKind::Refused;
    identity.refusal = start.refusal;
    identity.reason = std::move(start.reason);
    return identity;
}

// areaflag-cmd's mark, in two halves. areaflag-cmd keeps the two joined in its file; every
// other program of the project holds them apart, each ended by its NUL, so that only
// areaflag-cmd's file carries the whole mark.
inline constexpr char InterpreterMarkHead[] =
    "\x01"
    "areaflag-cmd: COPY /C interpreter ";
inline constexpr char InterpreterMarkTail[] = "9b4e1f6a2d07c385e6f0a1d3\x02";
inline constexpr std::size_t InterpreterMarkLength =
    sizeof InterpreterMarkHead - 1 + sizeof InterpreterMarkTail - 1;

// Finds the whole mark in bytes handed over piece by piece, also where it straddles two.
class InterpreterMarkSearch {
  public:
    void Feed(std::string_view piece) {
        if (found_)
            return;
        window_.append(piece);
        const std::string_view head(InterpreterMarkHead, sizeof InterpreterMarkHead - 1);
        const std::string_view tail(InterpreterMarkTail, sizeof InterpreterMarkTail - 1);
        const std::string_view text(window_);
        for (std::size_t at = text.find(head); at != std::string_view::npos;
             at = text.find(head, at + 1)) {
            if (text.size() - at < InterpreterMarkLength)
                break;
            if (text.substr(at + head.size(), tail.size()) == tail) {
                found_ = true;
                return;
            }
        }
        // Only a mark that begins in the last bytes can still be completed by the next piece.
        if (window_.size() >= InterpreterMarkLength)
            window_.erase(0, window_.size() - (InterpreterMarkLength - 1));
    }
    bool found() const { return found_; }

  private:
    std::string window_;
    bool found_ = false;
};

}  // namespace areaflag::platform
