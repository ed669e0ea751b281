#include "text/text.h"

#include <algorithm>

namespace areaflag {

namespace {

bool InSet(unsigned char byte, const Text& set) {
    return set.find(static_cast<char>(byte)) != Text::npos;
}

}  // namespace

int CompareText(const Text& left, const Text& right) {
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto l = static_cast<unsigned char>(left[i]);
        const auto r = static_cast<unsigned char>(right[i]);
        if (l != r)
            return l < r ? -1 : 1;
    }
    if (left.size() == right.size())
        return 0;
    return left.size() < right.size() ? -1 : 1;
}

Text JoinText(const Text& left, const Text& right, FailureSite site, const Words& words) {
    if (left.size() + right.size() > MaxTextLength)
        RaiseFailure(FailureNumber::TextTooLong, site, words);
    Text joined;
    joined.reserve(left.size() + right.size());
    joined.append(left).append(right);
    return joined;
}

Text CharText(int code, FailureSite site) {
    if (code < 0 || code > 255)
        RaiseFailure(FailureNumber::InvalidArgument, site);
    return Text(1, static_cast<char>(static_cast<unsigned char>(code)));
}

int TextLength(const Text& text) {
    return static_cast<int>(text.size());
}

Text LeftText(const Text& text, int n, FailureSite site) {
    if (n < 0)
        RaiseFailure(FailureNumber::InvalidArgument, site);
    return text.substr(0, std::min(text.size(), static_cast<std::size_t>(n)));
}

Text TrimLeadingSpaces(const Text& text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == Text::npos ? Text() : text.substr(first);
}

Text TrimLeadingAny(const Text& text, const Text& set) {
    std::size_t first = 0;
    while (first < text.size() && InSet(static_cast<unsigned char>(text[first]), set))
        ++first;
    return text.substr(first);
}

Text TrimTrailingAny(const Text& text, const Text& set) {
    std::size_t end = text.size();
    while (end > 0 && InSet(static_cast<unsigned char>(text[end - 1]), set))
        --end;
    return text.substr(0, end);
}

Text UpperCase(const Text& text) {
    Text upper(text);
    for (char& c : upper) {
        const auto b = static_cast<unsigned char>(c);
        auto u = static_cast<unsigned char>(AsciiUpper(c));
        if (u == b) {
            switch (b) {
                case 0x81:
                    u = 0x9A;
                    break;  // u umlaut
                case 0x82:
                    u = 0x90;
                    break;  // e acute
                case 0x84:
                    u = 0x8E;
                    break;  // a umlaut
                case 0x86:
                    u = 0x8F;
                    break;  // a ring
                case 0x87:
                    u = 0x80;
                    break;  // c cedilla
                case 0x94:
                    u = 0x99;
                    break;  // o umlaut
                case 0xA4:
                    u = 0xA5;
                    break;  // n tilde
                default:
                    break;
            }
        }
        c = static_cast<char>(u);
    }
    return upper;
}

Text AsciiUpperCase(const Text& text) {
    Text upper(text);
    for (char& c : upper)
        c = AsciiUpper(c);
    return upper;
}

}  // namespace areaflag
