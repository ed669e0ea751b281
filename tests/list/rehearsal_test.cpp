// areaflag-list --config: the rehearsal says what a run of areaflag on the same
// configuration and data does, and changes nothing.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>

#include "e2e/other_user.h"
#include "list/list_fixture.h"
#include "platform/files.h"
#include "platform/locks.h"
#include "support/reachable_by_nobody.h"

namespace areaflag::testing {
namespace {

// Checks the listing tool's rehearsal against areaflag itself: a test puts a board and a
// configuration in place, runs the tool with --config, and in most tests runs areaflag on the same
// input and compares messages, exit statuses or changed areas. The fixture's data file, backup
// file and directories are the state both programs share, so the order of the two runs matters
// wherever areaflag gets as far as writing. Tests that need root, a mount or setpriv skip
// themselves when these are not to be had. The data is compared with its earlier bytes to show
// that the rehearsal left it alone.
class RehearsalTest : public ListToolTest {};

// The areas of CSV rows whose two bit 4 columns differ.
std::set<int> WouldChange(const std::string& csv) {
    // A row such as "5,0,1,Uploads" puts area 5 in the set, while "6,1,1,Games" adds nothing. A
    // set is used so that the result compares directly with that of Bit4Changed.
    std::set<int> areas;
    const std::vector<std::string> lines = Lines(csv);
    // Starts at 1 to pass over the header row; with no output at all the loop does not run.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        int area = 0, now = 0, after = 0;
        // Only the three leading numbers are converted, so the text cell may hold commas or quotes
        // without disturbing the result. A row that does not yield all three is passed over.
        if (std::sscanf(lines[i].c_str(), "%d,%d,%d,", &area, &now, &after) == 3 && now != after)
            areas.insert(area);
    }
    return areas;
}

// Compares two images of the data file area by area, counting from 1. The bound comes from the
// earlier image alone, so the later one is expected to hold at least as many whole records.
std::set<int> Bit4Changed(const std::string& before, const std::string& after) {
    std::set<int> areas;
    // An area counts only if its record ends within the data: twelve records and four more bytes
    // give areas 1 to 12, and the four bytes are never taken for a thirteenth.
    for (int area = 1; static_cast<std::size_t>(area) * RecordBytes <= before.size(); ++area) {
        if (Bit4Of(before, area) != Bit4Of(after, area))
            areas.insert(area);
    }
    return areas;
}

// The real run is the measure here: the areas whose bit 4 it changed in the file must be the very
// areas the rehearsal's CSV announced. The human listing is then checked against the same set.
TEST_F(RehearsalTest, WouldChangeWhatARealRunOnTheSameDataChanges) {
    struct Case {
        std::vector<std::string> lines;
        std::uint32_t seed;
    };
    // The cases vary the letter case of the path and of the switch word, and take ranges inside
    // the file, over the whole of it, and of the last area alone.
    const Case cases[] = {
        {{"C:\\BBS", "on", "3", "9"}, 1},
        {{"C:\\BBS", "OFF", "2", "11"}, 2},
        {{"c:\\bbs", "On", "1", "12"}, 3},
        {{"C:\\BBS", "off", "12", "12"}, 4},
    };
    for (const Case& c : cases) {
        // A seed of its own gives each case another mix of set and clear bits. The four bytes of
        // "tail" form an incomplete record, which must not raise the count of 12 in the summary.
        const std::string before = RandomRecords(12, c.seed) + "tail";
        WriteData(before);
        WriteFile(dir_.File("RUN.CFG"), ConfigText(c.lines));
        const ToolRun csv = Tool({"--csv", "--config", "C:\\RUN.CFG"});
        ASSERT_EQ(csv.exit.status, 0) << csv.err;
        // at() throws on an empty listing, where an index would read past the end.
        EXPECT_EQ(Lines(csv.out).at(0), "area,bit4 now,bit4 after,text");
        const ToolRun human = Tool({"--config", "C:\\RUN.CFG"});
        ASSERT_EQ(human.exit.status, 0) << human.err;
        // The rehearsals changed nothing and made no backup.
        EXPECT_EQ(Data(), before);
        // This holds for the later cases too because each case removes the real run's backup at
        // its end.
        EXPECT_FALSE(Backup().has_value());

        // The real run comes after both rehearsals since it rewrites the data; in the other order
        // they would find the bits already set or cleared.
        const ToolRun real = Areaflag(ConfigText(c.lines));
        ASSERT_EQ(real.exit.status, 0) << real.err;
        // The image kept from before the runs is compared with the file as areaflag left it.
        const std::set<int> changed = Bit4Changed(before, Data());
        EXPECT_EQ(WouldChange(csv.out), changed) << c.lines[1] << " " << c.lines[2];

        // The listing: one row per area of the range, the bit now and after, the summary.
        const int first = std::stoi(c.lines[2]);
        const int last = std::stoi(c.lines[3]);
        // The length of the word tells the switch whatever its letter case: "on" and "On" have two
        // letters and leave the bit at 1, "OFF" and "off" have three and leave it at 0.
        const int after = c.lines[1].size() == 2 ? 1 : 0;
        const std::vector<std::string> lines = Lines(human.out);
        // Header, one row per area and summary: for areas 3 to 9 that is 1 + 7 + 1 = 9 lines,
        // which is 9 - 3 + 3. It is an ASSERT because the rows are indexed below.
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(last - first + 3)) << human.out;
        EXPECT_EQ(lines.front(), " area  bit4    text");
        for (int area = first; area <= last; ++area) {
            const int now = Bit4Of(before, area);
            // An area already in the wanted state shows "1 = 1", one that would change "0 -> 1".
            const std::string bits =
                std::to_string(now) + (now == after ? " = " : " -> ") + std::to_string(after);
            // Seven columns come before the bits, either four blanks, one digit and two blanks, or
            // three blanks, two digits and two blanks. Only this much of the row is compared, as
            // the random text after it is not known here.
            EXPECT_EQ(lines[static_cast<std::size_t>(area - first + 1)].substr(0, 7 + bits.size()),
                      (area < 10 ? "    " : "   ") + std::to_string(area) + "  " + bits);
        }
        // The first number counts the areas that really change, not the size of the range. The
        // range 12 to 12 takes the singular, "of 1 area would change", yet still reads "in areas
        // 12 to 12 of 12."
        EXPECT_EQ(lines.back(),
                  std::to_string(changed.size()) + " of " + std::to_string(last - first + 1) +
                      (last == first ? " area" : " areas") +
                      " would change: " + (after == 1 ? "ON sets" : "OFF clears") +
                      " bit 4 in areas " + c.lines[2] + " to " + c.lines[3] + " of 12.");
        ::unlink(backupFile_.c_str());
    }
}

