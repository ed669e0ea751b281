#pragma once

#include <string>

namespace areaflag::testing {

// A fresh directory under the system's temporary directory, removed with everything in it
// when the object goes. Making it fails the test (by an exception) when no directory can
// be made.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // The path of `name` inside the directory.
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    std::string operator/(const std::string& name) const { return File(name); }

  private:
    std::string path_;
};

}  // namespace areaflag::testing
