// The latency pane on a real window: its line while the zones are counted
// and after, its picture read back (the series, the bound lines and the
// unreadable marks in their colours), and the zone under the real pointer.
#include "latency_graph.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code_page_text.h"
#include "control_fixture.h"
#include "latency_plot.h"
#include "settings_store.h"
#include "user_locale.h"

namespace {

TLatencyZone Zone(int64_t firstLba, int64_t median, int64_t p99, int64_t max, int32_t unreadable = 0) {
    TLatencyZone zone;
    zone.Records = 100;
    zone.FirstLba = firstLba;
    zone.LastLba = firstLba + 99 * 256;
    zone.Unreadable = unreadable;
    zone.HasTimes = unreadable < zone.Records;
    if (zone.HasTimes) zone.MedianTime = median, zone.P99Time = p99, zone.MaxTime = max;
    return zone;
}

// Fast, a slow band, every block unreadable, three unreadable.
const std::vector<TLatencyZone> Zones = {Zone(0, 1000, 20000, 400000), Zone(25600, 100000, 200000, 800000),
                                         Zone(51200, 0, 0, 0, 100), Zone(76800, 1500, 25000, 450000, 3)};

class LatencyGraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCategories();
        // At its place and size in the main dialog.
        dialog = CreateDialogWithControl(LATENCYGRAPH_CLASS, 1004, WS_VISIBLE, WS_EX_CLIENTEDGE, 4, 224, 300, 87);
        graph = GetDlgItem(dialog, 1004);
        SendMessageW(graph, LATENCYGRAPH_SETSCHEME, 0, LPARAM(&Settings.Scheme));
    }
    void TearDown() override { DestroyWindow(dialog); }

    std::wstring Line() const { return WideWindowText(graph); }
    // The plot as the pane lays it out: its client and the dialog font's line.
    TPlotArea Area() const {
        RECT client = {};
        GetClientRect(graph, &client);
        const HDC dc = GetDC(graph);
        const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
        TEXTMETRICW metrics = {};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        ReleaseDC(graph, dc);
        return LatencyPlotArea(client.right, client.bottom, metrics.tmHeight);
    }
    COLORREF Pixel(int x, int y) const {
        const HDC dc = GetDC(graph);
        const COLORREF color = GetPixel(dc, x, y);
        ReleaseDC(graph, dc);
        return color;
    }
    void Repaint() const {
        InvalidateRect(graph, nullptr, FALSE);
        UpdateWindow(graph);
        GdiFlush();
    }

    HWND dialog = nullptr, graph = nullptr;
};

TEST_F(LatencyGraphTest, CountingUntilTheZonesComeThenTheirCount) {
    EXPECT_EQ(Line(), L"Подсчёт…");
    SendMessageW(graph, LATENCYGRAPH_SETZONES, 0, LPARAM(&Zones));
    EXPECT_EQ(Line(), L"Зон: 4, записей в зоне: 100; наведите указатель на зону");
    const std::vector<TLatencyZone> none;
    SendMessageW(graph, LATENCYGRAPH_SETZONES, 0, LPARAM(&none));
    EXPECT_EQ(Line(), L"Нет записей");
    SendMessageW(graph, LATENCYGRAPH_SETZONES, 0, 0);
    EXPECT_EQ(Line(), L"Подсчёт…");
    EXPECT_EQ(HoveredZoneOf(graph), -1);
}

TEST_F(LatencyGraphTest, TheSeriesTheBoundsAndTheUnreadableMarksInTheirColours) {
    SendMessageW(graph, LATENCYGRAPH_SETZONES, 0, LPARAM(&Zones));
    Repaint();
    const TPlotArea area = Area();
    const TLatencyPlot plot = PlotLatency(Zones, Settings.Scheme.Bounds, area);
    for (int series = 0; series < ZoneSeriesCount; ++series)
        for (const std::vector<TPlotPoint>& run : plot.Runs[series])
            for (const TPlotPoint& point : run)
                EXPECT_EQ(Pixel(point.X, point.Y), ZoneSeriesColors[series])
                    << "series " << series << " at " << point.X;
    // The zone of only unreadable blocks breaks every line: nothing of the series in its column.
    const int deadX = ZoneMiddleX(area, 2, Zones.size());
    for (int y = area.Top; y < area.Top + area.Height; ++y)
        for (uint32_t color : ZoneSeriesColors) ASSERT_NE(Pixel(deadX, y), color) << "at row " << y;
    // Dotted bound lines, each in its category's colour.
    for (int c = 0; c < CategoryCount - 1; ++c) {
        int dots = 0;
        for (int x = area.Left; x < area.Left + area.Width; ++x)
            dots += Pixel(x, plot.BoundY[c]) == Settings.Scheme.Colors[size_t(c)];
        EXPECT_GT(dots, area.Width / 5) << "bound " << c;
    }
    const int markY = area.Top + area.Height + 4;
    ASSERT_EQ(plot.Unreadable.size(), 2u);
    EXPECT_EQ(Pixel((plot.Unreadable[0].Left + plot.Unreadable[0].Right) / 2, markY), UnreadableZoneColor);
    EXPECT_EQ(Pixel((plot.Unreadable[1].Left + plot.Unreadable[1].Right) / 2, markY), PartlyUnreadableZoneColor);
    EXPECT_EQ(Pixel(ZoneMiddleX(area, 0, Zones.size()), markY), RGB(255, 255, 255))
        << "no mark without unreadable blocks";
}

TEST_F(LatencyGraphTest, TheRealPointerNamesTheZoneUnderIt) {
    SendMessageW(graph, LATENCYGRAPH_SETZONES, 0, LPARAM(&Zones));
    SetForegroundWindow(dialog);
    const TPlotArea area = Area();
    const std::wstring separator = WideFrom(UserDecimalSeparator(), CP_ACP);
    for (size_t zone : {size_t(1), size_t(2), size_t(3), size_t(0)}) {
        MovePointerTo(graph, ZoneMiddleX(area, zone, Zones.size()), area.Top + area.Height / 2);
        EXPECT_TRUE(WaitUntil([&] { return HoveredZoneOf(graph) == int32_t(zone); })) << zone;
        EXPECT_EQ(Line(), ZoneFiguresText(Zones[zone], separator));
    }
    EXPECT_NE(Line().find(L"LBA 0\u201325344: медиана 1"), std::string::npos) << "the first zone's LBAs and median";
    // Off the pane: no zone is named.
    MovePointerTo(dialog, 1, 1);
    EXPECT_TRUE(WaitUntil([&] { return HoveredZoneOf(graph) == -1; }));
    EXPECT_EQ(Line(), L"Зон: 4, записей в зоне: 100; наведите указатель на зону");
}

}  // namespace
