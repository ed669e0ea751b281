// The configuration reader on arbitrary file contents. Each input is written to one file
// and read as the run's configuration; the outcome must be what a small model of the line
// rules gives: the four lines and the settings made of them, or failure 62 or 15 at the
// first line that cannot be read, or the line-2 message.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "driver/configuration.h"
#include "driver/main_sites.h"
#include "fuzz_check.h"
#include "text/text.h"

namespace {

using namespace areaflag;

constexpr char CarriageReturn = 13;
constexpr char LineFeed = 10;
constexpr char CtrlZ = 26;
constexpr int InputPastEnd = 62;
constexpr int TextTooLong = 15;
constexpr std::size_t LineCount = 4;

// What the line rules say of a file: four lines, or the failure and the line (0 to 3)
// where it comes.
struct ModelLines {
    int failure = 0;
    std::size_t failedLine = 0;
    Text lines[LineCount];
};

// A Ctrl-Z is never consumed, so nothing behind the first one is ever seen: the file
// reads as if it ended there. Each line runs to the next CR; one LF right after the CR
// belongs to the line end. A line with no CR runs to the end, and at the very end there
// is no line at all.
ModelLines ModelOf(const Text& file) {
    const Text seen = file.substr(0, file.find(CtrlZ));
    ModelLines model;
    std::size_t pos = 0;
    for (std::size_t i = 0; i < LineCount; ++i) {
        const std::size_t end = seen.find(CarriageReturn, pos);
        Text line;
        if (end == Text::npos) {
            if (pos == seen.size()) {
                model.failure = InputPastEnd;
                model.failedLine = i;
                return model;
            }
            line = seen.substr(pos);
            pos = seen.size();
        } else {
            line = seen.substr(pos, end - pos);
            pos = end + 1;
            if (pos < seen.size() && seen[pos] == LineFeed)
                ++pos;
        }
        if (line.size() > MaxTextLength) {
            model.failure = TextTooLong;
            model.failedLine = i;
            return model;
        }
        model.lines[i] = line;
    }
    return model;
}

bool SameLettersIgnoringCase(const Text& text, const Text& word) {
    if (text.size() != word.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != word[i])
            return false;
    }
    return true;
}

std::string& ConfigPath() {
    static std::string path;
    return path;
}

void RemoveConfigFile() {
    const std::string& path = ConfigPath();
    ::unlink(path.c_str());
    ::rmdir(path.substr(0, path.rfind('/')).c_str());
}

void WriteConfigFile(const std::uint8_t* data, std::size_t size) {
    const int fd = ::open(ConfigPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    FUZZ_REQUIRE(fd >= 0);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t wrote = ::write(fd, data + done, size - done);
        FUZZ_REQUIRE(wrote > 0);
        done += static_cast<std::size_t>(wrote);
    }
    FUZZ_REQUIRE(::close(fd) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/areaflag-fuzz-config-XXXXXX";
    FUZZ_REQUIRE(::mkdtemp(dir.data()) != nullptr);
    ConfigPath() = dir + "/RUN.CFG";
    std::atexit(RemoveConfigFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WriteConfigFile(data, size);
    const ModelLines model = ModelOf(Text(reinterpret_cast<const char*>(data), size));

    RunConfig config;
    bool returned = false;
    bool failed = false;
    RunStop failure{};
    bool checkFailed = false;
    RunStop message;
    try {
        config = ReadRunConfig("  " + ConfigPath());
        returned = true;
    } catch (const RunStop& stop) {
        if (stop.IsMessage()) {
            checkFailed = true;
            message = stop;
        } else {
            failed = true;
            failure = stop;
        }
    }

    if (model.failure != 0) {
        FUZZ_REQUIRE(failed);
        FUZZ_REQUIRE(ExitStatusFor(failure.number) == model.failure);
        const auto line = static_cast<std::uint16_t>(
            static_cast<std::uint16_t>(MainPosition::ReadConfigLine1) + model.failedLine);
        FUZZ_REQUIRE(FailureLocation(failure.site) ==
                     FailureLocation(MainSite(static_cast<MainPosition>(line))));
        return 0;
    }

    const Text& switchWord = model.lines[1];
    const bool off = SameLettersIgnoringCase(switchWord, "OFF");
    const bool on = SameLettersIgnoringCase(switchWord, "ON");
    if (!off && !on) {
        FUZZ_REQUIRE(checkFailed);
        FUZZ_REQUIRE(message.message == "Invalid configuration file - Line 2!");
        return 0;
    }

    FUZZ_REQUIRE(returned && !failed && !checkFailed);
    FUZZ_REQUIRE(config.BasePath == model.lines[0]);
    FUZZ_REQUIRE(config.SwitchWord == switchWord);
    FUZZ_REQUIRE(config.SwitchOn == (on ? 1 : 0));
    std::int16_t first = 0;
    std::int16_t last = 0;
    ToAreaNumber(TextToNumber(model.lines[2]), first);
    ToAreaNumber(TextToNumber(model.lines[3]), last);
    FUZZ_REQUIRE(config.FirstArea == first);
    FUZZ_REQUIRE(config.LastArea == last);
    return 0;
}
