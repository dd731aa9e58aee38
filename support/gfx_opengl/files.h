// Where the program's files go and what it writes there: the folders of the
// lattice file and screenshots (file_folders.cpp), and screen capture, the
// framebuffer as a 24-bit BMP converted to PNG (capture.cpp).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// ---- folders -----------------------------------------------------------
// The folders the lattice file and screenshots are written into; empty means
// the working directory. Both stay empty for a portable copy (a build folder,
// an unpacked zip, a copy anywhere) whose folder is writable, so everything
// lands beside the program as it always has; halvex-replay's --dir keeps them
// empty too.
extern std::string data_folder;
extern std::string pictures_folder;
// Recordings (Halvex_NNNNN.csv): the documents folder, by the same rules as pictures.
extern std::string documents_folder;
// An installed copy's folder: named bin or games, under a prefix whose
// share/applications holds the program's desktop entry (org.halvex.Halvex.desktop),
// as `cmake --install` and the package lay it out.
bool installed_program_folder(const std::string& folder);
// Start-up: for an installed copy always, for a portable one when its folder
// cannot be written, points the folders at the user's own (data: the OS's
// local application data folder or $XDG_DATA_HOME, each with the program's
// folder in it; pictures: the OS's Pictures folder or XDG_PICTURES_DIR) and
// makes the data folder. Where no user folder is known (no HOME) the
// program's folder stays.
void choose_file_folders();
// name inside folder; the name as it is when folder is empty.
std::string file_in_folder(std::string_view folder, std::string_view name);
// Makes folder and any missing parents; false, with the reason in why, when
// it is not a folder afterwards.
bool make_folder(const std::string& folder, std::string* why);
// path's full path (from the current folder when relative), for telling the
// user where a file is; path itself when there is none.
std::string absolute_path(const std::string& path);
// Whether anything is at path.
bool file_exists(const std::string& path);
// A finished file the user cannot reach where it was written (the browser's
// in-memory file system) offered to them as a download of its name; nothing
// elsewhere.
void offer_finished_file(const std::string& path);
// Renames from to to, replacing a file there; empty, or the reason it failed.
std::string replace_file(const std::string& from, const std::string& to);
// The XDG rules, from the values of XDG_DATA_HOME and HOME (null when unset):
// "$XDG_DATA_HOME/halvex", else "$HOME/.local/share/halvex"; empty when
// neither is an absolute path.
std::string xdg_data_folder(const char* xdg_data_home, const char* home);
// XDG_PICTURES_DIR as user-dirs.dirs (its text given) sets it, else
// "$HOME/Pictures"; empty when neither gives an absolute path.
std::string xdg_pictures_folder(std::string_view user_dirs, const char* home);
// The same for XDG_DOCUMENTS_DIR, else "$HOME/Documents".
std::string xdg_documents_folder(std::string_view user_dirs, const char* home);
// Where user-dirs.dirs is: $XDG_CONFIG_HOME, else $HOME/.config; empty when neither is known.
std::string xdg_user_dirs_file(const char* xdg_config_home, const char* home);

// ---- capture -----------------------------------------------------------
// Ctrl+S: the frame into the pictures folder (made when missing), named from
// the clock or, when that BMP or PNG name is taken, the next free number; it
// never replaces a file. The saved file's path goes to standard output, with
// why it is still a BMP when the conversion failed; a picture that could not
// be written is reported on standard error with the path and the reason.
// Where the browser makes the PNG itself, the frame goes to it instead.
void save_screenshot(const char* prefix);

// What a capture left behind.
struct saved_picture {
    std::string path;           // the PNG once converted, else the BMP; empty when nothing was written
    std::string not_saved;      // when nothing was written: the reason
    std::string not_saved_path; // and the full path of the file that could not be
    std::string not_converted;  // when a PNG was asked for and the BMP stayed: the reason
};
// Reads the finished frame and writes it to name, replacing what is there
// (converted to PNG when convert: the converter writes a scratch file beside
// it, which becomes the PNG only when the converter succeeds). No partial file
// is left. Nothing is said; the caller reports.
saved_picture capture_framebuffer(const char* name, int convert);
saved_picture write_bmp(const uint8_t* pixels, int width, int height, const char* name, int convert);

// The pieces of a capture that need neither GL nor files.
// BMP rows are laid out as GL packs them at the default alignment of 4:
// texture_stride(width, 3) bytes each.
constexpr int bmp_header_size = 54;
void bmp_header(uint8_t header[bmp_header_size], int width, int height);
// "<prefix>_NNNNN.bmp", NNNNN the clock in 0.3-second steps, wrapping at 100000.
std::string screenshot_name(std::string_view prefix, double seconds);
// The BMP name with its extension replaced by ".png" (appended when there is none).
std::string png_name(std::string_view bmp_name);
