#include "driver/run_lock.h"

#include "driver/main_sites.h"
#include "failure/refusal_table.h"
#include "platform/locks.h"

namespace areaflag {

namespace {

void LockBoardThrough(AreaStore& store, const platform::File& file) {
    const platform::LockOutcome locked = platform::TakeRunLock(file, store.runLock);
    if (locked.refusal == platform::Refusal::None)
        return;
    FailureDetail detail;
    detail.name = store.files.dataFile.text;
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

bool AnotherRunWorksOnBoard(const Text& dataFile) {
    const platform::FileOpen opened = platform::OpenFile(dataFile, platform::Access::ReadOnly);
    return opened.refusal == platform::Refusal::None &&
           platform::ProbeRunLock(opened.file).refusal != platform::Refusal::None;
}

}  // namespace areaflag
