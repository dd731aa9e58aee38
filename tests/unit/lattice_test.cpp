// The lattice: the bytes of the built-in file, reading it back, the reader's
// handling of bad text, the element lookup and the ring figures.
#include "app/lattice.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/gfx_opengl/files.h"
#include "unit/scratch_folder.h"

namespace {

// The length comes from default_lattice_text_size, so the copy doesn't depend on a terminating
// zero.
std::string built_in_text() {
    return std::string(reinterpret_cast<const char*>(default_lattice_text), default_lattice_text_size);
}

// Binary mode keeps CR LF intact on Windows, where text mode would turn it into LF and break the
// byte comparisons. A file that cannot be opened yields an empty string, so a missing file shows
// up as a failed comparison.
std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The reader replaces the global lattice tables, which outlive a test; a test that depends on
// their contents must load them first.
void read_text(const std::string& text) { read_lattice_text(text.data(), text.size()); }

// Runs a test in a fresh working directory and restores the old one after.
struct scratch_folder {
    // Members are initialised before the constructor body runs, so old_dir holds the directory
    // from before the switch.
    std::filesystem::path old_dir = std::filesystem::current_path();
    std::filesystem::path dir = make_scratch_folder("halvex_lattice_");
    scratch_folder() {
        std::filesystem::current_path(dir);
    }
    ~scratch_folder() {
        // Leave the folder before deleting it: Windows refuses to remove a process's current
        // directory.
        std::filesystem::current_path(old_dir);
        std::filesystem::remove_all(dir);
    }
};

beam_state beam_at(double distance) {
    beam_state beam{};
    beam.distance = distance;
    beam.quad_strength = 99;  // keys' value, to be replaced
    // Markers for "not touched": the zero-length lattice test expects both to survive locate_beam,
    // while the ring tests expect real values in their place.
    beam.component = -1;
    beam.component_remaining = 1e20;
    return beam;
}

}  // namespace

TEST(LatticeFile, BuiltInTextIsLaidOutInTabColumnsWithCrLf) {
    std::string text = built_in_text();
    ASSERT_EQ(text.size(), 1481u);
    // The embedded bytes are the data file's, unchanged by the build.
    std::filesystem::path data_file = std::filesystem::path(__FILE__).parent_path() / "../../data/orvel_sp.txt";
    // __FILE__ can be a relative path, depending on how the compiler was called. The read then
    // resolves against the working directory, so scratch_folder has to restore that directory for
    // this test to work in any order.
    EXPECT_EQ(text, read_bytes(data_file));
    ASSERT_EQ(text.substr(text.size() - 2), "\r\n");

    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        // This must be fatal. With end at npos, end + 2 wraps round to 1 and the loop would start
        // over without end.
        ASSERT_NE(end, std::string::npos);
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    ASSERT_EQ(lines.size(), 48u);
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        EXPECT_EQ(line.find_first_of("\r\n "), std::string::npos);
        // Fields start at columns 0, 16, 32 and 48 with tab stops every 8.
        size_t column = 0;
        std::vector<size_t> starts{0};
        for (size_t i = 0; i < line.size(); i++) {
            if (line[i] == '\t') {
                // A tab moves to the next multiple of 8. After "D1" the column is 2, so two tabs
                // lead to 8 and then 16; after the ten characters of "BQF1:HBF5D" one tab leads
                // straight to 16.
                column = (column / 8 + 1) * 8;
                // A field starts after the last tab of a run; a tab that ends the line starts
                // none.
                if (i + 1 < line.size() && line[i + 1] != '\t') starts.push_back(column);
                continue;
            }
            column++;
        }
        EXPECT_EQ(starts, (std::vector<size_t>{0, 16, 32, 48}));
        // One tab after a field of 8 or more characters, two after a shorter one.
        size_t pos = 0;
        for (int field = 0; field < 3; field++) {
            size_t tab = line.find('\t', pos);
            size_t width = tab - pos;
            size_t tabs = line.find_first_not_of('\t', tab) - tab;
            // Columns are 16 wide. A field of 8 to 15 characters has already passed the middle tab
            // stop and needs one tab; a shorter one needs a tab to reach that stop and another to
            // leave it.
            EXPECT_EQ(tabs, width >= 8 ? 1u : 2u) << "field " << field;
            pos = tab + tabs;
        }
    }
    EXPECT_EQ(lines[0], "BQF1:HBF5D\t.16\t\t.013610349\t.007026");
    EXPECT_EQ(lines[1], "BQF1:HBD6D\t.2\t\t-.001003050\t.001126");
    EXPECT_EQ(lines[3], "D1\t\t2.5494\t\t0\t\t0");
    EXPECT_EQ(lines[13], "D3\t\t0.09765\t\t0\t\t0");
    EXPECT_EQ(lines[37], "D5\t\t0.0315818\t0\t\t0");
    EXPECT_EQ(lines[44], "BQF2:HBF1D\t3.8\t\t.083780605\t.54264");
}

