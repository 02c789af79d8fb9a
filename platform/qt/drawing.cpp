// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing contexts of the Qt backend: paint and direct contexts on a
// window's backing image, text in cp949 bytes, pens, fills, bitmaps, fonts,
// metrics and device capabilities; and the text conversions between cp949,
// Unicode and the system's path bytes.
//
// A context keeps only settings; each drawing call opens a QPainter on the
// backing image for its own duration, so that a paint context and a direct
// context of the same window may coexist (Qt allows one painter per device at
// a time) and a resize between calls is harmless.
#include "platform/qt/backend.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <iconv.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "text/cp949.h"

// ---------------------------------------------------------------------------
// Text conversion
// ---------------------------------------------------------------------------

namespace {

// Two-byte cp949 characters decoded once through iconv: index
// (lead - 0x81) * 190 + (trail - 0x41), over the lead bytes and the span
// 0x41..0xFE of the trail bytes. A byte of that span that is no trail byte
// (IsTrailByte) keeps U+FFFD and is never looked up.
const int LEAD_FIRST = 0x81, TRAIL_FIRST = 0x41, TRAIL_COUNT = 0xFE - 0x41 + 1;

const std::vector<char32_t>& DoubleByteTable() {
    std::vector<char32_t>& table = g_backend.doubleByteTable;
    if (!table.empty()) return table;
    table.assign((size_t)(0xFE - LEAD_FIRST + 1) * TRAIL_COUNT, U'\uFFFD');
    iconv_t cd = iconv_open("UTF-32LE", "CP949");
    if (cd == (iconv_t)-1) return table;
    for (int lead = LEAD_FIRST; lead <= 0xFE; lead++)
        for (int trail = TRAIL_FIRST; trail <= 0xFE; trail++) {
            if (!IsTrailByte((unsigned char)trail)) continue;
            char in[2] = {(char)lead, (char)trail};
            char out[8];
            char* ip = in;
            char* op = out;
            size_t il = 2, ol = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &ip, &il, &op, &ol) != (size_t)-1 && il == 0 && ol == 4) {
                char32_t c;
                std::memcpy(&c, out, 4);
                table[(size_t)(lead - LEAD_FIRST) * TRAIL_COUNT + (size_t)(trail - TRAIL_FIRST)] = c;
            }
        }
    iconv_close(cd);
    return table;
}

} // namespace

// The character at byte `at`; *bytes gets its length in bytes (1 or 2). A
// lead byte without a trail byte after it, and a byte that begins nothing
// (0x80, 0xFF), decode as U+FFFD of one byte; the byte after it is a
// character of its own.
char32_t Cp949CharAt(const char* text, int length, int at, int* bytes) {
    unsigned char b = (unsigned char)text[at];
    *bytes = 1;
    if (IsAsciiByte(b)) return b;
    unsigned char t = at + 1 < length ? (unsigned char)text[at + 1] : 0;
    if (!IsDoubleByteChar(b, t)) return U'\uFFFD';
    *bytes = 2;
    return DoubleByteTable()[(size_t)(b - LEAD_FIRST) * TRAIL_COUNT + (size_t)(t - TRAIL_FIRST)];
}

QString Cp949ToQString(const char* text, int length) {
    if (!text) return QString();
    if (length < 0) length = (int)std::strlen(text);
    std::u32string out;
    for (int at = 0; at < length;) {
        int n;
        out += Cp949CharAt(text, length, at, &n);
        at += n;
    }
    return QString::fromUcs4(out.data(), (qsizetype)out.size());
}

std::string Utf8ToCp949(const std::string& utf8) {
    std::string out;
    iconv_t cd = iconv_open("CP949", "UTF-8");
    if (cd == (iconv_t)-1) return utf8;
    QString s = QString::fromUtf8(utf8.data(), (qsizetype)utf8.size());
    std::u32string u = s.toStdU32String();
    for (char32_t c : u) {
        std::string one = QString::fromUcs4(&c, 1).toStdString();
        char* ip = one.data();
        size_t il = one.size();
        char buf[8];
        char* op = buf;
        size_t ol = sizeof buf;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &ip, &il, &op, &ol) == (size_t)-1) out += '?';
        else out.append(buf, sizeof buf - ol);
    }
    iconv_close(cd);
    return out;
}

QString PathToQString(const char* path) { return path ? QFile::decodeName(QByteArray(path)) : QString(); }

std::string QStringToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// ---------------------------------------------------------------------------
// Fonts
// ---------------------------------------------------------------------------

