/*
 * Checks what the error window does with an exception given to Translate. An ordinary error is
 * translated by a database function and shown in the window, with the technical text kept for the
 * clipboard. A text containing CTB_ONLINE takes another path: the recorded inconsistencies are
 * listed in their own window, and both tables are then emptied. A ScopedAnswerer must exist before
 * a dialog can open, because it receives the dialogs in the operator's place and its callback is
 * where the tests look at them.
 */
#include "ui/TF_Erro.h"

#include "db/DatabaseError.h"
#include "db/Query.h"
#include "support/ErpTestDatabase.h"
#include "ui/MessageBoxes.h"
#include "ui/TF_ProcessarContabilizacaoInconsistencia.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTableView>

namespace {

class TF_ErroTest : public ErpDatabaseTest {
protected:
    // The table name is joined into the statement because a bind parameter can stand for a value
    // but not for a name; pass fixed names.
    int contagem(const QString &tabela)
    {
        Query q(QStringLiteral("Data_Base"), QStringLiteral("select count(*) n from ") + tabela);
        q.open();
        return q.field(QStringLiteral("n")).toInt();
    }

    // One call of the package procedure fills both the table of inconsistencies and the session's
    // list, the two that Translate has to clear.
    void adicionaInconsistencia(const QString &documento)
    {
        Query q(QStringLiteral("Data_Base"),
                QStringLiteral("CALL pkg_inconsistencia_contabil.adiciona_inconsistencia(1, SYSDATE, 'CH1', 'NFE', :doc, "
                               "'Conta contábil não informada')"));
        q.bindText(QStringLiteral("doc"), documento);
        q.exec();
    }

