#include "shown_text.h"

namespace areaflag::list {

namespace {

const std::string CutMark = "...";

}  // namespace

std::string CutToColumns(const std::vector<std::string>& units, std::size_t columns) {
    std::size_t total = 0;
    for (const std::string& unit : units)
        total += unit.size();
    std::string shown;
    if (total <= columns) {
        for (const std::string& unit : units)
            shown += unit;
        return shown;
    }
    if (columns < CutMark.size())
        return CutMark.substr(0, columns);
    const std::size_t room = columns - CutMark.size();
    for (const std::string& unit : units) {
        if (shown.size() + unit.size() > room)
            break;
        shown += unit;
    }
    return shown + CutMark;
}

}  // namespace areaflag::list
