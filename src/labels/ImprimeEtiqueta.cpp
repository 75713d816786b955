// The label printing routine of the label thread: one layout, ZPL or fixed-field.
#include "labels/TGeraEtiquetaTesteira.h"

#include "core/StationError.h"
#include "db/DatabaseHelpers.h"
#include "db/Query.h"
#include "db/SqlParameters.h"
#include "labels/ArquivoImpressao.h"
#include "labels/EsperaImpressora.h"
#include "labels/ImprimeEtiquetaZPL.h"
#include "labels/MontaColunaLayout.h"
#include "labels/ParametrosLayout.h"
#include "labels/PortaImpressora.h"
#include "labels/TParametrosEtiqueta.h"
#include "labels/ValorBind.h"

#include <QFile>

#include <cmath>
#include <utility>

namespace {

// Fifteen significant digits keep whole keys readable: 1234567 stays "1234567", where the default
// of six digits would give "1.23457e+06".
QString textoChave(double chave)
{
    return QString::number(chave, 'g', 15);
}

void ligaBinds(Query &q, const BindsLayout &binds)
{
    for (const auto &[nome, valor] : binds)
        q.bind(nome, valor);
}

// "Etiqueta não impressa..." with every parameter of the layout query and its value.
QString mensagemSemDados(double idLayout, const QString &sqlDados, const BindsLayout &binds)
{
    QString mensagem = QStringLiteral("Etiqueta não impressa, faça a pesagem novamente.Layout (%1) ! Parametros: ")
                           .arg(textoChave(idLayout));
    // Each parameter once, as the SQL first writes it; binds are named in upper case.
    QStringList nomes;
    for (const QString &nome : parseSqlParameters(sqlDados).writtenNames)
        if (!nomes.contains(nome, Qt::CaseInsensitive))
            nomes << nome;
    for (const QString &nome : nomes) {
        QString valor;
        // Names are compared in upper case because the binds are stored that way. A parameter
        // without a bind is still listed, with nothing after the equals sign.
        for (const auto &[ligado, v] : binds)
            if (ligado == nome.toUpper())
                valor = TextoValorColuna(v);
        mensagem += nome + QStringLiteral(" = ") + valor + QLatin1Char('\r');
    }
    return mensagem + QStringLiteral("Total parametros: %1").arg(nomes.size());
}

// The print file of one printing; deleted when the printing ends, whatever happened.
class ArquivoTemporario {
public:
    ~ArquivoTemporario()
    {
        if (!caminho.isEmpty() && QFile::exists(caminho))
            QFile::remove(caminho);
    }
    // Filled in just before the file is written. While it is empty the destructor leaves the disk
    // alone, as happens when the text goes straight to the port or the printing stops earlier.
    QString caminho;
};

} // namespace

bool TGeraEtiquetaTesteira::ImprimeEtiqueta(bool segundoLayout)
{
    const double segundaChave = etiqueta.idLayoutImpressaoSecundaria;
    // Asking for a second layout when none is set counts as success, so a caller need not check
    // first. The key is truncated: 0.9 means no layout, 1 means there is one.
    if (segundoLayout && std::trunc(segundaChave) < 1)
        return true;
    const double chave = segundoLayout && std::trunc(segundaChave) > 0 ? segundaChave : etiqueta.idLayoutImpressao;

    Query layout(dataBaseNameThread);
    layout.setSql(QStringLiteral("SELECT /*PRG #8214*/ L.ID_LAYOUT_EXP, L.DESCRICAO, L.PREFIXO, L.EXTENSAO, L.TIPO, "));
    layout.add(QStringLiteral("       L.ID_IDIOMA, L.SQL, L.ATIVO, NVL(L.NOVO_LAYOUT, 0) NOVO_LAYOUT "));
    layout.add(QStringLiteral("  FROM XERMA_VEN.LAYOUT_EXP L "));
    layout.add(QStringLiteral(" WHERE L.ID_LAYOUT_EXP = :ID_LAYOUT "));
    layout.bindReal(QStringLiteral("ID_LAYOUT"), chave);
    layout.open();
    if (layout.isEmpty()) {
        exibeMensagem(QStringLiteral("Verifique a existência do Layout Informado(%1)!").arg(textoChave(chave)), 20);
        throw AbortoSilencioso();
    }

    // NVL reads a null NOVO_LAYOUT as 0, so such layouts take the fixed-field route below. The ZPL
    // branch returns on its own and does not go through concluiLayoutFixo; its standard exceptions
    // are shown or absorbed here and end as false.
    if (layout.field(QStringLiteral("NOVO_LAYOUT")).toInt() == 1) {
        bool impressa = false;
        try {
            TParametrosEtiquetaList parametros;
            MontaParametrosZPL(*this, layout.field(QStringLiteral("SQL")).toString(), parametros);
            impressa = ImprimeEtiquetaZPL(parametros, etiqueta.portaImpressora, etiqueta.sqlFixaImpressao, chave, QString(),
                                          AvisoNaMensagemPadrao(20).get());
        } catch (const EsperaImpressoraRespondida &) {
            // The operator has seen why: the label is not printed.
        } catch (const std::exception &erro) {
            exibeMensagem(QString::fromStdString(erro.what()), 20);
        }
        etiquetaImpressa = impressa;
        return impressa;
    }

    bool impressa = false;
    try {
        impressa = imprimeLayoutFixo(layout, chave);
    } catch (...) {
        // The printing or its withdrawal failed: the closing steps run all the same, and the
        // failure goes on.
        try {
            // An error in the closing steps is dropped here so that the caller receives the first
            // failure, which the throw below passes on unchanged.
            concluiLayoutFixo(chave, false);
        } catch (...) {
        }
        throw;
    }
    // This call stands outside the try: inside it, an error raised by the closing steps would make
    // the handler run them a second time.
    concluiLayoutFixo(chave, impressa);
    return impressa;
}

