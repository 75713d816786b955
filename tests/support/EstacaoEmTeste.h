#pragma once

#include "station/TF_ProducaoAutomatizada.h"
#include "station/TThreadLeitura.h"
#include "ui/MessageBoxes.h"
#include "ui/TF_MensagemPadrao.h"

#include "support/EsperaCondicao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>

// A running station: the real window, the real worker on the line chosen by its description,
// with the production steps of a good box replaced by the test's own (they come with another
// part of the station). Message boxes are answered and recorded.
class EstacaoEmTeste {
public:
    explicit EstacaoEmTeste(TThreadLeitura::EtapaProducao etapa = {})
        : answerer_(
              [this](const MessageRequest &pedido) {
                  std::lock_guard lock(mutex_);
                  mensagens_ << pedido.text;
                  return QMessageBox::Ok;
              },
              // The standard messages of label jobs (a printer that is not there, say).
              [this](QDialog &dialogo) {
                  if (auto *mensagem = dynamic_cast<TF_MensagemPadrao *>(&dialogo)) {
                      std::lock_guard lock(mutex_);
                      mensagens_ << mensagem->lblMsg->text();
                  }
                  return int(QDialog::Accepted);
              })
        , janela_(new TF_ProducaoAutomatizada)
    {
        janela_->setWorkerFactory([this, etapa](TF_ProducaoAutomatizada &janela) {
            ++workersCriados_;
            auto worker = std::make_unique<TThreadLeitura>(janela);
            worker->setEtapaProducao([this, etapa](TThreadLeitura &thread, ValoresCaixa &caixa) {
                {
                    std::lock_guard lock(mutex_);
                    caixasProduzidas_ << caixa.FRetorno;
                }
                if (etapa)
                    etapa(thread, caixa);
            });
            return std::unique_ptr<StationWorker>(std::move(worker));
        });
        janela_->show();
    }
    ~EstacaoEmTeste()
    {
        // A running station refuses to close: the operator stops it first.
        if (botao() == QStringLiteral("Parar"))
            clicaInicio();
        janela_->close();   // waits for the worker; the window deletes itself
    }

    TF_ProducaoAutomatizada &janela() { return *janela_; }

    void selecionaLinha(const QString &descricao)
    {
        auto *linhas = janela_->findChild<QComboBox *>(QStringLiteral("DBLookupComboBox1"));
        ASSERT_NE(linhas, nullptr);
        const int indice = linhas->findText(descricao);
        ASSERT_GE(indice, 0) << descricao.toStdString();
        linhas->setCurrentIndex(indice);
        janela_->HabilitaBotaoInicio();
    }
    void reiniciaAutomaticamente(bool reinicia)
    {
        janela_->findChild<QCheckBox *>(QStringLiteral("cbReiniciaThread"))->setChecked(reinicia);
    }
    void clicaInicio() { janela_->btnInicioClick(); }

    QString status() const { return janela_->findChild<QLineEdit *>(QStringLiteral("edtprogresso"))->text(); }
    QString botao() const { return janela_->findChild<QPushButton *>(QStringLiteral("btnInicio"))->text(); }
    bool executando() const { return janela_->worker() && janela_->worker()->isRunning(); }
    int workersCriados() const { return workersCriados_; }

    // The station is ready for the next box: it shows a waiting status and its worker is waiting
    // for a new text of the field the line's boxes come through (the worker empties the reader's
    // field when a cycle starts, so a box sent earlier may be lost). Send the next box only then.
    bool prontaParaCaixa(HandOverFields::Field campo) const
    {
        return status().startsWith(QStringLiteral("ERP Disponível - Aguardando")) && janela_->handOver().emEspera(campo);
    }
    [[nodiscard]] bool aguardaProntaParaCaixa(HandOverFields::Field campo) const
    {
        return esperaCondicao([&] { return prontaParaCaixa(campo); });
    }

    QStringList caixasProduzidas() const
    {
        std::lock_guard lock(mutex_);
        return caixasProduzidas_;
    }
    QStringList mensagens() const
    {
        std::lock_guard lock(mutex_);
        return mensagens_;
    }

private:
    mutable std::mutex mutex_;
    int workersCriados_ = 0;
    QStringList caixasProduzidas_;
    QStringList mensagens_;
    MessageBoxes::ScopedAnswerer answerer_;
    TF_ProducaoAutomatizada *janela_;
};
