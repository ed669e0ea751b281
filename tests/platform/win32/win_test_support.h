#pragma once

// A fresh directory per test and the way to the helper program, for the Win32 layer tests.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win32/windows_api.h"

namespace areaflag::testing {

using Bytes = std::vector<unsigned char>;

// The directory that holds the running test program, with a closing backslash.
inline std::string ProgramDirectory() {
    char path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name(path, length);
    return name.substr(0, name.find_last_of("\\/") + 1);
}

inline std::string HelperProgram() {
    return ProgramDirectory() + "areaflag-win-helper.exe";
}

// A Windows path from the environment, or "" (the test then says why it skips).
inline std::string PathFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline Bytes Pattern(std::size_t count, unsigned seed) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<unsigned char>((i * 31 + seed) & 0xFF);
    return bytes;
}

// The names in a directory, as the file system stores them.
inline std::vector<std::string> NamesIn(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    return names;
}

// Whether a file marked read-only is refused for writing here. Wine keeps the mark as the
// Unix permission bits, which root is not held to, so under Wine as root it is not.
inline bool ReadOnlyIsEnforced(const std::string& directory) {
    const std::string probe = directory + "readonly.probe";
    WriteBytes(probe, Bytes{1});
    ::SetFileAttributesA(probe.c_str(), FILE_ATTRIBUTE_READONLY);
    const HANDLE handle = ::CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    const bool enforced = handle == INVALID_HANDLE_VALUE;
    if (!enforced)
        ::CloseHandle(handle);
    ::SetFileAttributesA(probe.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileA(probe.c_str());
    return enforced;
}

// Each test gets a directory of its own under the system's temporary directory, and
// every file that it leaves behind is made writable again and removed.
class WinDirectoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char temp[MAX_PATH] = {};
        ::GetTempPathA(MAX_PATH, temp);
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::string(temp) + "areaflag-win-" + std::to_string(::GetCurrentProcessId()) + "-" +
               info->name() + "\\";
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_, ignored))
            ::SetFileAttributesA(entry.path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
        std::filesystem::remove_all(dir_, ignored);
    }

    std::string Path(const std::string& name) const { return dir_ + name; }

    std::string dir_;
};

}  // namespace areaflag::testing
