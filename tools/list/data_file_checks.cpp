/*
 * Settles whether a data file can be listed and words the reasons when it cannot, or can only in
 * part. OpenWithAreas opens the file and turns a refusal, or a file without one whole record, into
 * an error line and an exit status. NoteWhatIsNotListed needs a file opened that way and only adds
 * notes, without touching the exit status.
 */
#include "data_file_checks.h"

#include "messages.h"

namespace areaflag::list {

std::string NoRecordWords(const DataFile& file) {
    if (file.Bytes() == 0)
        return "is empty: no area to show";
    return "holds no whole area record (" + std::to_string(file.Bytes()) + " bytes, a record is " +
           std::to_string(AreaRecordSize) + ")";
}

int OpenWithAreas(const std::string& name, DataFile& file) {
    std::string problem;
    if (!file.Open(name, problem))
        return FileError(name, problem);
    if (file.WholeRecords() == 0)
        return FileError(name, NoRecordWords(file));
    return ExitGood;
}

std::string OutsideWords(const std::string& label, std::int32_t area, std::int32_t areas) {
    return label + " (" + std::to_string(area) + ") is outside the file, which holds " +
           AreasWords(areas);
}

void NoteWhatIsNotListed(const std::string& name, const DataFile& file) {
    // The count is widened before the multiplication so that a large file's byte total does not
    // overflow 32 bits.
    const std::int64_t whole = static_cast<std::int64_t>(file.WholeRecords()) * AreaRecordSize;
    if (file.Bytes() > whole) {
        FileNote(name, std::to_string(file.Bytes() - whole) +
                           " bytes after the last whole record are an incomplete record, not "
                           "listed");
    }
    if (file.WholeRecords() > file.Areas()) {
        FileNote(name, "holds " + std::to_string(file.WholeRecords()) +
                           " records; those after area " + std::to_string(file.Areas()) +
                           " are beyond areaflag's reach and not listed");
    }
}

}  // namespace areaflag::list
