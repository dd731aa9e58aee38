// Input scripts: the text form of scripted keyboard and mouse input, one event a
// line: "TICK down KEY", "TICK up KEY", "TICK press KEY", "TICK mouse X Y BUTTONS",
// with "#" starting a comment. KEY is a virtual-key code (0x46 or 70) or a
// name from the key table, in any case (A..Z, 0..9, SPACE, F1..F12, LEFT, ...).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "input.h"

struct input_script {
    std::vector<script_event> events;  // sorted by tick, file order kept within a tick
    std::string error;                 // empty when the whole text parsed
};

input_script parse_input_script(std::string_view text);
// The virtual-key code for a key name or number; -1 when it names no key.
int parse_key_name(std::string_view name);
