#pragma once

#include "ui/MessageBoxes.h"
#include "ui/ReportViewer.h"
#include "ui/TF_Preview.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QStringList>

#include <functional>

// Answers the dialogs of a report as an operator would, for as long as it lives: the preview is
// shown, waited for until its report is rendered, handed to the test's steps and closed; the
// print dialog picks "print to PDF file" and the PDF file dialog the file name, both arquivoPdf;
// message boxes are recorded and answered with OK.
class RespostasRelatorio {
public:
    RespostasRelatorio()
        : answerer_([this](const MessageRequest &mensagem) { return registra(mensagem); },
                    [this](QDialog &dialogo) { return responde(dialogo); })
    {
    }

    std::function<void(TF_Preview &)> naPreview;
    QString arquivoPdf;
    int previews = 0;
    int dialogosImpressao = 0;
    QStringList mensagens;

    // The text of a PDF file, as pdftotext reads it (empty when it cannot be read).
    static QString textoDoPdf(const QString &arquivo)
    {
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
        if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0)
            return {};
        return QString::fromUtf8(pdftotext.readAllStandardOutput());
    }

    // Runs the event loop until the condition holds (or a generous limit that only keeps a
    // broken test from hanging).
    static bool espera(const std::function<bool()> &condicao)
    {
        const QDeadlineTimer prazo(20000);
        while (!condicao() && !prazo.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return condicao();
    }

private:
    QMessageBox::StandardButton registra(const MessageRequest &mensagem)
    {
        mensagens << mensagem.text;
        return QMessageBox::Ok;
    }

    int responde(QDialog &dialogo)
    {
        if (auto *preview = qobject_cast<TF_Preview *>(&dialogo)) {
            ++previews;
            preview->show();
            const bool pronta = espera([&] {
                return preview->isActiveWindow() && preview->Executed && preview->ppViewer1->isRendered();
            });
            if (!pronta)
                ADD_FAILURE() << "the preview did not render its report";
            else if (naPreview)
                naPreview(*preview);
            preview->close();
            return QDialog::Accepted;
        }
        if (auto *impressao = qobject_cast<QPrintDialog *>(&dialogo)) {
            ++dialogosImpressao;
            impressao->printer()->setOutputFormat(QPrinter::PdfFormat);
            impressao->printer()->setOutputFileName(arquivoPdf);
            return QDialog::Accepted;
        }
        if (auto *arquivo = qobject_cast<QFileDialog *>(&dialogo)) {
            arquivo->selectFile(arquivoPdf);
            return QDialog::Accepted;
        }
        return QDialog::Rejected;
    }

    MessageBoxes::ScopedAnswerer answerer_;
};
