/*
 * Checks that loadAnnotationsChecked tells a project without annotations from a read that failed.
 * It saves one row through the fixture's database, then compares a good read, an empty one and two
 * kinds of failure.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "StorageFixture.h"
#include "database/AnnotationRowsLoad.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

class AnnotationRowsLoad : public StorageTest {};

} // namespace

TEST_F(AnnotationRowsLoad, AFailedReadIsAnErrorAndNotAnEmptyList) {
    const nlohmann::json row{{"id", "A"},     {"angleId", "x"},     {"type", "arrow"},
                             {"data", "{}"}, {"startTimeMs", 100}, {"endTimeMs", 200}};
    ASSERT_TRUE(db().saveAnnotations({row}, "P"));
    // The ASSERT macros in this lambda return from the lambda only.
    printedBy([&] {
        const auto rows = loadAnnotationsChecked(db(), "P");
        ASSERT_TRUE(rows);
        EXPECT_EQ(rows->size(), 1u);
        // An unknown project is a success with no rows, not an error.
        EXPECT_TRUE(loadAnnotationsChecked(db(), "Q")->empty());

        DatabaseManager closed((dir_ / "never-opened.db").string());
        const auto unread = loadAnnotationsChecked(closed, "P");
        ASSERT_FALSE(unread);
        EXPECT_EQ(unread.error().kind, DatabaseError::Kind::noDatabase);

        // Renaming a column the query names makes preparing it fail while the connection stays
        // open. This goes last because it breaks later reads of the table.
        execute(file_, "ALTER TABLE annotations RENAME COLUMN annotation_data TO annotation_blob");
        const auto broken = loadAnnotationsChecked(db(), "P");
        ASSERT_FALSE(broken);
        EXPECT_EQ(broken.error().kind, DatabaseError::Kind::prepareFailed);
        EXPECT_TRUE(db().loadAnnotations("P").empty()); // the old call still reads failure as none
    });
}
