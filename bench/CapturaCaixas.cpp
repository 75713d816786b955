/*
 * Sorts what a connection's observer reports by box and by calling thread, and keeps enough of it
 * to run a box again. Events arrive at one recording method, which counts them under the current
 * box and, unless they came from the window's thread, copies them to that box's list. That list is
 * the input of two static functions, one that executes it on a connection and one that turns it
 * into text. The observer is set on construction and cleared on destruction, so the connection
 * must outlive the object.
 */
#include "CapturaCaixas.h"

#include "labels/TGeraEtiquetaTesteira.h"

#include <QCoreApplication>
#include <QThread>

namespace {

CapturaCaixas::Origem origemDaThread()
{
    QThread *atual = QThread::currentThread();
    if (atual == QCoreApplication::instance()->thread())
        return CapturaCaixas::Janela;
    // currentThread() gives the QThread object that manages the caller, so the cast succeeds when
    // that object is itself a label job. Any other thread counts as Caixa.
    if (qobject_cast<TGeraEtiquetaTesteira *>(atual))
        return CapturaCaixas::Etiqueta;
    return CapturaCaixas::Caixa;
}

} // namespace

CapturaCaixas::CapturaCaixas(DatabaseConnection &conexao, std::size_t caixas) : conexao_(conexao), registros_(caixas)
{
    conexao_.setObserver([this](DatabaseConnection::Observed tipo, std::span<const PreparedStatements::Statement> comandos,
                                bool leLinhas) { observa(tipo, comandos, leLinhas); });
}

CapturaCaixas::~CapturaCaixas()
{
    // The observer holds `this`, so it must be gone before the records are.
    conexao_.setObserver({});
}

// Called with the connection held: one call at a time.
void CapturaCaixas::observa(DatabaseConnection::Observed tipo, std::span<const PreparedStatements::Statement> comandos,
                            bool leLinhas)
{
    // Read once, because another thread may change the box meanwhile. With 3 boxes, 0 to 2 are
    // recorded and -1 or 3 drops the event.
    const int caixa = atual_;
    if (caixa < 0 || std::size_t(caixa) >= registros_.size())
        return;
    Registro &registro = registros_[std::size_t(caixa)];
    const Origem origem = origemDaThread();
    Contagem &contagem = registro.por[origem];
    switch (tipo) {
    case DatabaseConnection::Observed::RoundTrip:
        ++contagem.idasEVoltas;
        contagem.comandos += comandos.size();
        // Outside a transaction a round trip commits by itself and is counted here; inside one,
        // only the Commit event counts.
        if (!conexao_.inTransaction())
            ++contagem.commits;
        break;
    case DatabaseConnection::Observed::Commit:
        ++contagem.commits;
        break;
    case DatabaseConnection::Observed::Begin:
    case DatabaseConnection::Observed::Rollback:
        break;
    }
    if (origem == Janela)
        return;
    Ida ida{tipo, {}, leLinhas};
    // The text is copied from behind its pointer, since the list is read long after this call.
    for (const PreparedStatements::Statement &comando : comandos)
        ida.comandos.push_back({*comando.parsed, comando.values});
    registro.idas.push_back(std::move(ida));
}

void CapturaCaixas::repete(DatabaseConnection &conexao, const std::vector<Ida> &idas)
{
    // Held to the end so that another thread's statements cannot fall inside a replayed
    // transaction.
    auto guarda = conexao.lock();
    for (const Ida &ida : idas) {
        switch (ida.tipo) {
        case DatabaseConnection::Observed::Begin:
            conexao.beginTransaction();
            break;
        case DatabaseConnection::Observed::Commit:
            conexao.endTransaction(true);
            break;
        case DatabaseConnection::Observed::Rollback:
            conexao.endTransaction(false);
            break;
        case DatabaseConnection::Observed::RoundTrip:
            if (ida.comandos.size() == 1) {
                conexao.run(ida.comandos.front().texto, ida.comandos.front().valores, ida.leLinhas);
            } else {
                // A group goes out in one call to stay one round trip. `juntos` points at the
                // texts in `idas`, which must not change meanwhile.
                std::vector<PreparedStatements::Statement> juntos;
                for (const Comando &comando : ida.comandos)
                    juntos.push_back({&comando.texto, comando.valores});
                conexao.runTogether(juntos);
            }
            break;
        }
    }
}

QString CapturaCaixas::descreve(const std::vector<Ida> &idas)
{
    QString texto;
    int n = 0;
    for (const Ida &ida : idas) {
        switch (ida.tipo) {
        case DatabaseConnection::Observed::Begin:
            texto += QStringLiteral("      begin\n");
            break;
        case DatabaseConnection::Observed::Commit:
            texto += QStringLiteral("      commit\n");
            break;
        case DatabaseConnection::Observed::Rollback:
            texto += QStringLiteral("      rollback\n");
            break;
        case DatabaseConnection::Observed::RoundTrip:
            ++n;
            for (std::size_t i = 0; i < ida.comandos.size(); ++i) {
                QStringList valores;
                for (const Variant &valor : ida.comandos[i].valores)
                    valores << (valor.isNull() ? QStringLiteral("null") : valor.toString());
                // The first statement carries the round trip's number in four columns and the
                // others a plus sign of equal width: a second trip of two statements starts its
                // lines with "   2" and "   +".
                texto += (i == 0 ? QStringLiteral("%1").arg(n, 4) : QStringLiteral("   +")) + QStringLiteral("  ")
                    + ida.comandos[i].texto.text.simplified() + QStringLiteral("  [") + valores.join(QStringLiteral(", "))
                    + QStringLiteral("]\n");
            }
            break;
        }
    }
    return texto;
}
