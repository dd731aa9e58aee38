// Every key the platform knows by name, once: its virtual-key code (the index
// of the keyboard snapshots), the name halvex-replay's scripts give it, the
// browser's KeyboardEvent.code for it (the key's place on a US keyboard), and
// whether the browser keeps its own action for it (F5, F11, the keys that
// move or edit) or the page takes the key. What the program does with a key
// is the program's (app/key_bindings.h), not the platform's.
//
// The script parser's names, the backends' key maps and the browser's kept
// actions all come from this table; the constants in vk:: are what app/
// tests keys with.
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

struct key_entry {
    uint8_t code;               // virtual-key code
    std::string_view name;      // as halvex-replay's scripts write it
    std::string_view dom_code;  // KeyboardEvent.code
    bool browser_keeps;         // the page leaves the key's browser action alone
};

// clang-format off
inline constexpr key_entry key_table[] = {
    // the keys the program acts on
    {'2', "2", "Digit2", false},
    {'3', "3", "Digit3", false},
    {'4', "4", "Digit4", false},
    {'5', "5", "Digit5", false},
    {'6', "6", "Digit6", false},
    {'7', "7", "Digit7", false},
    {'8', "8", "Digit8", false},
    {'9', "9", "Digit9", false},
    {'O', "O", "KeyO", false},
    {'0', "0", "Digit0", false},
    {vk::left, "LEFT", "ArrowLeft", false},
    {vk::right, "RIGHT", "ArrowRight", false},
    {vk::shift, "SHIFT", "ShiftLeft", false},
    {'R', "R", "KeyR", false},
    {'P', "P", "KeyP", false},
    {'K', "K", "KeyK", false},
    {'W', "W", "KeyW", false},
    {'G', "G", "KeyG", false},
    {vk::space, "SPACE", "Space", false},
    {'D', "D", "KeyD", false},
    {'F', "F", "KeyF", false},
    {'I', "I", "KeyI", false},
    {'H', "H", "KeyH", false},
    {'A', "A", "KeyA", false},
    {'L', "L", "KeyL", false},
    {'S', "S", "KeyS", false},
    {'C', "C", "KeyC", false},
    {vk::add, "ADD", "NumpadAdd", false},
    {vk::subtract, "SUBTRACT", "NumpadSubtract", false},
    {vk::main_plus, "PLUS", "Equal", false},
    {vk::main_minus, "MINUS", "Minus", false},
    {vk::pause, "PAUSE", "Pause", false},
    {'B', "B", "KeyB", false},
    {vk::f1, "F1", "F1", false},
    {'Q', "Q", "KeyQ", false},
    {vk::escape, "ESCAPE", "Escape", false},
    {vk::ctrl, "CTRL", "ControlLeft", false},
    {vk::alt, "ALT", "AltLeft", false},
    {vk::tab, "TAB", "Tab", false},
    {vk::end, "END", "End", true},
    // the rest of what the snapshots carry
    {vk::up, "UP", "ArrowUp", false},
    {vk::down, "DOWN", "ArrowDown", false},
    {vk::enter, "ENTER", "Enter", true},
    {'1', "1", "Digit1", false},
    {'E', "E", "KeyE", false},
    {'J', "J", "KeyJ", false},
    {'M', "M", "KeyM", false},
    {'N', "N", "KeyN", false},
    {'T', "T", "KeyT", false},
    {'U', "U", "KeyU", false},
    {'V', "V", "KeyV", false},
    {'X', "X", "KeyX", false},
    {'Y', "Y", "KeyY", false},
    {'Z', "Z", "KeyZ", false},
    {0x08, "BACKSPACE", "Backspace", true},
    {0x21, "PAGEUP", "PageUp", true},
    {0x22, "PAGEDOWN", "PageDown", true},
    {0x24, "HOME", "Home", true},
    {0x2D, "INSERT", "Insert", true},
    {0x2E, "DELETE", "Delete", true},
    {0x60, "NUMPAD0", "Numpad0", true},
    {0x61, "NUMPAD1", "Numpad1", true},
    {0x62, "NUMPAD2", "Numpad2", true},
    {0x63, "NUMPAD3", "Numpad3", true},
    {0x64, "NUMPAD4", "Numpad4", true},
    {0x65, "NUMPAD5", "Numpad5", true},
    {0x66, "NUMPAD6", "Numpad6", true},
    {0x67, "NUMPAD7", "Numpad7", true},
    {0x68, "NUMPAD8", "Numpad8", true},
    {0x69, "NUMPAD9", "Numpad9", true},
    {0x6A, "MULTIPLY", "NumpadMultiply", true},
    {0x6E, "DECIMAL", "NumpadDecimal", true},
    {0x6F, "DIVIDE", "NumpadDivide", true},
    {0x71, "F2", "F2", true},
    {0x72, "F3", "F3", true},
    {0x73, "F4", "F4", true},
    {0x74, "F5", "F5", true},
    {0x75, "F6", "F6", true},
    {0x76, "F7", "F7", true},
    {0x77, "F8", "F8", true},
    {0x78, "F9", "F9", true},
    {0x79, "F10", "F10", true},
    {0x7A, "F11", "F11", true},
    {0x7B, "F12", "F12", true},
    // each side of Shift, Ctrl and Alt, which the snapshots hold beside the generic code
    {vk::lshift, "LSHIFT", "ShiftLeft", false},
    {vk::rshift, "RSHIFT", "ShiftRight", false},
    {vk::lctrl, "LCTRL", "ControlLeft", false},
    {vk::rctrl, "RCTRL", "ControlRight", false},
    {vk::lalt, "LALT", "AltLeft", false},
    {vk::ralt, "RALT", "AltRight", false},
};
// clang-format on

inline constexpr std::span<const key_entry> keys() { return key_table; }
