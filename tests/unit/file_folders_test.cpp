// Where the program's files go: an installed copy (by its layout) always in
// the user's folders; a portable one beside itself when its folder is
// writable, else in the user's folders: the OS's record of them, else the XDG
// rules read from the environment and user-dirs.dirs; the program's folder
// when no user folder is known.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "fake_backend.h"
#include "support/gfx_opengl/files.h"
#include "unit/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

// A null row means the variable is unset. XDG_DATA_HOME counts only when it is an absolute path;
// otherwise the folder is built from HOME, which must itself be absolute. When neither serves, the
// result is the empty string, which stands for no folder. The row with "/data/" shows that a
// trailing slash is not doubled.
TEST(XdgRules, DataFolderFromXdgDataHomeElseHome) {
    struct {
        const char *xdg_data_home, *home, *folder;
    } cases[] = {
        {"/data", "/home/ann", "/data/halvex"},
        {"/data/", "/home/ann", "/data/halvex"},
        {nullptr, "/home/ann", "/home/ann/.local/share/halvex"},
        {"", "/home/ann", "/home/ann/.local/share/halvex"},
        {"relative/data", "/home/ann", "/home/ann/.local/share/halvex"},  // relative: ignored
        {"/data", nullptr, "/data/halvex"},
        {nullptr, nullptr, ""},
        {nullptr, "", ""},
        {nullptr, "home/ann", ""},
    };
    for (const auto& c : cases) {
        // Unset and empty are separate rows, so the trace prints a null as (unset) to tell which
        // of the two failed.
        SCOPED_TRACE(testing::Message() << (c.xdg_data_home ? c.xdg_data_home : "(unset)") << " "
                                        << (c.home ? c.home : "(unset)"));
        EXPECT_EQ(xdg_data_folder(c.xdg_data_home, c.home), c.folder);
    }
    EXPECT_EQ(xdg_user_dirs_file("/cfg", "/home/ann"), "/cfg/user-dirs.dirs");
    EXPECT_EQ(xdg_user_dirs_file(nullptr, "/home/ann"), "/home/ann/.config/user-dirs.dirs");
    // A relative "cfg" is ignored as if unset, and with no home to fall back on there is no file
    // to read.
    EXPECT_EQ(xdg_user_dirs_file("cfg", nullptr), "");
}

TEST(XdgRules, PicturesFolderFromUserDirsElseHomePictures) {
    // user_dirs is the text of a user-dirs.dirs file, not its path, so parsing is tested without
    // touching the disk.
    struct {
        const char *user_dirs, *home, *folder;
    } cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/ann", "/home/ann/Bilder"},
        {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_PICTURES_DIR=\"$HOME/Images\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\n",
         "/home/ann", "/home/ann/Images"},
        {"  XDG_PICTURES_DIR = \"/srv/pictures/\"", "/home/ann", "/srv/pictures"},
        {"XDG_PICTURES_DIR=\"$HOME/My \\\"Shots\\\"\"\n", "/home/ann", "/home/ann/My \"Shots\""},
        {"XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n", "/home/ann", "/home/ann/B"},  // last wins
        {"XDG_PICTURES_DIR=\"$HOME\"\n", "/home/ann", "/home/ann"},  // set to home: pictures go there
        {"XDG_PICTURES_DIR=\"$HOME/Pix\"\r\n", "/home/ann", "/home/ann/Pix"},
        // Lines that set nothing usable leave the default.
        {"#XDG_PICTURES_DIR=\"/srv/pictures\"\n", "/home/ann", "/home/ann/Pictures"},
        {"XDG_PICTURES_DIR=\"relative/pictures\"\n", "/home/ann", "/home/ann/Pictures"},
        {"XDG_PICTURES_DIR=\"$HOMEWORK/pictures\"\n", "/home/ann", "/home/ann/Pictures"},
        {"XDG_PICTURES_DIR=\"/srv/unclosed\n", "/home/ann", "/home/ann/Pictures"},
        {"XDG_PICTURES_DIR=/srv/unquoted\n", "/home/ann", "/home/ann/Pictures"},
        {"XDG_PICTURES_DIRS=\"/srv/other\"\n", "/home/ann", "/home/ann/Pictures"},
        {"", "/home/ann", "/home/ann/Pictures"},
        // Without a home only an absolute setting gives a folder.
        {"XDG_PICTURES_DIR=\"/srv/pictures\"\n", nullptr, "/srv/pictures"},
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", nullptr, ""},
        {"", nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user_dirs);
        EXPECT_EQ(xdg_pictures_folder(c.user_dirs, c.home), c.folder);
    }
}

