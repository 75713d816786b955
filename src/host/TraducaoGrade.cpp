/*
 * Loads one language section of an INI translation file into memory and answers text lookups from
 * it. The loader first takes the section names in file order, picks one by position and then lets
 * QSettings parse that section; lookups afterwards use only the in-memory table, with the caller's
 * fallback for a missing name.
 */
#include "host/TraducaoGrade.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTextStream>

bool TraducaoGrade::carrega(const QString &caminhoArquivo, int indiceIdioma)
{
    if (!QFileInfo(caminhoArquivo).isFile())
        return false;
    const QStringList idiomas = secoesNaOrdemDoArquivo(caminhoArquivo);
    if (indiceIdioma < 0 || indiceIdioma >= idiomas.size())
        return false;

    QSettings arquivo(caminhoArquivo, QSettings::IniFormat);
    arquivo.beginGroup(idiomas.at(indiceIdioma));
    QHash<QString, QString> textos;
    for (const QString &nome : arquivo.childKeys())
        textos.insert(nome.toUpper(), arquivo.value(nome).toString());
    arquivo.endGroup();

    // The members change only here, after every check has passed, so a refused load keeps the
    // language loaded before.
    idiomas_ = idiomas;
    idioma_ = idiomas.at(indiceIdioma);
    textos_ = std::move(textos);
    ativo_ = true;
    return true;
}

QString TraducaoGrade::texto(const QString &nome, const QString &padrao) const
{
    if (!ativo_)
        return padrao;
    // An entry that is present but empty is returned as it is; the fallback covers just missing
    // names.
    return textos_.value(nome.toUpper(), padrao);
}

// QSettings lists sections sorted by name; the file's language order is read from the headers.
QStringList TraducaoGrade::secoesNaOrdemDoArquivo(const QString &caminhoArquivo)
{
    QStringList secoes;
    QFile arquivo(caminhoArquivo);
    if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Text))
        return secoes;
    QTextStream leitor(&arquivo);
    while (!leitor.atEnd()) {
        const QString linha = leitor.readLine().trimmed();
        if (linha.startsWith(QLatin1Char('[')) && linha.endsWith(QLatin1Char(']'))) {
            const QString nome = linha.mid(1, linha.size() - 2).trimmed();
            if (!nome.isEmpty() && !secoes.contains(nome, Qt::CaseInsensitive))
                secoes << nome;
        }
    }
    return secoes;
}
