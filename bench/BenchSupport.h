#pragma once

#include <QString>

#include <algorithm>
#include <functional>
#include <vector>

namespace BenchSupport {

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Runs the contenders in turns, one warm-up turn first that does not count, then `rounds` turns in
// which the order rotates, so that a burst of load elsewhere on the machine hits every contender alike.
// Returns each contender's seconds per counted round, in the contenders' order.
inline std::vector<std::vector<double>> interleaved(
    int rounds, const std::vector<std::function<double()>> &contenders)
{
    std::vector<std::vector<double>> seconds(contenders.size());
    for (const auto &run : contenders)
        run();
    for (int round = 0; round < rounds; ++round) {
        for (size_t k = 0; k < contenders.size(); ++k) {
            const size_t which = (k + size_t(round)) % contenders.size();
            seconds[which].push_back(contenders[which]());
        }
    }
    return seconds;
}

// The median over rounds of a / b measured in the same round: robust to load that changes between rounds.
inline double medianRatio(const std::vector<double> &a, const std::vector<double> &b)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        ratios.push_back(a[i] / b[i]);
    return median(ratios);
}

// The whole number above zero in the environment variable `name`, else `fallback`.
inline int positiveFromEnvironment(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariable(name).toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

// Floats through QString::number: the C locale may be Russian once Qt has started, and printf would
// then write a decimal comma.
inline QByteArray number(double value, int decimals = 3)
{
    return QString::number(value, 'f', decimals).toUtf8();
}

} // namespace BenchSupport
