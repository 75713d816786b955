/*
 * Shows an error to the operator and keeps its technical text for copying. Both Translate forms
 * meet in the one that takes a text, and that text decides the path. Normally the database is
 * asked for the ERP's message and this dialog shows it. A text with CTB_ONLINE instead runs a
 * fixed sequence: record the inconsistencies, show them in their own window if there are some, and
 * clear them. Each normal message replaces both stored texts, so one window object can serve
 * repeatedly.
 */
#include "ui/TF_Erro.h"

#include "db/DatabaseError.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "ui/MessageBoxes.h"
#include "ui/TF_ProcessarContabilizacaoInconsistencia.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolButton>

#include <memory>

QString MensagemDaExcecao(const std::exception &excecao)
{
    // The cast needs the original object, so the exception must be passed on by reference. A copy
    // made as std::exception would lose its DatabaseError part.
    if (const auto *erroBanco = dynamic_cast<const DatabaseError *>(&excecao))
        return erroBanco->message();
    return QString::fromUtf8(excecao.what());
}

TF_Erro::TF_Erro(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    // Without a frame there is no title bar with a close button, so the window is closed with the
    // OK button, the Fechar action or the keyboard.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAutoFillBackground(true);
    QPalette branco = palette();
    branco.setColor(QPalette::Window, Qt::white);
    branco.setColor(QPalette::Base, Qt::white);
    setPalette(branco);
    resize(460, 220);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));
    Image2->setAlignment(Qt::AlignTop);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    // Replaces the editor's built-in menu with a signal, which is connected to PopupMenu1 below.
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("&OK"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    connect(SpeedButton1, &QToolButton::clicked, this, &TF_Erro::SpeedButton1Click);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    Fechar1 = PopupMenu1->addAction(QStringLiteral("Fechar"));
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Fechar1->setShortcutContext(Qt::WindowShortcut);
    // The dialog holds the action as well as the menu, so that Return and Enter work while the
    // menu is closed.
    addAction(Fechar1);
    connect(Copiarinformaestcnicas1, &QAction::triggered, this, &TF_Erro::Copiarinformaestcnicas1Click);
    connect(Fechar1, &QAction::triggered, this, &TF_Erro::SpeedButton1Click);
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &ponto) { PopupMenu1->popup(Memo1->mapToGlobal(ponto)); });

    auto *grade = new QGridLayout(this);
    // Image1 spans the whole grid and shares its cells with the other widgets. It lies beneath
    // them because it was created first.
    grade->addWidget(Image1, 0, 0, 2, 2);
    grade->addWidget(Image2, 0, 0);
    grade->addWidget(Memo1, 0, 1);
    grade->addWidget(SpeedButton1, 1, 1, Qt::AlignRight);
    // Extra width goes to the message, and the icon's column keeps its size.
    grade->setColumnStretch(1, 1);
}

void TF_Erro::Translate(QObject *sender, const std::exception &excecao)
{
    Translate(sender, MensagemDaExcecao(excecao));
}

void TF_Erro::Translate(QObject *, const QString &mensagem)
{
    // The mark may stand anywhere in the text, but its capitals must match.
    if (mensagem.contains(QLatin1String("CTB_ONLINE")))
        ProcessaContabilizacaoOnline();
    else
        ExibeMensagemTraduzida(mensagem);
}

void TF_Erro::ExibeMensagemTraduzida(const QString &mensagem)
{
    // The original text is stored and the memo filled before the window opens, because the copy
    // action reads both.
    sMensagemTecnica = mensagem;
    Memo1->setPlainText(MensagemDoErp(mensagem));
    MessageBoxes::execDialog(*this);
}

// The ERP's message for a technical text. When the translation itself fails (the connection
// is gone, no connection yet) the technical text is shown as it is.
QString TF_Erro::MensagemDoErp(const QString &mensagem)
{
    try {
        // Created inside the try, so that an exception on construction also leads to the technical
        // text and does not replace the error being reported.
        Query Q_Erro;
        Q_Erro.setSql(QStringLiteral("select xerma.pkg_erro.mensagem_erro(:1) mensagem from dual"));
        // The message is bound as a value, so quotes in it do not disturb the statement.
        Q_Erro.bindText(QStringLiteral("1"), mensagem);
        Q_Erro.open();
        // Only an exception brings back the technical text; a result without rows gives an empty
        // message.
        return Q_Erro.eof() ? QString() : Q_Erro.field(QStringLiteral("mensagem")).toString();
    } catch (const std::exception &) {
        return mensagem;
    }
}

void TF_Erro::ProcessaContabilizacaoOnline()
{
    // Stands outside the try: if recording fails, the exception goes straight to the caller and
    // neither the window nor the clean-up runs.
    GravaInconsistencias();
    try {
        auto F_Inconsistencia = std::make_unique<TF_ProcessarContabilizacaoInconsistencia>(this);
        F_Inconsistencia->AbreInconsistencias();
        // The window must have loaded its rows before this test. With no rows it is not shown, but
        // the clean-up below still runs.
        if (!F_Inconsistencia->Q_Inconsistencia.isEmpty())
            MessageBoxes::execDialog(*F_Inconsistencia);
    } catch (...) {
        // Clears the records on failure too, then passes the first exception on. If the clean-up
        // itself throws, its exception takes the place of the first.
        ZeraInconsistencias();
        throw;
    }
    ZeraInconsistencias();
}

void TF_Erro::GravaInconsistencias()
{
    Query Q_Grava;
    // The pieces are joined without separators, so the spaces and semicolons inside them are what
    // keeps the block valid.
    Q_Grava.setSql(QStringLiteral("BEGIN") + QStringLiteral("  XERMA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;")
                   + QStringLiteral("END;"));
    Q_Grava.exec();
}

// The clean-up block: its two statements in order, all or nothing like the block.
void TF_Erro::ZeraInconsistencias()
{
    // Opened before the two statements and on the same "Data_Base" name, so that both belong to
    // it. An exception in either one skips the commit.
    Transaction transacao(QStringLiteral("Data_Base"));
    Query Q_Zera(QStringLiteral("Data_Base"),
                 QStringLiteral("BEGIN XERMA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia; END;"));
    Q_Zera.exec();
    Query Q_Apaga(QStringLiteral("Data_Base"), QStringLiteral("DELETE XERMA_FIS.INCONSISTENCIA_CONTABILIZACAO"));
    Q_Apaga.exec();
    transacao.commit();
}

void TF_Erro::SpeedButton1Click()
{
    // The OK button, the menu entry and its shortcuts all end here, so each closes the window with
    // the same result.
    done(QDialog::Accepted);
}

QString TF_Erro::informacoesTecnicas() const
{
    // The shown text comes from the memo and the technical one from sMensagemTecnica; they are
    // equal when the translation failed.
    return QStringList{QStringLiteral("****** Mensagem Exibida ******"), Memo1->toPlainText(), QString(),
                       QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica}
        .join(QLatin1Char('\n'));
}

void TF_Erro::Copiarinformaestcnicas1Click()
{
    QApplication::clipboard()->setText(informacoesTecnicas());
}
