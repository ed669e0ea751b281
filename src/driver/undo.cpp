/*
 * Keeps one small text file that says what the last run did to bit 4 of a range of areas, and
 * works out from it how to take that back. On the way out, RunChanges fills a RunRecord,
 * RunRecordText turns it into checksummed lines, and WriteRunRecord replaces the file. On the way
 * back, ReadRunRecordOf and RunRecordOfText rebuild the record, PlanUndo holds it against the
 * configuration, the data file and the backup, and Bit4After decides area by area. The record has
 * to be written before the first area changes and marked completed after the last, so that an
 * interrupted run can still be undone. Writer and parser share the order of the lines, so a change
 * to one needs the same change in the other.
 */
#include "driver/undo.h"

#include <charconv>
#include <string>
#include <utility>

#include "areastore/area_record.h"
#include "driver/main_sites.h"
#include "failure/failure_table.h"
#include "messages/describe.h"
#include "platform/backup_names.h"
#include "platform/files.h"

namespace areaflag {

namespace {

using platform::Refusal;

// A record is a few lines of ASCII, one "key value" each, ending with the checksum of all
// the lines before it; the bits are hexadecimal, eight areas to a byte, the first area in
// the lowest bit.
const char FirstLine[] = "areaflag run record 1";

// More than the largest record (32,767 areas make 8,192 hexadecimal digits): a longer file
// is no record.
constexpr std::int64_t LongestRecord = 16384;

// The checksum shows damage such as a cut or altered line. Records already on disk are compared
// with it, so any change to the arithmetic makes them unreadable.
std::uint64_t ChecksumOf(const Text& text) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a, 64 bits
    for (const char c : text) {
        // Without the cast, a char of 128 or more would be sign-extended where char is signed, and
        // the same bytes would give another checksum on another platform.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// Gives lowercase digits without leading zeros, so 255 becomes "ff". Sixteen digits hold any
// 64-bit value, and to_chars writes no terminating zero, which is why the text is built from the
// returned end.
Text Hex(std::uint64_t value) {
    char digits[17];
    const auto end = std::to_chars(digits, digits + 16, value, 16).ptr;
    return Text(digits, end);
}

// Three numbers, as IdentityOf reads them back: known as 1 or 0, then volume and index. An unknown
// identity still writes all three.
Text IdentityText(const platform::FileIdentity& identity) {
    return std::string(identity.known ? "1 " : "0 ") + std::to_string(identity.volume) + " " +
           std::to_string(identity.index);
}

// Reads the lines of a record in their order; any line out of place fails the whole.
class RecordReader {
  public:
    // Only a reference is kept, so the text must outlive the reader.
    explicit RecordReader(const Text& text) : text_(text) {}

    // Takes the next line if it starts with `key` and one space, and hands back the rest, which
    // may be empty. A last line without its line end counts as missing, so a record cut off there
    // fails.
    bool Line(const char* key, Text& value) {
        const std::size_t end = text_.find('\n', at_);
        if (end == Text::npos)
            return false;
        const Text line = text_.substr(at_, end - at_);
        // The position moves on before the key is compared, so a line with the wrong key is used
        // up all the same. There is no second try at it: the parser gives up at the first false.
        at_ = end + 1;
        const Text start = Text(key) + " ";
        if (line.compare(0, start.size(), start) != 0)
            return false;
        value = line.substr(start.size());
        return true;
    }

    // Reads exactly as many numbers as `into` has places. For "areas 5 12" the value is "5 12": 5
    // is read, the space skipped, 12 read, and the end reached. A missing number, a number too
    // large for its type or anything left over gives false, though earlier places may already be
    // filled.
    template <typename Number>
    bool Numbers(const char* key, std::initializer_list<Number*> into) {
        Text value;
        if (!Line(key, value))
            return false;
        const char* from = value.data();
        const char* const end = value.data() + value.size();
        for (Number* number : into) {
            const auto [ptr, error] = std::from_chars(from, end, *number);
            if (error != std::errc())
                return false;
            from = ptr;
            if (from != end && *from++ != ' ')
                return false;
        }
        return from == end;
    }

    // The offset of the first byte not yet read, which tells the parser how much text the checksum
    // covers.
    std::size_t At() const { return at_; }

  private:
    const Text& text_;
    std::size_t at_ = 0;
};

// The first number must be 0 or 1; anything else fails the record rather than being taken as
// known.
bool IdentityOf(RecordReader& reader, const char* key, platform::FileIdentity& identity) {
    std::uint64_t known = 0;
    if (!reader.Numbers<std::uint64_t>(key, {&known, &identity.volume, &identity.index}) ||
        known > 1)
        return false;
    identity.known = known == 1;
    return true;
}

// The run's record in a failure's words: the host path that `hostPath` or else its name
// leads to.
Words RecordWords(const Text& name, const std::string& hostPath = {}) {
    const std::string path = hostPath.empty() ? platform::HostPathForName(name) : hostPath;
    return Shown(path.empty() ? name : path);
}

}  // namespace

// When the backup's name has no backslash, find_last_of gives npos, npos + 1 wraps to 0, and the
// record's name stands alone without a directory.
Text RunRecordName(const BoardFiles& files) {
    // Beside the backups, in MWORK, under a hidden name of its own.
    return files.backup.substr(0, files.backup.find_last_of('\\') + 1) + ".FAREA.RUN";
}

// The result depends on nothing but the record, and RunRecordOfText accepts the lines only in this
// order. The checksum covers everything up to and including the line end after the bits.
Text RunRecordText(const RunRecord& record) {
    Text bits;
    for (std::size_t i = 0; i < record.bits.size(); i += 8) {
        unsigned byte = 0;
        // Area i + k goes to bit k of its byte, and the high digit is written first. Bits 1, 0, 1
        // make the byte 5 and the digits "05"; nine areas make two bytes, the second with only its
        // lowest bit in use and the others 0.
        for (std::size_t k = 0; k < 8 && i + k < record.bits.size(); ++k)
            byte |= (record.bits[i + k] & 1u) << k;
        bits += "0123456789abcdef"[byte >> 4];
        bits += "0123456789abcdef"[byte & 15];
    }
    Text text = Text(FirstLine) + "\n";
    text += Text("kind ") + (record.undo ? "undo" : "run") + "\n";
    text += Text("completed ") + (record.completed ? "1" : "0") + "\n";
    text +=
        "areas " + std::to_string(record.FirstArea) + " " + std::to_string(record.LastArea) + "\n";
    text += "switch " + std::to_string(record.SwitchOn) + "\n";
    text += "data " + IdentityText(record.dataFile) + "\n";
    text += "backup " + record.backupName + "\n";
    text += "identity " + IdentityText(record.backup) + "\n";
    text += "length " + std::to_string(record.backupLength) + "\n";
    text += "bits " + bits + "\n";
    return text + "check " + Hex(ChecksumOf(text)) + "\n";
}

// Checks form first, then checksum, then ranges, and only then fills the bits, so each step can
// rely on the one before. Whatever fails, the caller gets nothing rather than a half-filled
// record.
std::optional<RunRecord> RunRecordOfText(const Text& text) {
    RunRecord record;
    RecordReader reader(text);
    Text first, kind, completed, bits, check;
    std::int32_t firstArea = 0, lastArea = 0, switchOn = 0;
    // sizeof counts the terminating zero, which makes it the length of the line with its line end:
    // 21 characters and 1. After this match, reading the line with the key "areaflag" cannot fail
    // and merely steps over it.
    if (text.compare(0, sizeof FirstLine, Text(FirstLine) + "\n") != 0)
        return std::nullopt;
    (void)reader.Line("areaflag", first);
    if (!reader.Line("kind", kind) || (kind != "run" && kind != "undo") ||
        !reader.Line("completed", completed) || (completed != "0" && completed != "1") ||
        !reader.Numbers<std::int32_t>("areas", {&firstArea, &lastArea}) ||
        !reader.Numbers<std::int32_t>("switch", {&switchOn}) ||
        !IdentityOf(reader, "data", record.dataFile) || !reader.Line("backup", record.backupName) ||
        !IdentityOf(reader, "identity", record.backup) ||
        !reader.Numbers<std::int64_t>("length", {&record.backupLength}) ||
        !reader.Line("bits", bits))
        return std::nullopt;
    // Taken before the check line is read, because the checksum covers exactly the bytes up to
    // here. Nothing may follow the check line either.
    const std::size_t checked = reader.At();
    if (!reader.Line("check", check) || reader.At() != text.size() ||
        check != Hex(ChecksumOf(text.substr(0, checked))))
        return std::nullopt;
    // These limits make the later narrowing to 16 bits lossless and the count of areas at least 1.
    // The backup's name must be a bare component, since PlanUndo appends it to the directory of
    // the backups.
    if (firstArea < 1 || lastArea < firstArea || lastArea > 32767 || switchOn < 0 || switchOn > 1 ||
        record.backupName.empty() || record.backupName.find_first_of("\\/") != Text::npos)
        return std::nullopt;
    const auto areas = static_cast<std::size_t>(lastArea - firstArea + 1);
    // Two digits for each begun group of eight: 8 areas need 2 digits, 9 need 4. This also keeps
    // the substr in the loop inside the text.
    if (bits.size() != (areas + 7) / 8 * 2)
        return std::nullopt;
    record.bits.resize(areas);
    for (std::size_t i = 0; i < areas; ++i) {
        // For i = 9, the tenth area, the pair starts at digit 2 and bit 1 of its byte is taken.
        // Both characters must be hexadecimal digits, or the record is refused.
        const Text digit = bits.substr(i / 8 * 2, 2);
        unsigned byte = 0;
        const auto [ptr, error] = std::from_chars(digit.data(), digit.data() + 2, byte, 16);
        if (error != std::errc() || ptr != digit.data() + 2)
            return std::nullopt;
        record.bits[i] = static_cast<std::uint8_t>((byte >> (i % 8)) & 1u);
    }
    record.undo = kind == "undo";
    record.completed = completed == "1";
    record.FirstArea = static_cast<std::int16_t>(firstArea);
    record.LastArea = static_cast<std::int16_t>(lastArea);
    record.SwitchOn = static_cast<std::int16_t>(switchOn);
    return record;
}

// Tells two cases apart: a name that could not be examined is reported as a failure to read, a
// file that is not plainly the board's as a refusal to write. It has to come before any reading or
// replacing, as its words say that neither happened.
void CheckRunRecordName(const BoardFiles& files) {
    const Text name = RunRecordName(files);
    const platform::NameTrust trust = platform::TrustOfName(name, files.dataFile.text(), Text());
    if (trust.refusal == Refusal::None && trust.foreign.kind == ReasonKind::None)
        return;
    const Words record = RecordWords(name, trust.hostPath);
    if (trust.refusal != Refusal::None) {
        RaiseRefusal(trust.refusal, MainSite(MainPosition::ReadRunRecord),
                     "cannot read the last run's record " + record + ": " +
                         RefusedBecause(trust.refusal, trust.foreign));
    }
    RaiseRefusal(Refusal::AccessDenied, MainSite(MainPosition::WriteRunRecord),
                 "will not keep the run's record under " + record + ": " +
                     RefusedBecause(Refusal::AccessDenied, trust.foreign) +
                     "; it was neither read nor replaced");
}

// Nothing is returned only when no file stands under the name. A file that is there but does not
// parse ends the run instead, so damage is not mistaken for a board without a record.
std::optional<RunRecord> ReadRunRecordOf(const BoardFiles& files) {
    CheckRunRecordName(files);
    const Text name = RunRecordName(files);
    if (!platform::NameExists(name))
        return std::nullopt;
    platform::FileOpen open = platform::OpenFile(name, platform::Access::ReadOnly);
    const auto refused = [&](Refusal refusal) {
        RaiseRefusal(refusal, MainSite(MainPosition::ReadRunRecord),
                     "cannot read the last run's record " + RecordWords(name, open.hostPath) +
                         ": " + RefusedBecause(refusal, open.reason));
    };
    if (open.refusal != Refusal::None)
        refused(open.refusal);
    const platform::FileLength length = platform::LengthOf(open.file);
    if (length.refusal != Refusal::None)
        refused(length.refusal);
    // A file over the limit leaves this text empty, and empty text fails the first line check, so
    // it gets the same message as a damaged record.
    Text text;
    if (length.bytes <= LongestRecord) {
        text.resize(static_cast<std::size_t>(length.bytes));
        const platform::Transfer read = platform::ReadAt(
            open.file, 0, reinterpret_cast<unsigned char*>(text.data()), text.size());
        if (read.refusal != Refusal::None)
            refused(read.refusal);
        // A read may bring fewer bytes than the length promised; the text is cut to what arrived
        // and the parser judges that.
        text.resize(read.bytes);
    }
    std::optional<RunRecord> record = RunRecordOfText(text);
    if (!record) {
        EndWithMessage("Nothing to undo!",
                       platform::HostPathForName(name) +
                           " is no whole record of a run of areaflag: nothing was changed");
    }
    return record;
}

// The name is not examined here; CheckRunRecordName does that and belongs earlier in the run. The
// replacing goes through `effects`, not straight to the platform.
void WriteRunRecord(const BoardFiles& files, const RunRecord& record, RunEffects& effects) {
    const Text name = RunRecordName(files);
    const Refusal refusal = effects.ReplaceFileSafely(name, RunRecordText(record));
    if (refusal != Refusal::None)
        RaiseRefusal(
            refusal, MainSite(MainPosition::WriteRunRecord),
            "cannot write the run's record " + RecordWords(name) + ": " + RefusedBecause(refusal));
}

// Raises nothing when the backup cannot be opened. The length -1 then goes into the record, and
// since no readable file has that length, a later PlanUndo will not accept the backup.
void NoteBackupOf(const Text& name, RunRecord& record) {
    const platform::FileOpen open = platform::OpenFile(name, platform::Access::ReadOnly);
    record.backup = open.identity;
    record.backupLength = open.refusal == Refusal::None ? platform::LengthOf(open.file).bytes : -1;
}

namespace {

using platform::Refusal;

const char NothingToUndo[] = "Nothing to undo!";
const char CannotUndo[] = "Cannot undo the last run!";

Text AreasText(std::int32_t first, std::int32_t last) {
    return "areas " + std::to_string(first) + " to " + std::to_string(last);
}

// The bits of the range as the backup holds them match the record's, read one Flags byte
// per area; else the words say what differs.
Text BackupMismatch(const platform::File& backup, const RunRecord& record) {
    // Area 3 has two whole records before it, so its byte is at 2 * AreaRecordSize + FlagsOffset.
    // A Flags byte of 48 shifted right by 4 is 3, whose lowest bit is 1: bit 4 is set. The first
    // difference ends the search, and empty text means that all areas match.
    for (std::size_t i = 0; i < record.bits.size(); ++i) {
        const std::int32_t area = record.FirstArea + static_cast<std::int32_t>(i);
        unsigned char flags = 0;
        const platform::Transfer read = platform::ReadAt(
            backup, static_cast<std::uint64_t>(area - 1) * AreaRecordSize + FlagsOffset, &flags, 1);
        if (read.refusal != Refusal::None)
            return Text("it cannot be read: ") + RefusalWords(read.refusal);
        if (read.bytes != 1)
            return "it ends before area " + std::to_string(area);
        if (((flags >> 4) & 1u) != record.bits[i])
            return "bit 4 of area " + std::to_string(area) + " is not as the run found it";
    }
    return {};
}

}  // namespace

// Only reads, so each message can say that nothing was changed. The switch in the configuration is
// not compared with the record's: an undo works from the recorded one.
UndoPlan PlanUndo(AreaStore& store, const PreparedRun& prepared) {
    const RunConfig& config = prepared.config;
    const Words dataFile = Shown(platform::HostPathOf(store.files.dataFile));
    std::optional<RunRecord> found = ReadRunRecordOf(store.files);
    if (!found) {
        EndWithMessage(
            NothingToUndo,
            "no run of areaflag has left its record of what it changed beside " + dataFile);
    }
    RunRecord& record = *found;
    const Words recordName = Shown(platform::HostPathForName(RunRecordName(store.files)));
    const Text lastRun = "the last run, " + AreasText(record.FirstArea, record.LastArea) +
                         " (bit 4 " + (record.SwitchOn != 0 ? "set" : "cleared") + ")";
    // An undo that was interrupted has `undo` set but not `completed`. It passes here and can be
    // run again to its end.
    if (record.undo && record.completed) {
        EndWithMessage(NothingToUndo, lastRun + ", is undone already; to do it again, run " +
                                          "its configuration again");
    }
    const platform::FileOpen data =
        platform::OpenFile(store.files.dataFile, platform::Access::ReadOnly);
    // Compared only when both identities are known; otherwise this check is passed over and the
    // later ones decide.
    if (data.identity.known && record.dataFile.known && !(data.identity == record.dataFile)) {
        EndWithMessage(CannotUndo, "the record " + recordName + " is of another file than " +
                                       dataFile + ", which was replaced since " + lastRun +
                                       "; nothing was changed");
    }
    if (config.FirstArea != record.FirstArea || config.LastArea != record.LastArea) {
        EndWithMessage(CannotUndo, "the configuration names " +
                                       AreasText(config.FirstArea, config.LastArea) + ", " +
                                       lastRun + "; nothing was changed");
    }
    // The record of an interrupted undo skips this block. It names the backup which that undo
    // made, and that holds the bits as the run left them, not the bits to put back, so the
    // comparison would fail. Those bits were checked when the undo was first planned and are
    // carried on in the record.
    if (!record.undo) {
        // The bits to put back are the backup's: the record's copy of them counts only while
        // the backup it names still holds them.
        const Text backupName =
            store.files.backup.substr(0, store.files.backup.find_last_of('\\') + 1) +
            record.backupName;
        const Words backup = Shown(platform::HostPathForName(backupName));
        const platform::FileOpen open = platform::OpenFile(backupName, platform::Access::ReadOnly);
        if (open.refusal == Refusal::FileNotFound || open.refusal == Refusal::PathNotFound)
            EndWithMessage(CannotUndo, "its backup " + backup + " is gone; nothing was changed");
        if (open.refusal != Refusal::None) {
            EndWithMessage(CannotUndo, "its backup " + backup + " cannot be opened: " +
                                           std::string(RefusalWords(open.refusal)) +
                                           "; nothing was changed");
        }
        Text mismatch;
        const std::int64_t length = platform::LengthOf(open.file).bytes;
        // Identity and length are settled first; the bits, one read for each area, are compared
        // only when both agree.
        if (open.identity.known && record.backup.known && !(open.identity == record.backup))
            mismatch = "another file stands under its name";
        else if (length != record.backupLength)
            mismatch = "it is " + GroupedNumber(length) + " bytes, the run's backup was " +
                       GroupedNumber(record.backupLength);
        else
            mismatch = BackupMismatch(open.file, record);
        if (!mismatch.empty()) {
            EndWithMessage(CannotUndo, backup + " is not the backup " + lastRun +
                                           " made: " + mismatch + "; nothing was changed");
        }
    }
    // The run's record becomes the undo's: range, switch and bits stay, as Bit4After needs them.
    // The data file and backup fields are replaced when the undo records its first change.
    record.undo = true;
    record.completed = false;
    return UndoPlan{std::move(record)};
}

// Say the run set bit 4 (SwitchOn 1). An area that was 0 and is still 1 goes back to 0; one that
// was 1 before the run, or that has been cleared since, keeps what it has. Areas already put back
// come out unchanged, so repeating an interrupted undo does no harm. For an undo, `area` must lie
// within the recorded range, as the index is not checked.
std::int16_t RunChanges::Bit4After(std::int32_t area, std::int16_t bit4) const {
    if (!undo_)
        return config_.SwitchOn;
    const RunRecord& record = undo_->record;
    const std::int16_t before = record.bits[static_cast<std::size_t>(area - record.FirstArea)];
    return before != record.SwitchOn && bit4 == record.SwitchOn ? before : bit4;
}

// By this call the store's files must name the new backup, since its name, identity and length are
// noted here. A failure to write is thrown on to the caller, which must then not change the area.
void RunChanges::RecordBeforeFirstChange(AreaStore& store,
                                         const std::vector<unsigned char>& backupFlags,
                                         RunEffects& effects) {
    if (recorded_)
        return;
    // An undo keeps the bits from its plan and ignores `backupFlags`: its own backup shows the
    // state after the run, not the one to restore.
    if (undo_) {
        record_ = undo_->record;
    } else {
        record_.FirstArea = config_.FirstArea;
        record_.LastArea = config_.LastArea;
        record_.SwitchOn = config_.SwitchOn;
        record_.bits.clear();
        // The counter is wider than LastArea on purpose: a 16-bit one could not pass 32,767, and
        // the loop would have no proper end there. An area beyond the end of `backupFlags` is
        // recorded as 0.
        for (std::int32_t area = config_.FirstArea; area <= config_.LastArea; ++area) {
            const auto at = static_cast<std::size_t>(area - 1);
            const unsigned char flags = at < backupFlags.size() ? backupFlags[at] : 0;
            record_.bits.push_back(static_cast<std::uint8_t>((flags >> 4) & 1u));
        }
    }
    record_.dataFile = store.backedUpFile;
    record_.backupName = store.files.backup.substr(store.files.backup.find_last_of('\\') + 1);
    NoteBackupOf(store.files.backup, record_);
    WriteRunRecord(store.files, record_, effects);
    // Set only after the write has succeeded, so after a failed write RecordCompleted does not
    // take the record for written.
    recorded_ = true;
}

// A run that recorded nothing returns at once and leaves the older record in place, so the run
// before it can still be undone.
void RunChanges::RecordCompleted(AreaStore& store, RunEffects& effects) {
    if (!recorded_ && !undo_)
        return;
    // An undo that found nothing to change has not filled `record_` yet. It takes the plan's
    // record, which still names the backup of the run it undoes, and marks that completed.
    if (!recorded_)
        record_ = undo_->record;
    record_.completed = true;
    WriteRunRecord(store.files, record_, effects);
}

}  // namespace areaflag
