#pragma once

#include <QImage>
#include <QString>

class QPrinter;
class QWidget;
class Report;

// Where a prepared report's pages go: a picture for the preview, a printer, a PDF file.
namespace ReportOutput {

// One page drawn on white at the given scale (pixels per point).
QImage pageImage(const Report &report, int page, double pixelsPerPoint);

// Draws every page (or the printer's page range) on a printer; the printer may be set to write
// a PDF file. Raises a StationError when the printer cannot be opened.
void printPages(const Report &report, QPrinter &printer);

// Asks for the printer in the print dialog (through the MessageBoxes seam) and prints; false
// when the operator cancelled. The report is prepared again (before-print handler, data).
bool imprime(Report &report, QWidget *parent);

// Prepares the report and writes every page into a PDF file; raises a StationError when the
// file cannot be written.
void gravaPdf(Report &report, const QString &arquivo);

// Asks for a PDF file name (through the MessageBoxes seam) and writes the report there; the file
// name chosen, or empty when the operator cancelled.
QString gravaPdfComo(Report &report, QWidget *parent);

} // namespace ReportOutput
