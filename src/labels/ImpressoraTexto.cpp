/*
 * Collects the text written to it and prints it in a monospaced font on the default printer.
 * SaidaImpressoraTexto picks the printer, and the object then expects abre, the escreve calls and
 * fecha, in that order. Nothing is drawn before fecha, so a printing failure shows up there, as a
 * FalhaPorta of the closing stage.
 */
#include "labels/ImpressoraTexto.h"

#include "core/Encoding.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

class SaidaTexto : public SaidaImpressora {
public:
    SaidaTexto(const QPrinterInfo &impressora, CodificacaoPorta codificacao)
        : printer_(impressora, QPrinter::HighResolution), codificacao_(codificacao)
    {
        printer_.setDocName(QStringLiteral("Etiqueta"));
    }

    void abre() override
    {
        if (!printer_.isValid())
            throw FalhaPorta(EtapaPorta::Abertura, QStringLiteral("impressora inválida"));
        aberta_ = true;
    }
    void escreve(const QByteArray &bytes) override
    {
        // Each call is decoded by itself, so in UTF-8 a character must not be split between two
        // calls.
        texto_ += codificacao_ == CodificacaoPorta::Ansi ? fromWindows1252(bytes) : QString::fromUtf8(bytes);
    }
    void fecha() override
    {
        if (!aberta_)
            return;
        // Cleared before printing, so a second fecha after a failure does not print the text
        // again.
        aberta_ = false;
        if (!imprimePaginas())
            throw FalhaPorta(EtapaPorta::Fechamento, QStringLiteral("impressão não concluída"));
    }

private:
    // Plain lines from the top of each page, a new page when one is full.
    bool imprimePaginas()
    {
        QPainter painter;
        if (!painter.begin(&printer_))
            return false;
        painter.setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
        const QFontMetrics medidas = painter.fontMetrics();
        const int alturaPagina = painter.viewport().height();
        // drawText takes y as the baseline, not the top of the line; starting at 0 would put the
        // first line above the page edge.
        int y = medidas.ascent();
        QString texto = texto_;
        texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        for (const QString &linha : texto.split(QLatin1Char('\n'))) {
            if (y > alturaPagina) {
                printer_.newPage();
                y = medidas.ascent();
            }
            painter.drawText(0, y, linha);
            y += medidas.lineSpacing();
        }
        return painter.end();
    }

    QPrinter printer_;
    CodificacaoPorta codificacao_;
    QString texto_;
    bool aberta_ = false;
};

} // namespace

std::unique_ptr<SaidaImpressora> SaidaImpressoraTexto(CodificacaoPorta codificacao)
{
    const QPrinterInfo impressora = QPrinterInfo::defaultPrinter();
    if (impressora.isNull())
        throw FalhaPorta(EtapaPorta::Vinculo, QStringLiteral("nenhuma impressora selecionada"));
    return std::make_unique<SaidaTexto>(impressora, codificacao);
}
