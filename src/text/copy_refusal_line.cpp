/*
 * Joins the words of CopyRefusalWords to the name, escaped by ShownName.
 */
#include "text/copy_refusal_line.h"

#include "text/shown_name.h"

namespace areaflag {

std::string CopyRefusalLine(platform::Refusal refusal, const std::string& name) {
    return std::string(CopyRefusalWords(refusal)) + " - " + ShownName(name);
}

}  // namespace areaflag
