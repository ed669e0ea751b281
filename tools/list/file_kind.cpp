/*
 * Words what kind of thing a name stands for; an empty answer stays empty, without the leading "is
 * ".
 */
#include "file_kind.h"

#include "failure/failure_words.h"
#include "platform/file_kind.h"

namespace areaflag::list {

std::string NonRegularKind(const std::string& name) {
    const std::string kind = NonFileWords(platform::KindOfFile(name));
    return kind.empty() ? kind : "is " + kind;
}

}  // namespace areaflag::list
