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
    const bool anotherRun =
        locked.refusal == platform::Refusal::SharingViolation && !locked.otherProgram;
    const Action action = locked.stoppedBy != nullptr ? Action::StopWaitForRunLock
                          : anotherRun                ? Action::TakeRunLock
                                                      : Action::LockForRun;
    RaiseHeldLock(action, MainPosition::TakeRunLock, store.files, platform::HostPathOf(file),
                  locked);
}

}  // namespace

void RaiseHeldLock(Action action, MainPosition position, const BoardFiles& files,
                   std::string hostPath, const platform::LockOutcome& outcome) {
    FailureDetail detail;
    detail.action = action;
    detail.name = files.dataFile.text();
    detail.hostPath = std::move(hostPath);
    detail.holder = outcome.holder;
    if (outcome.stoppedBy != nullptr)
        detail.stoppedBy = outcome.stoppedBy;
    RaiseRefusal(outcome.refusal, MainSite(position), std::move(detail));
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
