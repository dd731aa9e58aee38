// Every key the program knows by name, once: its virtual-key code (the index
// of the keyboard snapshots), the name halvex-replay's scripts give it, the
// browser's KeyboardEvent.code for it (the key's place on a US keyboard), the
// short label of its on-screen control, what it does (in the key list's words
// where the key list has words) and how it acts: while held, once per press,
// as a modifier, or not at all (keys the snapshots still carry, so a trace of
// held keys shows them, and whose browser action stays the browser's).
//
// The script parser's names, halvex-replay's random keys, the browser's
// key-code map and the page's on-screen controls all come from this table; the
// constants in vk:: are what app/ tests keys with.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

// Virtual-key codes the program tests, by key.
namespace vk {
constexpr int tab = 0x09, enter = 0x0D, shift = 0x10, ctrl = 0x11, alt = 0x12, pause = 0x13, escape = 0x1B,
              space = 0x20;
constexpr int end = 0x23, left = 0x25, up = 0x26, right = 0x27, down = 0x28;
constexpr int add = 0x6B, subtract = 0x6D, f1 = 0x70;
constexpr int main_plus = 0xBB, main_minus = 0xBD;  // the main keyboard's = (+ with Shift) and -
constexpr int lshift = 0xA0, rshift = 0xA1, lctrl = 0xA2, rctrl = 0xA3, lalt = 0xA4, ralt = 0xA5;
// Letter and digit keys are their ASCII capitals and digits ('P', '4').
}  // namespace vk

enum class key_use : uint8_t {
    held,      // acts while held
    press,     // acts once per press
    modifier,  // changes what another key does (Ctrl, Alt)
    none,      // the program does not act on it
};

struct key_entry {
    uint8_t code;               // virtual-key code
    std::string_view name;      // as halvex-replay's scripts write it
    std::string_view dom_code;  // KeyboardEvent.code
    std::string_view label;     // the on-screen control's label; empty: no control
    std::string_view action;    // what it does; empty for use none
    key_use use;
};

