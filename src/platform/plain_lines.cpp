// Plain lines, the same on every system: the system's own part is how the bytes are spelled,
// the line end and the write to standard error.
#include "platform/display.h"

namespace areaflag::platform {

PlainLines::~PlainLines() {
    if (lineOpen_)
        EndLine();
    Flush();
}

void PlainLines::Text(const unsigned char* bytes, std::size_t count) {
    if (count == 0)
        return;
    out_->AppendText(pending_, bytes, count);
    lineOpen_ = true;
    if (pending_.size() >= FlushThreshold)
        Flush();
}

void PlainLines::EndLine() {
    pending_ += out_->LineEnd();
    lineOpen_ = false;
    if (pending_.size() >= FlushThreshold)
        Flush();
}

void PlainLines::Flush() {
    if (pending_.empty())
        return;
    out_->Write(pending_);
    pending_.clear();
}

}  // namespace areaflag::platform
