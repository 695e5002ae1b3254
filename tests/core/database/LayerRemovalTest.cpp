/*
 * Checks that removing a layer by moment, type and value takes off a single row, the match with
 * the lowest created_at, and that a difference in type or value removes nothing. The tests share
 * four seeded rows and read the survivors back in created_at order.
 */
#include <gmock/gmock.h>

#include "StorageFixture.h"

namespace vantorel {
namespace {

class LayerRemoval : public test::StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        insertMoment("M", "G1", 0, 1000);
        test::execute(file_, "INSERT INTO labels (label_id, tag_id, label_type, timestamp_ms, value, created_at) VALUES "
                             "('newer', 'M', 'Result', 0, 'Made', 20), ('older', 'M', 'Result', 0, 'Made', 10), "
                             "('missed', 'M', 'Result', 0, 'Missed', 5), ('bare', 'M', 'Player', 0, NULL, 1)");
    }
    std::vector<std::string> remaining() { return strings("SELECT label_id FROM labels ORDER BY created_at"); }
};

TEST_F(LayerRemoval, TakesOnlyTheOldestMatchingLayerOff) {
    db().removeLayer("M", "Result", "Made");
    EXPECT_THAT(remaining(), ::testing::ElementsAre("bare", "missed", "newer"));
}

TEST_F(LayerRemoval, ALayerWithoutTheValueOrOfAnotherTypeNeverMatches) {
    db().removeLayer("M", "Result", "Blocked");
    // The row 'bare' holds NULL, which must not be matched by an empty string.
    db().removeLayer("M", "Player", "");
    db().removeLayer("M", "Outcome", "Made");
    EXPECT_THAT(remaining(), ::testing::ElementsAre("bare", "missed", "older", "newer"));
}

} // namespace
} // namespace vantorel