namespace {

// Face names the program asks for and the installed faces that stand in for
// them. The Korean fixed-pitch face must give two-byte characters exactly two
// cells; NanumGothicCoding does.
struct FaceRow {
    const char* asked;     // cp949
    const char* installed; // family name
};
const FaceRow FACE_TABLE[] = {
    /* asked                               installed             */
    {"\xB1\xBC\xB8\xB2\xC3\xBC" /* 굴림체 */, "NanumGothicCoding"},
    {"\xB1\xBC\xB8\xB2" /* 굴림 */, "NanumGothicCoding"},
};

void MeasureFont(PlatformFont* f) {
    QFontMetrics m(f->font);
    f->ascent = m.ascent();
    f->descent = m.descent();
    f->height = m.height();
    f->cellWidth = m.horizontalAdvance(QLatin1Char('x'));
    f->fixed = m.horizontalAdvance(QLatin1Char('i')) == m.horizontalAdvance(QLatin1Char('W')) &&
               m.horizontalAdvance(QLatin1Char('.')) == f->cellWidth;
    f->maxWidth = m.maxWidth();
    if (f->fixed) f->maxWidth = std::max(f->maxWidth, 2 * f->cellWidth);
}

} // namespace

PlatformFont* SystemFont() {
    PlatformFont*& font = g_backend.systemFont;
    if (!font) {
        font = new PlatformFont();
        font->font = QFont(QStringLiteral("DejaVu Sans"));
        font->font.setStyleHint(QFont::SansSerif);
        font->font.setPixelSize(13);
        font->font.setStyleStrategy(QFont::NoAntialias);
        MeasureFont(font);
    }
    return font;
}

namespace {
// The installed face that a face asked for (cp949, NUL-terminated) is drawn
// in: FACE_TABLE's choice, or the face itself. cp949 bytes.
const char* InstalledFaceOf(const char* face) {
    for (const FaceRow& row : FACE_TABLE)
        if (std::strcmp(face, row.asked) == 0) return row.installed;
    return face;
}
} // namespace

int FontFaceInstalled(const char* face, char* family, int capacity) {
    if (!face) return 0;
    const char* installed = InstalledFaceOf(face);
    if (family && capacity > 0) {
        int n = 0; // whole characters only
        while (installed[n] != 0) {
            int step = IsDoubleByteChar((unsigned char)installed[n], (unsigned char)installed[n + 1]) ? 2 : 1;
            if (n + step > capacity - 1) break;
            n += step;
        }
        std::memcpy(family, installed, (size_t)n);
        family[n] = 0;
    }
    // Qt's minimal platform shows nothing on any screen and, unless started
    // as minimal:fontconfig, has a font database of no fonts: nothing drawn
    // there is ever seen, so no face counts as missing.
    if (QGuiApplication::platformName() == QLatin1String("minimal")) return 1;
    // Elsewhere the font database as fontconfig gives it: a family that is
    // not in it is matched to another one without a word.
    return QFontDatabase::families().contains(Cp949ToQString(installed, -1), Qt::CaseInsensitive) ? 1 : 0;
}

FontHandle CreateFont(const FontDescription* d) {
    if (!d) return nullptr;
    char face[33];
    std::memcpy(face, d->face, 32);
    face[32] = 0;
    QString family = Cp949ToQString(InstalledFaceOf(face), -1);
    PlatformFont* f = new PlatformFont();
    f->font = QFont(family);
    if (family == QLatin1String("NanumGothicCoding")) f->font.setStyleHint(QFont::Monospace);
    f->font.setWeight(d->weight >= 600 ? QFont::Bold : QFont::Normal);
    f->font.setItalic(d->italic != 0);
    f->font.setUnderline(d->underline != 0);
    f->font.setStrikeOut(d->strikeOut != 0);
    f->font.setKerning(false);
    // Glyphs in whole pixels of the text colour, as the system draws its
    // screen fonts: what a panel draws in white is white.
    f->font.setStyleStrategy(QFont::NoAntialias);
    if (d->height < 0) {
        f->font.setPixelSize(-d->height);
    } else if (d->height > 0) {
        // A cell height: find the pixel size whose ascent + descent fits it.
        f->font.setPixelSize(d->height);
        QFontMetrics m(f->font);
        int size = d->height;
        if (m.height() > 0) size = std::max(1, (int)std::lround((double)d->height * d->height / m.height()));
        f->font.setPixelSize(size);
    } else {
        f->font.setPixelSize(13);
    }
    MeasureFont(f);
    return f;
}

