/*
 * Builds a printable table of error codes without reading a stored table: the rows come from the
 * message constants and are written into a query of literal selects. The constructor assembles
 * that query and then the header, detail and footer bands, whose fields refer to the query's
 * column names CODIGO, DESCRICAO, LABEL1 and LABEL2. Exibe runs the query again and opens the
 * preview. The report points back into this object through its data pipeline and its print
 * callback, so the object must stay where it is while the report is in use.
 */
#include "station/RelatorioTabelaErros.h"

#include "db/DatabaseHelpers.h"
#include "production/MensagensErro.h"
#include "ui/TF_Preview.h"

namespace {

// One row of the table: code, table text and the two example readings.
struct LinhaTabela {
    QString codigo;
    QString descricao;
    QString leitura1;
    QString leitura2;
};

// The text of a message after its "ERROR_nnnn: " prefix.
QString semCodigo(const QString &mensagem)
{
    // For "ERROR_0001: abc" the separator is found at 10 and the text is taken from 12, giving
    // "abc". The message must contain ": ".
    return mensagem.mid(mensagem.indexOf(QStringLiteral(": ")) + 2);
}

QString codigoDe(const QString &mensagem)
{
    // Cuts before the first colon, so "ERROR_0001: abc" gives "ERROR_0001".
    return mensagem.left(mensagem.indexOf(QLatin1Char(':')));
}

// Every code but ERROR_0023, in the order of the station's table.
std::vector<LinhaTabela> linhasTabela()
{
    using namespace MensagensErro;
    const QString balanca = QStringLiteral("CB1_Balanza = CCCCCCCCCSSSSSSSSSSTPP Peso = 12345g");
    const QString caixa = QStringLiteral("CCCCCCCCCSSSSSSSSSSTPP%12345g");
    // The code always comes from the message itself, so the table cannot show a code that differs
    // from the constant. Readings left out become empty texts, and the row still fills all four
    // columns.
    const auto linha = [](const QString &mensagem, const QString &descricao, const QString &leitura1 = {},
                          const QString &leitura2 = {}) {
        return LinhaTabela{codigoDe(mensagem), descricao, leitura1, leitura2};
    };
    // For messages whose own text serves as the description and which have no example reading.
    const auto comoMensagem = [&](const QString &mensagem) { return linha(mensagem, semCodigo(mensagem)); };
    return {
        linha(ERROR_0001, semCodigo(ERROR_0001), QStringLiteral("CB1_Balanza = 0000000000000000000000 Peso = 12345g"),
              QStringLiteral("0000000000000000000000%12345g")),
        linha(ERROR_0002, semCodigo(ERROR_0002), QStringLiteral("CB1_Balanza = CCCCCCCCCSSSSSSSSSSTPP Peso = 00000g"),
              QStringLiteral("CCCCCCCCCSSSSSSSSSSTPP%00000g")),
        linha(ERROR_0003, semCodigo(ERROR_0003), balanca, caixa),
        linha(ERROR_0004, semCodigo(ERROR_0004), balanca, caixa),
        linha(ERROR_0005, semCodigo(ERROR_0005), balanca, caixa),
        linha(ERROR_0006, semCodigo(ERROR_0006), balanca, QStringLiteral("CCCCCCCCCSSSSSSSSSSTPP")),
        linha(ERROR_0007, semCodigo(ERROR_0007), balanca, caixa),
        linha(ERROR_0008, semCodigo(ERROR_0008), balanca, caixa),
        linha(ERROR_0009, semCodigo(ERROR_0009), balanca, caixa),
        linha(ERROR_0010, ERROR_0010, balanca, QStringLiteral("CCCCCCCCCSSSSSSSSSST00%12345g")),
        comoMensagem(ERROR_0011),
        comoMensagem(ERROR_0012),
        comoMensagem(ERROR_0013),
        comoMensagem(ERROR_0014),
        comoMensagem(ERROR_0015),
        comoMensagem(ERROR_0016),
        comoMensagem(ERROR_0017),
        comoMensagem(ERROR_0018),
        comoMensagem(ERROR_0019),
        linha(ERROR_0020, QStringLiteral("Caixa selecionada para Coleta de Amostra.")),
        linha(ERROR_0021, QStringLiteral("O.P já atingiu a quantidade de peso programada para este produto.")),
        linha(ERROR_0022, QStringLiteral("Falta pesar o restante da O.P")),
        comoMensagem(ERROR_9992),
        comoMensagem(ERROR_9993),
        comoMensagem(ERROR_9994),
        comoMensagem(ERROR_9995),
        comoMensagem(ERROR_9996),
        comoMensagem(ERROR_9997),
        comoMensagem(ERROR_9998),
        comoMensagem(ERROR_9999),
    };
}

QString literal(const QString &texto)
{
    // Doubles each quote inside the text, so that a message with an apostrophe does not end the
    // SQL literal early: d'água becomes 'd''água'.
    return QLatin1Char('\'') + QString(texto).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// Points of the layout: Letter is 612 x 792, the printable width 576 between margins of 18.
constexpr double largura = 576;
// The two column starts divide the 576 points into widths of 100, 240 and 236. Header and detail
// both use them, so a change here moves the titles and the cells together.
constexpr double colunaDescricao = 100;
constexpr double colunaLeituras = 340;
constexpr double alturaLinha = 30;

} // namespace

const QString RelatorioTabelaErros::titulo = QStringLiteral("Tabela de Erros do PLC / ERP");

RelatorioTabelaErros::RelatorioTabelaErros()
{
    const std::vector<LinhaTabela> linhas = linhasTabela();
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        // The keyword goes only between selects: two rows give one select, "union all" and the
        // second select, with nothing left over at the end. Every select needs the same four
        // columns in the same order.
        if (i > 0)
            Q_ListError.add(QStringLiteral("union all"));
        Q_ListError.add(QStringLiteral("select ") + literal(linhas[i].codigo) + QStringLiteral(" CODIGO, ")
                        + literal(linhas[i].descricao) + QStringLiteral(" DESCRICAO, ") + literal(linhas[i].leitura1)
                        + QStringLiteral(" LABEL1, ") + literal(linhas[i].leitura2) + QStringLiteral(" LABEL2 from dual"));
    }

