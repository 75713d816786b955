/*
 * Turns the figures of a day into display texts, so that its users need no formatting of their
 * own. Each table function fills the titles, relative widths and rows from one list of
 * EstatisticasDia, in that list's order, and adds one entry to codigos per row. An empty list
 * gives a table with headers only. Nothing is kept between calls.
 */
#include "statistics/TabelasEstatisticas.h"

#include "core/FormatSettings.h"
#include "statistics/GraficosEstatisticas.h"

using GraficosEstatisticas::textoKg;
using GraficosEstatisticas::textoPercentual;

namespace TabelasEstatisticas {

TabelaEstatisticas recusas(const EstatisticasDia &e)
{
    TabelaEstatisticas t;
    t.titulo = QStringLiteral("Recusas por código de erro");
    t.colunas = {QStringLiteral("Código"), QStringLiteral("Mensagem"), QStringLiteral("Caixas"), QStringLiteral("Participação")};
    // One width per column, as shares of their sum: here 8.2, so the message gets 5 / 8.2, about
    // 61%.
    t.larguras = {1.2, 5, 0.9, 1.1};
    for (const RecusasCodigo &r : e.recusas) {
        // The text after the code that the first column shows.
        const qsizetype separador = r.mensagem.indexOf(QStringLiteral(": "));
        // Cuts at the first ": " only. "ERROR_0012: Peso baixo" has it at 10, so the text from 12
        // on remains; a message without it is kept whole.
        const QString texto = separador >= 0 ? r.mensagem.mid(separador + 2) : r.mensagem;
        // The code is padded to four digits: 12 gives "ERROR_0012", while a longer code is not
        // cut.
        t.linhas.push_back({QStringLiteral("ERROR_%1").arg(r.codigo, 4, 10, QLatin1Char('0')), texto,
                            QString::number(r.caixas), textoPercentual(r.participacao)});
        // Must stay in step with linhas, because the window looks up a row's colour by the same
        // index.
        t.codigos.push_back(r.codigo);
    }
    return t;
}

TabelaEstatisticas excedentes(const EstatisticasDia &e)
{
    TabelaEstatisticas t;
    t.titulo = QStringLiteral("Excedente sobre o peso padrão");
    t.colunas = {QStringLiteral("Produto"), QStringLiteral("Descrição"), QStringLiteral("Caixas"),
                 QStringLiteral("Excedente (kg)"), QStringLiteral("Por caixa (kg)")};
    t.larguras = {1.2, 3.4, 0.9, 1.4, 1.4};
    for (const ExcedenteProduto &x : e.excedentes) {
        t.linhas.push_back({x.codigoProduto, x.descricao, QString::number(x.caixas), textoKg(x.excedente),
                            textoKg(x.porCaixa())});
        // Zero leaves the row uncoloured.
        t.codigos.push_back(0);
    }
    return t;
}

TabelaEstatisticas turnos(const EstatisticasDia &e)
{
    TabelaEstatisticas t;
    t.titulo = QStringLiteral("Totais por turno");
    t.colunas = {QStringLiteral("Turno"), QStringLiteral("Início"), QStringLiteral("Fim"), QStringLiteral("Caixas"),
                 QStringLiteral("Peso líquido (kg)"), QStringLiteral("Recusadas"), QStringLiteral("Taxa de recusa")};
    t.larguras = {2.6, 0.8, 0.8, 0.9, 1.6, 1.1, 1.3};
    for (const TotalTurno &x : e.turnos) {
        t.linhas.push_back({x.descricao, x.horaInicio, x.horaFim, QString::number(x.caixas), textoKg(x.pesoLiquido),
                            QString::number(x.recusadas), textoPercentual(x.taxaRecusa())});
        t.codigos.push_back(0);
    }
    return t;
}

QString resumo(const EstatisticasDia &e)
{
    return QStringLiteral("Produzidas: %1   Recusadas: %2   Peso líquido: %3 kg")
        .arg(e.produzidas)
        .arg(e.recusadas)
        .arg(textoKg(e.pesoLiquido));
}

QString periodo(const EstatisticasDia &e)
{
    const FormatSettings formatos = FormatSettings::current();
    const QString momento = QStringLiteral("dd/MM/yyyy hh:mm");
    // The arg call with several strings replaces all markers in one pass, so a "%2" inside the
    // line's description stays as text.
    return QStringLiteral("%1 - dia %2, de %3 a %4")
        .arg(e.filtro.descricaoLinha, formatos.formatDate(e.filtro.dia), e.dia.inicio.toString(momento),
             e.dia.fim.toString(momento));
}

} // namespace TabelasEstatisticas
