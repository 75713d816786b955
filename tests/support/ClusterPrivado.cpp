/*
 * Runs a private PostgreSQL server in a temporary folder by handing shell commands to bash, under
 * an environment that points the scripts at that folder and port. The constructor starts the
 * server and then has the databases made; restart, stop and start later act on the same data
 * folder. All of these go through one runner, which keeps the text of the last failure.
 */
#include "support/ClusterPrivado.h"

#include "support/PortaLivre.h"

#include <QDir>
#include <QProcess>

#include <unistd.h>

ClusterPrivado::ClusterPrivado() : porta_(reserva_.numero())
{
    if (!pasta_.isValid()) {
        falha_ = QStringLiteral("no temporary folder");
        return;
    }
    // The && keeps the database script from running when the server did not start. pronto_ is set
    // only here, so a later para() or inicia() does not change it.
    pronto_ = script(QStringLiteral("\"$SCRIPTS/pg-start.sh\" && \"$SCRIPTS/erp-db.sh\""));
}

ClusterPrivado::~ClusterPrivado()
{
    // Members are destroyed after this body, so the folder still exists while the stop script
    // runs.
    script(QStringLiteral("\"$SCRIPTS/pg-stop.sh\""));
}

QString ClusterPrivado::arquivoConfiguracao() const
{
    return QDir(pasta_.path()).filePath(QStringLiteral("station.ini"));
}

QString ClusterPrivado::connectionString(const QString &database) const
{
    const QString superusuario = qEnvironmentVariable("ERP_PGSUPER", getuid() == 0 ? QStringLiteral("postgres")
                                                                                   : qEnvironmentVariable("USER"));
    // A folder as Servername makes the PostgreSQL client use the Unix socket in it. The last two
    // values go in with one arg() call, so a percent sign in the database name is not taken for a
    // placeholder.
    return QStringLiteral("Driver={PostgreSQL Unicode};Servername=%1;Port=%2;Database=%3;Username=%4;"
                          "UseServerSidePrepare=0;CommLog=0;Debug=0;")
        .arg(pasta_.path())
        .arg(porta_)
        .arg(database, superusuario);
}

QProcessEnvironment ClusterPrivado::ambiente() const
{
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("ERP_PGPORT"), QString::number(porta_));
    ambiente.insert(QStringLiteral("ERP_PGDIR"), pasta_.path());
    ambiente.insert(QStringLiteral("ERP_PGHOST"), pasta_.path());
    ambiente.insert(QStringLiteral("STATION_SETTINGS"), arquivoConfiguracao());
    // Keeps a password set in the caller's own environment from reaching the programs started with
    // this one.
    ambiente.remove(QStringLiteral("STATION_DATABASE_ROLE_PASSWORD"));
    ambiente.insert(QStringLiteral("SCRIPTS"), QStringLiteral(ERP_SCRIPTS_DIR));
    return ambiente;
}

bool ClusterPrivado::reinicia()
{
    // -w makes pg_ctl wait for the restart to complete. Only standard output is dropped, so error
    // text still ends up in falha_.
    return script(QStringLiteral(
        "source \"$SCRIPTS/env.sh\" && as_pg_owner \"$(pg_bin)/pg_ctl\" -D \"$ERP_PGDIR/data\" -l \"$ERP_PGDIR/server.log\""
        " -m fast -w restart >/dev/null"));
}

bool ClusterPrivado::para()
{
    return script(QStringLiteral("\"$SCRIPTS/pg-stop.sh\""));
}

bool ClusterPrivado::inicia()
{
    return script(QStringLiteral("\"$SCRIPTS/pg-start.sh\""));
}

bool ClusterPrivado::script(const QString &comando)
{
    QProcess bash;
    bash.setProcessEnvironment(ambiente());
    // Error output joins standard output, so the readAll() below captures both for the failure
    // text.
    bash.setProcessChannelMode(QProcess::MergedChannels);
    bash.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("set -euo pipefail; ") + comando});
    if (!bash.waitForFinished(180000)) {
        bash.kill();
        // Waits for the killed process to go, because destroying a QProcess that still runs is
        // itself a forced kill.
        bash.waitForFinished();
        falha_ = QStringLiteral("%1: did not end").arg(comando);
        return false;
    }
    if (bash.exitStatus() != QProcess::NormalExit || bash.exitCode() != 0) {
        falha_ = comando + QStringLiteral(": ") + QString::fromLocal8Bit(bash.readAll());
        return false;
    }
    return true;
}
