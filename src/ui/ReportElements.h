#pragma once

#include "core/Variant.h"

#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

#include <functional>

class QPainter;
class ReportData;

// What an element is drawn for: the record of a detail band (-1 in header and footer), the page
// and the page count, and the moment the report was prepared.
struct ReportContext {
    const ReportData *data = nullptr;
    int record = -1;
    int page = 0;   // 1-based
    int pageCount = 0;
    QDateTime printedAt;

    Variant field(const QString &name) const;
};

// One element of a band. Positions and sizes are points (1/72 inch) from the band's top-left
// corner.
class ReportElement {
public:
    explicit ReportElement(const QRectF &rect) : rect(rect) {}
    virtual ~ReportElement() = default;
    ReportElement(const ReportElement &) = delete;
    ReportElement &operator=(const ReportElement &) = delete;

    // The height the element needs here: its own, or more for a memo that grows with its text.
    virtual double heightFor(const ReportContext &) const { return rect.height(); }
    // Draws the element into its area on the page (in points).
    virtual void draw(QPainter &painter, const QRectF &area, const ReportContext &context) const = 0;

    QRectF rect;
    bool visible = true;
    // Takes the height of its band when the band grows (frames and cell borders).
    bool stretchWithBand = false;
};

// A report font: the size in points (the unit of the layout), no hinting so that it measures
// the same on every device.
QFont reportFont(int points, bool bold = false);

// Text: fixed, a field of the record, or a system value. With wordWrap it breaks into lines;
// with grow it makes its band taller to show every line (a memo).
class ReportText : public ReportElement {
public:
    using Source = std::function<QString(const ReportContext &)>;

    ReportText(const QRectF &rect, Source text, const QFont &font,
               Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

    double heightFor(const ReportContext &context) const override;
    void draw(QPainter &painter, const QRectF &area, const ReportContext &context) const override;

    QString textFor(const ReportContext &context) const { return text_ ? text_(context) : QString(); }
    void setText(const QString &text) { text_ = fixed(text); }

    bool wordWrap = false;
    bool grow = false;

    static Source fixed(const QString &text);
    static Source field(const QString &name);
    // "Página 3 de 5", the page number alone, and the preparation date and time in the
    // process's format.
    static Source pageOfCount();
    static Source pageNumber();
    static Source dateTime();

private:
    int flags() const;

    Source text_;
    QFont font_;
    Qt::Alignment alignment_;
};

// A horizontal line along the top of its rectangle.
class ReportLine : public ReportElement {
public:
    explicit ReportLine(const QRectF &rect, double width = 0.75) : ReportElement(rect), width_(width) {}
    void draw(QPainter &painter, const QRectF &area, const ReportContext &context) const override;

private:
    double width_;
};

// A rectangle outline (a table cell).
class ReportFrame : public ReportElement {
public:
    explicit ReportFrame(const QRectF &rect, double width = 0.5) : ReportElement(rect), width_(width)
    {
        stretchWithBand = true;
    }
    void draw(QPainter &painter, const QRectF &area, const ReportContext &context) const override;

private:
    double width_;
};

// A picture fitted into its rectangle with its proportions kept, centred when asked. The tag is
// the caller's own mark (for instance "already loaded").
class ReportImage : public ReportElement {
public:
    explicit ReportImage(const QRectF &rect) : ReportElement(rect) {}
    void draw(QPainter &painter, const QRectF &area, const ReportContext &context) const override;

    QImage picture;
    bool center = true;
    int tag = 0;
};
