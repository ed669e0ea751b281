#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "areastore/area_file.h"
#include "areastore/area_record.h"
#include "messages/describe.h"

// Where areaflag-list reads data files through areaflag's own code: the area store and
// its field accessors, and the platform's files. Everything is opened read-only; nothing
// here creates or writes a file.
namespace areaflag::list {

// The fields of one area that the listings show, read through the store's accessors.
struct AreaFields {
    int bit4 = 0;
    std::string otherFlags;  // bits 0 to 3: the digit of each set bit, "-" for a clear one
    int flags = 0;           // the whole Flags byte, 0 to 255
    int bits[4] = {};        // bits 0 to 3, each 0 or 1
    std::string shortText;   // ShortText as the store reads it, raw bytes
};
AreaFields FieldsOf(const AreaRecord& record);

// The offsets (0 to 4095) at which two records differ in anything but bit 4 of Flags.
std::vector<std::size_t> OtherDifferences(const AreaRecord& before, const AreaRecord& after);

// An existing data file opened read-only. A problem is one line of words ("no such
// file", "a directory, not a file"), areaflag's own, that the caller puts after the
// file's name.
class DataFile {
  public:
    DataFile();
    ~DataFile();
    DataFile(DataFile&&) noexcept;
    DataFile& operator=(DataFile&&) noexcept;

    bool Open(const std::string& name, std::string& problem);
    std::int64_t Bytes() const { return bytes_; }
    // The whole records, as the area store counts them.
    std::int32_t WholeRecords() const { return records_; }
    // The areas a run can reach: the whole records, at most 32,767 of them.
    std::int32_t Areas() const;
    // Record `area` (1 to 32,767) as the area store reads it.
    bool Read(std::int32_t area, AreaRecord& record, std::string& problem);
    // At most `most` bytes from `offset` on; fewer only at the end of the file.
    bool ReadBytes(std::uint64_t offset, std::size_t most, std::string& bytes,
                   std::string& problem);
    // Where the file's next data begins, at or after `offset` (see platform::NextDataAt).
    std::uint64_t NextDataAt(std::uint64_t offset) const;

  private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
    std::int64_t bytes_ = 0;
    std::int32_t records_ = 0;
};

// Every field of a record by its name, as the area store's accessors read it.

struct NamedField {
    std::string name;   // the field's name: ShortText, TextLine3, Word1, FlagBit4, ...
    std::string value;  // a text's raw bytes, a number in decimal
};

// ShortText, LongText1 to 5, TextLine1 to 10, Word1 to 4 and FlagBit0 to 4, in that
// order.
std::vector<NamedField> NamedFieldsOf(const AreaRecord& record);

// Why a data file that opened has no area to show: empty, or shorter than one record.
std::string NoRecordWords(const DataFile& file);

// Opens a data file that must hold at least one area. ExitGood, or the exit status after
// the line that says why it cannot be used.
int OpenWithAreas(const std::string& name, DataFile& file);

// Why an area number given on the command line cannot be used: "FIRST (13) is outside the
// file, which holds 12 areas".
std::string OutsideWords(const std::string& label, std::int32_t area, std::int32_t areas);

// One line on standard error for each part of the file that no area row shows: bytes
// after the last whole record, records after the highest area number.
void NoteWhatIsNotListed(const std::string& name, const DataFile& file);

}  // namespace areaflag::list