    TF_Erro F_Erro;
    QStringList dialogos;
    QStringList textosMemo;
};

TEST_F(TF_ErroTest, ShowsTheErpMessageAndKeepsTheTechnicalOne)
{
    MessageBoxes::ScopedAnswerer answerer({}, [&](QDialog &dialogo) {
        dialogos << dialogo.objectName();
        // Read while the dialog is being answered, so this is the text the operator would have
        // seen.
        textosMemo << F_Erro.Memo1->toPlainText();
        return int(QDialog::Accepted);
    });
    const QString tecnica = QStringLiteral("ORA-20001: Lote já encerrado\nORA-06512: at line 1");

    F_Erro.Translate(nullptr, DatabaseError(tecnica));

    EXPECT_EQ(dialogos, QStringList{"F_Erro"});
    // The code in front and the ORA-06512 line are gone; the sentence between them remains.
    EXPECT_EQ(textosMemo, QStringList{"Lote já encerrado"});
    EXPECT_EQ(F_Erro.sMensagemTecnica, tecnica);

    F_Erro.Copiarinformaestcnicas1Click();
    const QStringList linhas = QApplication::clipboard()->text().split(QLatin1Char('\n'));
    EXPECT_EQ(linhas, (QStringList{"****** Mensagem Exibida ******", "Lote já encerrado", "",
                                   "****** Mensagem Técnica ******", "ORA-20001: Lote já encerrado",
                                   "ORA-06512: at line 1"}));
    // Part 0 is the first heading, 1 the message and 2 the blank line before the second heading.
    EXPECT_EQ(F_Erro.informacoesTecnicas().split(QLatin1Char('\n')).value(2), QString());
}

TEST_F(TF_ErroTest, ShowsTheTechnicalMessageWhenTheTranslationFails)
{
    MessageBoxes::ScopedAnswerer answerer({}, [&](QDialog &) {
        textosMemo << F_Erro.Memo1->toPlainText();
        return int(QDialog::Accepted);
    });
    // Without this function the translation itself fails, and the text of the exception is shown
    // as it came. The name is put back right after the call.
    database().execute(QStringLiteral("ALTER FUNCTION pkg_erro.mensagem_erro(text) RENAME TO mensagem_erro_fora"));
    F_Erro.Translate(nullptr, std::runtime_error("could not serialize access"));
    database().execute(QStringLiteral("ALTER FUNCTION pkg_erro.mensagem_erro_fora(text) RENAME TO mensagem_erro"));
    EXPECT_EQ(textosMemo, QStringList{"could not serialize access"});
}

TEST_F(TF_ErroTest, OnlineAccountingRejectionShowsTheInconsistenciesThenClearsThem)
{
    adicionaInconsistencia(QStringLiteral("1001"));
    adicionaInconsistencia(QStringLiteral("1002"));
    QStringList documentos;
    MessageBoxes::ScopedAnswerer answerer({}, [&](QDialog &dialogo) {
        dialogos << dialogo.objectName();
        // Another dialog would give a null pointer here and be recorded by name alone.
        if (auto *janela = qobject_cast<TF_ProcessarContabilizacaoInconsistencia *>(&dialogo)) {
            // Column 4 holds the document number and column 5 the description.
            const QAbstractItemModel *modelo = janela->Grid->model();
            for (int linha = 0; linha < modelo->rowCount(); ++linha)
                documentos << modelo->index(linha, 4).data().toString();
            EXPECT_EQ(modelo->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Descrição"));
            EXPECT_EQ(janela->windowTitle(), QStringLiteral("Inconsistências Contábeis"));
        }
        return int(QDialog::Accepted);
    });

    F_Erro.Translate(nullptr, std::runtime_error("ORA-20100: CTB_ONLINE lançamento rejeitado"));

    // F_Erro is missing from the list: on this path the inconsistency window takes the place of
    // the error window.
    EXPECT_EQ(dialogos, QStringList{"F_ProcessarContabilizacaoInconsistencia"});
    EXPECT_EQ(documentos, (QStringList{"1001", "1002"}));
    EXPECT_EQ(contagem(QStringLiteral("xerma_fis.inconsistencia_contabilizacao")), 0);
    EXPECT_EQ(contagem(QStringLiteral("xerma_fis.inconsistencia_contabil_sessao")), 0);
}

TEST_F(TF_ErroTest, OnlineAccountingRejectionWithoutInconsistenciesOpensNothing)
{
    MessageBoxes::ScopedAnswerer answerer({}, [&](QDialog &dialogo) {
        dialogos << dialogo.objectName();
        return int(QDialog::Accepted);
    });
    // The marker alone is enough to take this path; with no row to list, no window opens.
    F_Erro.Translate(nullptr, std::runtime_error("CTB_ONLINE"));
    EXPECT_TRUE(dialogos.isEmpty());
    EXPECT_EQ(contagem(QStringLiteral("xerma_fis.inconsistencia_contabilizacao")), 0);
}

TEST_F(TF_ErroTest, CleanUpRunsAlsoWhenShowingTheInconsistenciesFails)
{
    adicionaInconsistencia(QStringLiteral("2001"));
    // The throw stands for a window that fails while being shown. It has to reach the caller, but
    // after the tables have been emptied.
    MessageBoxes::ScopedAnswerer answerer({}, [](QDialog &) -> int { throw std::runtime_error("janela falhou"); });
    EXPECT_THROW(F_Erro.Translate(nullptr, std::runtime_error("xx CTB_ONLINE xx")), std::runtime_error);
    EXPECT_EQ(contagem(QStringLiteral("xerma_fis.inconsistencia_contabilizacao")), 0);
    EXPECT_EQ(contagem(QStringLiteral("xerma_fis.inconsistencia_contabil_sessao")), 0);
}

// The clean-up is one block: when its delete fails, the session's list is not cleared either.
TEST_F(TF_ErroTest, ACleanUpThatFailsHalfWayLeavesEverythingAsItWas)
{
    adicionaInconsistencia(QStringLiteral("3001"));
    // The trigger's text is a literal: outside one, "delete" would be adapted to "DELETE FROM".
    database().execute(QStringLiteral(
        "create function public.recusa_apagar() returns trigger language plpgsql as"
        " $$ begin raise exception 'apagar recusado'; end $$;"
        "do $$ begin execute 'create trigger recusa_apagar before delete on xerma_fis.inconsistencia_contabilizacao"
        " for each statement execute function public.recusa_apagar()'; end $$"));
    MessageBoxes::ScopedAnswerer answerer({}, [](QDialog &) { return int(QDialog::Accepted); });

    EXPECT_THROW(F_Erro.Translate(nullptr, std::runtime_error("CTB_ONLINE")), DatabaseError);

    // The trigger goes before the function it depends on, and both go before the second Translate,
    // whose delete must now succeed.
    database().execute(QStringLiteral("drop trigger recusa_apagar on xerma_fis.inconsistencia_contabilizacao;"
                                      "drop function public.recusa_apagar()"));
    EXPECT_EQ(contagem(QStringLiteral("xerma_fis.inconsistencia_contabilizacao")), 1);
    EXPECT_EQ(contagem(QStringLiteral("xerma_fis.inconsistencia_contabil_sessao")), 1);
    // A failed clean-up is not final: the next rejection finds the rows still there and clears
    // them.
    F_Erro.Translate(nullptr, std::runtime_error("CTB_ONLINE"));
    EXPECT_EQ(contagem(QStringLiteral("xerma_fis.inconsistencia_contabil_sessao")), 0);
}

} // namespace