    ppRListError.name = titulo;
    ppRListError.pageSize = QPageSize(QPageSize::Letter);
    // 6.35 mm is a quarter of an inch, which is 18 points, the margin on which the width of 576 is
    // based.
    const double margem = 6.35 * Report::pointsPerMillimetre;
    ppRListError.margins = QMarginsF(margem, margem, margem, margem);
    // The report gets the address of the member query, which is one reason why this class cannot
    // be copied.
    ppRListError.dataPipeline = &Q_ListError;
    // The callback uses imgLogotipo, which montaCabecalho sets below; it must not run before the
    // constructor is done.
    ppRListError.beforePrint = [this] { ppRListErrorBeforePrint(); };
    montaCabecalho();
    montaDetalhe();
    montaRodape();
}

void RelatorioTabelaErros::montaCabecalho()
{
    ReportBand &cabecalho = ppRListError.header;
    cabecalho.height = 108;
    cabecalho.add<ReportText>(QRectF(0, 0, largura, 26), ReportText::fixed(titulo), reportFont(18, true),
                              Qt::AlignHCenter | Qt::AlignVCenter);
    // The picture starts out empty; the print callback fills it in.
    imgLogotipo = cabecalho.add<ReportImage>(QRectF(0, 30, largura, 50));
    cabecalho.add<ReportLine>(QRectF(0, 88, largura, 0));
    cabecalho.add<ReportText>(QRectF(4, 90, colunaDescricao - 8, 16), ReportText::fixed(QStringLiteral("Código DataMatrix")),
                              reportFont(8, true));
    cabecalho.add<ReportText>(QRectF(colunaDescricao + 4, 90, colunaLeituras - colunaDescricao - 8, 16),
                              ReportText::fixed(QStringLiteral("Descrição do Erro")), reportFont(8, true));
    // Lies on the lower edge of the 108 point header, so it also closes the top of the first row.
    cabecalho.add<ReportLine>(QRectF(0, 108, largura, 0));
}

void RelatorioTabelaErros::montaDetalhe()
{
    ReportBand &detalhe = ppRListError.detail;
    detalhe.height = alturaLinha;
    // The three frames touch each other and fill the full row height, which makes consecutive rows
    // look like a ruled table.
    detalhe.add<ReportFrame>(QRectF(0, 0, colunaDescricao, alturaLinha));
    detalhe.add<ReportFrame>(QRectF(colunaDescricao, 0, colunaLeituras - colunaDescricao, alturaLinha));
    detalhe.add<ReportFrame>(QRectF(colunaLeituras, 0, largura - colunaLeituras, alturaLinha));

    detalhe.add<ReportText>(QRectF(4, 0, colunaDescricao - 8, alturaLinha), ReportText::field(QStringLiteral("CODIGO")),
                            reportFont(10));
    auto *descricao = detalhe.add<ReportText>(QRectF(colunaDescricao + 4, 3, colunaLeituras - colunaDescricao - 8, 24),
                                              ReportText::field(QStringLiteral("DESCRICAO")), reportFont(9),
                                              Qt::AlignLeft | Qt::AlignVCenter);
    // A long description wraps within its column instead of running into the readings, and may
    // take more height than the 24 points given here.
    descricao->wordWrap = true;
    descricao->grow = true;
    // The column is 236 wide; 4 points on each side leave 228 for the text.
    const double larguraLeituras = largura - colunaLeituras - 8;
    detalhe.add<ReportText>(QRectF(colunaLeituras + 4, 4, larguraLeituras, 11), ReportText::field(QStringLiteral("LABEL1")),
                            reportFont(7));
    // Starts at 15, exactly where the first reading ends (4 + 11), so the two lines never overlap.
    detalhe.add<ReportText>(QRectF(colunaLeituras + 4, 15, larguraLeituras, 11), ReportText::field(QStringLiteral("LABEL2")),
                            reportFont(7, true));
}

void RelatorioTabelaErros::montaRodape()
{
    ReportBand &rodape = ppRListError.footer;
    rodape.height = 20;
    rodape.add<ReportLine>(QRectF(0, 2, largura, 0));
    rodape.add<ReportText>(QRectF(0, 4, largura / 2, 14), ReportText::pageOfCount(), reportFont(8));
    rodape.add<ReportText>(QRectF(largura / 2, 4, largura / 2, 14), ReportText::dateTime(), reportFont(8),
                           Qt::AlignRight | Qt::AlignVCenter);
}

void RelatorioTabelaErros::ppRListErrorBeforePrint()
{
    // The tag marks a load that was already tried; a hidden image is not loaded at all.
    if (!imgLogotipo->visible || imgLogotipo->tag != 0)
        return;
    // Set before the read, so that a failed read or a company without a logo is not tried again at
    // the next print.
    imgLogotipo->tag = 1;
    try {
        if (const auto logo = BuscaLogotipoEmpresa())
            imgLogotipo->picture = *logo;
    } catch (...) {
        // The table prints without the logo.
    }
}

void RelatorioTabelaErros::Exibe(QWidget *dono)
{
    // Closed first so that the open really runs the query again. An error from here goes to the
    // caller, before a preview exists.
    Q_ListError.close();
    Q_ListError.open();
    TF_Preview preview(dono);
    preview.Execute(ppRListError);
}
