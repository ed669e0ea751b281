#pragma once

#include <cstdint>

#include "areastore/board_files.h"
#include "console/run_end.h"
#include "driver/run_config.h"
#include "failure/failure.h"
#include "text/text.h"

namespace areaflag {

// The words said after the screen's last line: what failed, on which host path and why,
// or the figures behind a check message. Every text from a file or the environment is
// shown safely (ShownText) and quoted.

// `line 1 of RUN.CFG: "C:\BBS"`: a line of the configuration file and what it holds.
Text ConfigLineWords(const RunConfig& config, int line, const Text& text);

// What makes a base path name no directory though it looks right: a UTF-8 byte order mark
// before it, a blank or a tab after it (", which ends in a blank"); empty for none.
Text BasePathHints(const Text& basePath);

// The figures behind a range check: the lines 3 and 4, the areas they give and the areas
// the data file holds, with its host path.
Text RangeWords(const RunConfig& config, std::int16_t AreaCount, const BoardFiles& files);

// What failed, on which host path and why, in words.
Text ExplainFailure(const Failure& failure);

// The line after the run: "areaflag: " and the failure's words or the check message's
// explanation; empty after a complete run or a check with nothing more to say.
Text LastWords(const RunEnding& ending);

}  // namespace areaflag
