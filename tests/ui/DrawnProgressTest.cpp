// The progress bar of CREATE CUBE is told of every footprint cell but passes
// on only the values that change what it draws. Its shortcut over the values
// that cannot change anything must pass on exactly what comparing the drawn
// state at every value would.
#include <gtest/gtest.h>

#include <QProgressBar>

#include <vector>

#include "tests/ui/GridMapTestApp.h"
#include "ui/DrawnProgress.h"

namespace velkar::ui {
namespace {

// The values a bar `width` pixels long passes on for 0 ... maximum, and those
// that comparing the drawn pixels and percent at each value would pass on.
std::pair<std::vector<int>, std::vector<int>> PassedOn(int maximum, int width, bool text) {
    test::GridMapTestApp();
    QProgressBar bar;
    bar.resize(width, 20);
    bar.setTextVisible(text);
    DrawnProgress progress(&bar, maximum);
    std::vector<int> passed;
    QObject::connect(&bar, &QProgressBar::valueChanged, [&](int v) { passed.push_back(v); });
    for (int v = 0; v <= maximum; ++v) progress.advance(v);

    std::vector<int> expected;
    const std::int64_t length = width, top = std::max(maximum, 1);
    auto drawn = [&](std::int64_t v) { return std::pair{v * length / top, text ? v * 100 / top : 0}; };
    auto shown = drawn(0);
    for (int v = 0; v <= maximum; ++v)
        if (drawn(v) != shown || v == maximum) {
            shown = drawn(v);
            if (v != 0) expected.push_back(v);
        }
    return {passed, expected};
}

TEST(DrawnProgress, PassesOnTheValuesThatChangeWhatTheBarDraws) {
    struct Case {
        int maximum, width;
        bool text;
    };
    for (const Case c :
         {Case{1, 100, true}, Case{7, 100, true}, Case{100, 100, true}, Case{250'000, 301, true},
          Case{250'000, 301, false}, Case{99'999, 7, false}, Case{1'000'003, 1000, true}, Case{3, 1, false}}) {
        const auto [passed, expected] = PassedOn(c.maximum, c.width, c.text);
        EXPECT_EQ(passed, expected) << c.maximum << " over " << c.width << " pixels";
    }
}

TEST(DrawnProgress, AValueGoingBackIsStillDrawn) {
    test::GridMapTestApp();
    QProgressBar bar;
    bar.resize(100, 20);
    DrawnProgress progress(&bar, 1000);
    progress.advance(900);
    progress.advance(100);
    EXPECT_EQ(bar.value(), 100);
    progress.advance(1000);
    EXPECT_EQ(bar.value(), 1000);
}

} // namespace
} // namespace velkar::ui
