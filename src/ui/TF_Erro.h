#pragma once

#include <QDialog>
#include <QString>

#include <exception>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

// The error window: turns an unhandled error's technical text into the ERP's message for the
// operator and shows it; the technical text stays available through the memo's pop-up menu.
// Rejected online accounting postings ("CTB_ONLINE") show the accounting inconsistencies instead.
class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget *parent = nullptr);

    // The application's handler of unhandled errors.
    void Translate(QObject *sender, const std::exception &excecao);
    void Translate(QObject *sender, const QString &mensagem);

    // The two texts for the clipboard, as five lines.
    QString informacoesTecnicas() const;

    QLabel *Image1 = nullptr;
    QLabel *Image2 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Copiarinformaestcnicas1 = nullptr;
    QAction *Fechar1 = nullptr;
    QString sMensagemTecnica;

public slots:
    void SpeedButton1Click();
    void Copiarinformaestcnicas1Click();

private:
    void ExibeMensagemTraduzida(const QString &mensagem);
    static QString MensagemDoErp(const QString &mensagem);
    void ProcessaContabilizacaoOnline();
    static void GravaInconsistencias();
    static void ZeraInconsistencias();
};

// The technical text of an error: the database's own message or what() read as UTF-8.
QString MensagemDaExcecao(const std::exception &excecao);