TEST(LatticeFile, StartUpWritesTheFileAndReadsBack48Elements) {
    scratch_folder folder;
    // Clears what an earlier test left, so the count of 48 below must come from load_lattice.
    lattice_count = 0;
    load_lattice();
    EXPECT_EQ(read_bytes(lattice_file_name), built_in_text());
    ASSERT_EQ(lattice_count, 48);
    EXPECT_NEAR(superperiod_length, 16.3362818, 1e-9);
    EXPECT_NEAR(superperiod_reciprocal * superperiod_length, 1.0, 1e-15);
    EXPECT_STREQ(lattice_name[0], "BQF1:HBF5D");
    EXPECT_STREQ(lattice_name[3], "D1");
    EXPECT_STREQ(lattice_name[47], "BQF2:HBF4D");
    EXPECT_DOUBLE_EQ(lattice_length[44], 3.8);
    // The stored strength is the file's gradient divided by the beam rigidity, here about 0.01102.
    EXPECT_DOUBLE_EQ(lattice_k[0], 0.013610349 / 1.235293713);
    // The file gives a bend angle in radians and the table keeps length / angle, here about 22.77.
    EXPECT_DOUBLE_EQ(lattice_radius[0], 0.16 / 0.007026);
    EXPECT_DOUBLE_EQ(lattice_k[32], -0.898445974 / 1.235293713);
    // A quadrupole slice with angle 0 is straight, whatever its gradient.
    EXPECT_NE(lattice_k[8], 0);
    EXPECT_EQ(lattice_radius[8], 0);
    // Length over radius gives the angle back. A radius of 0 marks a straight element and must be
    // skipped, or the division would give infinity. The sum, 0.62832, is a tenth of a full circle,
    // matching the ten superperiods of the ring.
    double angles = 0;
    for (int i = 0; i < lattice_count; i++)
        if (lattice_radius[i] != 0) angles += lattice_length[i] / lattice_radius[i];
    EXPECT_NEAR(angles, 0.62832, 1e-9);
}

TEST(LatticeFile, StartUpFallsBackToTheBuiltInTextWhenTheFileCannotBeWritten) {
    scratch_folder folder;
    // A folder of that name cannot be opened as a file, even with root rights.
    std::filesystem::create_directory(lattice_file_name);
    // Puts a one-element lattice in place first, so finding 48 elements later proves that
    // load_lattice replaced it.
    read_text("X 1 0 0");
    EXPECT_FALSE(write_default_lattice(lattice_file_name));
    EXPECT_FALSE(read_lattice("no_such_file.txt"));
    load_lattice();
    ASSERT_EQ(lattice_count, 48);
    EXPECT_STREQ(lattice_name[47], "BQF2:HBF4D");
    EXPECT_NEAR(superperiod_length, 16.3362818, 1e-9);
}

// An installed program writes into the user's data folder instead of its own;
// a data folder that cannot take the file (here one below a plain file, as
// when HOME holds a file of that name) leaves the built-in text in use and
// nothing written anywhere else.
TEST(LatticeFile, GoesIntoTheDataFolderAndFallsBackWhenItCannotBeWritten) {
    scratch_folder folder;
    std::filesystem::create_directories("data/halvex");
    data_folder = (folder.dir / "data" / "halvex").string();
    load_lattice();
    EXPECT_EQ(read_bytes(folder.dir / "data" / "halvex" / lattice_file_name), built_in_text());
    EXPECT_FALSE(std::filesystem::exists(lattice_file_name));

    // The temporary stream is destroyed at the end of this statement, which closes the file before
    // load_lattice runs.
    std::ofstream("home") << "a file";
    data_folder = (folder.dir / "home" / ".local" / "share" / "halvex").string();
    read_text("X 1 0 0");
    load_lattice();
    // data_folder is global; left set, it would send a later test's load_lattice to a folder that
    // has been removed.
    data_folder.clear();
    EXPECT_EQ(lattice_count, 48);
    EXPECT_STREQ(lattice_name[47], "BQF2:HBF4D");
    EXPECT_FALSE(std::filesystem::exists(lattice_file_name));
    EXPECT_EQ(read_bytes(folder.dir / "home"), "a file");
}

