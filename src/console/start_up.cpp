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
    const platform::ScreenStart& start = opened.start;
    Console con = opened.frames ? MakeConsole(start.columns, start.rows, std::move(opened.frames))
                                : MakeConsole(start.columns, start.rows, std::move(opened.lines));
    con.cursorColumn = start.cursorColumn;
    con.cursorRow = start.cursorRow;
    return con;
}

}  // namespace areaflag