// The documents folder by the same rules, from its own line: a file that sets
// both folders gives each its own, and one that sets only pictures leaves the
// documents at their default.
TEST(XdgRules, DocumentsFolderFromItsOwnLineElseHomeDocuments) {
    struct {
        const char *user_dirs, *home, *folder;
    } cases[] = {
        {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", "/home/ann", "/home/ann/Dokumente"},
        {"XDG_PICTURES_DIR=\"$HOME/Images\"\nXDG_DOCUMENTS_DIR=\"/srv/docs\"\n", "/home/ann", "/srv/docs"},
        {"XDG_PICTURES_DIR=\"$HOME/Images\"\n", "/home/ann", "/home/ann/Documents"},
        {"XDG_DOCUMENTS_DIRS=\"/srv/other\"\n", "/home/ann", "/home/ann/Documents"},
        {"", nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user_dirs);
        EXPECT_EQ(xdg_documents_folder(c.user_dirs, c.home), c.folder);
    }
    EXPECT_EQ(xdg_pictures_folder("XDG_DOCUMENTS_DIR=\"/srv/docs\"\n", "/home/ann"), "/home/ann/Pictures");
}

// The separator added follows the folder's own text, not the platform, so the slash and backslash
// cases hold wherever the test is built. An empty folder leaves the bare name, and a folder
// already ending in either separator gets no second one.
TEST(FileFolders, NamesJoinAFolderWithOneSeparator) {
    EXPECT_EQ(file_in_folder("", "orvel_sp.txt"), "orvel_sp.txt");
    EXPECT_EQ(file_in_folder("/home/ann/Pictures", "Halvex_00041.bmp"), "/home/ann/Pictures/Halvex_00041.bmp");
    EXPECT_EQ(file_in_folder("/", "x"), "/x");
    EXPECT_EQ(file_in_folder("C:\\Users\\ann\\", "x"), "C:\\Users\\ann\\x");
    EXPECT_EQ(file_in_folder("C:\\Users\\ann", "x"), "C:\\Users\\ann\\x");
}

struct folders : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        reset_platform_state();
        dir = make_scratch_folder("halvex_folders_");
    }
    // choose_file_folders leaves its answer in these two globals, so they are emptied to keep a
    // path into the deleted scratch folder from reaching a later test.
    void TearDown() override {
        fs::remove_all(dir);
        data_folder.clear();
        pictures_folder.clear();
    }
    // A program whose folder cannot be written: it does not exist.
    void unwritable_program() { fake.program_path = (dir / "no such folder" / "halvex").string(); }
};

