// The key table and the program's bindings against what is written about the
// keys elsewhere: their rows are consistent, every key the help page's key
// list names is one the program acts on (with the same words where the list
// gives one action for the keys it names), and the README's Keys table lists
// what the bindings hold.
#include "support/gfx_opengl/key_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/key_bindings.h"
#include "app/views/help_screen.h"
#include "support/gfx_opengl/input_script.h"

namespace {

std::string upper(std::string_view s) {
    std::string u(s);
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

const key_entry* row_named(std::string_view name) {
    for (const key_entry& k : keys())
        if (k.name == upper(name)) return &k;
    return nullptr;
}

// What the program does with a key, as a key that does nothing when it has no binding.
key_description binding(const key_entry& k) {
    for (const key_description& b : bindings())
        if (b.code == k.code) return b;
    return {k.code, "", "", key_use::none};
}

std::string trim(std::string_view s) {
    size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return "";
    return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

std::vector<std::string> split(std::string_view s, std::string_view separators) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i <= s.size(); i++) {
        if (i == s.size() || separators.find(s[i]) != std::string_view::npos) {
            parts.push_back(trim(s.substr(start, i - start)));
            start = i + 1;
        }
    }
    return parts;
}

// The keys a key list names in its own words: the keypad's plus and minus by
// their signs, everything else by the table's name in any case.
const key_entry* row_written_as(const std::string& written) {
    if (written == "+" || written == "keypad +") return row_named("ADD");
    if (written == "-" || written == "keypad \xe2\x88\x92") return row_named("SUBTRACT");
    return row_named(written);
}

}  // namespace

TEST(KeyTable, RowsAreConsistentAndEveryNameParses) {
    std::set<std::string_view> names;
    std::set<int> codes;
    for (const key_entry& k : keys()) {
        EXPECT_TRUE(names.insert(k.name).second) << "name twice: " << k.name;
        EXPECT_TRUE(codes.insert(k.code).second) << "code twice: " << int(k.code);
        EXPECT_EQ(parse_key_name(k.name), k.code) << k.name;
        EXPECT_EQ(parse_key_name(std::string(k.name) + "x"), -1) << k.name;
        EXPECT_FALSE(k.dom_code.empty()) << k.name;
    }
    // Every binding is of a key in the table, once, and says what it does.
    std::set<int> bound;
    for (const key_description& b : bindings()) {
        EXPECT_TRUE(codes.count(b.code)) << int(b.code) << ": a binding of a key the table lacks";
        EXPECT_TRUE(bound.insert(b.code).second) << int(b.code) << ": bound twice";
        EXPECT_NE(b.use, key_use::none) << int(b.code);
        EXPECT_FALSE(b.action.empty()) << int(b.code) << ": a binding that does not say what it does";
    }
    // Every letter, digit and function key has its row, so a script can name any of them.
    for (char c = 'A'; c <= 'Z'; c++) EXPECT_EQ(parse_key_name(std::string(1, c)), c);
    for (char c = '0'; c <= '9'; c++) EXPECT_EQ(parse_key_name(std::string(1, c)), c);
    for (int f = 1; f <= 12; f++) EXPECT_EQ(parse_key_name("F" + std::to_string(f)), vk::f1 + f - 1) << f;
}

TEST(KeyTable, EveryKeyTheHelpPageNamesIsOneTheProgramActsOn) {
    int lines = 0;
    for (const std::string& line : split(help_key_list, "\n")) {
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;  // a description's second line
        lines++;
        std::string words = trim(std::string_view(line).substr(colon + 1));
        std::set<std::string_view> actions;
        for (const std::string& written : split(std::string_view(line).substr(0, colon), ",/")) {
            const key_entry* k = row_written_as(written);
            ASSERT_NE(k, nullptr) << "the help page names " << written << ", which the key table lacks";
            const key_description b = binding(*k);
            EXPECT_NE(b.use, key_use::none) << written;
            EXPECT_NE(b.use, key_use::modifier) << written;
            actions.insert(b.action);
        }
        if (actions.size() == 1) {
            EXPECT_EQ(*actions.begin(), words) << line;
        }
    }
    EXPECT_GE(lines, 16);  // every line of the list was read
}

TEST(KeyTable, TheReadmeKeysTableListsTheTable) {
    std::ifstream in(HALVEX_README);
    ASSERT_TRUE(in) << HALVEX_README;
    std::stringstream text;
    text << in.rdbuf();
    std::string readme = text.str();
    size_t start = readme.find("\n## Keys\n");
    ASSERT_NE(start, std::string::npos) << "no Keys section";
    size_t end = readme.find("\n## ", start + 1);

    std::set<std::string_view> listed;
    int rows = 0;
    for (const std::string& line : split(std::string_view(readme).substr(start, end - start), "\n")) {
        if (line.size() < 2 || line[0] != '|' || line.find("---") != std::string::npos) continue;
        std::vector<std::string> cells = split(std::string_view(line).substr(1, line.size() - 2), "|");
        ASSERT_EQ(cells.size(), 3u) << line;
        if (cells[0] == "Key") continue;  // the heading
        rows++;
        ASSERT_TRUE(cells[1] == "held" || cells[1] == "press") << line;
        key_use use = cells[1] == "held" ? key_use::held : key_use::press;
        for (const std::string& item : split(cells[0], ",")) {
            // A chord (Ctrl+S) is modifiers, then the key that acts.
            std::vector<std::string> chord =
                item.find("keypad") == std::string::npos ? split(item, "+") : std::vector<std::string>{item};
            for (size_t i = 0; i < chord.size(); i++) {
                const key_entry* k = row_written_as(chord[i]);
                ASSERT_NE(k, nullptr) << "the README lists " << chord[i] << ", which the key table lacks";
                EXPECT_EQ(binding(*k).use, i + 1 < chord.size() ? key_use::modifier : use) << line;
                listed.insert(k->name);
            }
        }
    }
    EXPECT_GE(rows, 20);

    // Each key the program acts on is listed, or another key that does the same
    // (the main keyboard's + and - beside the keypad's).
    for (const key_entry& k : keys()) {
        const key_description b = binding(k);
        if (b.use == key_use::none) continue;
        bool same_listed = std::any_of(keys().begin(), keys().end(), [&](const key_entry& other) {
            const key_description o = binding(other);
            return listed.count(other.name) && o.action == b.action && o.use == b.use;
        });
        EXPECT_TRUE(same_listed) << k.name << " (" << b.action << ") is missing from the README's Keys table";
    }
}
