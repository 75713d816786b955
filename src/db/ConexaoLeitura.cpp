/*
 * Gives reads a second database connection and a thread of their own while the caller's event loop
 * keeps spinning. le() starts the thread, and the thread asks alias() which connection to use.
 * alias() opens the connection at first use, later probes and reopens it, and falls back to the
 * shared alias when that fails. The thread is joined before a caught exception is raised again, so
 * a read does not outlive its le() call.
 */
#include "db/ConexaoLeitura.h"

#include <QEventLoop>
#include <QMetaObject>

#include <exception>
#include <thread>

ConexaoLeitura::ConexaoLeitura(const QString &aliasCompartilhado)
    : compartilhado_(aliasCompartilhado)
    , proprio_(QStringLiteral("%1_Leitura_%2").arg(aliasCompartilhado).arg(quintptr(this), 0, 16))
{
}

ConexaoLeitura::~ConexaoLeitura() = default;

QString ConexaoLeitura::alias()
{
    if (!conexao_) {
        abre();
    } else if (!conexao_->answers()) {
        QString motivo;
        if (!conexao_->reestablish(&motivo)) {
            // Warns only when the reason differs from the last one, so a long outage does not log
            // at each read.
            if (motivo != motivoAvisado_)
                qWarning("station: the read connection %s could not be reopened, reading on %s: %s", qPrintable(proprio_),
                         qPrintable(compartilhado_), qPrintable(motivo));
            motivoAvisado_ = motivo;
            return compartilhado_;
        }
    }
    return propria() ? proprio_ : compartilhado_;
}

// Only the first attempt is made: a connection that cannot be opened (nowhere to open it from,
// a refused login) leaves the reads on the shared connection for this object's life.
void ConexaoLeitura::abre()
{
    if (!motivoAvisado_.isEmpty())
        return;
    try {
        conexao_ = DatabaseConnection::byAlias(compartilhado_).openLike(proprio_);
    } catch (const DatabaseError &erro) {
        motivoAvisado_ = erro.message();
        qWarning("station: no read connection of its own, reading on %s: %s", qPrintable(compartilhado_),
                 qPrintable(motivoAvisado_));
    }
}

void ConexaoLeitura::le(const std::function<void(const QString &alias)> &leitura)
{
    QEventLoop espera;
    std::exception_ptr falha;
    std::thread leitor([&] {
        try {
            leitura(alias());
        } catch (...) {
            falha = std::current_exception();
        }
        // Queued, so a read that ends before exec() starts still stops the loop; a direct quit()
        // at that moment would be lost.
        QMetaObject::invokeMethod(&espera, &QEventLoop::quit, Qt::QueuedConnection);
    });
    espera.exec(QEventLoop::ExcludeUserInputEvents);
    leitor.join();
    if (falha)
        std::rethrow_exception(falha);
}