// The closing steps of a fixed-field layout, whatever the printing's outcome.
void TGeraEtiquetaTesteira::concluiLayoutFixo(double chave, bool impressa)
{
    // The exchange reads the flag and clears it in one step. If the stamp already went with the
    // data it is not written again, and a later label that stops before abreComDataUtilizacao
    // finds the flag false and still gets its stamp here.
    if (chave != 0 && !std::exchange(dataUtilizacaoGravada_, false))
        SetaDataUtilizacaoLayout(dataBaseNameThread, chave);
    if (etiqueta.setaImpressaoClassificacaoFinalRastreabilidade && !etiqueta.cracha.trimmed().isEmpty())
        MarcaRegistroAbate();
    // Impressaodll is handed to MontaSelectLayout and then decides between text and file, so it is
    // put back to false before the next label.
    Impressaodll = false;
    etiquetaImpressa = impressa;
}

// The layout's date of use, which every printing of a fixed layout stamps at its end whatever
// its outcome, travels with the label's data; when that round trip fails, the data is read
// alone and the stamp is left to the end of the printing.
void TGeraEtiquetaTesteira::abreComDataUtilizacao(Query &final, double chave)
{
    dataUtilizacaoGravada_ = false;
    if (chave != 0) {
        Query uso;
        MontaSetaDataUtilizacaoLayout(uso, dataBaseNameThread, chave);
        try {
            Query::openTogether({final, uso});
            // Reached only when both statements went through; after an exception the flag stays
            // false and concluiLayoutFixo writes the stamp.
            dataUtilizacaoGravada_ = true;
        } catch (const std::exception &) {
            // below
        }
    }
    // The data is still unopened when the key is 0 or when the joint run failed before opening it.
    // An error in this attempt is not caught here and reaches imprimeLayoutFixo, which reports it.
    if (!final.isActive())
        final.open();
}

