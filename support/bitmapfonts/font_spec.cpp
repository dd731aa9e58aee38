// Font specifications and the registry search: parsing "name:option=value"
// texts into a font_params key, scoring registered records against a key,
// deriving a new variant record when none is close, and selecting fonts.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "bitmapfonts.h"
#include "font_registry.h"

// Takes views, so parts of a spec are compared without copying them.
static bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(static_cast<uint8_t>(a[i])) != ascii_lower(static_cast<uint8_t>(b[i]))) return false;
    return true;
}

// The placeholder is marked as loaded and is its own base, so specs can be parsed and variants
// derived from it. It stays current when real fonts are loaded later, until one is selected.
void ensure_current_font(const char* name) {
    if (current_font) return;
    auto* record = static_cast<font_record*>(std::calloc(1, sizeof(font_record)));
    record->name = copy_font_name(name);
    // Sizes of 1 stand in for a texture; read_texture_size leaves them alone because texture is 0.
    record->texture_width = record->texture_height = record->line_height = 1;
    record->params = font_params{record, 1.0f, 1.0f, 0.0f, 0.0f, loaded_font_marker};
    register_font(record);
    make_font_current(record);
}

// The leading decimal number of an option's value; no number reads as 0.
static double leading_number(std::string_view value) {
    // strtod needs a terminating zero, which a view does not promise. Text past 127 characters is
    // ignored, and so is a unit after the number.
    char digits[128];
    size_t n = value.size() < sizeof digits - 1 ? value.size() : sizeof digits - 1;
    std::memcpy(digits, value.data(), n);
    digits[n] = 0;
    return std::strtod(digits, nullptr);
}

static bool contains(std::string_view value, std::string_view what) { return value.find(what) != value.npos; }

// "12px" is absolute against the base's size; "50%" and "0.5" are relative.
static float scaled(float factor, std::string_view value, double number, uint32_t base_size) {
    // "24px" on a base size of 32 gives 0.75 whatever factor was, while "50%" turns a factor of
    // 1.5 into 0.75.
    if (contains(value, "px")) return static_cast<float>(number / (base_size ? base_size : 1));
    return static_cast<float>(factor * (contains(value, "%") ? number * 0.01 : number));
}

// Unlike scaled, adds in every form: "2px" on a base size of 40 raises amount by 0.05.
static float increased(float amount, std::string_view value, double number, uint32_t base_size) {
    if (contains(value, "px")) return static_cast<float>(amount + number / (base_size ? base_size : 1));
    return static_cast<float>(amount + (contains(value, "%") ? number * 0.01 : number));
}

static void apply_option(font_params& key, std::string_view name, bool has_value, std::string_view value) {
    const uint32_t line_height = key.base->line_height;
    auto is = [&](const char* word) { return equal_ignoring_case(name, word); };
    if (is("normal")) {
        // Keeps the base font and drops what came before it, including factors taken from a named
        // record; options to its right still apply.
        key = font_params{key.base, 1.0f, 1.0f, 0.0f, 0.0f, 0};
    } else if (is("big")) {
        key.width_factor *= 1.5f;
        key.height_factor *= 1.5f;
    } else if (is("small")) {
        key.width_factor = static_cast<float>(key.width_factor * 0.6666666666666666);
        key.height_factor = static_cast<float>(key.height_factor * 0.6666666666666666);
    } else if (is("demibold")) {
        key.boldness = static_cast<float>(key.boldness + 0.03);
    } else if (is("bold")) {
        key.boldness = static_cast<float>(key.boldness + 0.05);
        key.width_factor = static_cast<float>(key.width_factor * 1.1);
    } else if (is("black")) {
        key.boldness = static_cast<float>(key.boldness + 0.08);
        key.width_factor = static_cast<float>(key.width_factor * 1.2);
    } else if (is("italic")) {
        key.skew = static_cast<float>(key.skew + 0.4);
    } else if (!has_value) {
        // A size or slant option with nothing to set it to changes nothing.
    } else if (is("scale") || is("size")) {
        const double number = leading_number(value);
        key.width_factor = scaled(key.width_factor, value, number, line_height);
        // Both factors are measured against the line height, so a pixel size keeps the glyphs'
        // proportions: "32px" on a line height of 16 sets both to 2.
        key.height_factor = scaled(key.height_factor, value, number, line_height);
    } else if (is("width")) {
        key.width_factor = scaled(key.width_factor, value, leading_number(value), line_height);
    } else if (is("height")) {
        key.height_factor = scaled(key.height_factor, value, leading_number(value), line_height);
    } else if (is("boldness")) {
        // Boldness in pixels is relative to the widest glyph, not to the line height.
        key.boldness = increased(key.boldness, value, leading_number(value), key.base->max_glyph_width);
    } else if (is("skew") || is("angle")) {
        const double number = leading_number(value);
        // The byte 0xB0 is the degree sign in Latin-1 and the last byte of its UTF-8 form, so both
        // encodings match. An angle replaces the skew, 45 degrees giving about 1, whereas other
        // values are added to it.
        if (!contains(value, "px") && contains(value, "\xB0"))
            key.skew = static_cast<float>(std::tan(number * 0.017453292519943295));
        else
            key.skew = increased(key.skew, value, number, line_height);
    }
}

