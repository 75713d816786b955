#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QRegularExpression>
#include <QTemporaryDir>

// The network label printer simulator (tools/printer_sim, node) run for a test on a free port of
// the loopback: its state driven through its input lines, its event lines collected, the labels
// it kept read from its folder. Stopped on destruction.
class SimuladorImpressora {
public:
    explicit SimuladorImpressora(const QStringList &opcoes = {})
    {
        // A port taken between choosing and listening makes the simulator fail: choose again.
        for (int tentativa = 0; tentativa < 3 && !iniciado_; ++tentativa)
            iniciado_ = inicia(opcoes);
    }
    ~SimuladorImpressora()
    {
        processo_.kill();
        processo_.waitForFinished(10000);
    }
    SimuladorImpressora(const SimuladorImpressora &) = delete;
    SimuladorImpressora &operator=(const SimuladorImpressora &) = delete;

    bool iniciado() const { return iniciado_; }
    QString falha() const { return falha_; }
    QString porta() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(porta_); }

    // One input line: "state paper-out", "offline", "online".
    void comando(const QString &linha)
    {
        processo_.write((linha + QLatin1Char('\n')).toUtf8());
        processo_.waitForBytesWritten(10000);
    }
    QStringList eventos()
    {
        le();
        return eventos_;
    }
    // Lets the event loop run until an event line from number `de` on starts with the prefix.
    bool esperaEvento(const QString &prefixo, qsizetype de = 0, int limiteMs = 20000)
    {
        const QDeadlineTimer prazo(limiteMs);
        for (;;) {
            const QStringList vistos = eventos();
            for (qsizetype i = de; i < vistos.size(); ++i)
                if (vistos[i].startsWith(prefixo))
                    return true;
            if (prazo.hasExpired() || processo_.state() == QProcess::NotRunning)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            processo_.waitForReadyRead(10);
        }
    }
    // The labels kept, in the order they arrived.
    QList<QByteArray> etiquetas() const
    {
        QList<QByteArray> lidas;
        const QDir pasta(pasta_.path());
        for (const QString &nome : pasta.entryList({QStringLiteral("label-*.zpl")}, QDir::Files, QDir::Name)) {
            QFile arquivo(pasta.filePath(nome));
            if (arquivo.open(QIODevice::ReadOnly))
                lidas << arquivo.readAll();
        }
        return lidas;
    }
    // How many labels arrived while the printer was not ready.
    int perdidas()
    {
        return int(eventos().filter(QStringLiteral("printer_sim: label lost")).size());
    }

    static QString script() { return QStringLiteral(PRINTER_SIM_SCRIPT); }

private:
    bool inicia(const QStringList &opcoes)
    {
        eventos_.clear();
        processo_.setProcessChannelMode(QProcess::MergedChannels);
        processo_.start(QStringLiteral("node"), QStringList{script(), QStringLiteral("--port"), QStringLiteral("0"),
                                                            QStringLiteral("--out"), pasta_.path()}
                                                    + opcoes);
        if (!processo_.waitForStarted(10000)) {
            falha_ = QStringLiteral("node did not start: ") + processo_.errorString();
            return false;
        }
        // The simulator takes a free port itself and names it: no other process can take it between.
        if (esperaEvento(QStringLiteral("printer_sim: listening"), 0, 60000)) {
            const QString linha = eventos_.filter(QStringLiteral("printer_sim: listening")).constFirst();
            const QRegularExpressionMatch porta = QRegularExpression(QStringLiteral(":(\\d+),")).match(linha);
            porta_ = porta.hasMatch() ? porta.captured(1).toUShort() : 0;
            if (porta_ != 0)
                return true;
        }
        processo_.kill();
        processo_.waitForFinished(5000);
        falha_ = eventos_.join(QLatin1Char('\n'));
        return false;
    }
    void le()
    {
        pendente_ += processo_.readAll();
        qsizetype fim;
        while ((fim = pendente_.indexOf('\n')) >= 0) {
            eventos_ << QString::fromUtf8(pendente_.left(fim)).trimmed();
            pendente_.remove(0, fim + 1);
        }
    }

    QTemporaryDir pasta_;
    QProcess processo_;
    QStringList eventos_;
    QByteArray pendente_;
    QString falha_;
    quint16 porta_ = 0;
    bool iniciado_ = false;
};
