// Decimal numbers from text: the syntax checked here, the value by strtod.
#include "number_parser.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

// Scans the longest number at the start of [first, last) with one cursor, then converts just that
// span, so "0x10" yields 0 and stops at the x. value is written only on success; the returned
// pointer is first when nothing matches, and the end of the number when it is out of range.
std::from_chars_result parse_double(const char* first, const char* last, double& value) {
    using std::errc;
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
        // The longer spelling is optional: "info" matches "inf" and leaves the "o".
        word("inity");
    } else if (word("nan")) {
        // nan(n-char-sequence)
        const char* q = p;
        if (q < last && *q == '(') {
            ++q;
            while (q < last && (std::isalnum(static_cast<unsigned char>(*q)) || *q == '_')) ++q;
            // Without the closing bracket p stays just after "nan".
            if (q < last && *q == ')') p = q + 1;
        }
    } else {
        bool whole = digits();
        bool fraction = false;
        if (p < last && *p == '.') {
            ++p;
            fraction = digits();
        }
        // "5." and ".5" pass; "." and "-" do not.
        if (!whole && !fraction) return {first, errc::invalid_argument};
        if (p < last && (*p == 'e' || *p == 'E')) {
            const char* mark = p++;
            if (p < last && (*p == '+' || *p == '-')) ++p;
            // An exponent without digits is given back: "1e+" reads as 1, stopping at the e.
            if (!digits()) p = mark;
        }
    }
    // The copy supplies the terminating zero strtod needs.
    std::string text(first, p);
    // strtod leaves errno alone on success, so an old ERANGE must be cleared.
    errno = 0;
    double parsed = std::strtod(text.c_str(), nullptr);
    // Too large, or too small to be told from zero; a subnormal result is a value.
    if (errno == ERANGE && (parsed == 0 || std::isinf(parsed))) return {p, errc::result_out_of_range};
    value = parsed;
    return {p, errc{}};
}
