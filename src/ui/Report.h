#pragma once

#include "ui/ReportData.h"
#include "ui/ReportElements.h"

#include <QMarginsF>
#include <QPageSize>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class Query;

// A horizontal strip of a page with its elements. A band is as tall as its height, or taller
// when a growing element needs more room.
class ReportBand {
public:
    explicit ReportBand(double height = 0) : height(height) {}

    template <class Element, class... Args>
    Element *add(Args &&...args)
    {
        auto element = std::make_unique<Element>(std::forward<Args>(args)...);
        Element *added = element.get();
        elements.push_back(std::move(element));
        return added;
    }

    double heightFor(const ReportContext &context) const;
    void draw(QPainter &painter, const QPointF &origin, const ReportContext &context) const;

    double height;
    std::vector<std::unique_ptr<ReportElement>> elements;
};

// A report drawn with QPainter: a page size and margins, a header band at the top of every page,
// a detail band for every record and a footer band at the bottom of every page. Coordinates
// are points from the page's top-left corner. prepare() runs the before-print handler, reads
// the data pipeline and lays the pages out; the same pages then go to the preview, a printer or
// a PDF file.
class Report {
public:
    Report() = default;
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    // Document name of print jobs and the suggested PDF file name.
    QString name;
    QPageSize pageSize = QPageSize(QPageSize::A4);
    QMarginsF margins;   // points
    ReportBand header;
    ReportBand detail;
    ReportBand footer;

    // The query the detail band prints, read at every preparation; without one, data is used.
    Query *dataPipeline = nullptr;
    ReportData data;

    std::function<void()> beforePrint;

    void prepare();
    bool isPrepared() const { return prepared_; }
    int pageCount() const { return int(pages_.size()); }
    QSizeF pageSizePoints() const { return pageSize.size(QPageSize::Point); }
    // Draws one page (1-based) of a prepared report; the painter works in points.
    void drawPage(QPainter &painter, int page) const;

    static constexpr double pointsPerMillimetre = 72.0 / 25.4;

private:
    struct Page {
        int firstRecord = 0;
        int recordCount = 0;
    };

    ReportContext context(int record, int page) const;

    std::vector<Page> pages_;
    std::vector<double> detailHeights_;
    QDateTime printedAt_;
    bool prepared_ = false;
};
