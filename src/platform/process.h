#pragma once

#include <cstddef>
#include <string>

#include "platform/files.h"
#include "platform/refusal.h"

namespace areaflag::platform {

// The command tail: the text after the program's name, as the system hands it over.
std::string CommandTail(int argc, char** argv);

// Looks the variable up by its exact name (byte for byte, no case folding).
// Returns false when there is no such entry.
bool FindEnvironment(const std::string& name, std::string& value);

struct [[nodiscard]] InterpreterRun : Refused {
    // `refusal`: set when the interpreter could not be started; `reason`: what the start
    // knew beyond the kind
    std::string hostPath;  // ... and the program as the system was to find it
    bool exited = false;   // ended by itself (not by a signal)
    int exitStatus = 0;    // its exit status when `exited`
    int signalNumber = 0;  // the signal that ended it, when it was one
};

// Starts the interpreter `program` with "/C" and `command` (just the program when the
// command is empty), with the program's environment and standard streams, and waits for
// it. Ctrl+C and its kin take their default action in the interpreter while the program
// itself keeps ignoring them; the key that would suspend it stays ignored there too.
// Nothing it starts outlives the program: on POSIX the interpreter is killed when the
// program ends, however it ends, and it and everything it starts hold `boardLock` (the
// handle of the run lock, when one is given and open), so that the board stays locked
// while any of them lives; on Windows the interpreter and everything it starts are ended
// together when it ends or the program does.
InterpreterRun RunInterpreter(const std::string& program, const std::string& command,
                              const File* boardLock = nullptr);

// Whether the system's own command interpreter reads a "/" anywhere in an unquoted
// argument as the start of a switch: cmd.exe takes "COPY C:/BBS\mwork\farea.dat ..." as
// COPY with the switch "/BBS...", copies nothing and says nothing. True on Windows, false
// on POSIX, where "/" only separates the components of a name.
bool InterpreterReadsSlashAsSwitch();

// Break keys (Ctrl+C, Ctrl+Break and their kin) are ignored from start-up to the end.
void IgnoreBreakKeys();
void RestoreBreakKeys();

// The break keys ignored for as long as it lives; what was in force comes back at its end.
class BreakKeysIgnored {
  public:
    BreakKeysIgnored() { IgnoreBreakKeys(); }
    ~BreakKeysIgnored() { RestoreBreakKeys(); }
    BreakKeysIgnored(const BreakKeysIgnored&) = delete;
    BreakKeysIgnored& operator=(const BreakKeysIgnored&) = delete;
};

// From here on a write to a closed pipe, or one past the file-size limit (ulimit -f),
// fails with a refusal that the caller handles, instead of ending the program by a
// signal: on POSIX SIGPIPE and SIGXFSZ are ignored; Windows has no such signals.
void LetWritesFailInsteadOfSignalling();

// Reserves `bytes` of memory for the run; false when the system cannot give them.
bool ReserveRunMemory(std::size_t bytes);

// Writes a start-up requirement message to standard output, without a line end.
void WriteStartupMessage(const std::string& message);

// A block of memory taken straight from the system and given back to it when the value
// ends. A buffer that one step of a run needs (the comparison of the backup) then leaves
// nothing behind for the rest of the run; the allocator would keep a freed block in the
// process's heap. The bytes start as zeros and are not touched until used.
class MemoryBlock {
  public:
    // Bytes() is null when the system refuses the memory.
    explicit MemoryBlock(std::size_t size);
    MemoryBlock(const MemoryBlock&) = delete;
    MemoryBlock& operator=(const MemoryBlock&) = delete;
    ~MemoryBlock();

    unsigned char* Bytes() const { return bytes_; }

  private:
    unsigned char* bytes_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace areaflag::platform
