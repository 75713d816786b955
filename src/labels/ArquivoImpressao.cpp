/*
 * Prepares print files for box labels: it finds the folder, picks a name not yet taken there and
 * writes the label lines to the path it is given. Writing replaces whatever that path already
 * holds.
 */
#include "labels/ArquivoImpressao.h"

#include "core/Encoding.h"
#include "core/StationError.h"
#include "db/Workstation.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace {

constexpr int tentativasComHorario = 11;

} // namespace

QString PastaArquivosImpressao()
{
    QString temporaria = PastaTemporaria();
    // The folder name is appended without a separator, so the fallback path brings its own slash.
    if (temporaria.isEmpty())
        temporaria = QDir::tempPath() + QLatin1Char('/');
    const QString pasta = temporaria + QStringLiteral("XERMA/");
    QDir().mkpath(pasta);
    return pasta;
}

std::optional<QString> EscolheArquivoImpressao(const QString &numeroCaixa)
{
    const QString base = PastaArquivosImpressao() + QStringLiteral("etiqueta_") + numeroCaixa;
    QString nome = base;
    for (int tentativa = 0; QFile::exists(nome); ++tentativa) {
        // Pass 0 tests the plain name; reaching pass 11 means the eleventh timestamped name is
        // taken too.
        if (tentativa == tentativasComHorario)
            return std::nullopt;
        nome = base + QDateTime::currentDateTime().toString(QStringLiteral("ddMMyy_HH_mm_ss"));
    }
    return nome;
}

void GravaArquivoImpressao(const QString &arquivo, const QStringList &linhas)
{
    QFile saida(arquivo);
    if (!saida.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw StationError(saida.errorString());
    for (const QString &linha : linhas)
        if (saida.write(toWindows1252(linha + QStringLiteral("\r\n"))) < 0)
            throw StationError(saida.errorString());
    if (!saida.flush())
        throw StationError(saida.errorString());
}
