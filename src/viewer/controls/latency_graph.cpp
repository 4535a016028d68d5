// The latency pane: the plot that latency_plot.h lays out, drawn with GDI
// into a buffer the size of the client at each paint.
#include "latency_graph.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "code_page_text.h"
#include "latency_plot.h"
#include "user_locale.h"
#include "window_record.h"

const wchar_t* const LatencyCountingText = L"Подсчёт…";

// The empty case must leave first, because front() needs an element. The records per zone are
// those of the first zone.
std::wstring LatencyZonesText(const std::vector<TLatencyZone>& zones) {
    if (zones.empty()) return L"Нет записей";
    return L"Зон: " + std::to_wstring(zones.size()) + L", записей в зоне: " + std::to_wstring(zones.front().Records) +
           L"; наведите указатель на зону";
}

namespace {

// Area and Plot are derived from the client size, the zones and the scheme, and Replot refreshes
// them when one of these changes. Hovered is an index into Zones, so it is valid only for the
// vector it was found in.
struct TGraphRecord {
    const TCategoryScheme* Scheme = nullptr;           // the owner's, borrowed
    const std::vector<TLatencyZone>* Zones = nullptr;  // the owner's, borrowed; null: being counted
    TPlotArea Area;
    TLatencyPlot Plot;
    int32_t Hovered = -1;
    bool TrackingLeave = false;
};

// Needs a stored record: HandleMessage passes on no message without one, apart from WM_CREATE,
// which stores it first.
TGraphRecord& RecordOf(HWND graph) { return *WindowRecord<TGraphRecord>(graph); }

const COLORREF Paper = RGB(255, 255, 255), Ink = RGB(0, 0, 0), GridColor = RGB(228, 228, 228),
               HoverColor = RGB(150, 170, 200);
const wchar_t* const SeriesLabels[ZoneSeriesCount] = {L"медиана", L"99%", L"максимум"};

// The owner's font: the dialog's, else the system's.
HFONT FontOf(HWND graph) {
    const HFONT font = reinterpret_cast<HFONT>(SendMessageW(GetParent(graph), WM_GETFONT, 0, 0));
    return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// Measured in the font that DrawPane draws with, so that the layout and the text agree. The old
// font goes back before the context is released.
int LineHeight(HWND graph) {
    const HDC dc = GetDC(graph);
    const HGDIOBJ old = SelectObject(dc, FontOf(graph));
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(graph, dc);
    return metrics.tmHeight;
}

TPlotArea AreaOf(HWND graph) {
    RECT client = {};
    GetClientRect(graph, &client);
    return LatencyPlotArea(client.right, client.bottom, LineHeight(graph));
}

// The area is refreshed even without data, but the plot needs both the zones and the scheme, which
// may arrive in either order. Until both are there the old plot stays in the record, and DrawPane
// doesn't draw it.
void Replot(HWND graph) {
    TGraphRecord& record = RecordOf(graph);
    record.Area = AreaOf(graph);
    if (record.Zones && record.Scheme) record.Plot = PlotLatency(*record.Zones, record.Scheme->Bounds, record.Area);
}

// A count in progress comes first, then the hovered zone, then the summary. The index is used
// unchecked, so Hovered must be reset whenever the zones are replaced.
std::wstring LineText(const TGraphRecord& record) {
    if (!record.Zones) return LatencyCountingText;
    if (record.Hovered >= 0)
        return ZoneFiguresText((*record.Zones)[size_t(record.Hovered)], WideFrom(UserDecimalSeparator(), CP_ACP));
    return LatencyZonesText(*record.Zones);
}

void ShowLine(HWND graph) {
    // The text is stored by the default procedure directly, so that reading the window's text
    // gives the same line as the pane shows. The repaint skips the erase, since OnPaint covers the
    // whole client.
    DefWindowProcW(graph, WM_SETTEXT, 0, LPARAM(LineText(RecordOf(graph)).c_str()));
    InvalidateRect(graph, nullptr, FALSE);
}

// What is selected into the context goes back when the scope ends; the
// objects made for the paint are deleted after that, by their own guards.
class TDcState {
public:
    explicit TDcState(HDC dc) : dc_(dc), saved_(SaveDC(dc)) {}
    ~TDcState() { RestoreDC(dc_, saved_); }
    TDcState(const TDcState&) = delete;
    TDcState& operator=(const TDcState&) = delete;

private:
    HDC dc_;
    int saved_;
};

struct TGdiObjectDeleter {
    void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
using TOwnedObject = std::unique_ptr<std::remove_pointer<HGDIOBJ>::type, TGdiObjectDeleter>;

// Draws with a pen made for it, deleted when it is done.
template <class TDraw>
void WithPen(HDC dc, int style, int width, COLORREF color, TDraw draw) {
    // The pen is declared before the state because locals are destroyed in reverse: the context
    // lets go of the pen first, and only then is it deleted.
    const TOwnedObject pen(CreatePen(style, width, color));
    const TDcState state(dc);
    SelectObject(dc, pen.get());
    draw();
}

// LineTo leaves out its end point, so the line covers the pixels from Left to Left + Width - 1.
void HorizontalLine(HDC dc, const TPlotArea& area, int y) {
    MoveToEx(dc, area.Left, y, nullptr);
    LineTo(dc, area.Left + area.Width, y);
}

void TextAt(HDC dc, int x, int y, const std::wstring& text, UINT align, COLORREF color) {
    SetTextColor(dc, color);
    SetTextAlign(dc, align);
    TextOutW(dc, x, y, text.c_str(), int(text.size()));
}

// Widens char by char without a code page, so it suits ASCII text only.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

void DrawGrid(HDC dc, const TGraphRecord& record, int line) {
    const TLatencyPlot& plot = record.Plot;
    WithPen(dc, PS_SOLID, 1, GridColor, [&] {
        for (int y : plot.DecadeY) HorizontalLine(dc, record.Area, y);
    });
    // Line i belongs to decade Axis.Low + i: with Low at 0, the third line is labelled for decade
    // 2. Labels end four pixels left of the plot, and half a line height centres them on their
    // line.
    for (size_t i = 0; i < plot.DecadeY.size(); ++i)
        TextAt(dc, record.Area.Left - 4, plot.DecadeY[i] - line / 2, Wide(DecadeText(plot.Axis.Low + int(i))),
               TA_RIGHT | TA_TOP, Ink);
}

// Every bound's line; its label only where it clears the one below, which
// its colour already names on the panel.
void DrawBounds(HDC dc, const TGraphRecord& record, int line) {
    int lastLabelY = INT_MAX;
    for (int c = 0; c < CategoryCount - 1; ++c) {
        const COLORREF color = record.Scheme->Colors[size_t(c)];
        const int y = record.Plot.BoundY[c];
        WithPen(dc, PS_DOT, 1, color, [&] { HorizontalLine(dc, record.Area, y); });
        // The distance is taken from the last label drawn, not from the last bound. With a line
        // height of 16 a label needs 14 pixels: after one at y 200, a bound at 190 gets only its
        // line, and one at 184 is labelled again. INT_MAX lets the first bound through.
        if (lastLabelY - y < line - 2) continue;
        TextAt(dc, record.Area.Left + record.Area.Width + 3, y - line / 2, CategoryLabel(c, record.Scheme->Bounds),
               TA_LEFT | TA_TOP, color);
        lastLabelY = y;
    }
}

// FillRect leaves out the right and bottom edges, so a box from x - 1 to x + 2 is three pixels
// wide.
void FillBox(HDC dc, int left, int top, int right, int bottom, COLORREF color) {
    const TOwnedObject brush(CreateSolidBrush(color));
    const RECT box = {left, top, right, bottom};
    FillRect(dc, &box, static_cast<HBRUSH>(brush.get()));
}

// A zone alone between zones without times is a dot; a polyline leaves out
// its last point, which is set after it.
void DrawRun(HDC dc, const std::vector<TPlotPoint>& run, COLORREF color) {
    // A run must hold at least one point, since back() is taken before the size is looked at.
    const TPlotPoint& last = run.back();
    if (run.size() == 1) {
        FillBox(dc, last.X - 1, last.Y - 1, last.X + 2, last.Y + 2, color);
        return;
    }
    std::vector<POINT> points;
    for (const TPlotPoint& p : run) points.push_back({p.X, p.Y});
    // Drawn with the pen that DrawSeries has selected; only the end pixel and the lone dot use the
    // color argument.
    Polyline(dc, points.data(), int(points.size()));
    SetPixelV(dc, last.X, last.Y, color);
}

void DrawSeries(HDC dc, const TGraphRecord& record) {
    for (int series = 0; series < ZoneSeriesCount; ++series)
        WithPen(dc, PS_SOLID, 1, ZoneSeriesColors[series], [&] {
            for (const std::vector<TPlotPoint>& run : record.Plot.Runs[series])
                DrawRun(dc, run, ZoneSeriesColors[series]);
        });
}

void DrawUnreadable(HDC dc, const TGraphRecord& record) {
    // The marks form a band five pixels high that starts two pixels below the plot, so they never
    // cover the curves.
    const int top = record.Area.Top + record.Area.Height + 2;
    for (const TLatencyPlot::TMark& mark : record.Plot.Unreadable)
        FillBox(dc, mark.Left, top, mark.Right, top + 5, mark.Whole ? UnreadableZoneColor : PartlyUnreadableZoneColor);
}

void DrawHover(HDC dc, const TGraphRecord& record) {
    if (record.Hovered < 0) return;
    const int x = ZoneMiddleX(record.Area, size_t(record.Hovered), record.Zones->size());
    WithPen(dc, PS_SOLID, 1, HoverColor, [&] {
        MoveToEx(dc, x, record.Area.Top, nullptr);
        LineTo(dc, x, record.Area.Top + record.Area.Height);
    });
}

void DrawLegend(HDC dc, int line) {
    int x = 4;
    for (int series = 0; series < ZoneSeriesCount; ++series) {
        FillBox(dc, x, line / 2 + 1, x + 16, line / 2 + 3, ZoneSeriesColors[series]);
        TextAt(dc, x + 20, 2, SeriesLabels[series], TA_LEFT | TA_TOP, Ink);
        SIZE size = {};
        GetTextExtentPoint32W(dc, SeriesLabels[series], int(wcslen(SeriesLabels[series])), &size);
        // Each entry takes 20 pixels for the swatch and its gap, the label's width, and 14 more: a
        // label 50 wide moves x from 4 to 88. The width is measured in the font selected in dc, so
        // DrawPane must select it before this call.
        x += 20 + size.cx + 14;
    }
    TextAt(dc, x, 2, L"мс, лог. шкала", TA_LEFT | TA_TOP, Ink);
}

void DrawPane(HWND graph, HDC dc, const RECT& client) {
    const TGraphRecord& record = RecordOf(graph);
    const int line = LineHeight(graph);
    FillBox(dc, 0, 0, client.right, client.bottom, Paper);
    const TDcState state(dc);
    SelectObject(dc, FontOf(graph));
    // Labels then leave the lines behind them visible, and the gaps of the dotted pens aren't
    // filled with the background colour.
    SetBkMode(dc, TRANSPARENT);
    DrawLegend(dc, line);
    // Later calls paint over earlier ones, so the curves stay on top of the hover line, the bounds
    // and the grid. Without data the legend and the text line are still drawn.
    if (record.Zones && record.Scheme && !record.Zones->empty()) {
        DrawGrid(dc, record, line);
        DrawBounds(dc, record, line);
        DrawHover(dc, record);
        DrawSeries(dc, record);
        DrawUnreadable(dc, record);
    }
    TextAt(dc, 4, client.bottom - line - 2, LineText(record), TA_LEFT | TA_TOP, Ink);
}

// Into a buffer of the client's size, then at once to the window: no flicker.
void OnPaint(HWND graph) {
    PAINTSTRUCT paint;
    const HDC target = BeginPaint(graph, &paint);
    RECT client = {};
    GetClientRect(graph, &client);
    // An empty client needs no buffer, but BeginPaint and EndPaint still run; otherwise the region
    // would stay invalid and WM_PAINT would keep coming.
    if (client.right > 0 && client.bottom > 0) {
        const HDC buffer = CreateCompatibleDC(target);
        // Made to match target, because a new memory context holds a monochrome bitmap and a
        // buffer matched to it would lose the colours.
        const TOwnedObject bitmap(CreateCompatibleBitmap(target, client.right, client.bottom));
        {
            // The copy must happen inside this scope, while the bitmap is still selected. Leaving
            // it deselects the bitmap, then the context is deleted, and the bitmap's guard runs
            // last.
            const TDcState state(buffer);
            SelectObject(buffer, bitmap.get());
            DrawPane(graph, buffer, client);
            BitBlt(target, 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
        }
        DeleteDC(buffer);
    }
    EndPaint(graph, &paint);
}

void SetHovered(HWND graph, int32_t zone) {
    TGraphRecord& record = RecordOf(graph);
    // Movement within one zone ends here, without a new text or a repaint for each mouse message.
    if (zone == record.Hovered) return;
    record.Hovered = zone;
    ShowLine(graph);
}

void OnMouseMove(HWND graph, int x) {
    TGraphRecord& record = RecordOf(graph);
    if (!record.TrackingLeave) {
        TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, graph, 0};
        // A request is good for one WM_MOUSELEAVE, so OnMouseLeave clears the flag and the next
        // move asks again. If the request fails the flag stays false, and the next move retries.
        record.TrackingLeave = TrackMouseEvent(&track) != FALSE;
    }
    SetHovered(graph, record.Zones ? ZoneAtX(record.Area, x, record.Zones->size()) : -1);
}

void OnMouseLeave(HWND graph) {
    RecordOf(graph).TrackingLeave = false;
    SetHovered(graph, -1);
}

void OnSetZones(HWND graph, const std::vector<TLatencyZone>* zones) {
    TGraphRecord& record = RecordOf(graph);
    record.Zones = zones;
    // Reset before ShowLine, because the old index may lie past the end of the new zones. The
    // vector is only borrowed and is read again at each paint and mouse move, so it must outlive
    // its use here; null shows the counting text.
    record.Hovered = -1;
    Replot(graph);
    ShowLine(graph);
}

void OnSetScheme(HWND graph, const TCategoryScheme* scheme) {
    RecordOf(graph).Scheme = scheme;
    Replot(graph);
    ShowLine(graph);
}

LRESULT HandleMessage(HWND graph, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        // Stored first, because Replot and ShowLine both fetch the record from the window.
        SetWindowRecord(graph, new TGraphRecord());
        Replot(graph);
        ShowLine(graph);
        return 0;
    }
    // Reached by messages sent before WM_CREATE or after WM_DESTROY, when no record is stored.
    if (!WindowRecord<TGraphRecord>(graph)) return DefWindowProcW(graph, message, wParam, lParam);
    switch (message) {
        case WM_DESTROY:
            // Only the record is freed; the scheme and the zones belong to the owner.
            delete WindowRecord<TGraphRecord>(graph);
            SetWindowRecord(graph, nullptr);
            return 0;
        case WM_PAINT: OnPaint(graph); return 0;
        case WM_ERASEBKGND: return 1;  // the paint covers every pixel
        case WM_SIZE:
            // The hovered zone survives a resize, as it is kept as an index and DrawHover works
            // out its x anew.
            Replot(graph);
            InvalidateRect(graph, nullptr, FALSE);
            return 0;
        // The cast to short keeps the sign: a low word of 0xFFFF is x = -1, not 65535.
        case WM_MOUSEMOVE: OnMouseMove(graph, short(LOWORD(lParam))); return 0;
        case WM_MOUSELEAVE: OnMouseLeave(graph); return 0;
        case LATENCYGRAPH_SETSCHEME: OnSetScheme(graph, reinterpret_cast<const TCategoryScheme*>(lParam)); return 0;
        case LATENCYGRAPH_SETZONES:
            OnSetZones(graph, reinterpret_cast<const std::vector<TLatencyZone>*>(lParam));
            return 0;
        case LATENCYGRAPH_GETHOVERED: return RecordOf(graph).Hovered;
    }
    return DefWindowProcW(graph, message, wParam, lParam);
}

}  // namespace

LRESULT CALLBACK LatencyGraphWndProc(HWND graph, UINT message, WPARAM wParam, LPARAM lParam) {
    return HandleGuarded(HandleMessage, graph, message, wParam, lParam);
}
