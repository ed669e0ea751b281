/*
 * Carries out the steps of a real run by handing each one, arguments unchanged, to the function
 * that does the work. Answers go back to the caller as they came, so a refused lock, copy or
 * rename is raised there and not here. The methods keep nothing between calls, which leaves the
 * order of the steps to the caller.
 */
#include "driver/run_effects.h"

#include "driver/backup.h"

namespace areaflag {

InterpreterOutcome RealRunEffects::RunInterpreter(const std::string& program,
                                                  const std::string& command,
                                                  const platform::File* boardLock) {
    // The empty braces leave `copyRefused` at its default, as only a dry run answers for a COPY
    // that was not started.
    return InterpreterOutcome{platform::RunInterpreter(program, command, boardLock), {}};
}

platform::CopyOutcome RealRunEffects::CopyFileSafely(const std::string& source,
                                                     const std::string& target) {
    return platform::CopyFileSafely(source, target);
}

BackupCheck RealRunEffects::CompareBackupWithDataFile(BoardFiles& files) {
    // The namespace must be written out: the bare name would find this method first and call
    // itself without end. The same holds for `platform::` in the other methods.
    return areaflag::CompareBackupWithDataFile(files);
}

platform::BackupRights RealRunEffects::GiveOldBackupRights(const platform::File& backup,
                                                           const std::string& oldBackup,
                                                           const platform::File& dataFile) {
    return platform::GiveOldBackupRights(backup, oldBackup, dataFile);
}

// `watch` has its default only in RunEffects, so a call made directly on this class must pass one.
// LockBoardThrough calls first with 0 seconds, then again with the store's wait if another program
// is in the way.
platform::LockOutcome RealRunEffects::TakeRunLock(const platform::File& file,
                                                  platform::File& lockHandle, int seconds,
                                                  const platform::WaitWatch& watch) {
    return platform::TakeRunLock(file, lockHandle, seconds, watch);
}

platform::LockOutcome RealRunEffects::ShareWholeFile(const platform::File& lockHandle, int seconds,
                                                     const platform::WaitWatch& watch) {
    return platform::ShareWholeFile(lockHandle, seconds, watch);
}

void RealRunEffects::UnshareWholeFile(const platform::File& lockHandle) {
    platform::UnshareWholeFile(lockHandle);
}

platform::SecondName RealRunEffects::GiveSecondName(const std::string& from,
                                                    const std::string& to) {
    return platform::GiveSecondName(from, to);
}

platform::NameChange RealRunEffects::RenameToFreeName(const std::string& from,
                                                      const std::string& to) {
    return platform::RenameToFreeName(from, to);
}

platform::NameChange RealRunEffects::RenameOver(const std::string& from, const std::string& to,
                                                bool exactly) {
    return platform::RenameOver(from, to, exactly);
}

platform::NameChange RealRunEffects::RemoveName(const std::string& name) {
    return platform::RemoveName(name);
}

bool RealRunEffects::NewBackupIsTheOld(const BoardFiles& files, const std::string& keptName) {
    return SameBytes(keptName, files.backup);
}

platform::Refusal RealRunEffects::ReplaceFileSafely(const std::string& name,
                                                    const std::string& bytes) {
    return platform::ReplaceFileSafely(name, bytes);
}

std::vector<platform::LeftoverCopy> RealRunEffects::ClearLeftoverCopies(
    const std::string& backup, const std::string& dataFile) {
    // Both names are plain strings, so swapping them would still compile: the backup comes first.
    return platform::ClearLeftoverCopies(backup, dataFile);
}

}  // namespace areaflag
