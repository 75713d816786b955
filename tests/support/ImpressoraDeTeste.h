#pragma once

#include "labels/TGeraEtiquetaTesteira.h"
#include "ui/MessageBoxes.h"
#include "ui/TF_MensagemPadrao.h"
#include "support/PortaLivre.h"

#include <QByteArray>
#include <QLabel>
#include <QList>
#include <QTimer>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// A network label printer on loopback: accepts connections on its own thread and keeps the
// bytes of each connection as one received document. It answers the host status query ~HS as a
// ready printer; a connection that only asked it is no document.
class ImpressoraRedeDeTeste {
public:
    ImpressoraRedeDeTeste()
    {
        escuta_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(escuta_, reinterpret_cast<sockaddr *>(&endereco), sizeof endereco);
        ::listen(escuta_, 16);
        socklen_t tamanho = sizeof endereco;
        ::getsockname(escuta_, reinterpret_cast<sockaddr *>(&endereco), &tamanho);
        porta_ = ntohs(endereco.sin_port);
        thread_ = std::thread([this] { atende(); });
    }
    ~ImpressoraRedeDeTeste()
    {
        parar_ = true;
        thread_.join();
        ::close(escuta_);
    }

    QString porta() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(porta_); }
    QList<QByteArray> documentos() const
    {
        std::lock_guard trava(mutex_);
        return documentos_;
    }
    // The documents once at least that many have arrived (a sender's close reaches the listener
    // a moment after the sender has finished); the time limit only keeps a broken test from hanging.
    QList<QByteArray> documentos(int esperados) const
    {
        std::unique_lock trava(mutex_);
        chegou_.wait_for(trava, std::chrono::seconds(20), [&] { return documentos_.size() >= esperados; });
        return documentos_;
    }
    // Every document of the connections made before the call, once all of them have arrived: a
    // connection of its own goes in after them and the listener takes connections in the order
    // they were made, so when its marker arrives nothing made earlier is still on its way.
    QList<QByteArray> documentosAteAgora() const
    {
        std::unique_lock trava(mutex_);
        const int marcas = marcas_;
        trava.unlock();
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        endereco.sin_port = htons(porta_);
        const bool enviou = ::connect(s, reinterpret_cast<sockaddr *>(&endereco), sizeof endereco) == 0
                            && ::write(s, marcador, sizeof marcador) == ssize_t(sizeof marcador);
        ::close(s);
        trava.lock();
        if (enviou)
            chegou_.wait_for(trava, std::chrono::seconds(20), [&] { return marcas_ > marcas; });
        return documentos_;
    }

private:
    void atende()
    {
        while (!parar_) {
            pollfd p{escuta_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const int conexao = ::accept(escuta_, nullptr, nullptr);
            if (conexao < 0)
                continue;
            QByteArray recebido;
            char buffer[4096];
            ssize_t lidos;
            bool consultado = false;
            while ((lidos = ::read(conexao, buffer, sizeof buffer)) > 0) {
                recebido.append(buffer, lidos);
                for (qsizetype em; (em = recebido.indexOf("~HS")) >= 0; consultado = true) {
                    recebido.remove(em, 3);
                    static const char pronta[] = "\x02" "014,0,0,1218,000,0,0,0,000,0,0,0\x03\r\n"
                                                 "\x02" "001,0,0,0,0,2,6,0,00000000,1,000\x03\r\n"
                                                 "\x02" "1234,0\x03\r\n";
                    (void)!::write(conexao, pronta, sizeof pronta - 1);
                }
            }
            ::close(conexao);
            if (consultado && recebido.isEmpty())
                continue;
            {
                std::lock_guard trava(mutex_);
                if (recebido == QByteArray(marcador, sizeof marcador))
                    ++marcas_;
                else
                    documentos_ << recebido;
            }
            chegou_.notify_all();
        }
    }

    static constexpr char marcador[] = {'\0', 'f', 'i', 'm', '\0'};

    int escuta_ = -1;
    quint16 porta_ = 0;
    int marcas_ = 0;
    std::atomic<bool> parar_ = false;
    mutable std::mutex mutex_;
    mutable std::condition_variable chegou_;
    QList<QByteArray> documentos_;
    std::thread thread_;
};

// A printer port on loopback that refuses every connection while the object lives.
class ImpressoraRecusada {
public:
    QString porta() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(porta_.numero()); }

private:
    PortaRecusada porta_;
};

struct MensagemOperador {
    QString texto;
    int tamanhoFonte = 0;
};

// Records the standard messages the label thread shows instead of waiting for the operator;
// message boxes are answered OK.
class MensagensDeTeste {
public:
    MensagensDeTeste()
        : answerer_([](const MessageRequest &) { return QMessageBox::Ok; }, [this](QDialog &dialogo) {
              auto &janela = dynamic_cast<TF_MensagemPadrao &>(dialogo);
              std::lock_guard trava(mutex_);
              vistas_ << MensagemOperador{janela.lblMsg->text(), janela.lblMsg->font().pointSize()};
              return int(QDialog::Accepted);
          })
    {
    }
    QList<MensagemOperador> vistas() const
    {
        std::lock_guard trava(mutex_);
        return vistas_;
    }

private:
    mutable std::mutex mutex_;
    QList<MensagemOperador> vistas_;
    MessageBoxes::ScopedAnswerer answerer_;
};

// Lets each standard message stay open as a real window until the label thread closes it or the
// test answers it. When a message is shown, quandoAberta runs (on the user-interface thread, with
// the message's text and window): the test's next step, taken once the station shows it waits.
// A message still open after a generous time is closed as "esgotada" (-2), only so that a broken
// test does not hang.
class MensagensAbertas {
public:
    using QuandoAberta = std::function<void(const QString &texto, TF_MensagemPadrao &janela)>;
    static constexpr int esgotada = -2;

    explicit MensagensAbertas(QuandoAberta quandoAberta)
        : quandoAberta_(std::move(quandoAberta)),
          answerer_([](const MessageRequest &) { return QMessageBox::Ok; }, [this](QDialog &dialogo) {
              auto &janela = dynamic_cast<TF_MensagemPadrao &>(dialogo);
              const QString texto = janela.lblMsg->text();
              {
                  std::lock_guard trava(mutex_);
                  vistas_ << texto;
              }
              // The test's step runs once the window is being shown or from its event loop.
              QTimer::singleShot(10, &janela, [this, texto, &janela] { quandoAberta_(texto, janela); });
              QTimer::singleShot(60000, &janela, [&janela] { janela.done(esgotada); });
              const int resultado = janela.exec();
              std::lock_guard trava(mutex_);
              resultados_ << resultado;
              return resultado;
          })
    {
    }
    QStringList vistas() const
    {
        std::lock_guard trava(mutex_);
        return vistas_;
    }
    // What each message that has closed ended with, in order.
    QList<int> resultados() const
    {
        std::lock_guard trava(mutex_);
        return resultados_;
    }

private:
    QuandoAberta quandoAberta_;
    mutable std::mutex mutex_;
    QStringList vistas_;
    QList<int> resultados_;
    MessageBoxes::ScopedAnswerer answerer_;
};
