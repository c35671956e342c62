// The committed pipeline outputs of the real progressiveMauve examples, checked
// against the plain models of pairCoords and spineTrace: the expected files are
// not just whatever the programs once printed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "orient_check.hpp"
#include "output.hpp"
#include "pair_model.hpp"
#include "trace.hpp"
#include "trace_model.hpp"

namespace {

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(RealExamples, ExpectedFilesFollowTheRules) {
    const std::filesystem::path dir = std::filesystem::path(TEST_DATA_DIR) / "expected";
    int checked = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        if (e.path().extension() != ".mauve") continue;
        const std::string mauve = slurp(e.path());
        const std::string homblk = slurp(std::filesystem::path(e.path()).replace_extension(".homblk"));
        const std::string listing = slurp(std::filesystem::path(e.path()).replace_extension(".listing"));
        EXPECT_EQ(spine::model::referenceHomBlk(mauve), homblk) << e.path();
        EXPECT_EQ(spine::model::modelTrace(homblk), listing) << e.path();
        std::string out, err;
        {
            spine::Output o(&out), er(&err);
            EXPECT_EQ(spine::trace::runOnBytes(homblk, "x", o, er), 0);
        }
        EXPECT_EQ(out, listing) << e.path();
        ++checked;
    }
    EXPECT_GE(checked, 29);  // the examples as aligned, and after orientation
}

// Every oriented example goes back through its map to the aligner's rows.
TEST(RealExamples, OrientedBackbonesMapBack) {
    const std::filesystem::path dir = std::filesystem::path(TEST_DATA_DIR) / "expected" / "oriented";
    const std::filesystem::path real = std::filesystem::path(TEST_DATA_DIR) / ".." / "examples" / "real";
    int checked = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        if (e.path().extension() != ".map") continue;
        const std::string name = e.path().stem().string();
        const std::string input = slurp(real / (name + ".backbone"));
        const std::string oriented = slurp(dir / (name + ".backbone"));
        EXPECT_EQ(spine::testing::checkOriented(input, oriented, slurp(e.path())), "") << name;
        ++checked;
    }
    EXPECT_EQ(checked, 14);
}
