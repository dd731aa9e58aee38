// The browser build's standard library (libc++ 14) has std::from_chars for
// integers only. This supplies the double overload with the standard's rules,
// so the code that parses numbers is the same on every platform: an optional
// '-', decimal digits with an optional point and exponent, or inf/nan; no '+',
// no whitespace, no hexadecimal; out_of_range where the value does not fit.
// Forced into every file of that build only (see the top-level CMakeLists.txt).
#pragma once
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

namespace std {
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
    const char* p = first;
    if (p < last && *p == '-') ++p;
    auto digits = [&p, last] {
        const char* start = p;
        while (p < last && *p >= '0' && *p <= '9') ++p;
        return p > start;
    };
    auto word = [&p, last](const char* w) {
        size_t n = std::strlen(w);
        if (static_cast<size_t>(last - p) < n) return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(p[i])) != w[i]) return false;
        p += n;
        return true;
    };
    if (word("inf")) {
        word("inity");
    } else if (!word("nan")) {
        bool whole = digits();
        bool fraction = false;
        if (p < last && *p == '.') {
            ++p;
            fraction = digits();
        }
        if (!whole && !fraction) return {first, errc::invalid_argument};
        if (p < last && (*p == 'e' || *p == 'E')) {
            const char* mark = p++;
            if (p < last && (*p == '+' || *p == '-')) ++p;
            if (!digits()) p = mark;
        }
    }
    std::string text(first, p);
    errno = 0;
    double parsed = std::strtod(text.c_str(), nullptr);
    if (errno == ERANGE) return {p, errc::result_out_of_range};
    value = parsed;
    return {p, errc{}};
}
}  // namespace std
