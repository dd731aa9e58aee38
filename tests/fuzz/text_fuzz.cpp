// Arbitrary bytes measured as rich text, through the markup converters and
// measured again, and read as a font specification. The first byte sets how
// much room the converters' buffer has past the text; they must stay inside it
// and leave a terminated text. Every buffer is a heap block exactly as long as
// its bytes, so a walk that reads past its text's end is an over-read the
// sanitizer reports.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/unit/fake_fonts.h"

namespace {

void set_up_fonts() {
    static bool done = false;
    if (done) return;
    add_fake_font("ncgibig", 8, 5);
    add_fake_font("captionfont", 20, 11);
    done = true;
}

void measure(const std::vector<char>& buffer) {
    if (!std::isfinite(measure_text({buffer.data(), buffer.size()}))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    set_up_fonts();
    select_font(data[0] & 1 ? "captionfont" : "ncgibig");
    const size_t text_size = size - 1;

    // The input as it is, with and without a terminator after it.
    std::vector<char> raw(data + 1, data + size);
    if (!raw.empty()) measure(raw);
    raw.push_back(0);
    measure(raw);

    const size_t capacity = text_size + 1 + data[0];
    std::vector<char> buffer(capacity, 0);
    std::memcpy(buffer.data(), data + 1, text_size);
    convert_greek_names(buffer.data(), capacity);
    if (!std::memchr(buffer.data(), 0, capacity)) std::abort();
    compile_scripts(buffer.data(), capacity, -1, 0, 256);
    if (!std::memchr(buffer.data(), 0, capacity)) std::abort();
    measure(buffer);

    font_params key = parse_font_spec(raw.data());
    if (!key.base) std::abort();
    return 0;
}
