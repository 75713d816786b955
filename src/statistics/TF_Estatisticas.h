#pragma once

#include "db/ConexaoLeitura.h"
#include "statistics/EstatisticasDia.h"
#include "statistics/GraficosEstatisticas.h"

#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QChartView;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;
class QVBoxLayout;
class RelatorioEstatisticas;
struct TabelaEstatisticas;

// The statistics of a production day of a line (or of every line): boxes per hour, refusals by
// error code, net weights against the items' limits, giveaway above the standard weight and
// totals per shift. Refreshed by a timer while it is shown and by its button; printed or saved
// as PDF through the report preview.
class TF_Estatisticas : public QWidget {
    Q_OBJECT
public:
    static constexpr int intervaloAtualizacao = 10000;   // ms

    using TrataErro = std::function<void(const std::exception &)>;

    // `cor` gives the grid colour of an error code; `trataErro` shows a failure of a refresh
    // the operator asked for (a timer refresh that fails only says so in the window).
    TF_Estatisticas(const FiltroEstatisticas &filtro, CorDoCodigo cor, TrataErro trataErro, QWidget *parent = nullptr,
                    const QString &alias = QStringLiteral("Data_Base"));
    ~TF_Estatisticas() override;

    // Shows another line, keeping the date shown.
    void setLinha(double idLinhaProducao, double codigoEmpresa, const QString &descricao);
    // The date shown by default: the production day the server's clock is in.
    QDate diaAtual();

    // Reads the day's figures again, on the window's read connection; false when reading failed
    // (the operator's refresh shows the error) or another refresh is still reading.
    bool btnAtualizarClick();
    void btnImprimirClick();
    void TimerAtualizaTimer();

    const std::optional<EstatisticasDia> &estatisticas() const { return estatisticas_; }
    const ConexaoLeitura &conexaoLeitura() const { return conexao_; }
    RelatorioEstatisticas &relatorio();

signals:
    // After every refresh, read or failed.
    void atualizado(bool lido);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void montaTela();
    bool atualiza();
    void mostra(const EstatisticasDia &e);
    void mostraTabela(QTableWidget *tabela, const TabelaEstatisticas &dados);
    void mostraPesos(const EstatisticasDia &e);
    void defineTitulo();

    FiltroEstatisticas filtro_;
    CorDoCodigo cor_;
    TrataErro trataErro_;
    ConexaoLeitura conexao_;
    LeituraEstatisticas leitura_;
    bool lendo_ = false;
    std::optional<EstatisticasDia> estatisticas_;
    std::unique_ptr<RelatorioEstatisticas> relatorio_;

    QLineEdit *edtLinha = nullptr;
    QDateEdit *cxDataProducao = nullptr;
    QPushButton *btnAtualizar = nullptr;
    QPushButton *btnImprimir = nullptr;
    QLabel *lbResumo = nullptr;
    QLabel *lbSituacao = nullptr;
    QChartView *grPorHora = nullptr;
    QChartView *grRecusas = nullptr;
    QTableWidget *tbRecusas = nullptr;
    QWidget *pnPesos = nullptr;
    QVBoxLayout *layoutPesos = nullptr;
    QTableWidget *tbExcedentes = nullptr;
    QTableWidget *tbTurnos = nullptr;
    QTimer *TimerAtualiza = nullptr;
};
