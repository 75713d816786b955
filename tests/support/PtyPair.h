#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

// A pair of connected pseudo-terminals made by socat: what is written into one end comes out of
// the other. Links "a" and "b" in a folder of its own name the two ends; socat is stopped at
// the end.
class PtyPair {
public:
    PtyPair()
    {
        m_socat.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_socat.start(QStringLiteral("socat"),
                      {QStringLiteral("pty,raw,echo=0,link=%1").arg(a()), QStringLiteral("pty,raw,echo=0,link=%1").arg(b())});
        const QDeadlineTimer prazo(10000);
        while (!(QFileInfo::exists(a()) && QFileInfo::exists(b())) && !prazo.hasExpired())
            QThread::msleep(10);
        m_pronto = QFileInfo::exists(a()) && QFileInfo::exists(b());
    }
    ~PtyPair()
    {
        m_socat.kill();
        m_socat.waitForFinished(5000);
    }
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool pronto() const { return m_pronto; }
    QString a() const { return m_pasta.filePath(QStringLiteral("a")); }
    QString b() const { return m_pasta.filePath(QStringLiteral("b")); }
    QString dispositivoB() const { return QFileInfo(b()).canonicalFilePath(); }

private:
    QTemporaryDir m_pasta;
    QProcess m_socat;
    bool m_pronto = false;
};

// Writes one text again and again into a device until destroyed, as a scale that sends its
// string continuously.
class EscritorContinuo {
public:
    EscritorContinuo(const QString &dispositivo, QByteArray texto)
        : m_fd(::open(QFile::encodeName(dispositivo).constData(), O_RDWR | O_NOCTTY)),
          m_thread([this, texto = std::move(texto)] {
              while (!m_parar) {
                  if (::write(m_fd, texto.constData(), size_t(texto.size())) < 0)
                      return;
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
          })
    {
    }
    ~EscritorContinuo()
    {
        m_parar = true;
        m_thread.join();
        ::close(m_fd);
    }
    EscritorContinuo(const EscritorContinuo &) = delete;
    EscritorContinuo &operator=(const EscritorContinuo &) = delete;

private:
    int m_fd;
    std::atomic<bool> m_parar{false};
    std::thread m_thread;
};

// Writes bytes once into a device.
inline void escreve(const QString &dispositivo, const QByteArray &bytes)
{
    const int fd = ::open(QFile::encodeName(dispositivo).constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0) << dispositivo.toStdString();
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
}

// Maps the station's port names COM1 to COM20 for one test: the given ones to devices, every other
// one to a path that does not exist, so that no test ever touches the machine's own ports.
class MapaPortasCom {
public:
    explicit MapaPortasCom(std::initializer_list<std::pair<int, QString>> portas = {})
    {
        for (int n = 1; n <= 20; ++n)
            define(n, QStringLiteral("/nonexistent/station-test-com%1").arg(n));
        for (const auto &[n, caminho] : portas)
            define(n, caminho);
    }
    ~MapaPortasCom()
    {
        for (int n = 1; n <= 20; ++n)
            qunsetenv(nome(n).constData());
    }
    MapaPortasCom(const MapaPortasCom &) = delete;
    MapaPortasCom &operator=(const MapaPortasCom &) = delete;

    void define(int numero, const QString &caminho) { qputenv(nome(numero).constData(), caminho.toLocal8Bit()); }

private:
    static QByteArray nome(int numero) { return "STATION_SERIAL_COM" + QByteArray::number(numero); }
};
