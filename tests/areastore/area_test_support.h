#pragma once

// Records, setter cases and a data-file directory shared by the area store tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "areastore/area_file.h"
#include "areastore/area_record.h"
#include "failure/failure.h"

namespace areaflag::testing {

using Bytes = std::vector<unsigned char>;

inline AreaRecord RecordFilledWith(unsigned char byte) {
    AreaRecord record;
    record.bytes.fill(byte);
    return record;
}

inline AreaRecord RandomRecord(std::uint32_t seed) {
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    AreaRecord record;
    for (unsigned char& b : record.bytes)
        b = static_cast<unsigned char>(byte(generator));
    return record;
}

// A record that breaks the text-field form everywhere: letters without any NUL, fill of
// 0xFF after a NUL, all single bytes and Flags bits 5 to 7 set, odd numbers.
inline AreaRecord CraftedRecord() {
    AreaRecord record = RecordFilledWith('Q');
    for (std::size_t i = 41; i < 122; ++i)
        record.bytes[i] = 0xFF;
    record.bytes[41] = 'L';
    record.bytes[42] = 0x00;
    for (std::size_t i = 1256; i < 1274; ++i)
        record.bytes[i] = 0xFF;
    record.bytes[1262] = 0xE0;  // bits 5 to 7 only
    record.bytes[1260] = 0x07;  // Word3 holds 7
    record.bytes[1261] = 0x00;
    for (std::size_t i = 1274; i < 4096; ++i)
        record.bytes[i] = static_cast<unsigned char>(i);
    return record;
}

inline Bytes BytesOf(const AreaRecord& record) {
    return Bytes(record.bytes.begin(), record.bytes.end());
}

// What a text setter is expected to leave in a field, from the documented form.
inline void PutFieldValue(Bytes& bytes, std::size_t base, std::size_t offset, std::size_t width,
                          const std::string& value) {
    for (std::size_t i = 0; i < width; ++i) {
        unsigned char b = ' ';
        if (i < value.size())
            b = static_cast<unsigned char>(value[i]);
        if (i == value.size())
            b = 0x00;
        bytes[base + offset + i] = b;
    }
}

// One setter applied to a record, and what it must do to the record's bytes, written out
// from the documented layout (offsets as literals, not through the store's constants).
struct SetterCase {
    std::string name;
    std::function<void(AreaRecord&)> apply;
    std::function<void(Bytes&, std::size_t base)> expect;  // the record at bytes[base]
};

inline std::vector<SetterCase> EverySetter() {
    std::vector<SetterCase> cases;
    const std::string value("Uploads \x01\xFE", 10);
    auto text = [&](std::string name, std::size_t offset, std::size_t width,
                    std::function<void(AreaRecord&, Text&)> set) {
        cases.push_back(
            {name,
             [=](AreaRecord& r) {
                 Text t = value;
                 set(r, t);
             },
             [=](Bytes& b, std::size_t base) { PutFieldValue(b, base, offset, width, value); }});
    };
    text("ShortText", 0, 41, SetShortText);
    text("LongText1", 41, 81, SetLongText1);
    text("LongText2", 122, 81, SetLongText2);
    text("LongText3", 203, 81, SetLongText3);
    text("LongText4", 284, 81, SetLongText4);
    text("LongText5", 365, 81, SetLongText5);
    const std::size_t lineOffsets[] = {446, 527, 608, 689, 770, 851, 932, 1013, 1094, 1175};
    for (std::int16_t k = 1; k <= 10; ++k) {
        text("TextLine" + std::to_string(k), lineOffsets[k - 1], 81,
             [k](AreaRecord& r, Text& t) { SetTextLine(r, k, t); });
    }
    auto word = [&](std::string name, std::size_t offset, std::int16_t v,
                    void (*set)(AreaRecord&, std::int16_t)) {
        cases.push_back({name, [=](AreaRecord& r) { set(r, v); },
                         [=](Bytes& b, std::size_t base) {
                             const auto u = static_cast<std::uint16_t>(v);
                             b[base + offset] = static_cast<unsigned char>(u & 0xFF);
                             b[base + offset + 1] = static_cast<unsigned char>(u >> 8);
                         }});
    };
    word("Word1", 1256, -2, SetWord1);
    word("Word2", 1258, 0x1234, SetWord2);
    word("Word3to1", 1260, 1, SetWord3);
    word("Word3to0", 1260, 0, SetWord3);
    word("Word4", 1272, -32768, SetWord4);
    using FlagSetter = void (*)(AreaRecord&, std::int16_t);
    const FlagSetter flagSetters[] = {SetFlagBit0, SetFlagBit1, SetFlagBit2, SetFlagBit3,
                                      SetFlagBit4};
    for (int bit = 0; bit <= 4; ++bit) {
        for (std::int16_t v : {0, 1}) {
            const FlagSetter set = flagSetters[bit];
            cases.push_back({"FlagBit" + std::to_string(bit) + "to" + std::to_string(v),
                             [=](AreaRecord& r) { set(r, v); },
                             [=](Bytes& b, std::size_t base) {
                                 const auto mask = static_cast<unsigned char>(1u << bit);
                                 unsigned char& flags = b[base + 1262];
                                 flags = static_cast<unsigned char>(v ? (flags | mask)
                                                                      : (flags & ~mask));
                             }});
        }
    }
    return cases;
}

// Runs an operation that must raise a failure of the area store and checks the number.
inline void ExpectStoreFailure(int failureNumber, const std::function<void()>& operation) {
    try {
        operation();
        ADD_FAILURE() << "expected failure " << failureNumber << ", the operation completed";
    } catch (const RunStop& failure) {
        EXPECT_EQ(ExitStatusFor(failure.number), failureNumber);
        EXPECT_EQ(failure.site.module, AreaStoreModule);
    }
}

// A fresh base directory with an MWORK directory in it; the store holds the board's files
// under it and finds its data file as <base>\MWORK\FAREA.DAT.
class DataDirectory : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device entropy;
        root = std::filesystem::temp_directory_path() /
               ("areastore-" + std::to_string(entropy()) + "-" + std::to_string(entropy()));
        std::filesystem::create_directories(root / "MWORK");
        UseBasePath(root.string());
    }
    void TearDown() override {
        CloseAreaFile(store);
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    std::filesystem::path DataFile() const { return root / "MWORK" / "FAREA.DAT"; }

    // What the driver does when its base path changes: the store gets the board's files.
    void UseBasePath(const Text& basePath) { store.files = MakeBoardFiles(basePath); }

    static void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good()) << path;
    }
    static Bytes ReadBytes(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // A data file of the given records, one after the other.
    void WriteRecords(const std::vector<AreaRecord>& records) {
        Bytes bytes;
        for (const AreaRecord& r : records)
            bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.end());
        WriteBytes(DataFile(), bytes);
    }

    std::filesystem::path root;
    AreaStore store;
};

}  // namespace areaflag::testing
