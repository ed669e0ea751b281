/*
 * Keeps two runs off one board by a lock on its data file. LockBoardForRun takes it through the
 * file the count opened, KeepBoardLockOnBackedUpFile takes it again if the backup met a different
 * file, and RefuseWhenAnotherRunWorksOnBoard only probes; each refusal is raised through
 * RaiseHeldLock.
 */
#include "driver/run_lock.h"

#include <utility>

#include "driver/main_sites.h"
#include "failure/failure_table.h"
#include "platform/locks.h"

namespace areaflag {

namespace {

// Returns only with the lock in store.runLock, because RaiseHeldLock throws.
void LockBoardThrough(AreaStore& store, const platform::File& file) {
    const platform::LockOutcome locked = platform::TakeRunLock(file, store.runLock);
    if (locked.refusal != platform::Refusal::None) {
        RaiseHeldLock(Action::TakeRunLock, MainPosition::TakeRunLock, store.files,
                      platform::HostPathOf(file), locked);
    }
}

}  // namespace

void RaiseHeldLock(Action action, MainPosition position, const BoardFiles& files,
                   std::string hostPath, const platform::LockOutcome& outcome) {
    FailureDetail detail;
    detail.action = action;
    detail.name = files.dataFile.text();
    detail.hostPath = std::move(hostPath);
    detail.holder = outcome.holder;
    RaiseRefusal(outcome.refusal, MainSite(position), std::move(detail));
}

void LockBoardForRun(AreaStore& store) {
    LockBoardThrough(store, store.AreaFile);
}

void KeepBoardLockOnBackedUpFile(AreaStore& store) {
    // Without a run lock there is nothing to move: StartRun takes none for a read-only opening.
    // Equal file identities mean that the lock already sits on the right file.
    if (!store.runLock.IsOpen() || store.countedFile == store.backedUpFile ||
        !store.backedUpHandle.IsOpen())
        return;
    LockBoardThrough(store, store.backedUpHandle);
}

void RefuseWhenAnotherRunWorksOnBoard(BoardFiles& files) {
    const platform::FileOpen opened =
        platform::OpenFile(files.dataFile, platform::Access::ReadOnly);
    // A file that cannot be opened is left for later steps to report.
    if (opened.refusal != platform::Refusal::None)
        return;
    const platform::LockOutcome probed = platform::ProbeRunLock(opened.file);
    if (probed.refusal != platform::Refusal::None) {
        RaiseHeldLock(Action::TakeRunLock, MainPosition::TakeRunLock, files,
                      platform::HostPathOf(opened.file), probed);
    }
}

}  // namespace areaflag