void DeleteFont(FontHandle font) {
    if (font && font != SystemFont()) delete font;
}

// ---------------------------------------------------------------------------
// Contexts
// ---------------------------------------------------------------------------

namespace {

struct Settings {
    PlatformFont* font;
    StockPen pen;
    Colour text;
    int backgroundMode; // an opaque background is white
    int align;
    Point position;
};

} // namespace

struct PlatformDrawContext {
    PlatformWindow* window;
    bool paint;       // from BeginPaint: clipped to the region being painted
    QRegion clip;
    Settings now;
};

namespace {

Settings DefaultSettings() {
    return Settings{SystemFont(), PEN_BLACK, MakeColour(0, 0, 0), BACKGROUND_OPAQUE, ALIGN_LEFT, Point{0, 0}};
}

DrawContext NewContext(PlatformWindow* w, bool paint, const QRegion& clip) {
    return new PlatformDrawContext{w, paint, clip, DefaultSettings()};
}

bool CanDraw(DrawContext dc) {
    return dc && dc->window && dc->window->alive && !dc->window->image.isNull();
}

// A painter on the context's image for one drawing call.
struct Painter {
    explicit Painter(DrawContext dc) : p(&dc->window->image) {
        if (dc->paint) p.setClipRegion(dc->clip);
    }
    QPainter p;
};

// Shows the changed area on the screen.
void Touched(DrawContext dc, const QRect& area) {
    if (dc->window->client) dc->window->client->update(ScaleOutRect(area.adjusted(-1, -1, 1, 1)));
}

// The part of an area that a drawing call of the context reaches.
QRegion Reached(DrawContext dc, const QRect& area) {
    return dc->paint ? dc->clip.intersected(area) : QRegion(area);
}

// Tells a test what went over an area of the image (see TestHooks).
void ReportDrawnOver(DrawContext dc, const QRect& area) {
    if (!g_backend.test) return;
    QRegion reached = Reached(dc, area);
    if (!reached.isEmpty()) g_backend.test->DrawnOver(dc->window, reached);
}

} // namespace

