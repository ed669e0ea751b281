#include "driver/run.h"

#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "areastore/area_record.h"
#include "areastore/record_guard.h"
#include "console/run_end.h"
#include "console/start_up.h"
#include "driver/backup.h"
#include "driver/rehearsal.h"
#include "driver/run_lock.h"
#include "driver/undo.h"
#include "messages/describe.h"
#include "messages/help.h"
#include "platform/ending_signals.h"
#include "platform/process.h"
#include "platform/standard_streams.h"
#include "platform/text_encoding.h"

namespace areaflag {

namespace {

const Text ProgressText = "Processing File Area #";

// "areas 5 to 7 of /srv/bbs/BBS/MWORK/FAREA.DAT: bit 4 set, 2 changed, 1 was set
// already; backup /srv/bbs/BBS/MWORK/FAREA.001", so that a log tells a complete run from
// one that was killed.
Text CompletionWords(const RunConfig& config, const CompletedRun& completed,
                     TextEncoding encoding) {
    if (completed.undo) {
        return "bit 4 put back in " + std::to_string(completed.changed) + " of areas " +
               std::to_string(config.FirstArea) + " to " + std::to_string(config.LastArea) +
               " of " + ShownCut(completed.dataFile, encoding) + "; backup " +
               ShownCut(completed.backup, encoding);
    }
    const std::int32_t areas = config.LastArea - config.FirstArea + 1;
    const std::int32_t already = areas - completed.changed;
    const char* state = config.SwitchOn != 0 ? "set" : "clear";
    return "areas " + std::to_string(config.FirstArea) + " to " + std::to_string(config.LastArea) +
           " of " + ShownCut(completed.dataFile, encoding) + ": bit 4 " +
           (config.SwitchOn != 0 ? "set" : "cleared") + ", " + std::to_string(completed.changed) +
           " changed, " + std::to_string(already) + (already == 1 ? " was " : " were ") + state +
           " already; backup " + ShownCut(completed.backup, encoding);
}

const Text EndingLead = "areaflag: ended by ";

// What a run ended by a signal in its loop has done, true at any moment: an area counts
// as done once its write has returned; the area being written may be either. "areaflag:
// ended by SIGTERM: areas 5 to 6 of /srv/bbs/BBS/MWORK/FAREA.DAT done, 7 to 9 perhaps not
// (the same configuration finishes them); backup /srv/bbs/BBS/MWORK/FAREA.001".
platform::AreaEndingWords LoopEndingWords(const RunConfig& config, const Text& dataFile,
                                          const Text& backup) {
    const Text first = std::to_string(config.FirstArea);
    const Text last = std::to_string(config.LastArea);
    const Text rest = " (the same configuration finishes them); backup " + backup;
    platform::AreaEndingWords words;
    words.lead = EndingLead;
    words.first = config.FirstArea;
    words.last = config.LastArea;
    words.noneDone =
        ": areas " + first + " to " + last + " of " + dataFile + " perhaps not done" + rest;
    words.doneHead = ": areas " + first + " to ";
    words.doneMiddle = " of " + dataFile + " done, ";
    words.doneTail = " to " + last + " perhaps not" + rest;
    words.allDone =
        ": areas " + first + " to " + last + " of " + dataFile + " done; backup " + backup;
    return words;
}

// The lines after the run, once the display is given back: what the reading of the area
// lines took otherwise than they look; then, always last, how a complete run ended, what
// failed and why, or the figures behind a check message, so that the last line of a log
// tells how the run ended.
std::vector<Text> LastWords(const std::optional<RunStop>& stop, const RunConfig& config,
                            const CompletedRun& completed, TextEncoding encoding) {
    std::vector<Text> lines;
    for (const Words& note : config.notes)
        lines.push_back("areaflag: note: " + SayWords(note, encoding));
    for (const Words& note : completed.backupNotes)
        lines.push_back("areaflag: note: " + SayWords(note, encoding));
    if (stop && !stop->IsMessage())
        lines.push_back("areaflag: " + Describe(*stop, encoding));
    else if (stop && !stop->words.empty())
        lines.push_back("areaflag: " + SayWords(stop->words, encoding));
    else if (completed.completed)
        lines.push_back("areaflag: " + CompletionWords(config, completed, encoding));
    return lines;
}

// The dry run's lines on standard error, then what the run would change; the exit status
// says whether it would complete.
[[gnu::cold]] int DryRun(const Text& configName, bool undo) {
    const TextEncoding encoding = platform::EncodingOfLocale();
    AreaStore store;
    const Rehearsal rehearsal = RehearseRun(store, configName, encoding, undo);
    for (const std::string& line : RehearsalLines(rehearsal, "areaflag", encoding))
        platform::WriteErrorLine(line);
    if (!rehearsal.Completes())
        return rehearsal.ExitStatus();
    const RunConfig& config = rehearsal.prepared.config;
    const std::int32_t areas = config.LastArea - config.FirstArea + 1;
    if (undo) {
        platform::WriteErrorLine(
            "areaflag: dry run: bit 4 would be put back in " +
            std::to_string(rehearsal.completed.changed) + " of areas " +
            std::to_string(config.FirstArea) + " to " + std::to_string(config.LastArea) + " of " +
            ShownCut(rehearsal.completed.dataFile, encoding) + "; backup to " +
            ShownCut(rehearsal.completed.backup, encoding) + "; nothing written");
        return rehearsal.ExitStatus();
    }
    platform::WriteErrorLine("areaflag: dry run: areas " + std::to_string(config.FirstArea) +
                             " to " + std::to_string(config.LastArea) + " of " +
                             ShownCut(rehearsal.completed.dataFile, encoding) +
                             ": bit 4 would be " + (config.SwitchOn != 0 ? "set" : "cleared") +
                             " in " + AreasWords(rehearsal.completed.changed) + ", " +
                             std::to_string(areas - rehearsal.completed.changed) +
                             (config.SwitchOn != 0 ? " set already" : " clear already") +
                             "; backup to " + ShownCut(rehearsal.completed.backup, encoding) +
                             "; nothing written");
    return rehearsal.ExitStatus();
}

}  // namespace

void PrepareRun(AreaStore& store, const Text& commandTail, PreparedRun& prepared, Console& console,
                RunEffects& effects) {
    prepared.config = ReadRunConfig(commandTail);
    const RunConfig& config = prepared.config;

    // The count opens the data file under line 1 exactly as read; the record read with the
    // open is not used. Every failure of the data file's name says it came from line 1.
    store.files =
        MakeBoardFiles(config.BasePath, ConfigLineWords(config.fileName, 1, config.BasePath) +
                                            BasePathHints(config.BasePath));
    OpenAndReadRecord(store, 1, AreaFileOpening::FallBackAndCreate);
    prepared.dataFileOpened = true;
    LockBoardForRun(store, &console, effects);
    const std::int32_t counted = CountAreas(store);
    prepared.AreaCount = AreaCountOf(counted);
    CheckRange(config, prepared.AreaCount, counted, store.AreaFile, {});
    CloseAreaFile(store);

    // From the backup on, the cleaned base path serves.
    prepared.BasePath = CleanBasePath(config.BasePath);
    store.files = MakeBoardFiles(prepared.BasePath);
    prepared.ready = true;
}

void PerformRun(Console& console, AreaStore& store, const RunRequest& request,
                TextEncoding encoding, PreparedRun& prepared, CompletedRun& completed,
                RunEffects& effects) {
    store.effects = &effects;
    ClearScreen(console);
    platform::SetEndingWords(EndingLead, " before any area was changed");
    // The settings first: a setting that cannot serve ends the run before anything of it is
    // shown or opened, and the wait for a board program's lock of the whole file, which the
    // run lock may meet, is one of them.
    const RunSettings settings = ReadRunSettings();
    store.lockWaitSeconds = settings.lockWaitSeconds;
    store.waits = std::make_unique<WaitShown>(console);
    PrepareRun(store, request.configName, prepared, console, effects);
    const RunConfig& config = prepared.config;
    const Text dataFile = ShownCut(platform::HostPathOf(store.files.dataFile), encoding);
    platform::SetEndingWords(EndingLead, " before any area of " + dataFile + " was changed");
    // What the last run did is read under the run lock, before this run's backup takes the
    // place of the one it names; a run checks only that the record's name is its own.
    RunChanges changes(
        config, request.undo ? std::optional<UndoPlan>(PlanUndo(store, prepared)) : std::nullopt);
    if (!changes.IsUndo())
        CheckRunRecordName(store.files);
    completed.undo = changes.IsUndo();

    PrintText(console, "Backing up FAREA.DAT to FAREA.001");
    EndLine(console);
    EndLine(console);
    EndLine(console);
    std::vector<unsigned char> backupFlags;
    PendingBackups backups = BackUpAreaFile(console, prepared.BasePath, store, settings,
                                            completed.backupNotes, effects, backupFlags);

    // Quiet, a display of plain lines (a log, a pipe) gets no line per area; a terminal's
    // screen stays as it is.
    const bool showProgress = !request.quiet || DrawsFrames(console);
    platform::SetEndingWords(
        LoopEndingWords(config, dataFile, ShownCut(BackupHostPath(store.files), encoding)));
    const std::int16_t loopBound = config.LastArea;
    effects.BeforeAreas(store, config.FirstArea, loopBound);
    for (std::int32_t area = config.FirstArea; area <= loopBound; ++area) {
        const auto areaNumber = static_cast<std::int16_t>(area);
        if (showProgress)
            PrintLineWithNumber(console, ProgressText, areaNumber);
        if (!TryOpenAndReadArea(store, areaNumber)) {
            // Another program holds the record: the screen shows the area the run waits for.
            ShowScreenNow(console);
            OpenAndReadRecord(store, areaNumber, AreaFileOpening::BackedUpFile);
        }
        const std::int16_t bit4 = changes.Bit4After(area, GetFlagBit4(store.AreaBuffer));
        if (GetFlagBit4(store.AreaBuffer) != bit4) {
            // The run's record and the backups' new state are final before the first byte
            // of the data changes; a file open only for reading takes no change, and its
            // write fails as it stands.
            if (store.AreaFile.access() != platform::Access::ReadOnly) {
                changes.RecordBeforeFirstChange(store, backupFlags, effects);
                backups.Commit();
            }
            completed.changed += 1;
        }
        SetFlagBit4(store.AreaBuffer, bit4);
        WriteRecordAndClose(store, areaNumber, area == loopBound);
        platform::NoteAreaDone(area);
    }
    CheckLastAreaWrite(store);
    changes.RecordCompleted(store, effects);
    completed.completed = true;
    completed.dataFile = platform::HostPathOf(store.files.dataFile);
    completed.backup = BackupHostPath(store.files);
}

int MainRoutine(const Text& commandTail) {
    // A tail that asks for the usage or the version is answered before anything of a
    // run happens: no break keys, no screen, no file.
    if (AnswerHelpRequest(commandTail))
        return ExitComplete;
    const RunRequest request = RunRequestOf(commandTail);
    if (request.dryRun) {
        try {
            return DryRun(request.configName, request.undo);
        } catch (const std::bad_alloc&) {
            return ExitStatusFor(FailureNumber::OutOfMemory);
        }
    }
    const platform::BreakKeysIgnored breakKeys;
    std::optional<RunStop> stop;
    std::vector<Text> lastWords;
    {
        // The normal end of every run is the end of these scopes, in reverse order of
        // their making: the data file closed (with the store), the display given back
        // (with the console). What the screen shows last, the handler in EndingOf has
        // written before either of them.
        std::optional<Console> console;
        try {
            console = StartUp();
        } catch (const std::bad_alloc&) {
            return ExitStatusFor(FailureNumber::OutOfMemory);  // no screen to report on
        }
        if (!console)
            return ExitCheckMessage;
        const TextEncoding encoding = platform::EncodingOfLocale();
        AreaStore store;
        PreparedRun prepared;
        CompletedRun completed;
        RealRunEffects effects;
        stop = EndingOf(*console, [&] {
            PerformRun(*console, store, request, encoding, prepared, completed, effects);
        });
        try {
            lastWords = LastWords(stop, prepared.config, completed, encoding);
        } catch (const std::bad_alloc&) {
            // No memory left for the words: the report on the screen stands alone.
        }
    }
    // Below the screen's last line, once the display is given back; the break keys are
    // restored after it.
    for (const Text& line : lastWords)
        platform::WriteErrorLine(line);
    return ExitStatusOf(stop);
}

}  // namespace areaflag
