#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "fuzz/AnalysisFuzzInput.h"
#include "import/AnalysisFileParser.h"
#include "testing/SourceTree.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The analysis-file fuzzer's corpus, read here the way the fuzzer reads it, under the sanitizers.
TEST(AnalysisFileCorpus, EveryFileGivesAResultOrARefusal) {
    size_t read = 0;
    for (const auto& entry : fs::directory_iterator(test::sourceRoot() / "tests/fuzz/corpus/analysis")) {
        SCOPED_TRACE(entry.path().filename().string());
        fuzz::readAsAnalysisFile(bytesOf(entry.path()));
        ++read;
    }
    EXPECT_GE(read, 8u);
    // Nested past the bound: refused before anything recurses over it.
    const auto deep = AnalysisFileParser::parseJSON(bytesOf(test::sourceRoot() / "tests/fuzz/corpus/analysis/deep.json"));
    ASSERT_FALSE(deep.has_value());
    EXPECT_EQ(deep.error().kind, AnalysisImportError::Kind::parsingFailed);
}

} // namespace
} // namespace vantorel
