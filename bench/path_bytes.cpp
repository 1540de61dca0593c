// The cost of byte-exact names: PathBytes::decoded and encoded against Qt's lossy QString::fromUtf8 and
// toUtf8, on the same non-ASCII names (ASCII names never reach either), rounds interleaved, medians.
#include "Platform/PathBytes.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

namespace {

std::string number(double value, int decimals = 2)
{
    return QString::number(value, 'f', decimals).toStdString();
}

// Takes its own copy, so sorting leaves the caller's rounds in order. The list must not be empty;
// with 15 values the result is the one at index 7, and an even count would give the upper of the
// middle two.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <typename Work> double secondsOf(const Work &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main()
{
    std::vector<QByteArray> names;
    // Two names per pass, one Cyrillic and one accented Latin, make 40000 in all.
    for (int i = 0; i < 20000; ++i) {
        names.push_back("Фотографии отпуска " + QByteArray::number(i) + ".jpg");
        names.push_back("café-" + QByteArray::number(i) + "-résumé.pdf");
    }
    // Decoded before any timing starts, so the encode loops pay for encoding alone.
    std::vector<QString> texts;
    for (const QByteArray &name : names)
        texts.push_back(QString::fromUtf8(name));

    constexpr int kRounds = 15;
    std::vector<double> qtDecode, ownDecode, qtEncode, ownEncode;
    // Adds up the result sizes, UTF-16 units when decoding and bytes when encoding; printing it at
    // the end keeps the timed conversions from being dropped as unused.
    qsizetype sink = 0;
    for (int round = 0; round < kRounds; ++round) {
        qtDecode.push_back(secondsOf([&] {
            for (const QByteArray &name : names)
                sink += QString::fromUtf8(name).size();
        }));
        ownDecode.push_back(secondsOf([&] {
            for (const QByteArray &name : names)
                sink += CleanCore::PathBytes::decoded(name).size();
        }));
        qtEncode.push_back(secondsOf([&] {
            for (const QString &text : texts)
                sink += text.toUtf8().size();
        }));
        ownEncode.push_back(secondsOf([&] {
            for (const QString &text : texts)
                sink += CleanCore::PathBytes::encoded(text).size();
        }));
    }
    // Turns a round's seconds into nanoseconds per name: 1e9 / 40000 is 25000, so a median of
    // 0.002 s prints as 50.0 ns.
    const double perName = 1e9 / double(names.size());
    // Each ratio divides the PathBytes median by Qt's, so above 1 means PathBytes is slower.
    std::cout << "names: " << names.size() << ", rounds: " << kRounds << " (interleaved, medians)\n"
              << "decode: QString::fromUtf8 " << number(median(qtDecode) * perName, 1) << " ns, PathBytes "
              << number(median(ownDecode) * perName, 1) << " ns, ratio "
              << number(median(ownDecode) / median(qtDecode)) << "\n"
              << "encode: QString::toUtf8 " << number(median(qtEncode) * perName, 1) << " ns, PathBytes "
              << number(median(ownEncode) * perName, 1) << " ns, ratio "
              << number(median(ownEncode) / median(qtEncode)) << "\n"
              << "(checksum " << sink << ")\n";
    return 0;
}
