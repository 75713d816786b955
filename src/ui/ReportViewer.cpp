/*
 * Shows one report page at a time as a picture in a label inside the scroll area. print prepares
 * the report and sets rendered_; before that, page moves do nothing and zoom changes are only
 * remembered. The page moves all go through gotoPage, and a change of page or zoom ends in
 * showPage, which draws the page again at the scale from pixelsPerPoint. Resizing does the same
 * while the zoom follows the window.
 */
#include "ui/ReportViewer.h"

#include "ui/Report.h"
#include "ui/ReportOutput.h"

#include <QLabel>
#include <QPixmap>
#include <QScrollBar>
#include <QVBoxLayout>

ReportViewer::ReportViewer(QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("ppViewer1"));
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setBackgroundRole(QPalette::Dark);
    setFocusPolicy(Qt::NoFocus);
    // Always there, so that fitting the page width does not make it appear and cut the page.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    canvas_ = new QWidget;
    canvas_->setBackgroundRole(QPalette::Dark);
    auto *layout = new QVBoxLayout(canvas_);
    layout->setContentsMargins(deadSpace, deadSpace, deadSpace, deadSpace);
    pageLabel_ = new QLabel(canvas_);
    pageLabel_->setObjectName(QStringLiteral("pagina"));
    pageLabel_->setAlignment(Qt::AlignCenter);
    layout->addWidget(pageLabel_, 0, Qt::AlignCenter);
    setWidget(canvas_);
    setWidgetResizable(false);

    verticalScrollBar()->setSingleStep(scrollIncrement);
    horizontalScrollBar()->setSingleStep(scrollIncrement);
}

void ReportViewer::setReport(Report *report)
{
    // Only the pointer is kept, so the report must live as long as the viewer uses it. Nothing is
    // shown until print is called.
    report_ = report;
    rendered_ = false;
    page_ = 0;
    pageLabel_->clear();
}

void ReportViewer::print()
{
    if (!report_)
        return;
    setStatus(QStringLiteral("Gerando o relatório ..."));
    report_->prepare();
    rendered_ = true;
    // Set directly and not through gotoPage, which would return early when page 1 is already
    // current and leave the old picture in place.
    page_ = 1;
    showPage();
    emit pageChanged();
}

int ReportViewer::pageCount() const
{
    // rendered_ is set only by print, after its check of report_, so the pointer is not null here.
    return rendered_ ? report_->pageCount() : 0;
}

void ReportViewer::firstPage()
{
    gotoPage(1);
}

void ReportViewer::priorPage()
{
    gotoPage(page_ - 1);
}

void ReportViewer::nextPage()
{
    gotoPage(page_ + 1);
}

void ReportViewer::lastPage()
{
    gotoPage(pageCount());
}

void ReportViewer::gotoPage(int page)
{
    if (!rendered_)
        return;
    // The inner maximum keeps the bounds in order for std::clamp when there are no pages. With 5
    // pages, 9 becomes 5; going back from page 1 gives 0, which becomes 1 and ends below without a
    // signal.
    page = std::clamp(page, 1, std::max(1, pageCount()));
    if (page == page_)
        return;
    page_ = page;
    showPage();
    emit pageChanged();
}

void ReportViewer::setZoomSetting(Zoom zoom)
{
    zoom_ = zoom;
    showPage();
}

void ReportViewer::setZoomPercentage(int percentage)
{
    zoom_ = Zoom::Percentage;
    percentage_ = std::max(1, percentage);
    showPage();
}

double ReportViewer::realSizePixelsPerPoint() const
{
    return logicalDpiX() / 72.0;
}

double ReportViewer::pixelsPerPoint() const
{
    const QSizeF page = report_ ? report_->pageSizePoints() : QSizeF(612, 792);
    // A viewport 860 pixels wide leaves 860 - 60 = 800 for the page; at 595 points that is about
    // 1.34 pixels per point. The lower limit of 1 below keeps the scale positive in a very small
    // window.
    const QSize room = viewport()->size() - QSize(2 * deadSpace, 2 * deadSpace);
    const double width = std::max(1, room.width()) / page.width();
    switch (zoom_) {
    case Zoom::PageWidth:
        return width;
    case Zoom::WholePage:
        // The smaller of the two scales is the one at which both width and height fit.
        return std::min(width, std::max(1, room.height()) / page.height());
    case Zoom::Percentage:
        break;
    }
    // At 96 dpi the real size is 96 / 72 = 1.33 pixels per point, so 50 percent gives 0.67.
    return realSizePixelsPerPoint() * percentage_ / 100.0;
}

int ReportViewer::zoomPercentage() const
{
    return qRound(pixelsPerPoint() / realSizePixelsPerPoint() * 100);
}

void ReportViewer::showPage()
{
    if (!rendered_ || page_ < 1)
        return;
    pageLabel_->setPixmap(QPixmap::fromImage(ReportOutput::pageImage(*report_, page_, pixelsPerPoint())));
    // The scroll area does not resize its widget here, so the canvas must take the new picture's
    // size itself for the scroll range to match.
    canvas_->adjustSize();
    setStatus(QStringLiteral("Página %1 de %2").arg(page_).arg(pageCount()));
}

QImage ReportViewer::pageImage() const
{
    return pageLabel_->pixmap().toImage();
}

void ReportViewer::setStatus(const QString &status)
{
    if (status == status_)
        return;
    status_ = status;
    emit statusChanged();
}

void ReportViewer::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // A fixed percentage does not depend on the window size, so the picture stays valid.
    if (zoom_ != Zoom::Percentage)
        showPage();
}
