/*
 * Fills the automation log with a known set of rows and drives the station window's log grid as a
 * user would. The rows are inserted once for the suite and shared by its tests, so a test that
 * needs more rows puts them on another day with trintaLinhas. The helpers set the date, choose the
 * line and press the refresh button, then read the texts from the model behind the table.
 */
#pragma once

#include "StationWindowFixture.h"

#include "station/AutomationLogModel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QTableView>
#include <QToolButton>

// The automation log rows of the window tests: line A of today with each kind of row, line B,
// a row of no line and one of the day before.
inline const QString mensagem0004 = QStringLiteral("ERROR_0004: Código não gerado no encaixotamento (Caixa não existe)");
inline const QString mensagem0005 = QStringLiteral("ERROR_0005: Código com etiqueta de caixa gerada (Caixa já utilizada)");
inline const QString mensagem0022 = QStringLiteral(
    "ERROR_0022: Operação não permitida! A O.P ( 5002 ), falta pesar 3,5 Kg, é necessário concluir a mesma!");
// The message constants are the full texts stored in mensagem_erro, so a test can compare the
// grid's texts with the same constants that filled the table.
inline const QString mensagem9992 = QStringLiteral("ERROR_9992: Erro na impressão da etiqueta testeira");
inline const QString mensagem9994 = QStringLiteral("ERROR_9994: Erro ao buscar nomes da tag's na tabela de parâmetros");
inline const QString sucesso = QStringLiteral("Gerado Lote Entrada");

class AutomationLogGridTest : public StationWindowTest {
protected:
    // It hides the base class's function of the same name, so it has to call it itself, and first,
    // because the inserts below use the database.
    static void SetUpTestSuite()
    {
        StationWindowTest::SetUpTestSuite();
        // The fields hold pieces of SQL: the ids are texts so that "null" can go in without
        // quotes, and quando is a time expression for the database to work out.
        struct Registro {
            int id;
            const char *linha;
            const char *preEtiqueta;
            const char *loteEntrada;
            QString quando;
            QString mensagem;
            const char *op;
            int origem;
        };
        // Three rows each differ from the rest in one respect: row 5 lies a day back, row 6 has
        // origem_automatica 0, and row 7 belongs to no line.
        const Registro registros[] = {
            {1, "91", "9001", "9501", hoje("08:00"), sucesso, "5001", 1},
            {2, "91", "null", "null", hoje("08:05"), mensagem0004, "null", 1},
            {3, "91", "9002", "9502", hoje("08:10"), mensagem0005, "null", 1},
            {4, "92", "9201", "null", hoje("08:15"), mensagem0022, "5002", 1},
            {5, "91", "9001", "null", hoje("08:20") + " - interval '1 day'", sucesso, "null", 1},
            {6, "91", "9001", "null", hoje("08:25"), sucesso, "null", 0},
            {7, "null", "null", "null", hoje("08:30"), mensagem9994, "null", 1},
            {8, "91", "9002", "null", hoje("08:35"), mensagem9992, "null", 1},
        };
        // The apostrophes in the messages are doubled, because mensagem9994 contains one that
        // would otherwise end the SQL text early.
        for (const Registro &r : registros)
            database().execute(
                QStringLiteral("insert into xerma_pcp.producao_automatica (id_producao_automatica, id_linha_producao,"
                               " id_pre_etiqueta, id_lote_entrada, data_criacao, mensagem_erro, id_tabela_pcp,"
                               " origem_automatica) values (%1, %2, %3, %4, %5, '%6', %7, %8)")
                    .arg(r.id)
                    .arg(QLatin1String(r.linha), QLatin1String(r.preEtiqueta), QLatin1String(r.loteEntrada), r.quando,
                         QString(r.mensagem).replace('\'', "''"), QLatin1String(r.op))
                    .arg(r.origem));
    }

    // The result is null if the table's model is of another class.
    static AutomationLogModel *grade(const JanelaDeTeste &janela)
    {
        return qobject_cast<AutomationLogModel *>(janela.controle<QTableView>("cxGrid1")->model());
    }

    // The line is chosen before the click, so the refresh reads the new choice. A description
    // missing from the list gives index -1, which leaves no line selected.
    static void mostraLinha(const JanelaDeTeste &janela, const QString &descricao)
    {
        auto *lista = janela.controle<QComboBox>("DBLookupComboBox1");
        lista->setCurrentIndex(lista->findText(descricao));
        janela.controle<QToolButton>("btnatualizar")->click();
    }

    // Thirty rows of line 93 ("LINHA C - SERIAL") some days ago, keys from primeiraChave + 1, so
    // that the other tests' day stays as it is.
    static QString trintaLinhas(int diasAtras, int primeiraChave)
    {
        // The result is an SQL expression, not a date. It is also returned, so a test can use the
        // same moment in statements of its own. The thirty rows share that moment and differ in
        // key and message, from n1 to n30; calls within a suite need first keys at least 30 apart.
        const QString dia = hoje("09:00") + QStringLiteral(" - interval '%1 day'").arg(diasAtras);
        database().execute(QStringLiteral("insert into xerma_pcp.producao_automatica (id_producao_automatica,"
                                          " id_linha_producao, data_criacao, mensagem_erro)"
                                          " select %1 + n, 93, %2, 'ERROR_0002: n' || n from generate_series(1, 30) n")
                               .arg(primeiraChave)
                               .arg(dia));
        return dia;
    }

    // The grid of line 93 on the day some days ago.
    static AutomationLogModel &mostraDia(const JanelaDeTeste &janela, int diasAtras)
    {
        // The days are counted back from the date now in the control, not from today: two calls on
        // one window with 2 and then 3 end five days back. The date must be set before
        // mostraLinha, whose click loads the grid.
        auto *data = janela.controle<QDateEdit>("cxDateEdit1");
        data->setDate(data->date().addDays(-diasAtras));
        mostraLinha(janela, "LINHA C - SERIAL");
        return *grade(janela);
    }

    // Returns the column's texts from top to bottom as the model holds them now, so it can check
    // the order of the rows as well as their content. An empty model gives an empty list.
    static QStringList coluna(const AutomationLogModel &modelo, int coluna)
    {
        QStringList textos;
        for (int linha = 0; linha < modelo.rowCount(); ++linha)
            textos << modelo.index(linha, coluna).data().toString();
        return textos;
    }
};
