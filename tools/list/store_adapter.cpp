#include "store_adapter.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "areastore/area_file.h"
#include "areastore/area_record.h"
#include "driver/configuration.h"
#include "failure/failure.h"
#include "failure/failure_table.h"
#include "messages.h"
#include "messages/describe.h"
#include "platform/files.h"
#include "platform/text_encoding.h"

namespace areaflag::list {

namespace {

// Why the system refused, in areaflag's words.
std::string ProblemWords(Refusal refusal, const RefusalReason& reason = {}) {
    return RefusalReasonWords(refusal, reason, FailureNumberFor(refusal),
                              platform::EncodingOfLocale());
}

std::string ProblemWords(const RunStop& failure) {
    return RefusalReasonWords(failure.refusal, {}, failure.number, platform::EncodingOfLocale());
}

}  // namespace

AreaFields FieldsOf(const AreaRecord& record) {
    AreaFields fields;
    fields.bit4 = GetFlagBit4(record);
    const std::int16_t bits[] = {GetFlagBit0(record), GetFlagBit1(record), GetFlagBit2(record),
                                 GetFlagBit3(record)};
    for (int k = 0; k < 4; ++k) {
        fields.bits[k] = bits[k];
        fields.otherFlags.push_back(bits[k] != 0 ? static_cast<char>('0' + k) : '-');
    }
    fields.flags = record.bytes[FlagsOffset];
    fields.shortText = GetShortText(record);
    return fields;
}

std::vector<std::size_t> OtherDifferences(const AreaRecord& before, const AreaRecord& after) {
    // The old record with the new record's bit 4: whatever still differs is something else.
    AreaRecord masked = before;
    // Flags that go from bit 0 alone to bits 0 and 4 yield no offset; if bit 1 is gained as well,
    // the byte still differs and is listed.
    SetFlagBit4(masked, GetFlagBit4(after));
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < AreaRecordSize; ++i) {
        if (masked.bytes[i] != after.bytes[i])
            offsets.push_back(i);
    }
    return offsets;
}

// The store, holding the read-only file; its operations read the records.
struct DataFile::Handle {
    AreaStore store;
};

// Defined here, after Handle, because destroying or moving the owner of a Handle needs the
// complete type.
DataFile::DataFile() = default;
DataFile::~DataFile() = default;
DataFile::DataFile(DataFile&&) noexcept = default;
DataFile& DataFile::operator=(DataFile&&) noexcept = default;

bool DataFile::Open(const std::string& name, std::string& problem) {
    platform::FileOpen opened = platform::OpenFile(name, platform::Access::ReadOnly);
    if (opened.refusal != platform::Refusal::None) {
        problem = ProblemWords(opened.refusal, opened.reason);
        return false;
    }
    // A refused open has returned by now, so it leaves an earlier handle and its counts as they
    // were.
    handle_ = std::make_unique<Handle>();
    handle_->store.AreaFile = std::move(opened.file);
    const platform::FileLength length = platform::LengthOf(handle_->store.AreaFile);
    if (length.refusal != platform::Refusal::None) {
        problem = ProblemWords(length.refusal);
        return false;
    }
    // Bytes keeps the full length, while the record count drops a partial record at the end and is
    // capped at the 32-bit limit, so that the narrowing cast cannot wrap.
    bytes_ = length.bytes;
    // The whole records, as CountAreas counts them, from the length just taken.
    records_ = static_cast<std::int32_t>(
        std::min<std::int64_t>(bytes_ / static_cast<std::int64_t>(AreaRecordSize),
                               std::numeric_limits<std::int32_t>::max()));
    return true;
}

std::int32_t DataFile::Areas() const {
    return AreaCountOf(records_);
}

bool DataFile::Read(std::int32_t area, AreaRecord& record, std::string& problem) {
    try {
        ReadRecord(handle_->store, static_cast<std::int16_t>(area));
    } catch (const RunStop& failure) {
        problem = ProblemWords(failure);
        return false;
    }
    record = handle_->store.AreaBuffer;
    return true;
}

bool DataFile::ReadBytes(std::uint64_t offset, std::size_t most, std::string& bytes,
                         std::string& problem) {
    // Signed, so that an offset past the end gives a negative rest and a size of 0. With 1000
    // bytes, offset 900 and most 512, the size is 100.
    const std::int64_t left = bytes_ - static_cast<std::int64_t>(offset);
    const std::size_t size =
        left > 0 ? std::min(most, static_cast<std::size_t>(left)) : std::size_t{0};
    bytes.assign(size, '\0');
    const platform::Transfer read =
        platform::ReadAt(handle_->store.AreaFile, offset,
                         reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
    if (read.refusal != platform::Refusal::None) {
        problem = ProblemWords(read.refusal);
        return false;
    }
    // A transfer may bring fewer bytes than asked; cutting to its count keeps the zero filling
    // from passing for file data.
    bytes.resize(read.bytes);
    return true;
}

std::uint64_t DataFile::NextDataAt(std::uint64_t offset) const {
    return platform::NextDataAt(handle_->store.AreaFile, offset);
}

namespace {

NamedField Number(const char* name, std::int16_t value) {
    return {name, std::to_string(value)};
}

}  // namespace

std::vector<NamedField> NamedFieldsOf(const AreaRecord& record) {
    std::vector<NamedField> fields = {
        {"ShortText", GetShortText(record)}, {"LongText1", GetLongText1(record)},
        {"LongText2", GetLongText2(record)}, {"LongText3", GetLongText3(record)},
        {"LongText4", GetLongText4(record)}, {"LongText5", GetLongText5(record)},
    };
    for (std::int16_t k = 1; k <= TextLineCount; ++k)
        fields.push_back({"TextLine" + std::to_string(k), GetTextLine(record, k)});
    fields.push_back(Number("Word1", GetWord1(record)));
    fields.push_back(Number("Word2", GetWord2(record)));
    fields.push_back(Number("Word3", GetWord3(record)));
    fields.push_back(Number("Word4", GetWord4(record)));
    fields.push_back(Number("FlagBit0", GetFlagBit0(record)));
    fields.push_back(Number("FlagBit1", GetFlagBit1(record)));
    fields.push_back(Number("FlagBit2", GetFlagBit2(record)));
    fields.push_back(Number("FlagBit3", GetFlagBit3(record)));
    fields.push_back(Number("FlagBit4", GetFlagBit4(record)));
    return fields;
}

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