// clang-format off
inline constexpr key_entry key_table[] = {
    // magnets, while held
    {'2', "2", "Digit2", "2 left", "Left steering dipole", key_use::held},
    {'3', "3", "Digit3", "3 right", "Right steering dipole", key_use::held},
    {'4', "4", "Digit4", "4 focus", "Focussing quadrupole", key_use::held},
    {'5', "5", "Digit5", "5 defocus", "Defocussing quadrupole", key_use::held},
    {'6', "6", "Digit6", "6 sext +", "Sextupoles, one way", key_use::held},
    {'7', "7", "Digit7", "7 sext \xe2\x88\x92", "Sextupoles, the other way", key_use::held},
    {'8', "8", "Digit8", "8 oct +", "Octupoles, one way", key_use::held},
    {'9', "9", "Digit9", "9 oct \xe2\x88\x92", "Octupoles, the other way", key_use::held},
    {'O', "O", "KeyO", "O sol +", "Apply solenoid field, one way", key_use::held},
    {'0', "0", "Digit0", "0 sol \xe2\x88\x92", "Apply solenoid field, the other way", key_use::held},
    {vk::left, "LEFT", "ArrowLeft", "\xe2\x86\x90 focus", "Focussing quadrupole; moves the scraper left", key_use::held},
    {vk::right, "RIGHT", "ArrowRight", "\xe2\x86\x92 defocus", "Defocussing quadrupole; moves the scraper right", key_use::held},
    {vk::shift, "SHIFT", "ShiftLeft", "Slow", "Slow motion", key_use::held},
    {'R', "R", "KeyR", "R max", "Reset the held maxima of the phase-space graphs", key_use::held},
    // beams, modes and toggles, once per press
    {'P', "P", "KeyP", "P parallel", "Create matched Parallel beam", key_use::press},
    {'K', "K", "KeyK", "K K-V", "Create matched K-V beam", key_use::press},
    {'W', "W", "KeyW", "W water\302\255bag", "Create matched Waterbag beam", key_use::press},
    {'G', "G", "KeyG", "G Gauss", "Create matched Gaussian beam", key_use::press},
    {vk::space, "SPACE", "Space", "Space reset", "Reset the beam", key_use::press},
    {'D', "D", "KeyD", "D \xce\x94p", "Toggle momentum spread", key_use::press},
    {'F', "F", "KeyF", "F FODO", "Toggle FODO cell with matched beam", key_use::press},
    {'I', "I", "KeyI", "I ring", "Toggle ORVEL lattice with matched beam", key_use::press},
    {'H', "H", "KeyH", "H mark", "Toggle highlighting of one particle", key_use::press},
    {'A', "A", "KeyA", "A phase", "Toggle phase-space graphs", key_use::press},
    {'L', "L", "KeyL", "L glow", "Toggle luminous particles", key_use::press},
    {'S', "S", "KeyS", "S scraper", "Toggle scraper", key_use::press},
    {'C', "C", "KeyC", "C space charge", "Toggle space-charge (uniform beam approximation)", key_use::press},
    {vk::add, "ADD", "NumpadAdd", "+ faster", "Increase simulation speed", key_use::press},
    {vk::subtract, "SUBTRACT", "NumpadSubtract", "\xe2\x88\x92 slower", "Decrease simulation speed", key_use::press},
    {vk::main_plus, "PLUS", "Equal", "", "Increase simulation speed", key_use::press},
    {vk::main_minus, "MINUS", "Minus", "", "Decrease simulation speed", key_use::press},
    {vk::pause, "PAUSE", "Pause", "Pause", "Pause or resume the simulation", key_use::press},
    {'B', "B", "KeyB", "", "Pause or resume the simulation", key_use::press},
    {'N', "N", "KeyN", "N step", "One step while paused", key_use::press},
    {'E', "E", "KeyE", "", "Record every frame's figures to a CSV file, or stop", key_use::press},
    {'M', "M", "KeyM", "Measure", "Toggle the measurement panel", key_use::press},
    {vk::f1, "F1", "F1", "Keys", "Key list", key_use::press},
    // the handout's exercises played as demonstrations, one key each
    {0x71, "F2", "F2", "", "Demonstration: exercise 1, Steer the beam", key_use::press},
    {0x72, "F3", "F3", "", "Demonstration: exercise 2, One quadrupole, two planes", key_use::press},
    {0x73, "F4", "F4", "", "Demonstration: exercise 3, Find the focus", key_use::press},
    {0x74, "F5", "F5", "", "Demonstration: exercise 4, The phase-space ellipse", key_use::press},
    {0x75, "F6", "F6", "", "Demonstration: exercise 5, A matched beam in a FODO cell", key_use::press},
    {0x76, "F7", "F7", "", "Demonstration: exercise 6, Off-momentum particles", key_use::press},
    {0x77, "F8", "F8", "", "Demonstration: exercise 7, Space charge", key_use::press},
    {0x78, "F9", "F9", "", "Demonstration: exercise 8, The scraper", key_use::press},
    {'Q', "Q", "KeyQ", "Quit", "Quit", key_use::held},
    {vk::escape, "ESCAPE", "Escape", "", "Quit", key_use::held},
    // modifiers: Ctrl+S saves a screenshot, Ctrl with + and - zooms (the
    // browser's own zoom in the page), Alt+Tab leaves the full screen
    {vk::ctrl, "CTRL", "ControlLeft", "", "With S, save a screenshot; with + or -, zoom; with 0, the automatic zoom", key_use::modifier},
    {vk::alt, "ALT", "AltLeft", "", "With Tab, switch to another window", key_use::modifier},
    {vk::tab, "TAB", "Tab", "", "With Alt, switch to another window", key_use::press},
    {vk::end, "END", "End", "", "With Ctrl and Alt, end kiosk mode", key_use::press},
    // the rest of what the snapshots carry
    {vk::up, "UP", "ArrowUp", "", "", key_use::none},
    {vk::down, "DOWN", "ArrowDown", "", "", key_use::none},
    {vk::enter, "ENTER", "Enter", "", "", key_use::none},
    {'1', "1", "Digit1", "", "", key_use::none},
    {'J', "J", "KeyJ", "", "", key_use::none},
    {'T', "T", "KeyT", "", "", key_use::none},
    {'U', "U", "KeyU", "", "", key_use::none},
    {'V', "V", "KeyV", "", "", key_use::none},
    {'X', "X", "KeyX", "", "", key_use::none},
    {'Y', "Y", "KeyY", "", "", key_use::none},
    {'Z', "Z", "KeyZ", "", "", key_use::none},
    {0x08, "BACKSPACE", "Backspace", "", "", key_use::none},
    {0x21, "PAGEUP", "PageUp", "", "", key_use::none},
    {0x22, "PAGEDOWN", "PageDown", "", "", key_use::none},
    {0x24, "HOME", "Home", "", "", key_use::none},
    {0x2D, "INSERT", "Insert", "", "", key_use::none},
    {0x2E, "DELETE", "Delete", "", "", key_use::none},
    {0x60, "NUMPAD0", "Numpad0", "", "", key_use::none},
    {0x61, "NUMPAD1", "Numpad1", "", "", key_use::none},
    {0x62, "NUMPAD2", "Numpad2", "", "", key_use::none},
    {0x63, "NUMPAD3", "Numpad3", "", "", key_use::none},
    {0x64, "NUMPAD4", "Numpad4", "", "", key_use::none},
    {0x65, "NUMPAD5", "Numpad5", "", "", key_use::none},
    {0x66, "NUMPAD6", "Numpad6", "", "", key_use::none},
    {0x67, "NUMPAD7", "Numpad7", "", "", key_use::none},
    {0x68, "NUMPAD8", "Numpad8", "", "", key_use::none},
    {0x69, "NUMPAD9", "Numpad9", "", "", key_use::none},
    {0x6A, "MULTIPLY", "NumpadMultiply", "", "", key_use::none},
    {0x6E, "DECIMAL", "NumpadDecimal", "", "", key_use::none},
    {0x6F, "DIVIDE", "NumpadDivide", "", "", key_use::none},
    {0x79, "F10", "F10", "", "", key_use::none},
    {0x7A, "F11", "F11", "", "", key_use::none},
    {0x7B, "F12", "F12", "", "", key_use::none},
    // each side of Shift, Ctrl and Alt, which the snapshots hold beside the generic code
    {vk::lshift, "LSHIFT", "ShiftLeft", "", "", key_use::none},
    {vk::rshift, "RSHIFT", "ShiftRight", "", "", key_use::none},
    {vk::lctrl, "LCTRL", "ControlLeft", "", "", key_use::none},
    {vk::rctrl, "RCTRL", "ControlRight", "", "", key_use::none},
    {vk::lalt, "LALT", "AltLeft", "", "", key_use::none},
    {vk::ralt, "RALT", "AltRight", "", "", key_use::none},
};
// clang-format on

inline constexpr std::span<const key_entry> keys() { return key_table; }
