#pragma once

#include "support/PortaLivre.h"

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// A PostgreSQL cluster of the test's own, on a free port of its own, with the ERP databases
// (the template and the demo database "erp") created by the project's scripts: for tests that
// stop or restart the database server while other test programs use the shared one. Its
// station settings file (with the role password the scripts drew) is private too. Stopped and
// removed on destruction.
class ClusterPrivado {
public:
    ClusterPrivado();
    ~ClusterPrivado();
    ClusterPrivado(const ClusterPrivado &) = delete;
    ClusterPrivado &operator=(const ClusterPrivado &) = delete;

    // Whether the cluster runs with its databases; failure() says why not.
    bool pronto() const { return pronto_; }
    const QString &failure() const { return falha_; }

    int porta() const { return porta_; }
    QString pasta() const { return pasta_.path(); }
    // The station settings file of this cluster (role password).
    QString arquivoConfiguracao() const;
    // An ODBC connection string to one of its databases, as the superuser, through its socket.
    QString connectionString(const QString &database = QStringLiteral("erp")) const;
    // The environment that points the scripts and the station at this cluster.
    QProcessEnvironment ambiente() const;

    // "pg_ctl restart -m fast": every session is ended, the server is back when this returns.
    bool reinicia();
    // Stops the server (fast) or starts it again.
    bool para();
    bool inicia();

private:
    bool script(const QString &comando);

    QTemporaryDir pasta_;
    PortaLivre reserva_;   // kept from other test programs while the cluster lives
    int porta_ = 0;
    bool pronto_ = false;
    QString falha_;
};
