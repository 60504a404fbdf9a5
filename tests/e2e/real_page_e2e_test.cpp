// The real editor page in the real browser: it loads from the bundle, draws its
// controls once the description arrives, turns a drag with the pointer into a
// gesture the host records, and redraws a control when the host sets its value.

#include "e2e_fixture.h"
#include "page_geometry.h"

#include <cstdlib>
#include <sstream>

namespace cranzel::test {
namespace {

struct Knob {
    int x = 0, y = 0, radius = 0;
};

// A knob at 50 %: its lit half runs from the lower left through 9 o'clock to 12
// o'clock, so the lit pixels' left edge is one radius left of the centre and their
// top edge one radius above it.
Knob FindHalfLitKnob(const ScreenImage& image, int column) {
    const PixelRect band = RingBand(column);
    const PixelRect lit = image.Bounds(Lit, band);
    Knob knob;
    knob.x = band.x + band.width / 2;
    knob.radius = knob.x - lit.x;
    knob.y = lit.y + knob.radius;
    return knob;
}

// Lit pixels on the knob itself, not on the focus outline drawn around it once clicked.
int LitOnKnob(const ScreenImage& image, const Knob& knob) {
    const int inner = knob.radius - 3;
    int count = 0;
    for (int y = knob.y - inner; y <= knob.y + inner; ++y)
        for (int x = knob.x - inner; x <= knob.x + inner; ++x)
            if (x >= 0 && y >= 0 && x < image.Width() && y < image.Height() &&
                (x - knob.x) * (x - knob.x) + (y - knob.y) * (y - knob.y) <= inner * inner && Lit(image.At(x, y)))
                ++count;
    return count;
}

std::vector<std::string> Split(const std::string& line) {
    std::istringstream words(line);
    std::vector<std::string> parts;
    for (std::string word; words >> word;) parts.push_back(word);
    return parts;
}

TEST_F(EditorEndToEnd, TheEditorPageShowsAndWorks) {
    ASSERT_TRUE(StartHost(RealPageBundle()));
    ASSERT_TRUE(host->Command("process 40").ok);
    ASSERT_TRUE(Open());
    ASSERT_TRUE(WaitForTitle([](const std::string& title) { return title == "CRANZEL"; })) << Title();

    // The description arrived: every control with a value above 0 lights its ring
    // (Gate Rate starts at 0).
    const auto litIn = [](const ScreenImage& image, int column) { return image.Count(Lit, RingBand(column)); };
    const ScreenImage loaded = Screenshot("loaded", [&](const ScreenImage& image) {
        return litIn(image, 0) > 500 && litIn(image, 1) > 500 && litIn(image, 3) > 500 && litIn(image, 4) > 500;
    });
    ASSERT_FALSE(loaded.Empty());
    for (int column : {0, 1, 3, 4}) EXPECT_GT(litIn(loaded, column), 500) << "control " << column << " is drawn";
    EXPECT_LT(litIn(loaded, 2), 50) << "Gate Rate at 0 lights nothing";

    // A drag upwards on Mix, with the pointer, as a user makes it.
    ASSERT_TRUE(x->HasXTest());
    const Knob mix = FindHalfLitKnob(loaded, 3);
    ASSERT_GT(mix.radius, 40) << "no knob found where Mix belongs";
    ASSERT_TRUE(host->Command("clear").ok);
    const auto browser = x->BrowserWindow(static_cast<Window>(host->Window()));
    ASSERT_NE(browser, 0u);
    x->Drag(browser, mix.x, mix.y, mix.x, mix.y - 60, 12);

    std::vector<std::string> events;
    x->WaitFor([&] {
        events = host->Command("events").lines;
        return !events.empty() && events.back() == "event end 3";
    });
    ASSERT_GE(events.size(), 3u) << "no gesture reached the host";
    EXPECT_EQ(events.front(), "event begin 3");
    EXPECT_EQ(events.back(), "event end 3");
    double last = 0.0;
    for (std::size_t i = 1; i + 1 < events.size(); ++i) {
        const auto parts = Split(events[i]);
        ASSERT_EQ(parts.size(), 4u) << events[i];
        EXPECT_EQ(parts[1], "perform");
        EXPECT_EQ(parts[2], "3");
        last = std::strtod(parts[3].c_str(), nullptr);
    }
    EXPECT_GT(last, 0.6) << "dragging up turns Mix up";
    const CommandResult value = host->Command("get 3");
    ASSERT_EQ(value.lines.size(), 1u);
    EXPECT_EQ(value.lines[0], "value 3 " + Split(events[events.size() - 2])[3]);

    // The host turns Mix down to 0: the page redraws the control without its lit ring.
    EXPECT_GT(LitOnKnob(loaded, mix), 500);
    ASSERT_TRUE(host->Command("set 3 0").ok);
    const ScreenImage turnedDown =
        Screenshot("mix-at-0", [&](const ScreenImage& image) { return LitOnKnob(image, mix) < 50; });
    EXPECT_LT(LitOnKnob(turnedDown, mix), 50);
    EXPECT_GT(litIn(turnedDown, 0), 500) << "the other controls stay as they were";
}

}  // namespace
}  // namespace cranzel::test
