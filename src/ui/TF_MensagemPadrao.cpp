#include "ui/TF_MensagemPadrao.h"

#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

TF_MensagemPadrao::TF_MensagemPadrao(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_MensagemPadrao"));
    setWindowTitle(QStringLiteral("Mensagem"));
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
    QCoreApplication::processEvents();
}

void TF_MensagemPadrao::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

namespace {

void exibeNaInterface(const QString &mensagem, int tamanhoFonte, bool disparaSomErro)
{
    TF_MensagemPadrao F_MensagemPadrao;
    QFont fonte = F_MensagemPadrao.lblMsg->font();
    fonte.setPointSize(tamanhoFonte > 0 ? tamanhoFonte : fonte.pointSize());
    F_MensagemPadrao.lblMsg->setFont(fonte);
    F_MensagemPadrao.lblMsg->setText(mensagem.trimmed());
    F_MensagemPadrao.DisparaSomErro = disparaSomErro;
    F_MensagemPadrao.btnSim->hide();
    F_MensagemPadrao.btnNao->hide();
    F_MensagemPadrao.btnOk->show();
    MessageBoxes::execDialog(F_MensagemPadrao);
}

} // namespace

void ExibeMensagemPadrao(const QString &mensagem, int tamanhoFonte, bool disparaSomErro)
{
    QCoreApplication *aplicacao = QCoreApplication::instance();
    if (!aplicacao || QThread::currentThread() == aplicacao->thread()) {
        exibeNaInterface(mensagem, tamanhoFonte, disparaSomErro);
        return;
    }
    QMetaObject::invokeMethod(
        aplicacao, [&] { exibeNaInterface(mensagem, tamanhoFonte, disparaSomErro); }, Qt::BlockingQueuedConnection);
}
