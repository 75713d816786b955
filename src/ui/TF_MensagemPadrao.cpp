/*
 * Shows a modal message in large red type and lets other threads drive it. ExibeMensagemPadrao
 * blocks its caller until the window closes; MensagemPadraoAberta posts the window to the
 * application's thread and lets a worker carry on. Both build the window there and set it up with
 * preparaMensagem, which leaves Ok as the sole button. The worker and the window meet in a shared
 * Estado, whose mutex guards the window pointer, the close request and the answer. Showing the
 * window lets pending events run before the modal loop starts, so done() holds back an answer
 * given in that interval.
 */
#include "ui/TF_MensagemPadrao.h"

#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <condition_variable>
#include <mutex>
#include <utility>

TF_MensagemPadrao::TF_MensagemPadrao(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_MensagemPadrao"));
    setWindowTitle(QStringLiteral("Mensagem"));
    // With CustomizeWindowHint the title bar gets just the hints listed here, so it has no close
    // button; the window is left through its buttons or Escape.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setFixedSize(710, 295);

    pnlMsg = new QFrame(this);
    pnlMsg->setObjectName(QStringLiteral("pnlMsg"));
    pnlMsg->setFrameShape(QFrame::Panel);
    pnlMsg->setFrameShadow(QFrame::Sunken);
    pnlMsg->setLineWidth(3);

    lblMsg = new QLabel(pnlMsg);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setAlignment(Qt::AlignCenter);
    lblMsg->setWordWrap(true);
    QPalette vermelho = lblMsg->palette();
    vermelho.setColor(QPalette::WindowText, Qt::red);
    lblMsg->setPalette(vermelho);
    QFont fonte(QStringLiteral("Verdana"));
    fonte.setBold(true);
    fonte.setPixelSize(19);
    lblMsg->setFont(fonte);

    btnOk = new QPushButton(QStringLiteral("Ok"), pnlMsg);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnSim = new QPushButton(QStringLiteral("&Sim"), pnlMsg);
    btnSim->setObjectName(QStringLiteral("btnSim"));
    btnNao = new QPushButton(QStringLiteral("&Não"), pnlMsg);
    btnNao->setObjectName(QStringLiteral("btnNao"));
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    // Yes (16384) and No (65536) differ from the 1 that Ok gives through accept() and the 0 of a
    // rejected dialog, so the caller can tell the answers apart.
    connect(btnSim, &QPushButton::clicked, this, [this] { done(QMessageBox::Yes); });
    connect(btnNao, &QPushButton::clicked, this, [this] { done(QMessageBox::No); });

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnOk);
    botoes->addWidget(btnSim);
    botoes->addWidget(btnNao);
    botoes->addStretch();
    auto *painel = new QVBoxLayout(pnlMsg);
    painel->addWidget(lblMsg, 1);
    painel->addLayout(botoes);
    auto *janela = new QVBoxLayout(this);
    janela->setContentsMargins(0, 0, 0, 0);
    janela->addWidget(pnlMsg);
}

void TF_MensagemPadrao::FormShow()
{
    if (DisparaSomErro)
        somTocado_ = TocaSomErro();
    exibindo_ = true;
    // Lets the window paint and pending input through before the modal loop. The flag around it
    // makes done() store a result instead of closing.
    QCoreApplication::processEvents();
    exibindo_ = false;
    // Given again once the modal loop runs.
    if (const auto resposta = std::exchange(respostaAdiada_, std::nullopt))
        QMetaObject::invokeMethod(this, [this, resposta] { done(*resposta); }, Qt::QueuedConnection);
}

// While the window is being shown its modal loop has not started yet: closing it now would hide
// it and leave that loop, once started, waiting for good. The first answer is kept for the loop.
void TF_MensagemPadrao::done(int resultado)
{
    if (exibindo_) {
        // Later answers in the same interval are ignored, so a second click can't replace the
        // first.
        if (!respostaAdiada_)
            respostaAdiada_ = resultado;
        return;
    }
    QDialog::done(resultado);
}

void TF_MensagemPadrao::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

namespace {

// Must run before the window is shown, since FormShow reads DisparaSomErro from the show event.
void preparaMensagem(TF_MensagemPadrao &F_MensagemPadrao, const QString &mensagem, int tamanhoFonte, bool disparaSomErro)
{
    QFont fonte = F_MensagemPadrao.lblMsg->font();
    fonte.setPointSize(tamanhoFonte > 0 ? tamanhoFonte : fonte.pointSize());
    F_MensagemPadrao.lblMsg->setFont(fonte);
    F_MensagemPadrao.lblMsg->setText(mensagem.trimmed());
    F_MensagemPadrao.DisparaSomErro = disparaSomErro;
    F_MensagemPadrao.btnSim->hide();
    F_MensagemPadrao.btnNao->hide();
    F_MensagemPadrao.btnOk->show();
}

void exibeNaInterface(const QString &mensagem, int tamanhoFonte, bool disparaSomErro)
{
    TF_MensagemPadrao F_MensagemPadrao;
    preparaMensagem(F_MensagemPadrao, mensagem, tamanhoFonte, disparaSomErro);
    MessageBoxes::execDialog(F_MensagemPadrao);
}

// Without an application object there is no other thread to post to, so the caller counts as the
// interface thread.
bool naInterface()
{
    QCoreApplication *aplicacao = QCoreApplication::instance();
    return !aplicacao || QThread::currentThread() == aplicacao->thread();
}

} // namespace

