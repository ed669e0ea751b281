/*
 * Takes a file apart into lines, one byte at a time from a block that is refilled when used up.
 * The reader struct holds the position between calls, so one reader has to serve all lines of a
 * file, in order.
 */
#include "driver/config_lines.h"

#include "failure/refusal_table.h"

namespace areaflag {

namespace {

constexpr char CarriageReturn = 13;
constexpr char LineFeed = 10;
constexpr char CtrlZ = 26;
constexpr std::size_t BlockSize = 4096;

// Makes sure at least one byte is waiting; false at the end of the file.
bool FillBlock(ConfigLineReader& reader, FailureSite site) {
    if (reader.next < reader.block.size())
        return true;
    if (reader.ended)
        return false;
    reader.block.resize(BlockSize);
    const platform::Transfer got =
        platform::ReadAt(*reader.file, reader.fileOffset,
                         reinterpret_cast<unsigned char*>(reader.block.data()), BlockSize);
    if (got.refusal != platform::Refusal::None)
        RaiseRefusal(got.refusal, site);
    reader.block.resize(got.bytes);
    reader.next = 0;
    // Advances by the bytes received, not by the block size, so a short read leaves no gap; only a
    // read of zero bytes ends the file.
    reader.fileOffset += got.bytes;
    if (got.bytes == 0)
        reader.ended = true;
    return got.bytes > 0;
}

}  // namespace

Text ReadConfigLine(ConfigLineReader& reader, FailureSite site) {
    // The line feed is looked for only when the next line is asked for, so the last line wanted
    // needs no further read.
    if (reader.skipLineFeed) {
        reader.skipLineFeed = false;
        if (FillBlock(reader, site) && reader.block[reader.next] == LineFeed)
            ++reader.next;
    }
    Text line;
    bool endedByCarriageReturn = false;
    while (FillBlock(reader, site)) {
        const char byte = reader.block[reader.next];
        if (byte == CtrlZ)
            break;
        ++reader.next;
        if (byte == CarriageReturn) {
            endedByCarriageReturn = true;
            reader.skipLineFeed = true;
            break;
        }
        // Checked before the byte is added: a line of exactly MaxTextLength passes, and one more
        // byte fails.
        if (line.size() == MaxTextLength)
            RaiseFailure(FailureNumber::TextTooLong, site);
        line.push_back(byte);
    }
    // An empty line closed by CR is a valid line, and so is text that the file's end cuts off;
    // only nothing at all fails.
    if (!endedByCarriageReturn && line.empty())
        RaiseFailure(FailureNumber::InputPastEnd, site);
    return line;
}

}  // namespace areaflag
