/*
 * Hands out small numbers for Windows handles from one list shared by the whole process. Slots are
 * emptied but never erased, so the numbers of other open files stay valid.
 */
#include "platform/win32/file_table.h"

#include <vector>

namespace areaflag::platform {

namespace {

std::vector<HANDLE>& Slots() {
    static std::vector<HANDLE> slots;
    return slots;
}

bool InTable(FileId file) {
    return file >= 0 && static_cast<std::size_t>(file) < Slots().size();
}

}  // namespace

FileId AddToFileTable(HANDLE handle) {
    std::vector<HANDLE>& slots = Slots();
    // The lowest closed slot is taken first: with 0 and 2 open and 1 closed, the next file becomes
    // 1.
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (slots[i] == INVALID_HANDLE_VALUE) {
            slots[i] = handle;
            return static_cast<FileId>(i);
        }
    }
    slots.push_back(handle);
    return static_cast<FileId>(slots.size() - 1);
}

HANDLE HandleOf(FileId file) {
    return InTable(file) ? Slots()[static_cast<std::size_t>(file)] : INVALID_HANDLE_VALUE;
}

HANDLE RemoveFromFileTable(FileId file) {
    if (!InTable(file))
        return INVALID_HANDLE_VALUE;
    HANDLE& slot = Slots()[static_cast<std::size_t>(file)];
    // Copied before the slot is overwritten, as `slot` refers to the table itself. A second
    // removal yields INVALID_HANDLE_VALUE.
    const HANDLE handle = slot;
    slot = INVALID_HANDLE_VALUE;
    return handle;
}

// Closed slots count too, so a walk up to this size must expect INVALID_HANDLE_VALUE.
FileId FileTableSize() {
    return static_cast<FileId>(Slots().size());
}

}  // namespace areaflag::platform
