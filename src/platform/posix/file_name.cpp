// A prepared name on POSIX: its exact host path found once, the rest learnt as it opens.
#include <utility>

#include "platform/posix/dos_names.h"
#include "platform/posix/learnt_name.h"

namespace areaflag::platform {

FileName::FileName(std::string text) : text_(std::move(text)), learnt_(std::make_unique<Learnt>()) {
    posix::ResolvedName literal = posix::LiteralHostPath(text_);
    learnt_->refusal = literal.refusal;
    learnt_->literalPath = std::move(literal.hostPath);
}

FileName::FileName(const FileName& other) : FileName(other.text_) {}

FileName& FileName::operator=(const FileName& other) {
    if (this != &other)
        *this = FileName(other.text_);
    return *this;
}

FileName::FileName(FileName&& other) noexcept = default;
FileName& FileName::operator=(FileName&& other) noexcept = default;
FileName::~FileName() = default;

FileName MakeFileName(const std::string& name) {
    return FileName(name);
}

}  // namespace areaflag::platform
