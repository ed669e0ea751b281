#include "driver/run_lock.h"

#include "driver/main_sites.h"
#include "failure/failure_table.h"
#include "platform/locks.h"

namespace areaflag {

namespace {

void LockBoardThrough(AreaStore& store, const platform::File& file) {
    const platform::LockOutcome locked = platform::TakeRunLock(file, store.runLock);
    if (locked.refusal == platform::Refusal::None)
        return;
    FailureDetail detail;
    detail.action = Action::TakeRunLock;
    detail.name = store.files.dataFile.text();
    detail.hostPath = platform::HostPathOf(file);
    detail.holder = locked.holder;
    RaiseRefusal(locked.refusal, MainSite(MainPosition::TakeRunLock), std::move(detail));
}

}  // namespace

void LockBoardForRun(AreaStore& store) {
    LockBoardThrough(store, store.AreaFile);
}

void KeepBoardLockOnBackedUpFile(AreaStore& store) {
    if (!store.runLock.IsOpen() || store.countedFile == store.backedUpFile ||
        !store.backedUpHandle.IsOpen())
        return;
    LockBoardThrough(store, store.backedUpHandle);
}

void RefuseWhenAnotherRunWorksOnBoard(BoardFiles& files) {
    const platform::FileOpen opened =
        platform::OpenFile(files.dataFile, platform::Access::ReadOnly);
    if (opened.refusal != platform::Refusal::None)
        return;
    const platform::LockOutcome probed = platform::ProbeRunLock(opened.file);
    if (probed.refusal == platform::Refusal::None)
        return;
    FailureDetail detail;
    detail.action = Action::TakeRunLock;
    detail.name = files.dataFile.text();
    detail.hostPath = platform::HostPathOf(opened.file);
    detail.holder = probed.holder;
    RaiseRefusal(probed.refusal, MainSite(MainPosition::TakeRunLock), std::move(detail));
}

}  // namespace areaflag