TEST(LatticeReader, BadTextKeepsTheRecordsBeforeTheFault) {
    struct bad_case {
        const char* what;
        std::string text;
        int count;
    };
    // A record is a name, length, gradient and angle. Reading stops at the first faulty record, so
    // in "word for a number" the well-formed C after B is not read and the count stays 1.
    const bad_case cases[] = {
        {"empty", "", 0},
        {"whitespace only", " \r\n\t\v\f ", 0},
        {"name without numbers", "A 1 0 0\r\nB", 1},
        {"three numbers short", "A 1 0 0 B 2 0", 1},
        {"word for a number", "A 1 0 0\r\nB x 0 0\r\nC 1 0 0\r\n", 1},
        {"trailing junk on a number", "A 1.5abc 0 0", 0},
        {"negative length", "A 1 0 0 B -1 0 0", 1},
        {"not a number", "A nan 0 0", 0},
        {"infinite gradient", "A 1 inf 0", 0},
        {"out of range", "A 1 0 1e999", 0},
        {"hexadecimal", "A 0x10 0 0", 0},
        {"free-form whitespace", "A\n1\n\n0.5 \t .25\vB\f2 +1 -0", 2},
        {"no final line end", "A 1 0 0\r\nB 2 0 0", 2},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.what);
        read_text(c.text);
        EXPECT_EQ(lattice_count, c.count);
        // The length of a rejected record must not leak into the total: "A 1 0 0 B 2 0" has to
        // give 1, not 3.
        double sum = 0;
        for (int i = 0; i < lattice_count; i++) sum += lattice_length[i];
        EXPECT_EQ(superperiod_length, sum);
    }
    // A has length 1, gradient 0.5 and angle .25, hence radius 1 / .25 = 4; B has length 2,
    // gradient 1 and angle -0.
    read_text("A\n1\n\n0.5 \t .25\vB\f2 +1 -0");
    EXPECT_DOUBLE_EQ(lattice_radius[0], 4.0);
    EXPECT_DOUBLE_EQ(lattice_k[1], 1 / beam_rigidity);
    EXPECT_EQ(lattice_radius[1], 0);  // -0 is a zero angle
}

TEST(LatticeReader, StopsAt500RecordsAndCutsLongNames) {
    std::string text;
    // Appended piece by piece: GCC 12 at -O3 sees an overlap that is not there
    // in "E" + std::to_string(i) + ... (a -Wrestrict false positive).
    for (int i = 0; i < 600; i++) {
        text += 'E';
        text += std::to_string(i);
        text += " 0.5 0 0\n";
    }
    read_text(text);
    ASSERT_EQ(lattice_count, 500);
    EXPECT_STREQ(lattice_name[499], "E499");
    // 500 records of 0.5 make 250; the 100 surplus records add nothing.
    EXPECT_DOUBLE_EQ(superperiod_length, 250.0);

    // The 26-letter name is cut to 15 characters, but its tail must still be consumed as part of
    // the name. Otherwise it would be taken for the length and SHORT would not be reached.
    read_text("ABCDEFGHIJKLMNOPQRSTUVWXYZ 1 2 0.5 SHORT 3 0 0");
    ASSERT_EQ(lattice_count, 2);
    EXPECT_STREQ(lattice_name[0], "ABCDEFGHIJKLMNO");
    EXPECT_DOUBLE_EQ(lattice_radius[0], 2.0);
    EXPECT_STREQ(lattice_name[1], "SHORT");
    EXPECT_DOUBLE_EQ(lattice_length[1], 3.0);
}

