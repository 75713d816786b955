#pragma once

#include "ui/SomErro.h"

#include <QDialog>

#include <memory>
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

public slots:
    void done(int resultado) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::optional<SomErro> somTocado_;
    bool exibindo_ = false;                  // FormShow is letting events through
    std::optional<int> respostaAdiada_;      // an answer that came meanwhile
};

// Shows the standard message modally with an OK button. Callable from any thread: a worker
// thread waits while the user-interface thread shows it.
void ExibeMensagemPadrao(const QString &mensagem, int tamanhoFonte, bool disparaSomErro);

// The standard message with an OK button, shown while the calling thread goes on: a worker thread
// asks the user-interface thread to show it and may change its text, close it, or wait for the
// operator's answer. Made on the user-interface thread it is shown modally at once, so it comes
// back answered. Closed (if still shown) on destruction.
class MensagemPadraoAberta {
public:
    MensagemPadraoAberta(const QString &mensagem, int tamanhoFonte, bool disparaSomErro);
    ~MensagemPadraoAberta();
    MensagemPadraoAberta(const MensagemPadraoAberta &) = delete;
    MensagemPadraoAberta &operator=(const MensagemPadraoAberta &) = delete;

    void alteraTexto(const QString &mensagem);
    // Waits at most that long for the operator: the window's result once answered.
    std::optional<int> aguardaResposta(int ms);
    // Closes the message unless the operator answered it, and waits until it is gone.
    void fecha();

private:
    struct Estado;
    std::shared_ptr<Estado> estado_;
};
