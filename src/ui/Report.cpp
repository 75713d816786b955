/*
 * Lays records out on pages and paints them band by band. prepare fills the data, measures each
 * record's detail band and stores page ranges and heights; drawPage then uses those to paint a
 * single page, so prepare must run first and data must stay unchanged in between.
 */
#include "ui/Report.h"

#include "db/Query.h"

#include <QPainter>

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// ReportBand

double ReportBand::heightFor(const ReportContext &context) const
{
    // Starting at zero, the band never shrinks. With height 20, an element 12 high that needs 30
    // adds 18, giving 38.
    double extra = 0;
    for (const auto &element : elements) {
        if (element->visible)
            extra = std::max(extra, element->heightFor(context) - element->rect.height());
    }
    return height + extra;
}

void ReportBand::draw(QPainter &painter, const QPointF &origin, const ReportContext &context) const
{
    const double extra = heightFor(context) - height;
    for (const auto &element : elements) {
        if (!element->visible)
            continue;
        QRectF area = element->rect.translated(origin);
        // A stretching element grows by the band's extra height, not its own need: with 18 extra,
        // 12 becomes 30.
        if (element->stretchWithBand)
            area.setHeight(element->rect.height() + extra);
        else
            area.setHeight(element->heightFor(context));
        painter.save();
        element->draw(painter, area, context);
        painter.restore();
    }
}

// ---------------------------------------------------------------------------------------------
// Report

ReportContext Report::context(int record, int page) const
{
    return {&data, record, page, pageCount(), printedAt_};
}

void Report::prepare()
{
    // Stays false if the handler or the query throws.
    prepared_ = false;
    // Runs before the query is read and anything is measured, so its changes still count.
    if (beforePrint)
        beforePrint();
    if (dataPipeline)
        data = ReportData::fromQuery(*dataPipeline);
    printedAt_ = QDateTime::currentDateTime();

    const double available = pageSizePoints().height() - margins.top() - margins.bottom()
        - header.heightFor(context(-1, 1)) - footer.heightFor(context(-1, 1));

    pages_.clear();
    detailHeights_.clear();
    // The first page exists even without records, so header and footer are still printed.
    pages_.push_back({0, 0});
    double used = 0;
    for (int record = 0; record < data.recordCount(); ++record) {
        const double height = detail.heightFor(context(record, 1));
        detailHeights_.push_back(height);
        // A record taller than the page gets one to itself, without an empty page before it. With
        // 100 available and records of 40, the third would reach 120 and opens a new page.
        if (pages_.back().recordCount > 0 && used + height > available) {
            pages_.push_back({record, 0});
            used = 0;
        }
        ++pages_.back().recordCount;
        used += height;
    }
    prepared_ = true;
}

void Report::drawPage(QPainter &painter, int page) const
{
    // Before the first prepare the count is 0, so nothing is drawn.
    if (page < 1 || page > pageCount())
        return;
    const Page &contents = pages_[std::size_t(page - 1)];
    const ReportContext pageContext = context(-1, page);

    QPointF origin(margins.left(), margins.top());
    header.draw(painter, origin, pageContext);
    origin.ry() += header.heightFor(pageContext);

    for (int record = contents.firstRecord; record < contents.firstRecord + contents.recordCount; ++record) {
        detail.draw(painter, origin, context(record, page));
        origin.ry() += detailHeights_[std::size_t(record)];
    }

    // Placed upwards from the bottom margin, however little the details fill.
    const double footerHeight = footer.heightFor(pageContext);
    footer.draw(painter, QPointF(margins.left(), pageSizePoints().height() - margins.bottom() - footerHeight),
                pageContext);
}
