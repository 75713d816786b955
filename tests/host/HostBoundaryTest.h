#pragma once

#include "HostTestDatabase.h"
#include "host/Exports.h"
#include "ui/MessageBoxes.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QStringList>

#include <memory>

// One fresh ERP database per suite; every test ends with LibExit. Message boxes, dialogs and
// modal windows are recorded instead of shown.
class HostBoundaryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { database_ = std::make_unique<HostTestDatabase>(); }
    static void TearDownTestSuite() { database_.reset(); }
    void TearDown() override { LibExit(); }

    static HostTestDatabase &database() { return *database_; }

    void insereSessao(const QString &nome, const QString &valor, int posicao)
    {
        Query insert(database().alias(),
                     QStringLiteral("insert into xerma.xerma_session (name, c_value, n_value) values (:nome, :valor, :posicao)"));
        insert.bindText(QStringLiteral("nome"), nome);
        insert.bindText(QStringLiteral("valor"), valor);
        insert.bindInteger(QStringLiteral("posicao"), posicao);
        insert.exec();
    }

    int linhasSessao() { return database().value(QStringLiteral("select count(*) from xerma.xerma_session")).toInt(); }

    QStringList mensagens;      // texts of the message boxes shown
    QStringList dialogos;       // object names of the dialogs shown
    QStringList janelasModais;  // object names of the windows shown modally
    MessageBoxes::ScopedAnswerer answerer{
        [this](const MessageRequest &request) {
            mensagens << request.text;
            return QMessageBox::Ok;
        },
        [this](QDialog &dialog) {
            dialogos << dialog.objectName();
            return int(QDialog::Accepted);
        },
        [this](QWidget &window) { janelasModais << window.objectName(); }};

private:
    static inline std::unique_ptr<HostTestDatabase> database_;
};
