#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The translations of the grid's own texts (column menu, "no data", filter captions ...), read
// from a translation file in INI form: one section per language, in the order of the file, each
// holding NAME=text lines. Inactive until a file was loaded; an inactive translation answers
// every text with its fallback.
class TraducaoGrade {
public:
    // Loads the file and activates the language at the given position (counting from 0).
    // Returns false, and stays inactive, when the file does not exist or has no such language.
    bool carrega(const QString &caminhoArquivo, int indiceIdioma);

    bool ativo() const { return ativo_; }
    const QString &idioma() const { return idioma_; }
    QStringList idiomasDoArquivo() const { return idiomas_; }

    // The translated text of a grid resource, or the fallback when there is none.
    QString texto(const QString &nome, const QString &padrao) const;

private:
    static QStringList secoesNaOrdemDoArquivo(const QString &caminhoArquivo);

    bool ativo_ = false;
    QString idioma_;
    QStringList idiomas_;
    QHash<QString, QString> textos_;   // key: resource name in upper case
};