font_params parse_font_spec(const char* spec) {
    if (!spec) spec = "";
    // Has to come first, because the fallback to current_font below needs one to exist.
    ensure_current_font(spec);
    const std::string_view text(spec);
    // Without a colon end is npos: the whole text is the name and the option loop does not run.
    size_t end = text.find(':');
    const std::string_view name = text.substr(0, end);

    font_params key{nullptr, 1.0f, 1.0f, 0.0f, 0.0f, 0};
    bool named = false;
    for (uint32_t i = 0; !name.empty() && i < font_registry.count && !named; ++i) {
        const font_record* r = registered_font(i);
        if (equal_ignoring_case(name, r->name)) {
            // Starts from the record's own factors and marker, so the options refine that record.
            // The earliest registered match wins.
            key = r->params;
            named = true;
        }
    }
    // An unknown or empty name takes the current font's base but not its scaling or slant.
    if (!named) key.base = current_font->params.base;

    // For "ncgibig:big:width=80%", big sets both factors to 1.5, then the width becomes 1.2 and
    // the height stays 1.5.
    while (end != text.npos) {
        const size_t start = end + 1;
        end = text.find(':', start);
        const std::string_view segment = text.substr(start, end == text.npos ? text.npos : end - start);
        if (segment.empty()) continue;
        // Splits at the first '=', so later ones belong to the value.
        const size_t equals = segment.find('=');
        const bool has_value = equals != segment.npos;
        apply_option(key, segment.substr(0, equals), has_value,
                     has_value ? segment.substr(equals + 1) : std::string_view{});
    }
    return key;
}

// Compares floats exactly and includes the marker, so a loaded font's key differs from the same
// key after "normal".
bool same_font_params(const font_params& a, const font_params& b) {
    return a.base == b.base && a.width_factor == b.width_factor && a.height_factor == b.height_factor &&
           a.skew == b.skew && a.boldness == b.boldness && a.origin_marker == b.origin_marker;
}

// The smaller of the change in 5 % steps and twice the change in pixels.
static double factor_error(float wanted, float have, uint32_t pixels) {
    const float ratio = wanted / have;
    const float difference = wanted - have;
    // For a width of 1.05 against 1.0 on 30 pixels the terms are 1 and 3, so the error is 1. If
    // the ratio is zero or negative the logarithm is infinite or NaN, and fmin then yields the
    // pixel term.
    return std::fmin(std::fabs(std::log(ratio)) * 20.49593431428785, std::fabs(2.0 * difference * pixels));
}

float font_match_score(const font_params& key, const font_record* record) {
    const font_params& r = record->params;
    if (r.base != key.base) return -1000.0f;
    const double ew = factor_error(key.width_factor, r.width_factor, key.base->max_glyph_width);
    const double eh = factor_error(key.height_factor, r.height_factor, key.base->line_height);
    const float boldness = key.boldness - r.boldness;
    const float skew = key.skew - r.skew;
    // find_font accepts scores above 0, so a boldness difference of 0.02 or a skew difference of
    // 0.05 uses up the whole allowance on its own.
    return static_cast<float>(1.0 - (std::fabs(50.0 * boldness) + std::fabs(20.0 * skew)) - (ew + eh) * 0.5);
}

