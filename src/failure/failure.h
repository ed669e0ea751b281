#pragma once

// How a run ends other than by finishing: one value, a failure report (a number, where it
// arose, and what was being done on what and why) or a message of the program's own. The
// layer that finds either throws it, with no side effect; the run's owner catches it,
// shows it and picks the exit status. This header depends on nothing but the failure
// table, so every layer can raise them.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "failure/refusal.h"

namespace areaflag {

// Every failure number a run can end with.
enum class FailureNumber : std::uint8_t {
#define AREAFLAG_FAILURE(Name, number, words) Name = number,
#include "failure/failure_table.def"
};

// Where a failing operation stands in the program's code, for the report's location:
// module 0 is the main routine (configuration and batch run), module 1 the area store.
// Each call site that can fail has its own fixed position within its module.
struct FailureSite {
    std::uint16_t module = 0;
    std::uint16_t position = 0;
};

constexpr std::uint16_t MainModule = 0;
constexpr std::uint16_t AreaStoreModule = 1;

constexpr std::uint32_t FailureLocation(FailureSite site) {
    return static_cast<std::uint32_t>(site.module) * 65536u + site.position;
}

// What was being done when a failure of the layers below the words arose (the area store,
// the text operations), for the words that the describer makes of the parts.
enum class Action : std::uint8_t {
    None,                 // nothing of its own: memory ran out somewhere
    OpenConfigFile,       // `name` as the command tail gave it
    ReadConfigLine,       // line `line` of the configuration file `name`
    JoinBackupCommand,    // the backup command from the base path
    FindInterpreter,      // COMSPEC looked up: not set
    StartInterpreter,     // `name` is COMSPEC's value
    JoinDataFilePath,     // line 1 joined with \MWORK\FAREA.DAT
    CreateDataFile,       // `name` is the data file
    OpenDataFile,         //
    MeasureDataFile,      // its length taken
    ReadArea,             // record `area` of it
    WriteArea,            //
    UseUnopenedDataFile,  // a record operation with no data file open (a fault of ours)
    StoreTextField,       // a text field of the record buffer
    TakeRunLock,          // the lock that keeps a second run off the board (`name`: data file)
    LockForBackup,        // the data file locked for its copy and check
    KeepBackups,          // `name` is a backup being kept aside, put back or rotated
    LockArea,             // record `area` locked for its read, change and write
    CheckWrittenArea,     // the file after area `area` was written: cut short meanwhile
    TrustBackupName,      // `name` holds what is plainly no backup the board's runs made
    LockForRun,           // the run lock (`name`: data file) refused other than by another run
    FlushDataFile,        // the data file's writes brought onto the disk at the loop's end
    // A break key (`stoppedBy`) pressed while the run waited for another program:
    StopWaitForArea,        // ... to give record `area` up
    StopWaitForBackupLock,  // ... to let the whole file be locked for the backup
    StopWaitForRunLock,     // ... to let the whole file be locked for the run
    StopWaitForLease,       // ... to give its lease on the data file up (for area `area`)
    ReadRunRecord,          // `name` is the last run's record, read for an undo
    WriteRunRecord,         // ... written before the run's first change, or at its end
    TrustRunRecord,         // `name` holds what is plainly no record the board's runs wrote
};

// The parts of a failure's words, filled where it fails.
struct FailureDetail {
    Action action = Action::None;
    std::string name;      // the name as the program had it: a DOS name, COMSPEC's value
    std::string hostPath;  // the host path the failing call used; empty when none
    Refusal refusal = Refusal::None;
    RefusalReason reason;     // what the platform knew beyond the kind
    std::int32_t area = 0;    // the record being read or written; 0 for none
    int line = 0;             // the configuration line being read; 0 for none
    std::string origin;       // in words, where the name came from (a configuration line)
    std::int64_t holder = 0;  // the process that holds a lock in the way, where known
    std::string stoppedBy;    // the break key that stopped a wait ("Ctrl+C")
    // Areas that a write into a file cut short may have filled with what was never there.
    std::int32_t madeUpFirst = 0;
    std::int32_t madeUpLast = 0;
};

// How a run stops other than by finishing.
struct RunStop {
    // A failure report: its number and where it arose.
    FailureNumber number = {};
    FailureSite site;
    // A message of the program's own: the one line it is shown as; empty for a failure
    // report.
    std::string message;
    // What is said once the screen is given back, made where the run stopped: what failed,
    // on what and why; for a message, the figures behind its check (or nothing). Empty for
    // a failure whose words the describer makes of `detail`.
    std::string words;
    FailureDetail detail;

    bool IsMessage() const { return !message.empty(); }
};

// A failure report whose words are made of its parts.
[[noreturn]] inline void RaiseFailure(FailureNumber number, FailureSite site,
                                      FailureDetail detail = {}) {
    throw RunStop{number, site, {}, {}, std::move(detail)};
}

// A failure report with its words, made where it arose.
[[noreturn]] inline void RaiseWithWords(FailureNumber number, FailureSite site, std::string words) {
    throw RunStop{number, site, {}, std::move(words), {}};
}

// One of the program's own checks failed: `text` is shown as one line, and `explanation`,
// when there is one, is the figures behind the check in words, made by the check itself.
[[noreturn]] inline void EndWithMessage(std::string text, std::string explanation = {}) {
    throw RunStop{{}, {}, std::move(text), std::move(explanation), {}};
}

// Exit statuses: 0 after a complete run, 1 after a message of the program's own, the
// failure number after a failure report.
constexpr int ExitComplete = 0;
constexpr int ExitCheckMessage = 1;

constexpr int ExitStatusFor(FailureNumber number) {
    return static_cast<int>(number);
}

inline int ExitStatusOf(const RunStop& stop) {
    return stop.IsMessage() ? ExitCheckMessage : ExitStatusFor(stop.number);
}

// A run that did not stop completed.
inline int ExitStatusOf(const std::optional<RunStop>& stop) {
    return stop ? ExitStatusOf(*stop) : ExitComplete;
}

}  // namespace areaflag