// The configuration's refusals: areaflag's own messages and exit status 1, word for word;
// where areaflag ends with a failure report, a file error naming the file and that report.
TEST_F(RehearsalTest, RefusalsAreAreaflagsOwn) {
    // The configuration's text and the name both programs are given for it. The default name suits
    // the cases whose fault lies in the text; the others replace it.
    struct Case {
        const char* what;
        std::string config;
        const char* name = "C:\\RUN.CFG";
    };
    // Refusals that end with status 1. The board holds 12 whole records, so 13 is the first number
    // out of range, and "on " with its trailing blank shows that the switch word is not trimmed.
    const Case messages[] = {
        {"no name", "", ""},
        {"line 2", ConfigText({"C:\\BBS", "on ", "5", "7"})},
        {"line 3: first area 0", ConfigText({"C:\\BBS", "on", "0", "7"})},
        {"line 3: first beyond the count", ConfigText({"C:\\BBS", "on", "13", "13"})},
        {"line 4: last beyond the count", ConfigText({"C:\\BBS", "on", "5", "13"})},
        {"last below first", ConfigText({"C:\\BBS", "on", "7", "5"})},
        {"letters in line 4", ConfigText({"C:\\BBS", "on", "5", "seven"})},
    };
    // Failures that end areaflag with an error report instead of a message. The long line has
    // 16,367 bytes, one over the limit; the absent and wildcard names leave their configuration
    // text unused.
    const Case failures[] = {
        {"three lines", ConfigText({"C:\\BBS", "on", "5"})},
        {"line over 16,366 bytes", std::string(16367, 'x') + "\r\non\r\n5\r\n7\r\n"},
        {"missing file", "", "C:\\ABSENT.CFG"},
        {"wildcard", "", "C:\\RUN*.CFG"},
        {"no MWORK", ConfigText({"C:\\NOBOARD", "on", "1", "1"})},
    };
    const std::string before = RandomRecords(12) + "tail";
    WriteData(before);
    // Runs the real program with the case's name as its argument, or with no argument when the
    // name is empty. The text of the configuration is handed over only here, so this must run
    // before the rehearsal that reads the same name.
    const auto areaflag = [&](const Case& c) {
        SessionOptions options = Options(c.config);
        options.argv = {AREAFLAG_BIN};
        if (*c.name != '\0')
            options.argv.push_back(c.name);
        options.noControllingTerminal = true;
        TerminalSession session(std::move(options));
        ToolRun run;
        if (session.Start()) {
            run.exit = session.Wait();
            run.err = session.ErrorOutput();
        }
        // If the session did not start, the result is still empty, and the checks on the number of
        // error lines then fail.
        return run;
    };
    for (const Case& c : messages) {
        const ToolRun real = areaflag(c);
        const ToolRun rehearsal = Tool({"--config", c.name});
        EXPECT_EQ(real.exit.status, 1) << c.what;
        EXPECT_EQ(rehearsal.exit.status, 1) << c.what;
        // Compared with what areaflag has just written, not with a copy of the text, so a reworded
        // message must change in both programs together.
        EXPECT_EQ(rehearsal.err, real.err) << c.what;
        // The message, and below it the figures behind it.
        EXPECT_EQ(Lines(real.err).size(), 2u) << c.what << ": " << real.err;
        EXPECT_EQ(rehearsal.out, "") << c.what;
    }
    for (const Case& c : failures) {
        const ToolRun real = areaflag(c);
        const ToolRun rehearsal = Tool({"--config", c.name});
        // The report, and below it the run's last words; the rehearsal says the same words
        // and names the report.
        const std::vector<std::string> lines = Lines(real.err);
        // Keeps size() - 2 below from wrapping round when there are fewer than two lines.
        ASSERT_GE(lines.size(), 2u) << c.what << ": " << real.err;
        // Counted from the end: the report is the last line but one, whatever stands above it.
        const std::string report = lines[lines.size() - 2];
        const std::string words = lines.back();
        EXPECT_EQ(report.rfind("Error ", 0), 0u) << c.what << ": " << real.err;
        // This prefix must be there, since the comparison below cuts the first ten characters,
        // "areaflag: ", and puts the tool's own name in their place.
        ASSERT_EQ(words.rfind("areaflag: cannot ", 0), 0u) << c.what << ": " << real.err;
        // A file error is status 2 in the rehearsal, apart from the status 1 of a refused
        // configuration.
        EXPECT_EQ(rehearsal.exit.status, 2) << c.what;
        EXPECT_EQ(rehearsal.err, "areaflag-list: " + words.substr(10) +
                                     " (areaflag would end with \"" + report + "\")\n")
            << c.what;
    }
    // Checked once after both lists, so it covers the real runs as well: none of these
    // configurations may touch the data or leave a backup.
    EXPECT_EQ(Data(), before);
    EXPECT_FALSE(Backup().has_value());
}

