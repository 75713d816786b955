// The window routines of the label thread: each runs on the user-interface thread while the
// label thread waits. A job without the window object of a routine (the station's own jobs) skips
// the round trip.
#include "labels/TGeraEtiquetaTesteira.h"

#include "db/Query.h"

#include <QProgressBar>
#include <QStatusBar>
#include <QWidget>

namespace {

// Closes and reopens a window query; errors are the window's business and are ignored.
void reabre(Query *q)
{
    if (!q)
        return;
    // Both calls share one try: if the close raises, the open is not attempted.
    try {
        q->close();
        q->open();
    } catch (...) {
    }
}

} // namespace

void TGeraEtiquetaTesteira::IniciaStatus()
{
    // The pointer is tested here to save the round trip, and again inside the routine, on the
    // thread that uses the widget. The other window routines with a widget follow the same
    // pattern.
    if (!etiqueta.BarraStatus)
        return;
    sincroniza([this] {
        if (QStatusBar *barra = etiqueta.BarraStatus) {
            barra->clearMessage();
            barra->showMessage(QStringLiteral("Etiquetas : 1 de %1").arg(etiqueta.qtdEtiquetas));
        }
    });
}

void TGeraEtiquetaTesteira::IniciaBarraProgressao()
{
    if (!etiqueta.BarraProgressao)
        return;
    sincroniza([this] {
        if (QProgressBar *barra = etiqueta.BarraProgressao) {
            barra->setMinimum(0);
            // With zero labels minimum and maximum are both 0, which Qt shows as a busy indicator
            // instead of a percentage.
            barra->setMaximum(etiqueta.qtdEtiquetas);
            barra->setValue(0);
        }
    });
}

void TGeraEtiquetaTesteira::AvancaBarraProgressao()
{
    if (!etiqueta.BarraProgressao)
        return;
    sincroniza([this] {
        // Qt ignores a value above the maximum, so with 10 labels an eleventh call leaves the bar
        // at 10.
        if (QProgressBar *barra = etiqueta.BarraProgressao)
            barra->setValue(barra->value() + 1);
    });
}

void TGeraEtiquetaTesteira::AtualizaStatusImpressas()
{
    if (!etiqueta.BarraStatus)
        return;
    sincroniza([this] {
        if (QStatusBar *barra = etiqueta.BarraStatus)
            barra->showMessage(QStringLiteral("Etiquetas Impressas: %1 de %2")
                                   .arg(etiqueta.iteracaoEtiquetas)
                                   .arg(etiqueta.qtdEtiquetas));
    });
}

void TGeraEtiquetaTesteira::AtualizaRastreabilidade()
{
    if (!etiqueta.Q_Rastreabilidade)
        return;
    sincroniza([this] { reabre(etiqueta.Q_Rastreabilidade); });
}

void TGeraEtiquetaTesteira::AtualizaResumo()
{
    if (!etiqueta.Q_Resumo)
        return;
    sincroniza([this] { reabre(etiqueta.Q_Resumo); });
}

void TGeraEtiquetaTesteira::AtualizaPallet()
{
    Query *pallet = etiqueta.Q_BuscaPallet;
    if (!pallet)
        return;
    // The result comes back through a captured local, which is valid because the label thread
    // waits for the routine. The message is raised after the round trip, not from inside it.
    bool reabriu = true;
    sincroniza([&] {
        // Close and open have separate try blocks, unlike in reabre: a failed close still lets the
        // open run, and only a failed open is reported.
        try {
            pallet->close();
        } catch (...) {
        }
        try {
            pallet->open();
        } catch (...) {
            reabriu = false;
        }
    });
    if (!reabriu)
        exibeMensagem(QStringLiteral("Problemas com a impressão da Etiqueta Pallet!"), 20);
}

void TGeraEtiquetaTesteira::AtualizaSaldoProducao()
{
    if (!etiqueta.Q_SaldoProducao)
        return;
    sincroniza([this] {
        Query *saldo = etiqueta.Q_SaldoProducao;
        if (!saldo)
            return;
        try {
            // The product under the cursor is read before the close, which loses the position.
            // After the reopen the rows are searched for it: with the cursor on product 20, the
            // loop stops at the new row of product 20.
            const Variant produto = saldo->isActive() && !saldo->eof() && saldo->hasField(QStringLiteral("CODIGO_PRODUTO"))
                ? saldo->field(QStringLiteral("CODIGO_PRODUTO"))
                : Variant();
            saldo->close();
            saldo->open();
            if (!produto.isEmptyOrNull())
                for (saldo->first(); !saldo->eof(); saldo->next())
                    if (saldo->field(QStringLiteral("CODIGO_PRODUTO")) == produto)
                        break;
            // An empty result leaves the query closed. If the remembered product has gone, the
            // search ends past the last row and the cursor returns to the first.
            if (saldo->isEmpty())
                saldo->close();
            else if (saldo->eof())
                saldo->first();
        } catch (...) {
        }
    });
}

void TGeraEtiquetaTesteira::MostraConfirmaPesagem()
{
    if (!etiqueta.pnlConfirmaPesagem)
        return;
    sincroniza([this] {
        if (QWidget *painel = etiqueta.pnlConfirmaPesagem) {
            painel->setVisible(true);
            // Draws the panel at once instead of waiting for the next paint event.
            painel->repaint();
        }
    });
}

void TGeraEtiquetaTesteira::EscondeConfirmaPesagem()
{
    if (!etiqueta.pnlConfirmaPesagem)
        return;
    sincroniza([this] {
        if (QWidget *painel = etiqueta.pnlConfirmaPesagem)
            painel->hide();
    });
}
