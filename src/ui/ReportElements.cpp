/*
 * Measures and paints the elements of a report band. A text element holds a Source function
 * instead of a finished string and calls it with the ReportContext at each measuring and drawing,
 * so one element serves many records and pages. Measuring and drawing share the font and the
 * flags, so that the lines counted are the lines painted. Each draw sets the painter state it
 * depends on and does not restore it.
 */
#include "ui/ReportElements.h"

#include "core/DateTime.h"
#include "core/FormatSettings.h"
#include "ui/ReportData.h"

#include <QFontMetricsF>
#include <QPainter>

Variant ReportContext::field(const QString &name) const
{
    // Without data the field is null. With data, the record -1 of a header or footer also ends in
    // null, through the range check of ReportData::value.
    return data ? data->value(record, name) : Variant(Variant::null);
}

QFont reportFont(int points, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    // The layout unit is the point, so a point size is a pixel size of the layout.
    font.setPixelSize(points);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// ---------------------------------------------------------------------------------------------
// ReportText

ReportText::ReportText(const QRectF &rect, Source text, const QFont &font, Qt::Alignment alignment)
    : ReportElement(rect), text_(std::move(text)), font_(font), alignment_(alignment)
{
}

int ReportText::flags() const
{
    // Used for measuring and for drawing alike. With different flags the text could break at other
    // places than those measured.
    return int(alignment_) | (wordWrap ? Qt::TextWordWrap : 0);
}

double ReportText::heightFor(const ReportContext &context) const
{
    if (!grow)
        return rect.height();
    const QFontMetricsF metrics(font_);
    // The height of 1e6 leaves the text practically free to run downwards, so only the width
    // limits it. In a rectangle 12 high, text needing 40 gives 42, and text needing 8 keeps 12.
    const QRectF needed = metrics.boundingRect(QRectF(0, 0, rect.width(), 1e6), flags(), textFor(context));
    // A little room below the last line, so that rounding on a device never cuts it.
    return std::max(rect.height(), needed.height() + 2);
}

void ReportText::draw(QPainter &painter, const QRectF &area, const ReportContext &context) const
{
    painter.setFont(font_);
    painter.setPen(Qt::black);
    painter.drawText(area, flags(), textFor(context));
}

ReportText::Source ReportText::fixed(const QString &text)
{
    // The text is captured by copy, so the Source stays valid after the caller's string is gone.
    return [text](const ReportContext &) { return text; };
}

ReportText::Source ReportText::field(const QString &name)
{
    return [name](const ReportContext &context) {
        const Variant value = context.field(name);
        return value.isEmptyOrNull() ? QString() : value.toString();
    };
}

ReportText::Source ReportText::pageOfCount()
{
    return [](const ReportContext &context) {
        return QStringLiteral("Página %1 de %2").arg(context.page).arg(context.pageCount);
    };
}

ReportText::Source ReportText::pageNumber()
{
    return [](const ReportContext &context) { return QString::number(context.page); };
}

ReportText::Source ReportText::dateTime()
{
    return [](const ReportContext &context) {
        // Takes the time from the context and not from the clock, so pages drawn with the same
        // printedAt show the same time.
        return FormatSettings::current().formatDateTime(DateTime::fromQDateTime(context.printedAt));
    };
}

// ---------------------------------------------------------------------------------------------
// Lines, frames and pictures

void ReportLine::draw(QPainter &painter, const QRectF &area, const ReportContext &) const
{
    painter.setPen(QPen(Qt::black, width_));
    painter.drawLine(area.topLeft(), area.topRight());
}

void ReportFrame::draw(QPainter &painter, const QRectF &area, const ReportContext &) const
{
    painter.setPen(QPen(Qt::black, width_));
    // A brush left by an earlier element would fill the cell and cover what was drawn beneath it.
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);
}

void ReportImage::draw(QPainter &painter, const QRectF &area, const ReportContext &) const
{
    if (picture.isNull())
        return;
    // Small pictures are enlarged as well. A picture of 200 x 100 in an area of 50 x 50 becomes 50
    // x 25, and centring puts it 12.5 below the top.
    QSizeF size = QSizeF(picture.size()).scaled(area.size(), Qt::KeepAspectRatio);
    QRectF target(area.topLeft(), size);
    if (center)
        target.moveCenter(area.center());
    painter.drawImage(target, picture);
}
