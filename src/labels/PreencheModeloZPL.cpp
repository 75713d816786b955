/*
 * Fills a label template with one query row, replacing <<name>> by the column's text and <<UNICODE
 * name>> by the Windows-1252 bytes of that text passed through HexParaTexto; null values become
 * empty text.
 */
#include "labels/ImprimeEtiquetaZPL.h"

#include "core/Encoding.h"
#include "core/HexParaTexto.h"
#include "db/Query.h"

QString TextoValorColuna(const Variant &valor)
{
    return valor.isEmptyOrNull() ? QString() : valor.toString();
}

QString PreencheModeloZPL(const QString &modelo, const Query &linha)
{
    QString etiqueta = modelo;
    for (int i = 0; i < int(linha.columns().size()); ++i) {
        const QString &nome = linha.columns()[std::size_t(i)].name;
        const QString simples = QStringLiteral("<<%1>>").arg(nome);
        // A marker in the column's exact case must be present, but the replacement then also takes
        // its other-case variants.
        if (etiqueta.contains(simples, Qt::CaseSensitive))
            etiqueta.replace(simples, TextoValorColuna(linha.value(i)), Qt::CaseInsensitive);
        const QString unicode = QStringLiteral("<<UNICODE %1>>").arg(nome);
        if (etiqueta.contains(unicode, Qt::CaseSensitive))
            etiqueta.replace(unicode, HexParaTexto(toWindows1252(TextoValorColuna(linha.value(i)))), Qt::CaseInsensitive);
    }
    return etiqueta;
}