DrawContext BeginPaint(WindowHandle w, Rect* paintRect) {
    if (!w || !w->alive) {
        if (paintRect) *paintRect = Rect{0, 0, 0, 0};
        return NewContext(w, true, QRegion());
    }
    w->beganPaint = true;
    QRegion region = w->invalid;
    if (w->eraseWanted && !w->image.isNull() && w->windowClass && w->windowClass->background != BRUSH_NULL) {
        QPainter p(&w->image);
        p.setClipRegion(region);
        p.fillRect(region.boundingRect(), BrushColour(w->windowClass->background));
        if (g_backend.test) g_backend.test->DrawnOver(w, region);
    }
    w->invalid = QRegion();
    w->eraseWanted = false;
    QRect b = region.boundingRect();
    if (paintRect) *paintRect = Rect{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    return NewContext(w, true, region);
}

void EndPaint(WindowHandle w, DrawContext dc) {
    if (w && w->alive && w->client && dc) w->client->update(ScaleOutRect(dc->clip.boundingRect()));
    delete dc;
}

DrawContext GetDrawContext(WindowHandle w) { return NewContext(w, false, QRegion()); }

void ReleaseDrawContext(WindowHandle, DrawContext dc) { delete dc; }

void SetTextAlign(DrawContext dc, int align) {
    if (dc) dc->now.align = align;
}

int SetBackgroundMode(DrawContext dc, int mode) {
    if (!dc) return 0;
    int old = dc->now.backgroundMode;
    dc->now.backgroundMode = mode;
    return old;
}

Colour SetTextColour(DrawContext dc, Colour colour) {
    if (!dc) return 0;
    Colour old = dc->now.text;
    dc->now.text = colour;
    return old;
}

namespace {

// Width of cp949 text in pixels: cells for a fixed-pitch font, each byte a cell.
int TextWidth(PlatformFont* f, const char* text, int length) {
    if (f->fixed) return length * f->cellWidth;
    return QFontMetrics(f->font).horizontalAdvance(Cp949ToQString(text, length));
}

// Draws text with its cell's top-left at (left, top).
void DrawTextAt(DrawContext dc, int left, int top, const char* text, int length) {
    PlatformFont* f = dc->now.font;
    int width = TextWidth(f, text, length);
    QRect cell(left, top, width, f->height);
    bool opaque = dc->now.backgroundMode == BACKGROUND_OPAQUE;
    if (g_backend.test && !Reached(dc, cell).isEmpty())
        g_backend.test->TextDrawn(dc->window, cell, text, length, opaque);
    Painter painter(dc);
    QPainter& p = painter.p;
    if (opaque) p.fillRect(cell, Qt::white);
    p.setFont(f->font);
    p.setPen(ColourToQColor(dc->now.text));
    int baseline = top + f->ascent;
    if (!f->fixed) {
        p.drawText(QPoint(left, baseline), Cp949ToQString(text, length));
    } else {
        // Each character at its byte offset's cell, so that a two-byte
        // character takes exactly two cells whatever the glyph's advance.
        for (int at = 0; at < length;) {
            int n;
            char32_t c = Cp949CharAt(text, length, at, &n);
            if (c != U' ') {
                QString s = QString::fromUcs4(&c, 1);
                int x = left + at * f->cellWidth;
                if (n == 2) {
                    int advance = QFontMetrics(f->font).horizontalAdvance(s);
                    x += (2 * f->cellWidth - advance) / 2; // centre a narrow or wide fallback glyph
                    p.save();
                    p.setClipRect(QRect(left + at * f->cellWidth, top, 2 * f->cellWidth, f->height),
                                  dc->paint ? Qt::IntersectClip : Qt::ReplaceClip);
                    p.drawText(QPoint(x, baseline), s);
                    p.restore();
                } else {
                    p.drawText(QPoint(x, baseline), s);
                }
            }
            at += n;
        }
    }
    Touched(dc, cell);
}

} // namespace

void DrawText(DrawContext dc, int x, int y, const char* text, int length) {
    if (!CanDraw(dc) || !text || length <= 0) return;
    PlatformFont* f = dc->now.font;
    int left = x, top = y;
    if ((dc->now.align & ALIGN_CENTER) == ALIGN_CENTER) left = x - TextWidth(f, text, length) / 2;
    if ((dc->now.align & ALIGN_BASELINE) == ALIGN_BASELINE) top = y - f->ascent;
    DrawTextAt(dc, left, top, text, length);
}

void DrawTextCentred(DrawContext dc, const Rect* rect, const char* text, int length) {
    if (!CanDraw(dc) || !rect || !text) return;
    if (length < 0) length = (int)std::strlen(text);
    if (length == 0) return;
    PlatformFont* f = dc->now.font;
    int width = TextWidth(f, text, length);
    int left = (rect->left + rect->right - width) / 2;
    int top = (rect->top + rect->bottom - f->height) / 2;
    DrawTextAt(dc, left, top, text, length);
}

void SelectStockPen(DrawContext dc, StockPen pen) {
    if (dc) dc->now.pen = pen;
}

void MoveTo(DrawContext dc, int x, int y) {
    if (dc) dc->now.position = Point{x, y};
}

void LineTo(DrawContext dc, int x, int y) {
    if (!dc) return;
    Point from = dc->now.position;
    dc->now.position = Point{x, y};
    if (!CanDraw(dc) || (from.x == x && from.y == y)) return;
    Painter painter(dc);
    QPainter& p = painter.p;
    QColor colour = dc->now.pen == PEN_WHITE ? Qt::white : Qt::black;
    // The end point is left out: stop one pixel short along the longer axis.
    int dx = x - from.x, dy = y - from.y;
    int steps = std::max(std::abs(dx), std::abs(dy));
    QPoint end(from.x + (int)std::lround((double)dx * (steps - 1) / steps),
               from.y + (int)std::lround((double)dy * (steps - 1) / steps));
    if (dc->window->imageRatio == 1.0) {
        p.setPen(QPen(colour, 0));
        p.drawLine(QPoint(from.x, from.y), end);
    } else if (dx == 0 || dy == 0) {
        // On a screen of more pixels a line of one pixel is a filled band of
        // whole screen pixels: no smoothing, and bands that meet leave no gap.
        p.fillRect(QRect(QPoint(from.x, from.y), end).normalized(), colour);
    } else {
        p.setPen(QPen(colour, 1, Qt::SolidLine, Qt::SquareCap));
        p.drawLine(QPoint(from.x, from.y), end);
    }
    Touched(dc, QRect(QPoint(from.x, from.y), QPoint(x, y)).normalized());
}

void FillRect(DrawContext dc, const Rect* rect, StockBrush brush) {
    if (brush == BRUSH_NULL || !CanDraw(dc) || !rect) return;
    QRect r(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    if (r.isEmpty()) return;
    ReportDrawnOver(dc, r);
    Painter painter(dc);
    painter.p.fillRect(r, BrushColour(brush));
    Touched(dc, r);
}

void InvertRect(DrawContext dc, const Rect* rect) {
    if (!CanDraw(dc) || !rect) return;
    QRect r(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    if (r.isEmpty()) return;
    Painter painter(dc);
    painter.p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.p.fillRect(r, Qt::white);
    Touched(dc, r);
}

struct PlatformBitmap {
    QImage image;
    QImage scaled; // the picture grown by a whole factor, for the last factor asked
    int factor;    // that factor, 0 before the first
};

BitmapHandle CreateBitmap(int width, int height, const uint32_t* pixels) {
    if (width <= 0 || height <= 0 || !pixels) return nullptr;
    QImage image((const uchar*)pixels, width, height, width * 4, QImage::Format_ARGB32);
    if (!g_backend.bitmaps) g_backend.bitmaps = new std::vector<PlatformBitmap*>();
    g_backend.bitmaps->push_back(new PlatformBitmap{image.copy(), QImage(), 0});
    return g_backend.bitmaps->back();
}

void DrawBitmap(DrawContext dc, BitmapHandle bitmap, int x, int y) {
    if (!CanDraw(dc) || !bitmap) return;
    ReportDrawnOver(dc, QRect(QPoint(x, y), bitmap->image.size()));
    Painter painter(dc);
    double ratio = dc->window->imageRatio;
    if (ratio == 1.0) {
        painter.p.drawImage(x, y, bitmap->image);
    } else {
        // Each picture pixel becomes a square of whole screen pixels, never
        // smoothed: at a scale of 2 the picture fills its place exactly, at
        // 1.5 it is grown by 1 and centred in the place it takes.
        int factor = std::max(1, (int)std::floor(ratio + 1e-6));
        if (bitmap->factor != factor) {
            bitmap->scaled = bitmap->image.scaled(bitmap->image.size() * factor, Qt::IgnoreAspectRatio,
                                                  Qt::FastTransformation);
            bitmap->factor = factor;
        }
        QRect place(QPoint(x, y), bitmap->image.size());
        QRect device((int)std::lround(place.left() * ratio), (int)std::lround(place.top() * ratio),
                     (int)std::lround((place.left() + place.width()) * ratio) - (int)std::lround(place.left() * ratio),
                     (int)std::lround((place.top() + place.height()) * ratio) - (int)std::lround(place.top() * ratio));
        QPoint at = device.topLeft() + QPoint((device.width() - bitmap->scaled.width()) / 2,
                                              (device.height() - bitmap->scaled.height()) / 2);
        // Drawn in the screen's pixels: the image's own scaling undone.
        painter.p.scale(1.0 / ratio, 1.0 / ratio);
        painter.p.drawImage(QRectF(at.x(), at.y(), bitmap->scaled.width(), bitmap->scaled.height()),
                            bitmap->scaled, QRectF(bitmap->scaled.rect()));
    }
    Touched(dc, QRect(QPoint(x, y), bitmap->image.size()));
}

FontHandle SelectFont(DrawContext dc, FontHandle font) {
    if (!dc) return nullptr;
    PlatformFont* old = dc->now.font;
    dc->now.font = font ? font : SystemFont();
    return old;
}

void GetTextMetrics(DrawContext dc, TextMetrics* m) {
    if (!m) return;
    PlatformFont* f = dc ? dc->now.font : SystemFont();
    m->height = f->height;
    m->ascent = f->ascent;
    m->descent = f->descent;
    m->averageCharWidth = f->cellWidth;
    m->maxCharWidth = f->maxWidth;
}

int GetDeviceCaps(DrawContext, DeviceCap cap) {
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return cap == CAP_LOGPIXELSX || cap == CAP_LOGPIXELSY ? 96 : 0;
    switch (cap) {
    case CAP_LOGPIXELSX: return (int)std::lround(s->logicalDotsPerInchX());
    case CAP_LOGPIXELSY: return (int)std::lround(s->logicalDotsPerInchY());
    case CAP_HORZRES: return ScaleIn(s->geometry().width());
    case CAP_VERTRES: return ScaleIn(s->geometry().height());
    case CAP_HORZSIZE: return (int)std::lround(s->physicalSize().width());
    case CAP_VERTSIZE: return (int)std::lround(s->physicalSize().height());
    }
    return 0;
}
