// HeadlessGrafTarget: a drawing target and window that draw nothing, for a
// drawing layer without a screen (a headless sheet, a command-line driver, a
// benchmark). Text is measured in fixed character cells that grow with the
// font height, like RecordingGrafTarget, but nothing is recorded, so the
// target can serve a long run without growing.
#pragma once

#include "foundation/GrafUtil.h"

class HeadlessGrafTarget : public GrafTarget, public GrafWindow {
public:
    ISize clientSize{1000, 800};
    ISize textCellSize{7, 13}; // the extent of one character at height 13

    void SetPen(const PenSpec&) override {}
    void SetBrush(const BrushSpec&) override {}
    void SetRasterMode(int) override {}
    void SetBackgroundMode(int) override {}
    void MoveTo(IPoint) override {}
    void LineTo(IPoint) override {}
    void Rectangle(const IRect&, bool, bool) override {}
    void Ellipse(const IRect&, bool, bool) override {}
    ISize MeasureText(const std::string& text, const FontSpec& font) override {
        const long w = textCellSize.cx * font.height / 13;
        return ISize{w * static_cast<long>(text.size()), textCellSize.cy * font.height / 13};
    }
    IRect DrawText(const std::string& text, IPoint topLeft, const FontSpec& font,
                   KvColour) override {
        ISize e = MeasureText(text, font);
        return IRect{topLeft.x, topLeft.y, topLeft.x + e.cx, topLeft.y + e.cy};
    }
    IRect DrawTextInRect(const std::string&, const IRect& box, int, const FontSpec&,
                         KvColour) override {
        return box;
    }
    void DrawBitmap(const BitmapRef&, const IRect&, bool, int) override {}
    ISize BitmapResourceSize(int) override { return ISize{0, 0}; }
    void DrawBitmapResource(int, const IRect&, bool, int) override {}

    ISize GetClientSize() override { return clientSize; }
    void SetStatusText(const std::string& text, bool) override { m_status = text; }
    std::string GetStatusText() override { return m_status; }
    int SetCursorResource(int id) override {
        int old = m_cursor;
        m_cursor = id;
        return old;
    }
    int SetCursorSystem(int id) override { return SetCursorResource(id); }
    // The cursor last set (resource and system ids alike).
    int GetCursor() const { return m_cursor; }
    void CaptureMouse() override {}
    IPoint ScrollTo(IPoint origin) override {
        return IPoint{origin.x < 0 ? 0 : origin.x, origin.y < 0 ? 0 : origin.y};
    }

private:
    std::string m_status;
    int m_cursor = 0;
};
