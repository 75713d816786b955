/*
 * Sends the pages of a report to an image, a printer or a PDF file, with Report::drawPage doing
 * the drawing in each case. The painter is scaled so that one unit is one point (1/72 inch), which
 * lets the same layout fit any resolution. pageImage and printPages draw the report as it stands,
 * so it must have been prepared before. imprime and gravaPdf prepare it themselves, and
 * gravaPdfComo asks for a name and leaves the rest to gravaPdf.
 */
#include "ui/ReportOutput.h"

#include "core/StationError.h"
#include "ui/MessageBoxes.h"
#include "ui/Report.h"

#include <QFileDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>

namespace ReportOutput {
namespace {

// A file name from the report's name: characters that do not belong in a name become "-".
QString suggestedFileName(const Report &report)
{
    QString name = report.name.isEmpty() ? QStringLiteral("relatorio") : report.name;
    for (QChar &c : name) {
        // For example, "Lote 12/3: resumo" becomes "Lote 12-3- resumo", and the suffix is added
        // afterwards.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.category() == QChar::Other_Control)
            c = QLatin1Char('-');
    }
    return name + QStringLiteral(".pdf");
}

} // namespace

QImage pageImage(const Report &report, int page, double pixelsPerPoint)
{
    const QSizeF points = report.pageSizePoints();
    // Rounds to whole pixels: a page of 595 x 842 points at 1.5 pixels per point gives 893 x 1263.
    QImage image(QSize(qRound(points.width() * pixelsPerPoint), qRound(points.height() * pixelsPerPoint)),
                 QImage::Format_RGB32);
    // A new QImage has undefined contents, so it must be filled before anything is drawn.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(pixelsPerPoint, pixelsPerPoint);
    report.drawPage(painter, page);
    return image;
}

void printPages(const Report &report, QPrinter &printer)
{
    // Puts the origin at the corner of the paper instead of the printable area, so that page
    // positions count from the paper's edge.
    printer.setFullPage(true);
    int first = 1;
    int last = report.pageCount();
    // The chosen range is cut to the pages that exist: 2 to 9 of a report with 5 pages prints 2 to
    // 5. An end page of 0 means up to the last page.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(first, printer.fromPage());
        last = std::min(last, printer.toPage() > 0 ? printer.toPage() : last);
    }
    QPainter painter;
    if (!painter.begin(&printer))
        throw StationError(QStringLiteral("Não foi possível imprimir o relatório em ") + printer.printerName()
                           + printer.outputFileName());
    // Device dots per point: at 600 dpi one point is 600 / 72 = 8.33 dots.
    const double scale = printer.resolution() / 72.0;
    for (int page = first; page <= last; ++page) {
        // Starting the painter already opens the first sheet, so a new one is needed only between
        // pages. The comparison is with first because a range may start later than page 1.
        if (page > first)
            printer.newPage();
        // Without save and restore the scale would multiply from page to page.
        painter.save();
        painter.scale(scale, scale);
        report.drawPage(painter, page);
        painter.restore();
    }
    painter.end();
}

bool imprime(Report &report, QWidget *parent)
{
    // Must come before the dialog, which takes its highest page number from pageCount.
    report.prepare();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(report.name);
    printer.setPageSize(report.pageSize);
    printer.setFullPage(true);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Imprimir"));
    dialog.setMinMax(1, report.pageCount());
    if (MessageBoxes::execDialog(dialog) != QDialog::Accepted)
        return false;
    printPages(report, printer);
    return true;
}

void gravaPdf(Report &report, const QString &arquivo)
{
    report.prepare();
    QPdfWriter writer(arquivo);
    writer.setTitle(report.name);
    writer.setCreator(QStringLiteral("Produção Automatizada"));
    writer.setPageSize(report.pageSize);
    // Zero margins put the origin at the paper's corner, as full page mode does for the printer.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&writer))
        throw StationError(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo);
    const double scale = writer.resolution() / 72.0;
    for (int page = 1; page <= report.pageCount(); ++page) {
        if (page > 1)
            writer.newPage();
        painter.save();
        painter.scale(scale, scale);
        report.drawPage(painter, page);
        painter.restore();
    }
    if (!painter.end())
        throw StationError(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo);
}

QString gravaPdfComo(Report &report, QWidget *parent)
{
    QFileDialog dialog(parent, QStringLiteral("Gravar em PDF"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Arquivos PDF (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog.selectFile(suggestedFileName(report));
    // An accepted dialog without a file is treated like a cancelled one.
    if (MessageBoxes::execDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString arquivo = dialog.selectedFiles().constFirst();
    // A failure leaves here as an exception, so the name is returned only when gravaPdf has
    // finished.
    gravaPdf(report, arquivo);
    return arquivo;
}

} // namespace ReportOutput