// The layout's SQL is used twice. It is first opened next to the field list, so that
// MontaSelectLayout can build a select from both; that select and the same SQL then form the final
// statement, whose rows become a Unicode text or a print file. The prefix passed to
// CancelaLoteEntrada tells the stage: 02 for no data, 03 for an error while preparing, 04 for a
// print file that could not be sent.
bool TGeraEtiquetaTesteira::imprimeLayoutFixo(const Query &layout, double chave)
{
    ArquivoTemporario arquivo;
    QString texto;
    try {
        const std::optional<QString> nome = EscolheArquivoImpressao(etiqueta.numeroCaixa);
        if (!nome)
            throw StationError(QStringLiteral("Arquivo de impressão da caixa %1 já existe").arg(etiqueta.numeroCaixa));
        if (layout.field(QStringLiteral("ATIVO")).toInt() == 0) {
            exibeMensagem(QStringLiteral("O Layout Informado(%1) encontra-se inativo! Por favor, verifique!").arg(textoChave(chave)), 20);
            throw AbortoSilencioso();
        }
        const QString sqlFixa = etiqueta.sqlFixaImpressao.trimmed();
        // A statement carried by the label replaces the layout's own. The binds are built from
        // whichever of the two is chosen, so this choice must come before them.
        const QString sqlDados = sqlFixa.isEmpty() ? layout.field(QStringLiteral("SQL")).toString() : sqlFixa;
        const BindsLayout binds = MontaBindsLayoutFixo(*this, sqlDados);

        // The layout's data and its fields, in one round trip.
        Query dadosLayout(dataBaseNameThread, sqlDados);
        ligaBinds(dadosLayout, binds);
        Query campos(dataBaseNameThread);
        MontaConsultaCamposLayout(campos, chave);
        Query::openTogether({dadosLayout, campos});
        const QString select = MontaSelectLayout(campos, dadosLayout, Impressaodll);
        Query final(dataBaseNameThread, ComandoFinalLayout(select, sqlDados));
        // The final statement is built from sqlDados as well, so it needs the same binds as the
        // first query.
        ligaBinds(final, binds);
        abreComDataUtilizacao(final, chave);

        if (final.isEmpty()) {
            const QString mensagem = mensagemSemDados(chave, sqlDados, binds);
            CancelaLoteEntrada(QStringLiteral("02-") + mensagem);
            exibeMensagem(mensagem, 20);
            return false;
        }
        if (Impressaodll) {
            texto = TextoUnicodeLayout(final);
        } else {
            // The path is recorded before writing, so a file left half written by an error is
            // deleted as well.
            arquivo.caminho = *nome;
            GravaArquivoImpressao(arquivo.caminho, LinhasArquivoImpressao(final));
        }
    } catch (const std::exception &erro) {
        const QString mensagem = QStringLiteral("Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r%1 - %2!\r\r%3")
                                     .arg(layout.field(QStringLiteral("ID_LAYOUT_EXP")).toString(),
                                          layout.field(QStringLiteral("DESCRICAO")).toString(),
                                          QString::fromStdString(erro.what()));
        exibeMensagem(mensagem, 9);
        CancelaLoteEntrada(QStringLiteral("03-") + mensagem);
        return false;
    }

    if (Impressaodll) {
        try {
            EnviaParaPorta(texto, etiqueta.portaImpressora, AvisoNaMensagemPadrao(20).get());
            return true;
        } catch (const std::exception &) {
            return false;
        }
    }
    // The two routes report in different ways, a code where 0 is success and a bool where true is
    // failure, and both are turned into falhou here. The spool route passes an empty printer name
    // and ignores portaImpressora.
    const bool falhou = etiqueta.usaSpoolImpressora ? ImprimeArquivoSpool(arquivo.caminho, QString()) != 0
                                                     : ImprimeArquivoPorta(arquivo.caminho, etiqueta.portaImpressora);
    if (falhou)
        CancelaLoteEntrada(QStringLiteral("04-Falha na impressão"));
    return !falhou;
}

// Records the printing on the slaughter records of the same day and company whose CRACHA shares
// its first four characters with the label's: "12345" also reaches a record with "12349". Every
// update goes through the registro helper, which returns the number of rows changed.
void TGeraEtiquetaTesteira::MarcaRegistroAbate()
{
    const QString chave = QStringLiteral("   AND SUBSTR(CRACHA,1,4) = SUBSTR(:CRACHA,1,4) "
                                         "   AND DATA_ABATE = :DATA_ABATE "
                                         "   AND CODIGO_EMPRESA = :CODIGO_EMPRESA ");
    auto registro = [&](const QString &set, const QString &condicao) {
        Query q(dataBaseNameThread);
        q.setSql(QStringLiteral("UPDATE XERMA_PEC.REGISTRO_ABATE  "));
        q.add(set);
        // The constant condition lets the key and the extra condition both start with AND, whether
        // or not the extra one is empty.
        q.add(QStringLiteral(" WHERE 1 = 1 ") + chave + condicao);
        q.bindText(QStringLiteral("CRACHA"), etiqueta.cracha);
        // In SQL an equality with null is not true for any row, so if the date or the company is
        // bound as null nothing is updated.
        q.bind(QStringLiteral("DATA_ABATE"), diaOuNulo(etiqueta.dataAbate));
        q.bind(QStringLiteral("CODIGO_EMPRESA"), numeroOuNulo(etiqueta.codigoEmpresa));
        q.exec();
        return q.rowsAffected();
    };
    if (etiqueta.seta2ViaImpressa) {
        // A second copy is recorded only on rows already marked as printed. When there are none,
        // the count is 0 and the label is recorded as a first printing, leaving SEGUNDA_VIA as it
        // was.
        if (registro(QStringLiteral("   SET SEGUNDA_VIA = 1, USUARIO_SEGUNDA_VIA = TRIM(USER) "),
                     QStringLiteral("   AND NVL(IMPRIMIU,0) = 1 ")) == 0)
            registro(QStringLiteral("   SET IMPRIMIU = 1 "), QString());
        return;
    }
    registro(QStringLiteral("   SET IMPRIMIU = 1  "), QString());
}
