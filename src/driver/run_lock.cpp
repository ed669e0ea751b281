#include "driver/run_lock.h"

#include <algorithm>
#include <string>
#include <utility>

#include "driver/main_sites.h"
#include "failure/failure_table.h"
#include "messages/shown_text.h"
#include "messages/wait_words.h"
#include "platform/locks.h"
#include "platform/process.h"
#include "platform/standard_streams.h"

namespace areaflag {

namespace {

// The setting's value as a number from `lowest` to `highest`: digits only, as many leading
// zeros as written and blanks or tabs around them aside ("SET X=3 && ..." in cmd.exe leaves
// the blank before "&&"); `fallback` when the variable is unset.
int SettingOf(const std::string& variable, int lowest, int highest, int fallback) {
    std::string value;
    if (!platform::FindEnvironment(variable, value))
        return fallback;
    const std::size_t first = value.find_first_not_of(" \t");
    const std::size_t last = value.find_last_not_of(" \t");
    const std::string digits =
        first == std::string::npos ? "" : value.substr(first, last - first + 1);
    const std::size_t significant = std::min(digits.find_first_not_of('0'), digits.size());
    long number = 0;
    bool valid = !digits.empty() && digits.size() - significant <= 6;
    for (const char c : digits) {
        valid = valid && c >= '0' && c <= '9';
        if (valid)
            number = number * 10 + (c - '0');
    }
    if (!valid || number < lowest || number > highest) {
        RaiseFailure(FailureNumber::InvalidArgument, MainSite(MainPosition::ReadRunSettings),
                     "cannot use the setting " + Shown(variable) + ": " +
                         FailureNumberWords(FailureNumber::InvalidArgument) + " (" + variable +
                         "=" + QuotedText(value) + ", but it must be a number from " +
                         std::to_string(lowest) + " to " + std::to_string(highest) + ")");
    }
    return static_cast<int>(number);
}

}  // namespace

RunSettings ReadRunSettings() {
    RunSettings settings;
    settings.backups = SettingOf("AREAFLAG_BACKUPS", 1, 9, settings.backups);
    settings.lockWaitSeconds = SettingOf("AREAFLAG_LOCK_WAIT", 0, 86400, settings.lockWaitSeconds);
    return settings;
}

void WaitShown::WaitBegins(const platform::WaitSubject& subject, std::int64_t holder) {
    holder_ = holder;
    logged_ = false;
    ShowWaitLine(console_, WaitWords(subject, holder_, 0));
}

void WaitShown::StillWaiting(const platform::WaitSubject& subject, int secondsWaited) {
    if (!WritesPlainLines(console_)) {
        ShowWaitLine(console_, WaitWords(subject, holder_, secondsWaited));
        return;
    }
    if (logged_)
        return;
    // What the run printed before the wait comes first.
    ShowScreenNow(console_);
    platform::WriteErrorLine("areaflag: " + WaitBeginWords(subject, holder_));
    logged_ = true;
}

void WaitShown::WaitEnds(const platform::WaitSubject& subject, int secondsWaited,
                         platform::WaitEnd end) {
    // Called as the wait's loop goes, also on the way out of a failure: nothing may escape.
    try {
        RemoveWaitLine(console_);
        // The terminal echoed the key that stopped the wait where its cursor stood: what
        // it shows is no longer known, and the next frames send every cell they write.
        if (end == platform::WaitEnd::Stopped && DrawsFrames(console_))
            TakeDisplayBack(console_);
        if (logged_)
            platform::WriteErrorLine("areaflag: " + WaitEndWords(subject, secondsWaited, end));
        logged_ = false;
    } catch (...) {
        // No memory for the words: the log lacks the wait's end, the run goes on as it would.
    }
}

namespace {

// Another run in the way stops this one at once; a board program's lock of the whole
// file is waited for as a record's, with the screen showing what the run is doing and
// what it waits for.
void LockBoardThrough(AreaStore& store, const platform::File& file, Console* console,
                      RunEffects& effects) {
    platform::LockOutcome locked = effects.TakeRunLock(file, store.runLock, 0);
    if (locked.otherProgram && store.lockWaitSeconds > 0) {
        if (console != nullptr)
            ShowScreenNow(*console);
        const platform::WaitWatch watch{store.waits.get(),
                                        {platform::WaitFor::RunLock, 0, store.lockWaitSeconds}};
        locked = effects.TakeRunLock(file, store.runLock, store.lockWaitSeconds, watch);
    }
    if (locked.refusal == platform::Refusal::None)
        return;
    RaiseHeldLock(WholeFileLock::ForRun, MainPosition::TakeRunLock, store.files,
                  platform::HostPathOf(file), locked);
}

}  // namespace

void RaiseHeldLock(WholeFileLock lock, MainPosition position, const BoardFiles& files,
                   const std::string& hostPath, const platform::LockOutcome& outcome) {
    const Words file = Shown(hostPath.empty() ? files.dataFile.text() : hostPath);
    const char* const wantedFor =
        lock == WholeFileLock::ForBackup ? " for its backup" : " for the run";
    const std::string holder = HolderWords(outcome.holder);
    Words words;
    if (outcome.stoppedBy != nullptr) {
        words = "stopped by " + std::string(outcome.stoppedBy) + " while waiting to lock " + file +
                wantedFor + holder + ": held by another program; nothing was copied or changed";
    } else if (lock == WholeFileLock::ForBackup) {
        words = "cannot lock " + file + wantedFor + holder + ": " + RefusedBecause(outcome.refusal);
    } else if (outcome.refusal == Refusal::SharingViolation && !outcome.otherProgram) {
        words = "another run of areaflag is working on " + file + holder +
                ": a second run waits for nothing and changes nothing";
    } else if (outcome.refusal == Refusal::SharingViolation) {
        words = "cannot lock " + file + wantedFor +
                ": held by another program, which locks the whole file or a wide range of it";
    } else {
        words = "cannot lock " + file + wantedFor + ": " + RefusedBecause(outcome.refusal);
    }
    RaiseRefusal(outcome.refusal, MainSite(position), std::move(words));
}

void LockBoardForRun(AreaStore& store, Console* console, RunEffects& effects) {
    LockBoardThrough(store, store.AreaFile, console, effects);
}

void KeepBoardLockOnBackedUpFile(AreaStore& store, RunEffects& effects) {
    if (!store.runLock.IsOpen() || store.countedFile == store.backedUpFile ||
        !store.backedUpHandle.IsOpen())
        return;
    LockBoardThrough(store, store.backedUpHandle, nullptr, effects);
}

}  // namespace areaflag
