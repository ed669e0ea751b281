/*
 * Joins the table's copy phrase and the name as ShownText renders it for the encoding.
 */
#include "messages/copy_refusal_line.h"

#include "failure/failure_table.h"

namespace areaflag {

std::string CopyRefusalLine(Refusal refusal, const std::string& name, TextEncoding encoding) {
    return std::string(CopyRefusalWords(refusal)) + " - " + ShownText(name, encoding);
}

}  // namespace areaflag
