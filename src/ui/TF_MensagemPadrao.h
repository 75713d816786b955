#pragma once

#include "ui/SomErro.h"

#include <QDialog>

#include <optional>

class QFrame;
class QLabel;
class QPushButton;

// The large red standard message, optionally with the error sound.
class TF_MensagemPadrao : public QDialog {
    Q_OBJECT
public:
    explicit TF_MensagemPadrao(QWidget *parent = nullptr);

    bool DisparaSomErro = false;

    QFrame *pnlMsg = nullptr;
    QLabel *lblMsg = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnSim = nullptr;
    QPushButton *btnNao = nullptr;

    // The sound given by the last FormShow, if any.
    std::optional<SomErro> somTocado() const { return somTocado_; }

    void FormShow();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::optional<SomErro> somTocado_;
};

// Shows the standard message modally with an OK button. Callable from any thread: a worker
// thread waits while the user-interface thread shows it.
void ExibeMensagemPadrao(const QString &mensagem, int tamanhoFonte, bool disparaSomErro);