font_record* derive_font(const font_record* source) {
    auto* record = static_cast<font_record*>(std::malloc(sizeof(font_record)));
    *record = *source;
    // The struct copy took over the source's name pointer. The record needs its own string, since
    // append_to_name frees the old one.
    record->name = copy_font_name(source->name);
    register_font(record);
    return record;
}

static void append_to_name(font_record* record, const char* key, float value) {
    // The 48 extra bytes cover the separators, the longest key used, the number as %g prints it
    // and the terminator.
    const size_t n = std::strlen(record->name) + 48;
    char* name = static_cast<char*>(std::malloc(n));
    // Reads the old name, so it must run before the free. A result such as "ncgibig:width=1.5" has
    // the form parse_font_spec reads.
    std::snprintf(name, n, "%s:%s=%g", record->name, key, static_cast<double>(value));
    std::free(record->name);
    record->name = name;
}

// Returns the best record scoring above 0, otherwise derives and registers a new one, so a near
// match is reused instead of growing the registry.
font_record* find_font(const font_params& key) {
    font_record* best = nullptr;
    float best_score = 0.0f;
    font_record* best_loaded = nullptr;
    float best_loaded_score = 0.0f;
    // Tests before decrementing, so the unsigned index runs from count - 1 to 0 and an empty
    // registry is skipped. Going backwards with a strict comparison lets the newest record win a
    // tie.
    for (uint32_t i = font_registry.count; i-- > 0;) {
        font_record* r = registered_font(i);
        const float score = font_match_score(key, r);
        if (score > best_score) {
            best = r;
            best_score = score;
        }
        // Tracked apart from best because it may score below 0 and still serve as the source.
        if (r->params.origin_marker == loaded_font_marker && (!best_loaded || score > best_loaded_score)) {
            best_loaded = r;
            best_loaded_score = score;
        }
    }
    if (best) return best;
    const font_record* source = best_loaded ? best_loaded : key.base;
    if (!source) return current_font;

    font_record* record = derive_font(source);
    // Marker 0 keeps the derived record from becoming a source later. Its factors are the key's
    // own, relative to the base, so they do not compound.
    record->params = font_params{key.base, key.width_factor, key.height_factor, key.skew, key.boldness, 0};
    if (key.width_factor != 1.0f) append_to_name(record, "width", key.width_factor);
    if (key.height_factor != 1.0f) append_to_name(record, "height", key.height_factor);
    if (key.boldness != 0.0f) append_to_name(record, "boldness", key.boldness);
    if (key.skew != 0.0f) append_to_name(record, "skew", key.skew);
    // Glyph widths are copied unscaled, so this stays in texels of the shared texture.
    record->max_glyph_width = largest_glyph_width(record);
    read_texture_size(record);
    return record;
}

void select_font_params(const font_params& key) {
    if (same_font_params(key, current_font_params)) return;
    font_record* r = find_font(key);
    if (r && r != current_font) {
        current_font = r;
        current_line_height =
            static_cast<int>(static_cast<float>(r->params.base->line_height) * r->params.height_factor);
    }
    // Stores the key asked for, not the chosen record's params, so repeating the request returns
    // at the first line even after a near match.
    current_font_params = key;
}

void select_font(const char* spec) {
    // Skips parsing and the registry search when the current font is named again. A null spec goes
    // on to parse_font_spec, which accepts it.
    if (current_font && spec && equal_ignoring_case(spec, current_font->name)) return;
    select_font_params(parse_font_spec(spec));
}

void select_default_font() { select_font("ncgibig"); }

// Leaves an existing current font alone, though it may register a derived record. With a current
// font ensured, find_font has a record to return and r can be dereferenced.
text_font find_text_font(const char* spec) {
    ensure_current_font("");
    const font_record* r = find_font(parse_font_spec(spec));
    // The height is cut to whole pixels, as in select_font_params: 25 x 1.5 gives 37.
    return {r, static_cast<int>(static_cast<float>(r->params.base->line_height) * r->params.height_factor)};
}
