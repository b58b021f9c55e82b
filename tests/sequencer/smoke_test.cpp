/*
 * Checks that sizing a timeline to 4 by 4 gives a 16-pixel screen.
 */
#include <gtest/gtest.h>
#include "sequencer/timeline.h"
TEST(Smoke, Builds) { Timeline t; t.setSize(4, 4); EXPECT_EQ(t.screen.count, 16); }
