/*
 * Turns the field rows of a layout into one SELECT over the layout's data SQL, then reads the
 * result back as print lines or as one text. MontaConsultaCamposLayout prepares the field query,
 * and once it is open MontaSelectLayout walks it and has MontaColunaLayout append one column
 * expression per usable row. ComandoFinalLayout wraps the data SQL with that text. The column
 * aliases tie both halves together: they carry the record number and the UNICODE mark that the two
 * readers look for.
 */
#include "labels/MontaColunaLayout.h"

#include "core/Encoding.h"
#include "core/HexParaTexto.h"
#include "db/DatabaseError.h"
#include "db/Query.h"
#include "labels/ImprimeEtiquetaZPL.h"

#include <sqlext.h>

namespace {

enum class TipoColuna { Numerica, DataHora, Texto, Outra };

TipoColuna tipoDaColuna(SQLSMALLINT tipo)
{
    switch (tipo) {
    case SQL_NUMERIC: case SQL_DECIMAL: case SQL_INTEGER: case SQL_SMALLINT: case SQL_BIGINT:
    case SQL_TINYINT: case SQL_FLOAT: case SQL_REAL: case SQL_DOUBLE:
        return TipoColuna::Numerica;
    // The plain SQL_DATE and SQL_TIMESTAMP are the ODBC 2 codes and the SQL_TYPE_ ones the ODBC 3
    // codes, so either driver generation is recognised.
    case SQL_TYPE_DATE: case SQL_TYPE_TIMESTAMP: case SQL_DATE: case SQL_TIMESTAMP:
        return TipoColuna::DataHora;
    case SQL_CHAR: case SQL_VARCHAR: case SQL_LONGVARCHAR: case SQL_WCHAR: case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
        return TipoColuna::Texto;
    // A type not listed above, such as a binary one, ends as a field with no column in the SELECT.
    default:
        return TipoColuna::Outra;
    }
}

// The first column whose name matches, ignoring case, decides the type. A missing name throws
// before the field's expression is built, so the SELECT text stays as it was.
TipoColuna tipoDoCampo(const Query &layoutAberto, const QString &nome)
{
    for (const ColumnInfo &coluna : layoutAberto.columns())
        if (coluna.name.compare(nome, Qt::CaseInsensitive) == 0)
            return tipoDaColuna(coluna.sqlType);
    throw DatabaseError(QStringLiteral("Campo '%1' não encontrado").arg(nome));
}

// A quote inside the name is doubled: a"b becomes "a""b". The database compares a quoted name with
// its exact case, so CONTEUDO must be spelled as the data SQL exposes the column.
QString identificador(const QString &nome)
{
    QString escapado = nome;
    return QLatin1Char('"') + escapado.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// An empty text is NULL, as the ERP's database reads an empty literal.
QString literal(const QString &texto)
{
    if (texto.isEmpty())
        return QStringLiteral("NULL");
    // The replacement works in place, hence the copy. O'Hara becomes 'O''Hara'.
    QString escapado = texto;
    return QLatin1Char('\'') + escapado.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// Already a quoted SQL literal with its inner quotes doubled. Oracle reads it as decimal comma and
// group point, whatever the session says, so 1234.5 under the format 9G999D99 gives 1.234,50.
const QString nlsNumerico = QStringLiteral("'NLS_NUMERIC_CHARACTERS='',.'''");

struct Campo {
    QString tipo;
    QString formato;
    int tamanho;
    QString conteudo;
    bool elimina;
    bool fixo;
    QString nome;   // X + record number + suffix
};

// Trimming wins over padding when a field asks for both. An empty content becomes NULL, and RPAD
// of NULL is still NULL, not a run of blanks.
QString expressaoConstante(const Campo &c)
{
    const QString k = literal(c.conteudo);
    if (c.elimina)
        return QStringLiteral("TRIM(%1) AS %2").arg(k, c.nome);
    // The size is passed as text so that the all-string arg() fills the markers in one pass.
    // Chained calls would also replace a %1 that stands inside the content itself.
    if (c.fixo)
        return QStringLiteral("RPAD(%1, %2) AS %3").arg(k, QString::number(c.tamanho), c.nome);
    return QStringLiteral("%1 AS %2").arg(k, c.nome);
}

// Builds the expression in two forms, plain and trimmed, and the flags then choose:
// ELIMINA_ESPACO_VAZIO takes the trimmed one, FIXO alone pads to TAMANHO, and neither leaves the
// value as it is. RPAD also cuts a value longer than TAMANHO.
QString expressaoColuna(const Campo &c, TipoColuna tipo)
{
    const QString coluna = identificador(c.conteudo);
    const QString f = literal(c.formato);
    QString valor;      // the formatted value
    QString aparado;    // the same, trimmed
    switch (tipo) {
    case TipoColuna::Numerica:
        valor = QStringLiteral("TO_CHAR(%1, %2, %3)").arg(coluna, f, nlsNumerico);
        aparado = c.fixo ? QStringLiteral("TRIM(%1)").arg(valor) : QStringLiteral("TRIM( %1)").arg(valor);
        // TO_CHAR puts blanks before a number for the sign and unused digits, so a fixed number is
        // trimmed before it is padded. With format 9990 and size 6, 12 comes out as "12" and four
        // blanks; without the trim the blanks would stand in front.
        if (c.fixo && !c.elimina)
            return QStringLiteral("RPAD(%1, %2) AS %3").arg(aparado, QString::number(c.tamanho), c.nome);
        break;
    case TipoColuna::DataHora:
        valor = QStringLiteral("TO_CHAR(%1 , %2)").arg(coluna, f);
        aparado = c.fixo ? QStringLiteral("TRIM(%1)").arg(valor) : QStringLiteral("TRIM( %1)").arg(valor);
        break;
    case TipoColuna::Texto:
        valor = coluna;
        aparado = QStringLiteral("TRIM(%1)").arg(coluna);
        break;
    case TipoColuna::Outra:
        // The empty text tells MontaColunaLayout to leave the field out.
        return {};
    }
    if (c.elimina)
        return QStringLiteral("%1 AS %2").arg(aparado, c.nome);
    if (c.fixo)
        return QStringLiteral("RPAD(%1, %2) AS %3").arg(valor, QString::number(c.tamanho), c.nome);
    return QStringLiteral("%1 AS %2").arg(valor, c.nome);
}

// The group of a result column: its name up to the first underscore.
QString grupo(const QString &nome)
{
    // X12_1 and X12 both give X12, so a suffix after an underscore does not split a record.
    const qsizetype sublinhado = nome.indexOf(QLatin1Char('_'));
    return sublinhado < 0 ? nome : nome.left(sublinhado);
}

} // namespace

// Unlike QString::trimmed, this cuts by code, up to and including the blank, so NUL goes and a
// no-break space stays. The end index is exclusive; in a text of blanks the two indexes meet and
// the result is empty.
QString AparaTexto(const QString &texto)
{
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && texto[inicio].unicode() <= ' ')
        ++inicio;
    while (fim > inicio && texto[fim - 1].unicode() <= ' ')
        --fim;
    return texto.mid(inicio, fim - inicio);
}

void MontaColunaLayout(const Query &campo, const Query &layoutAberto, QString &select, bool &impressaoDll)
{
    Campo c;
    c.tipo = campo.field(QStringLiteral("TIPO")).toString();
    c.formato = campo.field(QStringLiteral("FORMATO")).toString();
    c.tamanho = campo.field(QStringLiteral("TAMANHO")).toInt();
    c.conteudo = campo.field(QStringLiteral("CONTEUDO")).toString();
    c.elimina = campo.field(QStringLiteral("ELIMINA_ESPACO_VAZIO")).toInt() == 1;
    c.fixo = campo.field(QStringLiteral("FIXO")).toInt() == 1;
    QString sufixo;
    // The flag is raised here and never lowered, so the caller must clear it before the first
    // field. It is raised even when the column is later left out.
    if (c.tipo == QLatin1String("U")) {
        sufixo = QStringLiteral("UNICODE");
        impressaoDll = true;
    }
    c.nome = QStringLiteral("X") + campo.field(QStringLiteral("ORDEM_REGISTRO")).toString() + sufixo;

    // Types other than U and V are constants: CONTEUDO is then the text itself and not a column
    // name.
    const bool variavel = c.tipo == QLatin1String("U") || c.tipo == QLatin1String("V");
    const QString expressao = variavel ? expressaoColuna(c, tipoDoCampo(layoutAberto, c.conteudo))
                                       : expressaoConstante(c);
    if (expressao.trimmed().isEmpty())
        return;
    // An empty text means that no column has been added yet, so the caller must start with one.
    // Testing the text and not the row number keeps the SELECT valid when the first fields are
    // skipped.
    if (select.isEmpty())
        select = QStringLiteral("SELECT ") + expressao;
    else
        select += QStringLiteral(", \r") + expressao;
}

// Sets the text and the bind but does not open the query. The ordering matters later:
// LinhasArquivoImpressao starts a line when the record changes between neighbouring columns, so
// the fields of a record must stay together.
void MontaConsultaCamposLayout(Query &campos, double idLayout)
{
    campos.setSql(QStringLiteral("SELECT /*PRG #8214*/ r.ordem ordem_registro, l.ID_LAYOUT_EXP_CAMPO, l.ID_LAYOUT_EXP_REGISTRO, l.ORDEM, "));
    campos.add(QStringLiteral("       l.TIPO, l.FORMATO, l.TAMANHO, l.CONTEUDO, l.NOME, l.ELIMINA_ESPACO_VAZIO, r.FIXO "));
    campos.add(QStringLiteral("  FROM XERMA_VEN.LAYOUT_EXP_CAMPO l, xerma_ven.layout_exp_registro r "));
    campos.add(QStringLiteral(" WHERE l.id_layout_exp_registro = r.id_layout_exp_registro "));
    campos.add(QStringLiteral("   AND r.id_layout_exp = :id_layout_exp "));
    campos.add(QStringLiteral(" ORDER BY r.ordem, l.ordem "));
    campos.bindReal(QStringLiteral("id_layout_exp"), idLayout);
}

QString MontaSelectLayout(Query &campos, const Query &layoutAberto, bool &impressaoDll)
{
    QString select;
    for (campos.first(); !campos.eof(); campos.next())
        MontaColunaLayout(campos, layoutAberto, select, impressaoDll);
    return select;
}

// The wrapped statement gets an alias: PostgreSQL wants one on every subquery in FROM.
QString ComandoFinalLayout(const QString &select, const QString &sqlDados)
{
    // Without usable fields the statement still needs a column, and NULL keeps one result row for
    // each data row.
    if (select.isEmpty())
        return QStringLiteral("SELECT NULL LINHA FROM (%1) DADOS").arg(sqlDados);
    // The leading blanks keep FROM apart from the last alias.
    return select + QStringLiteral("   FROM (") + sqlDados + QStringLiteral(") DADOS");
}

QStringList LinhasArquivoImpressao(Query &resultado)
{
    QStringList linhas;
    const auto &colunas = resultado.columns();
    for (resultado.first(); !resultado.eof(); resultado.next()) {
        QString linha;
        // Starting with the group of the first column keeps an empty line from being written
        // before it.
        QString grupoAtual = colunas.empty() ? QString() : grupo(colunas.front().name);
        for (int i = 0; i < int(colunas.size()); ++i) {
            const QString grupoColuna = grupo(colunas[std::size_t(i)].name);
            const QString valor = TextoValorColuna(resultado.value(i));
            if (grupoColuna.compare(grupoAtual, Qt::CaseInsensitive) == 0) {
                linha += valor;
            } else {
                // A change of group closes the line, and the current value opens the next. Columns
                // X1, X1_1 and X2 holding A, B and C give the lines AB and C.
                linhas << AparaTexto(linha);
                linha = valor;
            }
            grupoAtual = grupoColuna;
        }
        // The last record has no following column to close it, so its line is added here. This
        // also keeps the records of one row from running into the next.
        linhas << AparaTexto(linha);
    }
    return linhas;
}

// Values are joined with no separator between columns or rows. The UNICODE mark in the alias, put
// there for U fields, decides which values go through HexParaTexto.
QString TextoUnicodeLayout(Query &resultado)
{
    QString texto;
    const auto &colunas = resultado.columns();
    for (resultado.first(); !resultado.eof(); resultado.next())
        for (int i = 0; i < int(colunas.size()); ++i) {
            const QString valor = TextoValorColuna(resultado.value(i));
            texto += colunas[std::size_t(i)].name.contains(QLatin1String("UNICODE"), Qt::CaseInsensitive)
                ? HexParaTexto(toWindows1252(valor))
                : valor;
        }
    return texto;
}