TEST(LatticeReader, AnEmptyOrZeroLengthLatticeIsHarmlessInLatticeMode) {
    for (const char* text : {"", "A 0 1 0 B 0 0 0"}) {
        SCOPED_TRACE(text);
        read_text(text);
        EXPECT_EQ(superperiod_length, 0);
        // The reciprocal is 0 rather than infinity, which lets the ring figures below come out as
        // 0 and 1 instead of NaN.
        EXPECT_EQ(superperiod_reciprocal, 0);
        beam_state beam = beam_at(12.5);
        // Set beforehand so that the false below shows locate_beam cleared it.
        beam.bend_active = true;
        locate_beam(&beam);
        EXPECT_EQ(beam.component, -1);
        EXPECT_EQ(beam.component_remaining, 1e20);
        EXPECT_FALSE(beam.bend_active);
        EXPECT_EQ(beam.quad_strength, 0);
        EXPECT_EQ(distance_around_ring(12.5), 0);
        EXPECT_EQ(superperiod_number(12.5), 1);
    }
    // The loop ended with two zero-length elements loaded; the lookup result of -1 needs an empty
    // table.
    read_text("");
    EXPECT_EQ(find_component(0).index, -1);
}

class RingModel : public ::testing::Test {
protected:
    // Runs before each ring test, since the reader tests leave their own small lattices in the
    // globals.
    void SetUp() override { read_lattice_text(reinterpret_cast<const char*>(default_lattice_text), default_lattice_text_size); }
};

TEST_F(RingModel, BoundariesBelongToTheLaterElement) {
    component_position start = find_component(0);
    EXPECT_EQ(start.index, 0);
    EXPECT_DOUBLE_EQ(start.remaining, 0.16);

    double sum = 0;
    // Stops one short: the end of the last element has no later neighbour, and the next test
    // covers it.
    for (int i = 0; i + 1 < lattice_count; i++) {
        sum += lattice_length[i];
        component_position at = find_component(sum);
        ASSERT_EQ(at.index, i + 1) << "boundary after element " << i;
        EXPECT_NEAR(at.remaining, lattice_length[i + 1], 1e-12);
        // nextafter gives the closest double below the boundary, which must still belong to
        // element i.
        component_position before = find_component(std::nextafter(sum, 0.0));
        EXPECT_EQ(before.index, i);
    }
}

TEST_F(RingModel, PositionsAtOrPastTheEndPickTheLastElement) {
    for (double p : {superperiod_length, superperiod_length + 1e-9, 1e9}) {
        component_position at = find_component(p);
        EXPECT_EQ(at.index, lattice_count - 1);
        EXPECT_EQ(at.remaining, 0);
    }
}

TEST_F(RingModel, DistanceFiguresAndLookupAlongTheRing) {
    beam_state beam = beam_at(0);
    locate_beam(&beam);
    EXPECT_EQ(beam.component, 0);
    EXPECT_DOUBLE_EQ(beam.component_remaining, 0.16);
    EXPECT_TRUE(beam.bend_active);
    EXPECT_EQ(beam.quad_strength, lattice_k[0]);
    EXPECT_EQ(superperiod_number(0), 1);

    // Three whole superperiods plus 1. The first three elements cover 0.39 and D1 runs on to
    // 2.9394, so position 1 lies in element 3 with 1.9394 left.
    double distance = 16.3362818 * 3 + 1;
    beam = beam_at(distance);
    locate_beam(&beam);
    EXPECT_EQ(beam.component, 3);
    EXPECT_STREQ(lattice_name[beam.component], "D1");
    EXPECT_NEAR(beam.component_remaining, 0.39 + 2.5494 - 1, 1e-9);
    EXPECT_FALSE(beam.bend_active);
    EXPECT_EQ(beam.quad_strength, 0);
    EXPECT_EQ(superperiod_number(distance), 4);
    // 3 x 16.3362818 + 1 = 50.0088454, still within the first turn, so nothing is subtracted.
    EXPECT_NEAR(distance_around_ring(distance), 50.0088454, 1e-9);

    // A quadrupole slice: lattice gradient, no bend.
    beam = beam_at(0.39 + 2.5494 + 0.01);
    locate_beam(&beam);
    EXPECT_EQ(beam.component, 4);
    EXPECT_EQ(beam.quad_strength, -0.098256208 / beam_rigidity);
    EXPECT_FALSE(beam.bend_active);

    // The tenth superperiod, then round to the first again.
    EXPECT_EQ(superperiod_number(16.3362818 * 9 + 0.5), 10);
    // One turn is 163.362818, so 163.862818 is back in the first superperiod, 0.5 from the start.
    EXPECT_EQ(superperiod_number(16.3362818 * 10 + 0.5), 1);
    EXPECT_NEAR(distance_around_ring(16.3362818 * 10 + 0.5), 0.5, 1e-9);
}
