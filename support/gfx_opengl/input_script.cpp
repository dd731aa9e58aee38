// Input scripts: parsing the text form into script events.
#include "input_script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>

namespace {

bool equal_nocase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

// Reads the whole of s as one number, decimal or hex after 0x, so "0x46" gives 70. A leading minus
// is accepted, which leaves range checks to the callers; a plus sign or a value too big for long
// long fails.
bool parse_int(std::string_view s, long long* out) {
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        base = 16;
    }
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *out, base);
    // Digits followed by anything else fail too: "12a" stops at the a, short of the end.
    return ec == std::errc() && end == s.data() + s.size();
}

// The words are views into the line, so they hold only while the script's text does.
std::vector<std::string_view> split_words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) i++;
        size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) i++;
        // Trailing blanks leave start at the end of the line, and no empty word is added for them.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

}  // namespace

int parse_key_name(std::string_view name) {
    long long number;
    // A single character skips the number reading, so "5" is the digit key (code 0x35) while "0x5"
    // is code 5. A longer number outside 0 to 255 fails here without a look at the table.
    if (name.size() > 1 && parse_int(name, &number)) return number >= 0 && number <= 255 ? static_cast<int>(number) : -1;
    for (const key_entry& k : keys())
        if (equal_nocase(name, k.name)) return k.code;
    return -1;
}

input_script parse_input_script(std::string_view text) {
    input_script script;
    int line_number = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack a newline; npos + 1 would wrap to 0 and read the same text again
        // forever.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        line_number++;
        if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        std::vector<std::string_view> w = split_words(line);
        if (w.empty()) continue;

        // One bad line discards the events already read, so a caller never gets half a script.
        auto fail = [&](const char* why) {
            script.error = "line " + std::to_string(line_number) + ": " + why;
            script.events.clear();
            return script;
        };
        long long tick;
        if (!parse_int(w[0], &tick) || tick < 0 || tick > UINT32_MAX) return fail("expected a frame number");
        if (w.size() < 2) return fail("expected down, up, press or mouse");

        script_event e{};
        e.tick = static_cast<uint32_t>(tick);
        if (equal_nocase(w[1], "mouse")) {
            long long x, y, buttons;
            // The word count is tested first because the later tests index w[2] to w[4].
            if (w.size() != 5 || !parse_int(w[2], &x) || !parse_int(w[3], &y) || !parse_int(w[4], &buttons) ||
                x < 0 || x > 65535 || y < 0 || y > 65535 || buttons < 0 || buttons > 0xFFFF)
                return fail("expected mouse X Y BUTTONS");
            e.action = script_action::mouse;
            e.x = static_cast<int>(x);
            e.y = static_cast<int>(y);
            e.buttons = static_cast<int>(buttons);
        } else {
            if (equal_nocase(w[1], "down"))
                e.action = script_action::down;
            else if (equal_nocase(w[1], "up"))
                e.action = script_action::up;
            else if (equal_nocase(w[1], "press"))
                e.action = script_action::press;
            else
                return fail("expected down, up, press or mouse");
            if (w.size() != 3) return fail("expected one key");
            int key = parse_key_name(w[2]);
            if (key < 0) return fail("unknown key");
            e.key = static_cast<uint8_t>(key);
        }
        script.events.push_back(e);
    }
    // Lines may come in any tick order, but play_script stops at the first event not yet due, so a
    // late one placed early would hold back those behind it. Stability matters within a tick: "5
    // down A" then "5 up A" must end with A up.
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const script_event& a, const script_event& b) { return a.tick < b.tick; });
    return script;
}
