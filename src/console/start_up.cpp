#include "console/start_up.h"

#include <utility>

#include "platform/process.h"

namespace areaflag {

std::optional<Console> StartUp() {
    // The system version and the processor are given on every target this builds for;
    // memory is the one requirement that can really be missing.
    if (!platform::ReserveRunMemory(RunMemoryBytes)) {
        platform::WriteStartupMessage("Program too big");
        return std::nullopt;
    }
    platform::OpenedScreen opened = platform::OpenScreen();
    Console con = MakeConsole(opened.start.columns, opened.start.rows, std::move(opened.device));
    con.cursorColumn = opened.start.cursorColumn;
    con.cursorRow = opened.start.cursorRow;
    return con;
}

}  // namespace areaflag
