/*
 * Builds the sentence that follows a run that ended early. LastWords picks the failure or the
 * check message; ExplainFailure looks up the host place of the failing name once, then joins what
 * was being done (MainAction or AreaStoreAction, by module) to why it failed (ReasonFor or
 * LineReason). RangeWords, ConfigLineWords and BasePathHints serve the code that catches a failure
 * or check message on its way up: their words travel in its origin or explanation until they are
 * put out here.
 */
#include "driver/run_explanation.h"

#include <string>

#include "areastore/area_sites.h"
#include "driver/main_sites.h"
#include "failure/failure_words.h"
#include "platform/file_kind.h"
#include "platform/host_place.h"
#include "text/shown_text.h"

namespace areaflag {

namespace {

using platform::Refusal;

// Longer texts are cut: a configuration line can run to 16,366 bytes, and the words are
// meant to be read on one screen.
constexpr std::size_t LongestShownText = 80;

// The limit counts the bytes of the text as given, since the cut is made before ShownText: 80
// bytes stay whole, 81 become the first 80 and "...".
Text Shown(const Text& text) {
    if (text.size() <= LongestShownText)
        return ShownText(text);
    return ShownText(text.substr(0, LongestShownText)) + "...";
}

Text Quoted(const Text& text) {
    // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) about a literal
    // joined in front of a string.
    Text quoted(1, '"');
    quoted += Shown(text);
    quoted += '"';
    // The size is that of the whole text, so a cut line of 200 bytes still tells its length: the
    // first 80 bytes, "..." and then (200 bytes).
    if (text.size() > LongestShownText) {
        quoted += " (";
        quoted += std::to_string(text.size());
        quoted += " bytes)";
    }
    return quoted;
}

// Zero has words of its own and only 1 takes the singular: "no area", "1 area", "7 areas".
Text AreasWords(std::int32_t count) {
    if (count == 0)
        return "no area";
    return std::to_string(count) + (count == 1 ? " area" : " areas");
}

// A name as the host knows it: its host path where it has one, else the name as given.
Text HostPathOf(const platform::HostPlace& place, const Text& name) {
    return Shown(place.hostPath.empty() ? name : place.hostPath);
}

// Why the system refused `name`, closer than the number where the host can tell: the
// first directory missing on the way, or what stands there instead of a file.
Text ReasonFor(const Failure& failure, const platform::HostPlace& place) {
    const Refusal refusal = failure.detail.refusal;
    // The closer reasons are tried first, and each needs its detail in `place`; without it the
    // general words for the refusal serve. A missing /srv/bbs/MWORK gives "no directory
    // /srv/bbs/MWORK", while a file standing there gives "/srv/bbs/MWORK is no directory".
    if (refusal == Refusal::PathNotFound && !place.blockedAt.empty()) {
        return place.blockedByFile ? Shown(place.blockedAt) + " is no directory"
                                   : "no directory " + Shown(place.blockedAt);
    }
    if (refusal == Refusal::DriveInvalid && !place.unmappedDrive.empty())
        return "invalid drive: " + place.unmappedDrive + " is not set to a directory";
    if (refusal == Refusal::AccessDenied) {
        // Access can be denied because the name belongs to something other than a file. Empty
        // words mean that this explains nothing, and the refusal's own words follow.
        const Text kind = NonFileWords(platform::KindOfFile(failure.detail.name));
        if (!kind.empty())
            return kind + ", not a file";
    }
    // Without a refusal, the failure number is all there is to go by.
    if (refusal != Refusal::None)
        return RefusalWords(refusal);
    return FailureNumberWords(failure.number);
}

// Who holds a lock in the way, where the system said.
Text HolderWords(const Failure& failure) {
    // 0 is the default, for a holder that is not known. The empty text lets callers append the
    // result without a test of their own.
    if (failure.detail.holder <= 0)
        return {};
    return " (process " + std::to_string(failure.detail.holder) + ")";
}

// What was being done at a site of the main routine, and on what.
Text MainAction(const Failure& failure, const Text& where) {
    // There is no default case: a position not listed here leaves the switch and is named by its
    // location number.
    switch (static_cast<MainPosition>(failure.site.position)) {
        case MainPosition::OpenConfigFile:
            return "cannot open the configuration file " + where;
        case MainPosition::ReadConfigLine1:
        case MainPosition::ReadConfigLine2:
        case MainPosition::ReadConfigLine3:
        case MainPosition::ReadConfigLine4:
            // The line number is the distance from ReadConfigLine1 plus 1, so the four positions
            // must stay consecutive and in line order; ReadConfigLine3 gives 2 + 1 = 3.
            return "cannot read line " +
                   std::to_string(failure.site.position -
                                  static_cast<int>(MainPosition::ReadConfigLine1) + 1) +
                   " of " + where;
        case MainPosition::JoinBackupCommand:
            return "cannot join the backup command";
        case MainPosition::RunBackupCommand:
            // RunCommand raises a failure without a refusal only when COMSPEC is not set, and then
            // there is no interpreter to name.
            return failure.detail.refusal == Refusal::None
                       ? Text("cannot start the command interpreter")
                       : "cannot start the command interpreter that COMSPEC names, " + where;
        case MainPosition::TakeRunLock:
            return "another run of areaflag is working on " + where + HolderWords(failure);
        case MainPosition::ReadRunSettings:
            return "cannot use the setting " + Shown(failure.detail.name);
        case MainPosition::ShareDataFile:
            return "cannot lock " + where + " for its backup" + HolderWords(failure);
        case MainPosition::KeepBackups:
            return "cannot keep the backup " + where;
    }
    return "failure at location " + std::to_string(FailureLocation(failure.site));
}

Text AreaStoreAction(const Failure& failure, const Text& where) {
    // The blanks at both ends let this stand between verb and path, as in "cannot read" + " area
    // 12 of " + path.
    const Text area = " area " + std::to_string(failure.detail.area) + " of ";
    switch (static_cast<AreaStorePosition>(failure.site.position)) {
        case AreaStorePosition::JoinDataFilePath:
            return "cannot join line 1 with \\MWORK\\FAREA.DAT";
        case AreaStorePosition::CreateDataFile:
            return "cannot create " + where;
        case AreaStorePosition::OpenDataFile:
            return "cannot open " + where;
        case AreaStorePosition::TakeFileLength:
            return "cannot take the length of " + where;
        case AreaStorePosition::ReadData:
            // A madeUpLast other than 0 marks a file found cut short after a write. With areas 8
            // to 10 made up and `area` 11, the words name the write of area 10, put areas 8 to 10
            // in doubt and say that area 11 was not written.
            if (failure.detail.madeUpLast != 0)
                return "another program cut " + where + " short while area " +
                       std::to_string(failure.detail.madeUpLast) +
                       " was written, and the write made it that long again: areas " +
                       std::to_string(failure.detail.madeUpFirst) + " to " +
                       std::to_string(failure.detail.madeUpLast) +
                       " may now hold bytes that were never there; nothing of area " +
                       std::to_string(failure.detail.area) + " was written";
            return "cannot read" + area + where;
        case AreaStorePosition::LockRecord:
            return "cannot lock" + area + where + HolderWords(failure);
        case AreaStorePosition::WriteData:
        case AreaStorePosition::WriteTaken:
            return "cannot write" + area + where;
        // These operations had no data file open, so the words give the location and no path.
        case AreaStorePosition::CountWithoutFile:
        case AreaStorePosition::ReadWithoutFile:
        case AreaStorePosition::WriteWithoutFile:
            return "a data file operation at location " +
                   std::to_string(FailureLocation(failure.site));
        case AreaStorePosition::ShortenText:
        case AreaStorePosition::AppendNul:
            return "cannot store a text field";
    }
    return "failure at location " + std::to_string(FailureLocation(failure.site));
}

// The reason for a failure of a configuration line: how far the file went.
Text LineReason(const Failure& failure) {
    const int line = failure.site.position - static_cast<int>(MainPosition::ReadConfigLine1) + 1;
    // The empty place keeps ReasonFor from giving its directory and drive reasons; the refusal or
    // the number decides instead.
    if (failure.number != FailureNumber::InputPastEnd)
        return ReasonFor(failure, platform::HostPlace{});
    if (line == 1)
        return "the file is empty";
    return "the file ends after line " + std::to_string(line - 1) +
           " (each line must end in CR LF; a Ctrl-Z ends the file)";
}

}  // namespace

Text ConfigLineWords(const RunConfig& config, int line, const Text& text) {
    return "line " + std::to_string(line) + " of " + Shown(config.fileName) + ": " + Quoted(text);
}

Text BasePathHints(const Text& basePath) {
    Text hints;
    // A reverse search from position 0 can match only at the very start, so the same bytes further
    // on do not count.
    if (basePath.rfind("\xEF\xBB\xBF", 0) == 0)
        hints += ", which begins with a UTF-8 byte order mark";
    if (!basePath.empty() && (basePath.back() == ' ' || basePath.back() == '\t')) {
        // The joining word depends on whether the first hint was given. Both together read ",
        // which begins with a UTF-8 byte order mark and ends in a tab".
        hints += hints.empty() ? ", which" : " and";
        hints += basePath.back() == ' ' ? " ends in a blank" : " ends in a tab";
    }
    return hints;
}

Text RangeWords(const RunConfig& config, std::int16_t AreaCount, const BoardFiles& files) {
    const Text first = ConfigLineWords(config, 3, config.firstAreaLine) + " gives area " +
                       std::to_string(config.FirstArea);
    const Text holds = HostPathOf(platform::PlaceOfName(files.dataFile.text), files.dataFile.text) +
                       " holds " + AreasWords(AreaCount);
    // Comes before the comparison with the count, so a first area of 0 is explained by the
    // numbering even when the last area is too high as well.
    if (config.FirstArea < 1)
        return first + ", but areas are numbered from 1; " + holds;
    if (config.FirstArea > AreaCount || config.LastArea > AreaCount)
        return (config.FirstArea > AreaCount
                    ? first
                    : ConfigLineWords(config, 4, config.lastAreaLine) + " gives area " +
                          std::to_string(config.LastArea)) +
               ", but " + holds;
    // Neither number exceeds the count here, so the two are set side by side, as for a range of 7
    // to 5 in a file of 10 areas.
    return first + ", but line 4: " + Quoted(config.lastAreaLine) + " gives area " +
           std::to_string(config.LastArea) + "; " + holds;
}

Text ExplainFailure(const Failure& failure) {
    const FailureDetail& detail = failure.detail;
    // An empty name is not looked up; `where` then comes from the empty name itself.
    const platform::HostPlace place =
        detail.name.empty() ? platform::HostPlace{} : platform::PlaceOfName(detail.name);
    const Text where = HostPathOf(place, detail.name);
    Text words;
    // Position 0 is what a default FailureSite holds, so there is no action to name and the
    // number's words stand alone.
    if (failure.site.module == MainModule && failure.site.position == 0) {
        words = FailureNumberWords(failure.number);
    } else if (failure.site.module == MainModule) {
        const auto position = static_cast<MainPosition>(failure.site.position);
        words = MainAction(failure, where) + ": ";
        // The reason must match the action chosen in MainAction: the missing COMSPEC is recognised
        // by the same test there, a backup command without a refusal. The range comparison also
        // relies on the four line positions being consecutive.
        if (position >= MainPosition::ReadConfigLine1 && position <= MainPosition::ReadConfigLine4)
            words += LineReason(failure);
        else if (position == MainPosition::RunBackupCommand && detail.refusal == Refusal::None)
            words += "COMSPEC is not set";
        else if (position == MainPosition::TakeRunLock)
            words += "a second run waits for nothing and changes nothing";
        else if (position == MainPosition::ReadRunSettings)
            words += FailureNumberWords(failure.number);
        else
            words += ReasonFor(failure, place);
        // The name as given is added only where the host path reads differently, so that the same
        // text is not said twice. For an unset COMSPEC both are empty and nothing is added.
        if (position == MainPosition::RunBackupCommand && Shown(detail.name) != where)
            words += " (COMSPEC: " + Quoted(detail.name) + ")";
        else if (position == MainPosition::OpenConfigFile && Shown(detail.name) != where)
            words += " (named " + Quoted(detail.name) + ")";
    } else if (failure.site.module == AreaStoreModule) {
        words = AreaStoreAction(failure, where) + ": " + ReasonFor(failure, place);
    } else {
        words = "failure at location " + std::to_string(FailureLocation(failure.site)) + ": " +
                ReasonFor(failure, place);
    }
    if (!detail.origin.empty())
        words += " (" + detail.origin + ")";
    return words;
}

// A failure takes precedence over a check message. The empty result tells the caller that there is
// nothing to say.
Text LastWords(const RunEnding& ending) {
    if (ending.failure)
        return "areaflag: " + ExplainFailure(*ending.failure);
    if (ending.message && !ending.message->explanation.empty())
        return "areaflag: " + ending.message->explanation;
    return {};
}

}  // namespace areaflag