// A base path too long to join with the data file's name: the count's join fails, and the
// rehearsal names the name it could not make and areaflag's report for it.
TEST_F(RehearsalTest, BasePathTooLongToJoinEndsWithAreaflagsReport) {
    // The path has 3 + 16,360 = 16,363 bytes, so as a line it is within the limit of 16,366. The
    // 16 bytes of \MWORK\FAREA.DAT bring it to 16,379, and only the join fails.
    const std::string basePath = "C:\\" + std::string(16360, 'b');
    const std::string config = ConfigText({basePath, "on", "1", "1"});
    const ToolRun real = Areaflag(config);
    EXPECT_EQ(real.exit.status, 15);
    // The lines are indexed below: the report is the second and the explanation the third.
    ASSERT_EQ(Lines(real.err).size(), 3u) << real.err;
    EXPECT_EQ(Lines(real.err)[1], "Error 15 at pgm-ctr: 65537");

    WriteFile(dir_.File("RUN.CFG"), config);
    const ToolRun rehearsal = Tool({"--config", "C:\\RUN.CFG"});
    EXPECT_EQ(rehearsal.exit.status, 2);
    // The base path is cut in its middle, its length given.
    const std::string words =
        "cannot join line 1 with \\MWORK\\FAREA.DAT: longer than 16,366 "
        "bytes (line 1 of C:\\RUN.CFG: \"C:\\" +
        std::string(17, 'b') + "..." + std::string(60, 'b') + "\" (16363 bytes))";
    // One string serves both programs; only the name in front and the quoted report at the end
    // differ. The cut path shows its first 20 and last 60 characters.
    EXPECT_EQ(Lines(real.err)[2], "areaflag: " + words);
    EXPECT_EQ(rehearsal.err, "areaflag-list: " + words +
                                 " (areaflag would end with \"Error 15 at pgm-ctr: 65537\")\n");
}

