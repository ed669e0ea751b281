#include "driver/run_lock.h"

#include <utility>

#include "driver/main_sites.h"
#include "failure/failure_table.h"
#include "platform/locks.h"

namespace areaflag {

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
