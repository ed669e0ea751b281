#include "store_adapter.h"

#include <algorithm>
#include <utility>

#include "areastore/area_file.h"
#include "areastore/area_sites.h"
#include "areastore/field_accessors.h"
#include "console/run_end.h"
#include "driver/range_check.h"
#include "driver/run_explanation.h"
#include "driver/run_start.h"
#include "failure/failure.h"
#include "failure/failure_words.h"
#include "failure/refusal_table.h"
#include "file_kind.h"
#include "platform/data_extents.h"
#include "platform/files.h"

namespace areaflag::list {

namespace {

// Words for the failure numbers that reading a configuration or a data file can end with:
// the listing's own where it has always said more in its context, areaflag's otherwise.
std::string FailureWords(FailureNumber number) {
    switch (number) {
        case FailureNumber::TextTooLong:
            return "a line is longer than 16,366 bytes";
        case FailureNumber::BadFileNumber:
            return "bad file number";
        case FailureNumber::FileNotFound:
            return "file not found";
        case FailureNumber::InputPastEnd:
            return "fewer than four lines";
        case FailureNumber::SharingViolation:
            return "sharing violation (held by another program) or write-protected";
        case FailureNumber::ReadWriteFault:
            return "read fault";
        default:
            break;
    }
    return FailureNumberWords(number);
}

// Access denied is also what a directory, a FIFO or a device is refused as; say which.
std::string AccessWords(FailureNumber number, const std::string& name, const char* wanted) {
    if (number == FailureNumber::AccessDenied) {
        const std::string kind = NonRegularKind(name);
        if (!kind.empty())
            return kind + ", not " + wanted;
    }
    return FailureWords(number);
}

std::string RefusalWords(platform::Refusal refusal, const std::string& name) {
    return AccessWords(FailureNumberFor(refusal), name, "a data file");
}

}  // namespace

AreaFields FieldsOf(const AreaRecord& record) {
    AreaFields fields;
    fields.bit4 = GetFlagBit4(record);
    const std::int16_t bits[] = {GetFlagBit0(record), GetFlagBit1(record), GetFlagBit2(record),
                                 GetFlagBit3(record)};
    for (int k = 0; k < 4; ++k)
        fields.otherFlags.push_back(bits[k] != 0 ? static_cast<char>('0' + k) : '-');
    fields.shortText = GetShortText(record);
    return fields;
}

std::vector<std::size_t> OtherDifferences(const AreaRecord& before, const AreaRecord& after) {
    // The old record with the new record's bit 4: whatever still differs is something else.
    AreaRecord masked = before;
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

DataFile::DataFile() = default;
DataFile::~DataFile() = default;
DataFile::DataFile(DataFile&&) noexcept = default;
DataFile& DataFile::operator=(DataFile&&) noexcept = default;

bool DataFile::Open(const std::string& name, std::string& problem) {
    platform::FileOpen opened = platform::OpenFile(name, platform::Access::ReadOnly);
    if (opened.refusal != platform::Refusal::None) {
        problem = RefusalWords(opened.refusal, name);
        return false;
    }
    handle_ = std::make_unique<Handle>();
    handle_->store.AreaFile = std::move(opened.file);
    const platform::FileLength length = platform::LengthOf(handle_->store.AreaFile);
    if (length.refusal != platform::Refusal::None) {
        problem = RefusalWords(length.refusal, name);
        return false;
    }
    bytes_ = length.bytes;
    try {
        records_ = CountAreas(handle_->store);
    } catch (const Failure& failure) {
        problem = FailureWords(failure.number);
        return false;
    }
    return true;
}

std::int32_t DataFile::Areas() const {
    return AreaCountOf(records_);
}

bool DataFile::Read(std::int32_t area, AreaRecord& record, std::string& problem) {
    try {
        ReadRecord(handle_->store, static_cast<std::int16_t>(area));
    } catch (const Failure& failure) {
        problem = FailureWords(failure.number);
        return false;
    }
    record = handle_->store.AreaBuffer;
    return true;
}

bool DataFile::ReadBytes(std::uint64_t offset, std::size_t most, std::string& bytes,
                         std::string& problem) {
    const std::int64_t left = bytes_ - static_cast<std::int64_t>(offset);
    const std::size_t size =
        left > 0 ? std::min(most, static_cast<std::size_t>(left)) : std::size_t{0};
    bytes.assign(size, '\0');
    const platform::Transfer read =
        platform::ReadAt(handle_->store.AreaFile, offset,
                         reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
    if (read.refusal != platform::Refusal::None) {
        problem = FailureWords(FailureNumberFor(read.refusal));
        return false;
    }
    bytes.resize(read.bytes);
    return true;
}

std::uint64_t DataFile::NextDataAt(std::uint64_t offset) const {
    return platform::NextDataAt(handle_->store.AreaFile, offset);
}

RunPlan PlanRun(const std::string& configName) {
    // areaflag's own steps up to the backup, with the data file opened read-only.
    RunPlan plan;
    AreaStore store;
    RunStart start;
    try {
        StartRun(store, configName, AreaFileOpening::ReadOnly, start);
    } catch (const CheckMessage& message) {
        plan.end = RunPlan::End::Message;
        plan.message = message.text;
        RunEnding ending;
        ending.message = message;
        plan.lastWords = LastWords(ending);
        return plan;
    } catch (const Failure& failure) {
        if (start.step == RunStep::ReadConfiguration) {
            plan.failedFile = TrimLeadingSpaces(configName);
            plan.problem = AccessWords(failure.number, plan.failedFile, "a configuration file");
            plan.report = FailureReportText(failure);
        } else if (FailureLocation(failure.site) ==
                   FailureLocation(AreaStoreSite(AreaStorePosition::JoinDataFilePath))) {
            // No name to open: the base path is too long to join.
            plan.failedFile = start.config.BasePath + DataFileName;
            plan.problem = FailureWords(failure.number);
            plan.report = FailureReportText(failure);
        } else {
            // The rehearsal's own read-only open or read: where areaflag would create a
            // missing file or fall back to another access, it says what it found instead.
            plan.failedFile = store.files.dataFile.text;
            plan.problem = AccessWords(failure.number, plan.failedFile, "a data file");
        }
        return plan;
    }
    plan.end = RunPlan::End::Ready;
    plan.dataFile = store.files.dataFile.text;
    plan.SwitchOn = start.config.SwitchOn;
    plan.FirstArea = start.config.FirstArea;
    plan.LastArea = start.config.LastArea;
    plan.AreaCount = start.AreaCount;
    plan.files = std::move(store.files);
    plan.BasePath = start.BasePath;
    return plan;
}

}  // namespace areaflag::list