TEST_F(RehearsalTest, OpensEverythingReadOnlyAndCreatesNothing) {
    // Where areaflag creates a missing data file, the rehearsal only says it is missing.
    WriteFile(dir_.File("RUN.CFG"), ConfigText({"C:\\BBS", "on", "1", "1"}));
    ToolRun run = Tool({"--config", "C:\\RUN.CFG"});
    EXPECT_EQ(run.exit.status, 2);
    EXPECT_EQ(run.err,
              "areaflag-list: cannot open " + dataFile_ +
                  ": no such file (line 1 of C:\\RUN.CFG: \"C:\\BBS\"); areaflag would "
                  "create it empty and end with \"Invalid configuration file - Line 3!\"\n");
    EXPECT_FALSE(ReadWholeFile(dataFile_).has_value());

    if (::geteuid() != 0)
        GTEST_SKIP() << "switching to an unprivileged user needs root";
    if (::access("/usr/bin/setpriv", X_OK) != 0)
        GTEST_SKIP() << "setpriv is not installed";
    if (const std::string why = WhyNobodyCannotEnter(dir_.path()); !why.empty())
        GTEST_SKIP() << why;
    // The interpreter that COMSPEC names where the user can run it: the build tree may lie
    // in a directory that only its owner may enter.
    const ProgramsForNobody programs = CopyProgramsForNobody(dir_.path());
    ASSERT_EQ(programs.error, "");
    // A user who may read but not write the files or their directories.
    const std::string before = RandomRecords(12);
    WriteData(before);
    for (const std::string& file : {dataFile_, dir_.File("RUN.CFG")})
        ::chmod(file.c_str(), 0444);
    for (const std::string& directory : {dir_.path(), board_, mwork_})
        ::chmod(directory.c_str(), 0555);
    SessionOptions options = ToolOptions({});
    options.argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                    AREAFLAG_LIST_BIN,  "--config",      "C:\\RUN.CFG"};
    options.environment["COMSPEC"] = programs.interpreter;
    options.noControllingTerminal = true;
    TerminalSession session(std::move(options));
    ASSERT_TRUE(session.Start());
    // It read everything it needed, and tells that a run as this user could not write.
    EXPECT_EQ(session.Wait().status, 1) << session.ErrorOutput();
    EXPECT_EQ(session.StandardOutput(), "");
    const std::string err = session.ErrorOutput();
    // The run would end at the first of them, the backup.
    EXPECT_EQ(err,
              "areaflag-list: cannot back up " + dataFile_ + " to " + mwork_ +
                  "/FAREA.001: not writable for this user (" + mwork_ +
                  ") (areaflag would end with \"Backup of FAREA.DAT to FAREA.001 failed!\")\n");
    EXPECT_EQ(Data(), before);
    ::chmod(dir_.path().c_str(), 0755);
    ::chmod(board_.c_str(), 0755);
    ::chmod(mwork_.c_str(), 0755);
}

