#pragma once

// A FAT16 file system for a test, as a board on a DOS partition or a USB stick has it: an
// image made by mkfs.fat, mounted by the kernel's vfat where the kernel has it, else by
// fusefat. Unmounted when the object goes, before the directory that holds it is removed.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace areaflag::testing {

class FatMount {
  public:
    // Makes `directory`/fat.img and mounts it on `directory`/fat; `why` says what was
    // missing when nothing could be mounted.
    explicit FatMount(const std::string& directory)
        : image_(directory + "/fat.img"), point_(directory + "/fat") {
        if (::geteuid() != 0) {
            why_ = "mounting a FAT image needs root";
            return;
        }
        if (!Shell("command -v mkfs.fat")) {
            why_ = "mkfs.fat (dosfstools) is not installed";
            return;
        }
        if (!Shell("truncate -s 16M '" + image_ + "' && mkfs.fat -F 16 '" + image_ + "'") ||
            !Shell("mkdir '" + point_ + "'")) {
            why_ = "no FAT16 image could be made";
            return;
        }
        if (KernelKnows("vfat") && Shell("mount -o loop '" + image_ + "' '" + point_ + "'")) {
            unmount_ = "umount '" + point_ + "'";
            return;
        }
        if (!Shell("command -v fusefat")) {
            why_ = "the kernel mounts no vfat here and fusefat is not installed";
            return;
        }
        if (!Shell("fusefat -o rw+ '" + image_ + "' '" + point_ + "'")) {
            why_ = "fusefat could not mount the image (no /dev/fuse?)";
            return;
        }
        unmount_ = "fusermount -u '" + point_ + "' || umount '" + point_ + "'";
    }
    ~FatMount() {
        if (!unmount_.empty())
            Shell(unmount_);
    }
    FatMount(const FatMount&) = delete;
    FatMount& operator=(const FatMount&) = delete;

    bool Mounted() const { return !unmount_.empty(); }
    const std::string& why() const { return why_; }
    const std::string& point() const { return point_; }

  private:
    static bool Shell(const std::string& command) {
        return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
    }
    static bool KernelKnows(const std::string& fileSystem) {
        std::ifstream known("/proc/filesystems");
        for (std::string line; std::getline(known, line);) {
            if (line.size() >= fileSystem.size() &&
                line.compare(line.size() - fileSystem.size(), fileSystem.size(), fileSystem) == 0)
                return true;
        }
        return false;
    }

    std::string image_, point_, why_, unmount_;
};

}  // namespace areaflag::testing
