#include "model/RandomIndex.h"

#include <QTest>

#include <array>

class RandomIndexTest final : public QObject {
    Q_OBJECT

private slots:
    void oneChoiceIsAlwaysZero()
    {
        for (int i = 0; i < 1000; ++i)
            QCOMPARE(randomIndex(1), 0u);
    }

    // Pearson's chi-square over seven buckets; 53.34 is the quantile for six degrees of freedom that
    // a fair generator exceeds once in a billion runs, so the suite never fails by chance, while a
    // generator that favours one bucket by a tenth still lands at twice that.
    void smallRangeIsUniform()
    {
        constexpr int buckets = 7;
        constexpr int draws = 70000;
        std::array<int, buckets> counts {};
        for (int i = 0; i < draws; ++i) {
            const auto index = randomIndex(buckets);
            QVERIFY(index < buckets);
            ++counts[index];
        }
        double chiSquare = 0;
        const double expected = double(draws) / buckets;
        for (int count : counts)
            chiSquare += (count - expected) * (count - expected) / expected;
        QVERIFY2(chiSquare < 53.34, qPrintable(QString("chi-square %1").arg(chiSquare)));
    }

    // With n = 3 * 2^62 a modulo of a 64-bit draw would land in the lowest third twice as often
    // as it should (one half instead of one third).
    void largeRangeHasNoModuloBias()
    {
        constexpr std::uint64_t n = 3ull << 62;
        constexpr int draws = 30000;
        int lowThird = 0;
        for (int i = 0; i < draws; ++i) {
            const auto index = randomIndex(n);
            QVERIFY(index < n);
            lowThird += index < (1ull << 62) ? 1 : 0;
        }
        const double fraction = double(lowThird) / draws;
        QVERIFY2(std::abs(fraction - 1.0 / 3.0) < 0.02, qPrintable(QString("fraction %1").arg(fraction)));
    }
};

QTEST_GUILESS_MAIN(RandomIndexTest)
#include "RandomIndexTest.moc"
