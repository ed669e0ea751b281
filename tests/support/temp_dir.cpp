/*
 * Makes a uniquely named directory for a test and deletes it with its contents when the object is
 * destroyed.
 */
#include "support/temp_dir.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace areaflag::testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "areaflag-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
    // mkdtemp has filled in the X's in place.
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace areaflag::testing
