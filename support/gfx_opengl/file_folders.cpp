// Where the files the program writes go: an installed copy (known by the tree
// it stands in, not by what it may write) puts the lattice file in the user's
// data folder and screenshots in the user's pictures folder; a portable copy
// writes beside itself, as always, and uses the user's folders only when its
// own folder cannot be written. The OS's own record of those folders comes
// from the backend where there is one (Windows); elsewhere the XDG rules
// below, which need no OS call.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "files.h"

#include "backend.h"

std::string data_folder;
std::string pictures_folder;
std::string documents_folder;

std::string file_in_folder(std::string_view folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    std::string path(folder);
    // A Windows path keeps its own separator.
    char separator = path.find('\\') != std::string::npos && path.find('/') == std::string::npos ? '\\' : '/';
    if (path.back() != '/' && path.back() != '\\') path += separator;
    return path.append(name);
}

// The program's paths are UTF-8 on every build (on Windows the manifest
// makes it the code page of the file calls), but std::filesystem on Windows
// takes a narrow string's bytes one by one as UTF-16 units, which names
// another file for anything beyond ASCII; so paths go in and out of it as
// UTF-8 text.
static std::filesystem::path fs_path(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

static std::string utf8_text(const std::filesystem::path& path) {
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string absolute_path(const std::string& path) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(fs_path(path), ec);
    return ec ? path : utf8_text(full);
}

bool file_exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(fs_path(path), ec);
}

void offer_finished_file(const std::string& path) { backend_offer_file(path.c_str()); }

std::string replace_file(const std::string& from, const std::string& to) {
    std::error_code ec;
    std::filesystem::rename(fs_path(from), fs_path(to), ec);
    return ec ? ec.message() : "";
}

bool make_folder(const std::string& folder, std::string* why) {
    std::error_code made, checked;
    std::filesystem::create_directories(fs_path(folder), made);
    if (std::filesystem::is_directory(fs_path(folder), checked)) return true;
    // A link whose target is gone would otherwise be "File exists".
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(fs_path(folder), checked))) {
        std::filesystem::path target = std::filesystem::read_symlink(fs_path(folder), checked);
        *why = "a link to " + utf8_text(target) + ", which does not exist";
        return false;
    }
    *why = made ? made.message() : "not a folder";
    return false;
}

bool installed_program_folder(const std::string& folder) {
    std::filesystem::path path = fs_path(folder);
    if (!path.has_filename()) path = path.parent_path();  // a trailing separator
    std::string name = utf8_text(path.filename());
    if (name != "bin" && name != "games") return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(path.parent_path() / "share" / "applications" / HALVEX_APP_ID ".desktop",
                                            ec);
}

// XDG paths count only when absolute; a relative one is to be ignored.
static bool absolute(const char* path) { return path && path[0] == '/'; }

std::string xdg_data_folder(const char* xdg_data_home, const char* home) {
    if (absolute(xdg_data_home)) return file_in_folder(xdg_data_home, "halvex");
    if (absolute(home)) return file_in_folder(home, ".local/share/halvex");
    return "";
}

std::string xdg_user_dirs_file(const char* xdg_config_home, const char* home) {
    if (absolute(xdg_config_home)) return file_in_folder(xdg_config_home, "user-dirs.dirs");
    if (absolute(home)) return file_in_folder(home, ".config/user-dirs.dirs");
    return "";
}

// One line of user-dirs.dirs, as xdg-user-dirs writes it and shells read it:
//   XDG_PICTURES_DIR="$HOME/Pictures"   or   XDG_PICTURES_DIR="/srv/pictures"
// with backslash escapes inside the quotes. Empty when the line sets nothing
// usable.
static std::string user_dir_of_line(std::string_view line, std::string_view key, const char* home) {
    auto skip_blanks = [&] {
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    };
    auto take = [&](std::string_view word) {
        if (line.substr(0, word.size()) != word) return false;
        line.remove_prefix(word.size());
        return true;
    };
    skip_blanks();
    if (!take(key)) return "";
    skip_blanks();
    if (!take("=")) return "";
    skip_blanks();
    if (!take("\"")) return "";
    std::string path;
    if (take("$HOME")) {
        if (!absolute(home) || !(line.empty() || line.front() == '/' || line.front() == '"')) return "";
        path = home;
    } else if (line.empty() || line.front() != '/') {
        return "";
    }
    for (;;) {
        if (line.empty()) return "";  // no closing quote
        char c = line.front();
        line.remove_prefix(1);
        if (c == '"') break;
        if (c == '\\' && !line.empty()) {
            c = line.front();
            line.remove_prefix(1);
        }
        path += c;
    }
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

static std::string xdg_user_folder(std::string_view user_dirs, std::string_view key, std::string_view fallback,
                                   const char* home) {
    std::string found;
    while (!user_dirs.empty()) {
        size_t end = user_dirs.find('\n');
        std::string_view line = user_dirs.substr(0, end);
        user_dirs.remove_prefix(end == std::string_view::npos ? user_dirs.size() : end + 1);
        // The last setting wins, as when a shell reads the file.
        std::string path = user_dir_of_line(line, key, home);
        if (!path.empty()) found = path;
    }
    if (!found.empty()) return found;
    if (absolute(home)) return file_in_folder(home, fallback);
    return "";
}

std::string xdg_pictures_folder(std::string_view user_dirs, const char* home) {
    return xdg_user_folder(user_dirs, "XDG_PICTURES_DIR", "Pictures", home);
}

std::string xdg_documents_folder(std::string_view user_dirs, const char* home) {
    return xdg_user_folder(user_dirs, "XDG_DOCUMENTS_DIR", "Documents", home);
}

// A file made and removed again is the one test of writing that holds for
// permissions, read-only mounts and Windows access lists alike.
static bool folder_writable(const std::string& folder) {
    std::string probe = file_in_folder(folder, "halvex-write-test.tmp");
    std::FILE* file = std::fopen(probe.c_str(), "wb");
    if (!file) return false;
    std::fclose(file);
    std::remove(probe.c_str());
    return true;
}

static std::string read_text_file(const std::string& path) {
    if (path.empty()) return "";
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void choose_file_folders() {
    data_folder.clear();
    pictures_folder.clear();
    documents_folder.clear();
    std::string own = program_folder();
    if (!installed_program_folder(own) && folder_writable(own.empty() ? "." : own)) return;

    const char* home = std::getenv("HOME");
    char known[1024];
    if (backend_user_folder(user_folder::data, known, sizeof known))
        data_folder = file_in_folder(known, "Halvex");
    else
        data_folder = xdg_data_folder(std::getenv("XDG_DATA_HOME"), home);
    std::string user_dirs = read_text_file(xdg_user_dirs_file(std::getenv("XDG_CONFIG_HOME"), home));
    if (backend_user_folder(user_folder::pictures, known, sizeof known))
        pictures_folder = known;
    else
        pictures_folder = xdg_pictures_folder(user_dirs, home);
    if (backend_user_folder(user_folder::documents, known, sizeof known))
        documents_folder = known;
    else
        documents_folder = xdg_documents_folder(user_dirs, home);

    // With nowhere else to go, the program's folder stays: the lattice then
    // falls back to the built-in text and a screenshot reports its failure.
    if (pictures_folder.empty()) pictures_folder = own;
    if (documents_folder.empty()) documents_folder = own;
    std::string why;
    if (data_folder.empty())
        data_folder = own;
    else
        make_folder(data_folder, &why);  // a failure shows as a lattice file that cannot be written
}