void ExibeMensagemPadrao(const QString &mensagem, int tamanhoFonte, bool disparaSomErro)
{
    QCoreApplication *aplicacao = QCoreApplication::instance();
    if (!aplicacao || QThread::currentThread() == aplicacao->thread()) {
        exibeNaInterface(mensagem, tamanhoFonte, disparaSomErro);
        return;
    }
    // The lambda may capture by reference because the caller stays blocked until it has run. The
    // thread test above is needed: a blocking queued call to one's own thread would deadlock.
    QMetaObject::invokeMethod(
        aplicacao, [&] { exibeNaInterface(mensagem, tamanhoFonte, disparaSomErro); }, Qt::BlockingQueuedConnection);
}

// Shared by the caller and the user-interface thread, which may still hold it after the caller
// has gone.
struct MensagemPadraoAberta::Estado {
    std::mutex mutex;
    std::condition_variable mudou;
    TF_MensagemPadrao *janela = nullptr;   // while it is shown
    bool fechar = false;                   // the caller closes it (or it must not be shown)
    bool terminou = false;
    std::optional<int> resposta;           // the operator's

    // Runs on the user-interface thread.
    void exibe(const QString &mensagem, int tamanhoFonte, bool disparaSomErro)
    {
        TF_MensagemPadrao F_MensagemPadrao;
        preparaMensagem(F_MensagemPadrao, mensagem, tamanhoFonte, disparaSomErro);
        {
            // The close request is tested and the pointer published under one lock, so fecha()
            // either stops the window here or finds a pointer to close. The lock is released
            // before the modal loop, because alteraTexto's queued call takes the same mutex on
            // this very thread.
            std::lock_guard trava(mutex);
            if (fechar) {
                terminou = true;
                mudou.notify_all();
                return;
            }
            janela = &F_MensagemPadrao;
        }
        const int resultado = MessageBoxes::execDialog(F_MensagemPadrao);
        std::lock_guard trava(mutex);
        janela = nullptr;
        // After a close request the result comes from fecha(), not the operator, so the answer
        // stays empty.
        if (!fechar)
            resposta = resultado;
        terminou = true;
        mudou.notify_all();
    }
};

MensagemPadraoAberta::MensagemPadraoAberta(const QString &mensagem, int tamanhoFonte, bool disparaSomErro)
    : estado_(std::make_shared<Estado>())
{
    if (naInterface()) {
        estado_->exibe(mensagem, tamanhoFonte, disparaSomErro);
        return;
    }
    // Text and state are captured by value: the constructor returns before this runs, and the
    // shared pointer keeps Estado alive even if the object is destroyed first.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [estado = estado_, mensagem, tamanhoFonte, disparaSomErro] { estado->exibe(mensagem, tamanhoFonte, disparaSomErro); },
        Qt::QueuedConnection);
}

MensagemPadraoAberta::~MensagemPadraoAberta()
{
    fecha();
}

void MensagemPadraoAberta::alteraTexto(const QString &mensagem)
{
    if (naInterface())
        return;
    // Posted to the same thread after the call that shows the window, so it is handled inside the
    // modal loop. If the window has closed by then, the pointer is null and the text is dropped.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [estado = estado_, mensagem] {
            std::lock_guard trava(estado->mutex);
            if (estado->janela)
                estado->janela->lblMsg->setText(mensagem.trimmed());
        },
        Qt::QueuedConnection);
}

std::optional<int> MensagemPadraoAberta::aguardaResposta(int ms)
{
    std::unique_lock trava(estado_->mutex);
    // An empty result means that the time ran out or that the message was closed by the caller.
    // With 0 it just polls.
    estado_->mudou.wait_for(trava, std::chrono::milliseconds(ms), [this] { return estado_->terminou; });
    return estado_->resposta;
}

void MensagemPadraoAberta::fecha()
{
    {
        std::lock_guard trava(estado_->mutex);
        if (estado_->terminou)
            return;
        estado_->fechar = true;
        // A window not shown yet sees the flag; a shown one closes on its own thread (a call
        // queued to a window that is gone meanwhile is dropped).
        if (TF_MensagemPadrao *janela = estado_->janela)
            QMetaObject::invokeMethod(janela, [janela] { janela->done(QDialog::Rejected); }, Qt::QueuedConnection);
    }
    // The lock was given up at the end of the block above and is taken anew, because exibe() needs
    // it to clear the pointer and set terminou. The predicate covers a notification sent in
    // between.
    std::unique_lock trava(estado_->mutex);
    estado_->mudou.wait(trava, [this] { return estado_->terminou; });
}
