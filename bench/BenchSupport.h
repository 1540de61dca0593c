#pragma once

#include <functional>

namespace BenchSupport {

// Runs once to warm the caches, then keeps the fastest of the rounds (Outcome has a `seconds` member).
template <typename Outcome> Outcome bestOf(int rounds, const std::function<Outcome()> &run)
{
    run();
    Outcome result = run();
    for (int r = 1; r < rounds; ++r) {
        const Outcome o = run();
        if (o.seconds < result.seconds)
            result = o;
    }
    return result;
}

} // namespace BenchSupport
