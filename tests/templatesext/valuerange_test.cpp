/*
 * Pins down the pure range arithmetic, without an engine: a value becomes a position from 0 to 1,
 * a position becomes a visual one, and values snap to steps.
 */
#include <zvireovaluerange.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace R = ZVireoValueRange;

TEST(TemplatesExtValueRange, PositionAndVisualPosition)
{
    struct Case {
        double value, from, to, position;
    };
    // A downward range divides two negative spans: (30 - 100) / (0 - 100) = 0.7. An empty range
    // and a NaN both give 0.
    const Case cases[] = {
        {0.25, 0, 1, 0.25}, {50, 0, 100, 0.5}, {150, 0, 100, 1},  {-5, 0, 100, 0},
        {30, 100, 0, 0.7},  {5, 5, 5, 0},      {std::nan(""), 0, 1, 0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(R::position(c.value, c.from, c.to), c.position) << c.value << " in " << c.from << ".." << c.to;
    EXPECT_DOUBLE_EQ(R::visualPosition(0.25, true, false), 0.25);
    EXPECT_DOUBLE_EQ(R::visualPosition(0.25, true, true), 0.75);
    EXPECT_DOUBLE_EQ(R::visualPosition(0.25, false, false), 0.75);
    // Vertical positions are always flipped, so mirroring changes nothing.
    EXPECT_DOUBLE_EQ(R::visualPosition(0.25, false, true), 0.75);
}

TEST(TemplatesExtValueRange, SnapToWholeStepsFromFrom)
{
    EXPECT_DOUBLE_EQ(R::snap(0.34, 0, 1, 0.1), 0.30000000000000004);  // 3 steps of 0.1
    EXPECT_DOUBLE_EQ(R::snap(17, 0, 100, 10), 20);
    EXPECT_DOUBLE_EQ(R::snap(14.9, 0, 100, 10), 10);
    EXPECT_DOUBLE_EQ(R::snap(7, 2, 12, 5), 7);       // steps from `from`
    // 9.8 steps round to 10, which makes 100 and is cut to 99.
    EXPECT_DOUBLE_EQ(R::snap(98, 0, 99, 10), 99);     // held in the range
    // 37 / 25 = 1.48 rounds to one step down from 100.
    EXPECT_DOUBLE_EQ(R::snap(63, 100, 0, 25), 75);    // a downward range steps downwards
    EXPECT_DOUBLE_EQ(R::snap(0.37, 0, 1, 0), 0.37);   // no step: no snapping
    EXPECT_DOUBLE_EQ(R::snap(0.37, 0, 1, -1), 0.37);
    EXPECT_DOUBLE_EQ(R::snap(0.37, 0, 1, std::numeric_limits<double>::infinity()), 0.37);
    EXPECT_DOUBLE_EQ(R::snapPosition(0.26, 0, 100, 25), 0.25);
}
