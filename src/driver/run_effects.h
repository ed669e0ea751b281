#pragma once

// The steps of a run that change something, start a program, lock the data file or read
// what those made: the one seam between a run's decisions and the world. A run does them
// through the platform; a dry run (driver/rehearsal.h) answers each with what the step
// would meet, found by the platform's access checks and lock probes, and the run's own
// code raises on that answer as it raises on the real step's. Every method is the platform
// call of the same name unless it says otherwise.

#include <cstdint>
#include <string>
#include <vector>

#include "areastore/area_file.h"
#include "areastore/store_effects.h"
#include "platform/access_checks.h"
#include "platform/backup_names.h"
#include "platform/files.h"
#include "platform/locks.h"
#include "platform/process.h"

namespace areaflag {

// The proof of a backup (backup.h), which includes this seam.
struct BackupCheck;

// What the interpreter's run came to. Where a dry run answers for an interpreter it knows,
// `copyRefused` is what its COPY would be refused (refusal None: nothing against it).
struct InterpreterOutcome {
    platform::InterpreterRun run;
    platform::AccessAnswer copyRefused;
};

class RunEffects : public StoreEffects {
  public:
    virtual InterpreterOutcome RunInterpreter(const std::string& program,
                                              const std::string& command,
                                              const platform::File* boardLock) = 0;
    virtual platform::CopyOutcome CopyFileSafely(const std::string& source,
                                                 const std::string& target) = 0;
    // The comparison of the backup with the data file (backup.h).
    virtual BackupCheck CompareBackupWithDataFile(BoardFiles& files) = 0;
    virtual platform::BackupRights GiveOldBackupRights(const platform::File& backup,
                                                       const std::string& oldBackup,
                                                       const platform::File& dataFile) = 0;

    virtual platform::LockOutcome TakeRunLock(const platform::File& file,
                                              platform::File& lockHandle, int seconds,
                                              const platform::WaitWatch& watch = {}) = 0;
    virtual platform::LockOutcome ShareWholeFile(const platform::File& lockHandle, int seconds,
                                                 const platform::WaitWatch& watch = {}) = 0;
    virtual void UnshareWholeFile(const platform::File& lockHandle) = 0;

    virtual platform::SecondName GiveSecondName(const std::string& from, const std::string& to) = 0;
    virtual platform::NameChange RenameToFreeName(const std::string& from,
                                                  const std::string& to) = 0;
    virtual platform::NameChange RenameOver(const std::string& from, const std::string& to,
                                            bool exactly) = 0;
    virtual platform::NameChange RemoveName(const std::string& name) = 0;
    // Whether the new backup holds the bytes of the old one kept aside under `keptName`, so
    // that no generation needs to move.
    virtual bool NewBackupIsTheOld(const BoardFiles& files, const std::string& keptName) = 0;
    // A small file of the run's own (its record) written whole under `name`.
    virtual platform::Refusal ReplaceFileSafely(const std::string& name,
                                                const std::string& bytes) = 0;
    virtual std::vector<platform::LeftoverCopy> ClearLeftoverCopies(
        const std::string& backup, const std::string& dataFile) = 0;

    // Before the loop: the areas from `first` to `last` of the file that was backed up
    // (`store.backedUpHandle`) are about to be locked in turn. Nothing for a run.
    virtual void BeforeAreas(const AreaStore& store, std::int16_t first, std::int16_t last) = 0;
};

// What a run does: the platform's calls.
class RealRunEffects final : public PlatformStoreCalls<RunEffects> {
  public:
    InterpreterOutcome RunInterpreter(const std::string& program, const std::string& command,
                                      const platform::File* boardLock) override;
    platform::CopyOutcome CopyFileSafely(const std::string& source,
                                         const std::string& target) override;
    BackupCheck CompareBackupWithDataFile(BoardFiles& files) override;
    platform::BackupRights GiveOldBackupRights(const platform::File& backup,
                                               const std::string& oldBackup,
                                               const platform::File& dataFile) override;
    platform::LockOutcome TakeRunLock(const platform::File& file, platform::File& lockHandle,
                                      int seconds, const platform::WaitWatch& watch) override;
    platform::LockOutcome ShareWholeFile(const platform::File& lockHandle, int seconds,
                                         const platform::WaitWatch& watch) override;
    void UnshareWholeFile(const platform::File& lockHandle) override;
    platform::SecondName GiveSecondName(const std::string& from, const std::string& to) override;
    platform::NameChange RenameToFreeName(const std::string& from, const std::string& to) override;
    platform::NameChange RenameOver(const std::string& from, const std::string& to,
                                    bool exactly) override;
    platform::NameChange RemoveName(const std::string& name) override;
    bool NewBackupIsTheOld(const BoardFiles& files, const std::string& keptName) override;
    platform::Refusal ReplaceFileSafely(const std::string& name, const std::string& bytes) override;
    std::vector<platform::LeftoverCopy> ClearLeftoverCopies(const std::string& backup,
                                                            const std::string& dataFile) override;
    void BeforeAreas(const AreaStore&, std::int16_t, std::int16_t) override {}
};

}  // namespace areaflag