// Installed or portable by the tree the program stands in, never by whether
// its folder can be written: every folder here is writable.
TEST_F(folders, AnInstalledLayoutUsesTheUsersFoldersAndAPortableOneStaysBesideItself) {
    // The installed rows have the program in a bin or games folder and this program's desktop
    // entry, as a regular file, under share/applications beside that folder. Each portable row
    // breaks one of these conditions, so a looser check fails on a named row.
    struct {
        const char* what;
        const char* program;       // below dir
        const char* desktop_entry; // below dir; null: none
        bool installed;
    } cases[] = {
        {"cmake --install prefix", "prefix/bin/halvex", "prefix/share/applications/org.halvex.Halvex.desktop", true},
        {"Debian games folder", "usr/games/halvex", "usr/share/applications/org.halvex.Halvex.desktop", true},
        {"bin without the desktop entry", "prefix/bin/halvex", nullptr, false},
        {"another program's entry", "prefix/bin/halvex", "prefix/share/applications/org.other.App.desktop", false},
        {"build folder", "build/app/halvex", "build/share/applications/org.halvex.Halvex.desktop", false},
        {"a copy beside an installed tree", "prefix/halvex", "prefix/share/applications/org.halvex.Halvex.desktop",
         false},
        {"an entry that is a folder", "prefix/bin/halvex", "prefix/share/applications/org.halvex.Halvex.desktop/x",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path case_dir = dir / "case";
        // Only the folder that would hold the program is made; no program file is needed, because
        // the choice works from the path.
        fs::create_directories((case_dir / c.program).parent_path());
        if (c.desktop_entry) {
            // For the row whose entry ends in "/x", this makes a folder with the desktop entry's
            // own name, which must not count as the entry.
            fs::create_directories((case_dir / c.desktop_entry).parent_path());
            std::ofstream(case_dir / c.desktop_entry) << "[Desktop Entry]\n";
        }
        fake.program_path = (case_dir / c.program).string();
        fake.user_data_folder = (dir / "local").string();
        fake.user_pictures_folder = (dir / "Pictures").string();
        // Stale text is put in first so that the empty result of a portable row proves the call
        // cleared both globals, not that they were never set.
        data_folder = pictures_folder = "left from before";
        choose_file_folders();
        EXPECT_EQ(installed_program_folder((case_dir / c.program).parent_path().string()), c.installed);
        // The data folder gets a "Halvex" folder of its own below the user's, while the pictures
        // folder is used as it stands. Empty is the portable answer.
        EXPECT_EQ(data_folder, c.installed ? (dir / "local" / "Halvex").string() : "");
        EXPECT_EQ(pictures_folder, c.installed ? fake.user_pictures_folder : "");
        // The test of writing leaves nothing behind the program.
        EXPECT_FALSE(fs::exists((case_dir / c.program).parent_path() / "halvex-write-test.tmp"));
        // Rows share this folder, so it must go before the next one: the desktop entry left by the
        // first row would make "bin without the desktop entry" look installed.
        fs::remove_all(case_dir);
        fs::remove_all(dir / "local");
    }
}

TEST_F(folders, UnwritableProgramFolderUsesTheOsRecordOfTheUsersFolders) {
    unwritable_program();
    fake.user_data_folder = (dir / "AppData" / "Local").string();
    fake.user_pictures_folder = (dir / "Pictures").string();
    choose_file_folders();
    EXPECT_EQ(data_folder, (dir / "AppData" / "Local" / "Halvex").string());
    EXPECT_EQ(pictures_folder, fake.user_pictures_folder);
    // The data folder is made at once, for the lattice file; the pictures
    // folder only when a screenshot is saved.
    EXPECT_TRUE(fs::is_directory(data_folder));
    EXPECT_FALSE(fs::exists(pictures_folder));
    // Trying whether the program's folder can be written must not create it.
    EXPECT_FALSE(fs::exists(dir / "no such folder"));
}

TEST(MakeFolder, MakesParentsAndRefusesAFile) {
    fs::path dir = make_scratch_folder("halvex_make_folder_");
    std::string why;
    EXPECT_TRUE(make_folder((dir / "a" / "b").string(), &why));
    EXPECT_TRUE(fs::is_directory(dir / "a" / "b"));
    EXPECT_TRUE(make_folder((dir / "a").string(), &why));  // already there
    std::ofstream(dir / "file") << "x";
    EXPECT_FALSE(make_folder((dir / "file").string(), &why));
    EXPECT_FALSE(why.empty());
    // A parent that is a regular file cannot hold a folder, so this fails too, and the check after
    // it shows that the refused calls left the file in place.
    EXPECT_FALSE(make_folder((dir / "file" / "below").string(), &why));
    EXPECT_TRUE(fs::is_regular_file(dir / "file"));
#ifndef _WIN32
    // A link to a folder that is gone says so, not "File exists".
    fs::create_symlink(dir / "gone", dir / "Pictures");
    EXPECT_FALSE(make_folder((dir / "Pictures").string(), &why));
    EXPECT_EQ(why, "a link to " + (dir / "gone").string() + ", which does not exist");
    EXPECT_FALSE(fs::exists(dir / "gone"));
#endif
    fs::remove_all(dir);
}

#ifndef _WIN32
// Sets or unsets environment variables for one test and puts them back.
struct scoped_env {
    // One entry for each call of set, in call order; nullopt records that the variable was unset,
    // which differs from being empty.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        // The old value is copied before the change, since the pointer from getenv may not survive
        // setenv or unsetenv.
        saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~scoped_env() {
        // Newest first, because a name may be set twice. If XDG_DATA_HOME is unset and then given
        // a path, saved holds the original value and then nullopt; going backwards ends on the
        // original, while going forwards would leave it unset.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }
};

TEST_F(folders, WithoutAnOsRecordTheXdgRulesApply) {
    unwritable_program();
    fs::path home = dir / "home";
    fs::create_directories(home / ".config");
    std::ofstream(home / ".config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    scoped_env env;
    env.set("HOME", home.c_str());
    // Values from the tester's own session would take precedence over the scratch HOME, so both
    // XDG variables are removed.
    env.set("XDG_DATA_HOME", nullptr);
    env.set("XDG_CONFIG_HOME", nullptr);
    choose_file_folders();
    // Under the XDG rules the folder is lower-case "halvex", unlike the "Halvex" used below a
    // folder from the OS record.
    EXPECT_EQ(data_folder, (home / ".local/share/halvex").string());
    EXPECT_TRUE(fs::is_directory(data_folder));
    EXPECT_EQ(pictures_folder, (home / "Bilder").string());

    env.set("XDG_DATA_HOME", (dir / "data").c_str());
    // The file in home/.config still names Bilder, but it is no longer the one consulted, so the
    // pictures folder falls back to Pictures below HOME.
    env.set("XDG_CONFIG_HOME", (dir / "config").c_str());  // no user-dirs.dirs there
    choose_file_folders();
    EXPECT_EQ(data_folder, (dir / "data" / "halvex").string());
    EXPECT_EQ(pictures_folder, (home / "Pictures").string());
}

TEST_F(folders, WithoutHomeTheProgramFolderStaysAndNothingIsWrittenElsewhere) {
    unwritable_program();
    scoped_env env;
    env.set("HOME", nullptr);
    env.set("XDG_DATA_HOME", nullptr);
    env.set("XDG_CONFIG_HOME", nullptr);
    choose_file_folders();
    // The fallback is the program folder's full path, not the empty string a writable portable
    // copy gets.
    EXPECT_EQ(data_folder, (dir / "no such folder").string());
    EXPECT_EQ(pictures_folder, (dir / "no such folder").string());
    // An empty scratch folder shows that the fallback did not create the missing program folder
    // either.
    EXPECT_TRUE(fs::is_empty(dir));
}
#endif

}  // namespace