// What would stop the run for want of rights or tools, as areaflag would meet them: one
// line each and exit status 1, no table; the good case is the one of the other tests.
TEST_F(RehearsalTest, TellsWhatWouldStopTheRunForWantOfRightsOrTools) {
    WriteData(RandomRecords(12));
    WriteFile(dir_.File("RUN.CFG"), ConfigText({"C:\\BBS", "on", "5", "7"}));
    // A file that exists but may not be executed, to set "access denied" apart from "no such
    // file".
    const std::string notExecutable = dir_.File("not-executable");
    WriteFile(notExecutable, "#!/bin/sh\n");
    // An empty optional stands for a variable that is not set at all, which differs from one
    // naming a missing file.
    struct Case {
        const char* what;
        std::optional<std::string> comspec;
        std::string line;
        int areaflagStatus;
    };
    // The expected status is the number in the quoted report: 5, 53 and 75.
    const Case cases[] = {
        {"COMSPEC unset", std::nullopt,
         "areaflag-list: cannot start the command interpreter: COMSPEC is not set (areaflag "
         "would end with \"Error 5 at pgm-ctr: 7\")",
         5},
        {"COMSPEC missing", dir_.File("no-such-cmd"),
         "areaflag-list: cannot start the command interpreter that COMSPEC names, " +
             dir_.File("no-such-cmd") +
             ": no such file (areaflag would end with \"Error 53 at pgm-ctr: 7\")",
         53},
        {"COMSPEC not executable", notExecutable,
         "areaflag-list: cannot start the command interpreter that COMSPEC names, " +
             notExecutable + ": access denied (areaflag would end with \"Error 75 at pgm-ctr: 7\")",
         75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SessionOptions options = ToolOptions({"--config", "C:\\RUN.CFG"});
        options.environment["COMSPEC"] = c.comspec;
        const ToolRun rehearsal = WithoutTerminal(options);
        EXPECT_EQ(rehearsal.exit.status, 1);
        EXPECT_EQ(rehearsal.out, "");
        EXPECT_EQ(rehearsal.err, c.line + "\n");
        // The same configuration and the same COMSPEC go to areaflag itself, so the quoted report
        // is checked against the status the program really ends with.
        SessionOptions real = Options(ConfigText({"C:\\BBS", "on", "5", "7"}));
        real.environment["COMSPEC"] = c.comspec;
        EXPECT_EQ(WithoutTerminal(real).exit.status, c.areaflagStatus);
    }
    // A base path that the program copies itself needs no interpreter.
    ::rename(board_.c_str(), dir_.File("MY BBS").c_str());
    // The board now lies under a name with a blank in it, and the configuration follows it there.
    WriteFile(dir_.File("RUN.CFG"), ConfigText({"C:\\MY BBS", "on", "5", "7"}));
    SessionOptions options = ToolOptions({"--config", "C:\\RUN.CFG"});
    // The unset variable that stopped the first case above must not matter for this path, so the
    // rehearsal ends with status 0.
    options.environment["COMSPEC"] = std::nullopt;
    EXPECT_EQ(WithoutTerminal(options).exit.status, 0);
}

TEST_F(RehearsalTest, TellsThatAReadOnlyMountWouldStopTheBackup) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "a read-only bind mount needs root";
    const std::string before = RandomRecords(12);
    WriteData(before);
    if (::mount(mwork_.c_str(), mwork_.c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "bind mount refused here";
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{mwork_};
    if (::mount(nullptr, mwork_.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        GTEST_SKIP() << "read-only remount refused here";
    WriteFile(dir_.File("RUN.CFG"), ConfigText({"C:\\BBS", "on", "5", "7"}));
    const ToolRun rehearsal = Tool({"--config", "C:\\RUN.CFG"});
    EXPECT_EQ(rehearsal.exit.status, 1);
    EXPECT_EQ(rehearsal.out, "");
    EXPECT_EQ(rehearsal.err,
              "areaflag-list: cannot back up " + dataFile_ + " to " + mwork_ +
                  "/FAREA.001: read-only file system (" + mwork_ +
                  ") (areaflag would end with \"Backup of FAREA.DAT to FAREA.001 failed!\")\n");
    // areaflag meets the first of them.
    const ToolRun real = Areaflag(ConfigText({"C:\\BBS", "on", "5", "7"}));
    EXPECT_EQ(real.exit.status, 1);
    EXPECT_NE(real.err.find("Backup of FAREA.DAT to FAREA.001 failed!"), std::string::npos);
    EXPECT_EQ(Data(), before);
}

TEST_F(RehearsalTest, TellsThatADataFileTheUserMayNotWriteWouldStopTheFirstWrite) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "switching to an unprivileged user needs root";
    if (const std::string why = WhyNobodyCannotEnter(dir_.path()); !why.empty())
        GTEST_SKIP() << why;
    const ProgramsForNobody programs = CopyProgramsForNobody(dir_.path());
    ASSERT_EQ(programs.error, "");
    const std::string list = dir_.File("bin/areaflag-list");
    std::filesystem::copy_file(AREAFLAG_LIST_BIN, list);
    ::chmod(list.c_str(), 0755);
    // MWORK is the user's to write in; the data file belongs to root and is read-only.
    const std::string before = RandomRecords(12);
    WriteData(before);
    ::chmod(dataFile_.c_str(), 0644);
    ::chmod(mwork_.c_str(), 0777);
    const std::string config = ConfigText({"C:\\BBS", "on", "5", "7"});
    WriteFile(dir_.File("RUN.CFG"), config);
    const auto asNobody = [&](const std::string& program, const std::string& argument) {
        SessionOptions options = ToolOptions({});
        options.argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        options.argv.push_back(program);
        if (program == list)
            options.argv.push_back("--config");
        options.argv.push_back(argument);
        options.environment["COMSPEC"] = programs.interpreter;
        return WithoutTerminal(options);
    };
    if (::access("/usr/bin/setpriv", X_OK) != 0)
        GTEST_SKIP() << "setpriv is not installed";
    const ToolRun rehearsal = asNobody(list, "C:\\RUN.CFG");
    EXPECT_EQ(rehearsal.exit.status, 1);
    EXPECT_EQ(rehearsal.err,
              "areaflag-list: cannot write area 5 of " + dataFile_ +
                  ": access denied (areaflag would end with \"Error 75 at pgm-ctr: 65545\")\n");
    const ToolRun real = asNobody(programs.areaflag, "C:\\RUN.CFG");
    EXPECT_EQ(real.exit.status, 75) << real.err;
    EXPECT_EQ(Lines(real.err).back(),
              "areaflag: cannot write area 5 of " + dataFile_ + ": access denied");
    EXPECT_EQ(Data(), before);
    ::chmod(mwork_.c_str(), 0755);
}

}  // namespace
}  // namespace areaflag::testing

namespace areaflag::testing {
namespace {

// A run of areaflag holds its lock on the board (here taken through the platform, as a
// run takes it): the rehearsal says so first, and changes nothing.
TEST_F(RehearsalTest, TellsThatAnotherRunIsWorkingOnTheBoard) {
    const std::string before = RandomRecords(12);
    WriteData(before);
    platform::FileOpen opened = platform::OpenFile(dataFile_, platform::Access::ReadWrite);
    ASSERT_EQ(opened.refusal, platform::Refusal::None);
    platform::File runLock;
    ASSERT_EQ(platform::TakeRunLock(opened.file, runLock).refusal, platform::Refusal::None);
    WriteFile(dir_.File("RUN.CFG"), ConfigText({"C:\\BBS", "on", "5", "7"}));
    const ToolRun rehearsal = Tool({"--config", "C:\\RUN.CFG"});
    EXPECT_EQ(rehearsal.exit.status, 1);
    // In the run's words; the holder's mark names this test's process, which is no
    // areaflag, so no process is named.
    EXPECT_EQ(
        rehearsal.err.rfind("areaflag-list: another run of areaflag is working on " + dataFile_ +
                                ": a second run waits for nothing and changes nothing "
                                "(areaflag would end with \"Error 70 at pgm-ctr: 8\")\n",
                            0),
        0u)
        << rehearsal.err;
    runLock.Close();
    opened.file.Close();  // the lock belongs to the open file, which both handles share
    EXPECT_EQ(Tool({"--config", "C:\\RUN.CFG"}).err.find("another run"), std::string::npos);
    EXPECT_EQ(Data(), before);
}

}  // namespace
}  // namespace areaflag::testing
