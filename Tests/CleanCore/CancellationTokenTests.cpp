/*
 * Checks how a stop request travels from a source to its tokens.
 */
#include "CancellationToken.h"

#include <gtest/gtest.h>

using namespace CleanCore;

TEST(StopToken, DefaultTokenIsNeverCancelled)
{
    StopToken token;
    EXPECT_FALSE(token.isCancelled());
    EXPECT_NO_THROW(token.checkCancellation());
}

TEST(StopToken, RequestReachesEveryCopyOfTheToken)
{
    StopSource source;
    StopToken a = source.token();
    // Copied before the stop is requested, so its later throw shows state shared with the source.
    StopToken b = a;
    EXPECT_NO_THROW(b.checkCancellation());
    source.requestStop();
    EXPECT_TRUE(a.isCancelled());
    EXPECT_THROW(b.checkCancellation(), CancellationError);
}
