/*
 * Turns the four lines of the configuration file into a RunConfig and checks them against the data
 * file. ReadRunConfig opens the file and calls ReadConfigLine once for each line; the
 * ConfigLineReader passed along holds the unread bytes, the file position and the line number
 * between calls. The switch word is checked there, but the range has to wait for CheckRange, which
 * needs the record count cut down by AreaCountOf. Bad input leaves through a message or a failure,
 * so a returned RunConfig has a valid switch word but not yet a proven range.
 */
#include "driver/configuration.h"

#include "driver/main_sites.h"
#include "failure/failure_table.h"
#include "messages/describe.h"

namespace areaflag {

namespace {

constexpr char CarriageReturn = 13;
constexpr char LineFeed = 10;
constexpr char CtrlZ = 26;
constexpr std::size_t BlockSize = 4096;
// The largest value a std::int16_t holds, the type area numbers are kept in.
constexpr std::int32_t MaxAreaCount = 32767;

// A failure while reading a line of the configuration file.
Words About(const ConfigLineReader& reader, Words why) {
    return "cannot read line " + std::to_string(reader.lineNumber) + " of " +
           Shown(reader.hostPath.empty() ? reader.name : reader.hostPath) + ": " + std::move(why);
}

// Makes sure at least one byte is waiting; false at the end of the file.
bool FillBlock(ConfigLineReader& reader, FailureSite site) {
    // A new block is read only when the old one is used up, so overwriting it loses no byte.
    if (reader.next < reader.block.size())
        return true;
    if (reader.ended)
        return false;
    reader.block.resize(BlockSize);
    const platform::Transfer got =
        platform::ReadAt(*reader.file, reader.fileOffset,
                         reinterpret_cast<unsigned char*>(reader.block.data()), BlockSize);
    if (got.refusal != Refusal::None)
        RaiseRefusal(got.refusal, site, About(reader, RefusedBecause(got.refusal)));
    // A read may bring fewer bytes than asked for. Cutting the block to that count keeps the
    // filler bytes of the resize from being taken as text; only a read of zero bytes marks the
    // end.
    reader.block.resize(got.bytes);
    reader.next = 0;
    reader.fileOffset += got.bytes;
    if (got.bytes == 0)
        reader.ended = true;
    return got.bytes > 0;
}

// What the number reading of a line took differently from how the line looks: the part
// it read and the part it left, when anything but blanks is left.
void NoteNumberLine(RunConfig& config, int line, const Text& text, std::int16_t area) {
    // A line that holds no number at all is told by the range check's words, if at all.
    const std::size_t end = NumberTextEnd(text);
    // For "1,000" the number starts at 0 and ends at 1, and the ",000" left over brings a note
    // that the line was read as 1. A plain "12" followed by blanks leaves nothing to tell and
    // brings none.
    const std::size_t start = text.find_first_not_of(" \t\n");
    if (start == Text::npos || end <= start || text.find_first_not_of(" \t", end) == Text::npos)
        return;
    config.notes.push_back(ConfigLineWords(config.fileName, line, text) + " was read as " +
                           std::to_string(area) + ": the number ends before " +
                           QuotedText(text.substr(end)));
}

}  // namespace

Text ReadConfigLine(ConfigLineReader& reader, FailureSite site) {
    // Counted before anything is read, so that a failure names the line being looked for, not the
    // last good one.
    ++reader.lineNumber;
    // The LF after a CR is looked for only when another line is wanted, so the last line needs no
    // read beyond its CR. The flag is cleared first, so just one LF is dropped: after CR LF LF the
    // second LF becomes the first byte of this line.
    if (reader.skipLineFeed) {
        reader.skipLineFeed = false;
        if (FillBlock(reader, site) && reader.block[reader.next] == LineFeed)
            ++reader.next;
    }
    Text line;
    bool endedByCarriageReturn = false;
    while (FillBlock(reader, site)) {
        const char byte = reader.block[reader.next];
        // Leaving before `next` moves on keeps the Ctrl-Z in place, so a later call stops at it
        // again instead of reading what follows.
        if (byte == CtrlZ)
            break;
        ++reader.next;
        if (byte == CarriageReturn) {
            endedByCarriageReturn = true;
            reader.skipLineFeed = true;
            break;
        }
        // Tested after the CR and before the byte is added: a line of exactly MaxTextLength bytes
        // passes when its CR or the end of the file comes next, and one more byte fails.
        if (line.size() == MaxTextLength)
            RaiseFailure(FailureNumber::TextTooLong, site,
                         About(reader, FailureNumberWords(FailureNumber::TextTooLong)));
        // A LF here is not a line end. It stays in the line's text, and the flag only serves to
        // explain a later failure.
        if (byte == LineFeed)
            reader.lineFeedInLines = true;
        line.push_back(byte);
    }
    // An empty line closed by CR is a valid line, and so is text that runs up to the end of the
    // file without a CR. Only the end of the file with nothing before it is a failure.
    if (!endedByCarriageReturn && line.empty()) {
        // How far the file went: a file whose lines end in LF alone reads as one line.
        Words why = "the file is empty";
        if (reader.lineNumber > 1) {
            why = "the file ends after line " + std::to_string(reader.lineNumber - 1);
            if (reader.lineFeedInLines)
                why += ": " + ReasonWords(Refusal::None, {ReasonKind::LineFeedEndings, {}, 0},
                                          FailureNumber::InputPastEnd);
            else
                why += " (each line must end in CR LF; a Ctrl-Z ends the file)";
        }
        RaiseFailure(FailureNumber::InputPastEnd, site, About(reader, std::move(why)));
    }
    return line;
}

RunConfig ReadRunConfig(const Text& commandTail) {
    const Text name = TrimLeadingSpaces(commandTail);
    if (CompareText(name, Text()) == 0) {
        EndWithMessage("Invalid configuration file name!",
                       "no configuration file named; usage: areaflag RUN.CFG (areaflag --help)");
    }

    platform::FileOpen opened = platform::OpenFile(name, platform::Access::ReadOnly);
    if (opened.refusal != Refusal::None) {
        const std::string& where = opened.hostPath.empty() ? name : opened.hostPath;
        RaiseRefusal(opened.refusal, MainSite(MainPosition::OpenConfigFile),
                     "cannot open the configuration file " + Shown(where) + ": " +
                         RefusedBecause(opened.refusal, opened.reason) +
                         NamedUnlessShownAs("named ", name, where));
    }
    ConfigLineReader reader;
    reader.file = &opened.file;
    reader.name = name;
    reader.hostPath = platform::HostPathOf(opened.file);
    RunConfig config;
    config.fileName = name;
    // The calls must stay in this order: the reader only moves forward, and each site names the
    // line expected there.
    config.BasePath = ReadConfigLine(reader, MainSite(MainPosition::ReadConfigLine1));
    config.SwitchWord = ReadConfigLine(reader, MainSite(MainPosition::ReadConfigLine2));
    config.firstAreaLine = ReadConfigLine(reader, MainSite(MainPosition::ReadConfigLine3));
    config.lastAreaLine = ReadConfigLine(reader, MainSite(MainPosition::ReadConfigLine4));
    opened.file.Close();

    // Compared in upper case, so "off" and "Off" work as well; config.SwitchWord keeps its own
    // spelling for the message.
    const Text switchWord = UpperCase(config.SwitchWord);
    if (CompareText(switchWord, "OFF") != 0 && CompareText(switchWord, "ON") != 0) {
        EndWithMessage(
            "Invalid configuration file - Line 2!",
            ConfigLineWords(config.fileName, 2, config.SwitchWord) + " is neither ON nor OFF");
    }
    config.SwitchOn = CompareText(switchWord, "OFF") == 0 ? 0 : 1;

    // Only converted here. Whether the areas exist cannot be told until the data file's records
    // are counted.
    ToAreaNumber(TextToNumber(config.firstAreaLine), config.FirstArea);
    ToAreaNumber(TextToNumber(config.lastAreaLine), config.LastArea);
    NoteNumberLine(config, 3, config.firstAreaLine, config.FirstArea);
    NoteNumberLine(config, 4, config.lastAreaLine, config.LastArea);
    return config;
}

std::int16_t AreaCountOf(std::int32_t counted) {
    // Compared at 32 bits, before the narrowing: 40,000 records give 32,767, where a bare cast
    // would give -25,536.
    return static_cast<std::int16_t>(counted < MaxAreaCount ? counted : MaxAreaCount);
}

// The order of the checks matters. Once FirstArea is known to be at least 1, a LastArea of zero or
// below needs no check of its own, as it is caught by the last one. A data file without records
// fails at the second check, since even area 1 is above 0.
void CheckRange(const RunConfig& config, std::int16_t AreaCount, std::int32_t counted,
                const platform::File& dataFile, const std::string& dataFilePath) {
    const std::int16_t FirstArea = config.FirstArea;
    const std::int16_t LastArea = config.LastArea;
    const auto gives = [&](int line, const Text& text, std::int16_t area) {
        return ConfigLineWords(config.fileName, line, text) + " gives area " + std::to_string(area);
    };
    // What the data file holds, asked only when a check fails: a file of more records
    // than a run can number holds them all, and the words say which a run reaches.
    const auto holds = [&] {
        const std::string path = dataFile.IsOpen() ? platform::HostPathOf(dataFile) : dataFilePath;
        return Shown(path) + " holds " +
               (counted > AreaCount
                    ? GroupedNumber(counted) + " records, of which a run reaches areas 1 to " +
                          GroupedNumber(AreaCount)
                    : AreasWords(AreaCount));
    };
    if (FirstArea < 1) {
        EndWithMessage("Invalid configuration file - Line 3!",
                       gives(3, config.firstAreaLine, FirstArea) +
                           ", but areas are numbered from 1; " + holds());
    }
    if (FirstArea > AreaCount) {
        EndWithMessage("Invalid configuration file - Line 3!",
                       gives(3, config.firstAreaLine, FirstArea) + ", but " + holds());
    }
    if (LastArea > AreaCount) {
        EndWithMessage("Invalid configuration file - Line 4!",
                       gives(4, config.lastAreaLine, LastArea) + ", but " + holds());
    }
    // With 10 areas, lines giving 5 and 3 pass the three checks above and end here; equal areas
    // pass, as a range of one.
    if (LastArea < FirstArea) {
        EndWithMessage("The beginning file area can't be higher than the ending!",
                       gives(3, config.firstAreaLine, FirstArea) +
                           ", but line 4: " + QuotedText(config.lastAreaLine) + " gives area " +
                           std::to_string(LastArea) + "; " + holds());
    }
}

Text CleanBasePath(const Text& basePath) {
    const Text lineFeed(1, '\n');
    const Text carriageReturn(1, '\r');
    // Each character gets a single pass, LF first. From LF CR LF "X" CR LF the first pass leaves
    // CR LF "X" CR and the second LF "X": the LF behind the CR stays.
    const Text cleaned = TrimTrailingAny(TrimLeadingAny(basePath, lineFeed), lineFeed);
    return TrimTrailingAny(TrimLeadingAny(cleaned, carriageReturn), carriageReturn);
}

}  // namespace areaflag
