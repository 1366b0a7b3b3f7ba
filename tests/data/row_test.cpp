/*
 * Pins Row's column order, replacement in place, and null for a missing name.
 */
#include "data/row.h"
#include <gtest/gtest.h>

TEST(Row, KeepsColumnOrderAndPlaceOnReplace) {
    Row r{{"b", 1}, {"a", 2}};
    r.set("c", 3);
    r.set("b", 9);
    EXPECT_EQ(r.keys(), (QStringList{"b", "a", "c"}));
    EXPECT_EQ(r.integer("b"), 9);
    EXPECT_TRUE(r.isNull("missing"));
}
