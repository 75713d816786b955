#pragma once

#include "db/Query.h"
#include "lines/HandOverFields.h"
#include "production/StationLog.h"
#include "station/StationWorker.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class AutomationLogModel;
class EsperaBancoDados;
class RelatorioTabelaErros;
class TF_Estatisticas;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class QTimer;
class QToolButton;

// The automated production station window: the operator picks a line and a day, starts and
// stops the reading worker and watches the day's automation log. While the station runs the
// worker reads the window's line, parameter and process queries and the hand-over fields.
class TF_ProducaoAutomatizada : public QWidget {
    Q_OBJECT
public:
    static constexpr int intervaloTimerThread = 1500000;   // 25 minutes

    using WorkerFactory = std::function<std::unique_ptr<StationWorker>(TF_ProducaoAutomatizada &)>;

    explicit TF_ProducaoAutomatizada(QWidget *parent = nullptr);
    ~TF_ProducaoAutomatizada() override;

    // Queries held for the worker (it uses them only while the station runs).
    Query &Q_Empresa() { return Q_Empresa_; }
    Query &Q_ValidaTodasLinhasAplipack() { return Q_ValidaTodasLinhasAplipack_; }
    Query &Q_Parametros() { return Q_Parametros_; }
    Query &Q_Processo() { return Q_Processo_; }

    // The texts the peripheral and line events hand over to the worker.
    HandOverFields &handOver() { return handOver_; }
    // vControleValor: the last line-controller text a cycle already took.
    QString controleValor() const;
    void setControleValor(const QString &texto);

    // The station name shown in the window (set when the window is shown).
    QString nomeEstacao() const { return nomeEstacao_; }
    // The conveyor supplier of the selected line; "Aplipack" for "TODAS" when the user has an
    // Aplipack line (its host and port are the first row of Q_ValidaTodasLinhasAplipack).
    QString esteiraDaLinhaSelecionada() const;
    // The lines of the hidden monitor memo.
    QStringList linhasMonitor() const;

    // Replaces the worker factory (CriaThreadLeitura by default).
    void setWorkerFactory(WorkerFactory factory) { workerFactory_ = std::move(factory); }
    // The current worker, if any.
    StationWorker *worker() const { return worker_.get(); }
    // Workers told to stop that have not ended yet.
    std::size_t workersEncerrando() const { return encerrando_.size(); }

    // Handlers and routines of the window.
    void HabilitaBotaoInicio();
    void ControlaProcesso(bool iniciar);
    void btnInicioClick();
    void btnatualizarClick();
    // The worker's request to refresh the grid after a box.
    void atualizaGradeAposCaixa();
    void TimerThreadTimer();
    void Button2Click();
    // Shows the error code reference table in the report preview.
    void btnTabelaErrosClick();
    RelatorioTabelaErros &relatorioTabelaErros();
    // Opens the statistics of the selected line (or of every line) for its production day.
    void btnEstatisticasClick();
    TF_Estatisticas *janelaEstatisticas() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void montaTela();
    QWidget *montaPainelSuperior();
    QWidget *montaFaixaDireita();
    QWidget *montaGrade();
    QWidget *montaLegenda();
    void conectaEventos();

    void FormShow();
    void Q_EmpresaAfterScroll();
    void abreQ_Empresa();
    void abreQ_Parametros();
    void abreQ_Processo();
    void DBLookupComboBox1Select(int index);
    void edtprogressoChange(const QString &texto);
    void ExecutarDepoisThread(StationWorker *terminado, bool comErro);

    bool criaWorker();
    void iniciaWorker();
    void mandaParar(StationWorker &worker);
    void habilitaEscolhaDaLinha();
    void esquece(std::unique_ptr<StationWorker> worker);
    void aguardaWorkersEncerrando();
    // After a run that ended on an error: waits for the database to answer (reopening the
    // connection), then, with the automatic restart on, starts a new worker.
    void aguardaBancoEReinicia();
    void reiniciaAposErro();
    StationLog::Origem origemLog() const;
    void mostraErro(const std::exception &error);
    void setBorderIcons(bool systemMenu);
    void setCorPainelInicio(const QColor &cor);

    Query Q_Empresa_;
    Query Q_ValidaTodasLinhasAplipack_;
    Query Q_Parametros_;
    Query Q_Processo_;
    HandOverFields handOver_;
    mutable std::mutex controleValorMutex_;
    QString controleValor_;
    QString nomeEstacao_;

    WorkerFactory workerFactory_;
    std::unique_ptr<StationWorker> worker_;
    std::vector<std::unique_ptr<StationWorker>> encerrando_;
    StationWorker *terminando_ = nullptr;   // the worker whose end is being handled
    bool inicioPendente_ = false;   // start once the workers told to stop have ended
    bool criandoWorker_ = false;   // a worker's set-up is running (it lets events run)
    bool fechando_ = false;
    bool mostrado_ = false;
    bool atualizacaoGradePendente_ = false;   // a grid refresh after a box is queued

    bool vErroThread = false;
    bool vReiniciaThread = false;

    // Controls, named as in the window's layout.
    QComboBox *DBLookupComboBox1 = nullptr;
    QDateEdit *cxDateEdit1 = nullptr;
    QLineEdit *edtestacao = nullptr;
    QFrame *pnInicio = nullptr;
    QPushButton *btnInicio = nullptr;
    QLineEdit *edtprogresso = nullptr;
    QPushButton *Button1 = nullptr;
    QSpinBox *SpinEdit1 = nullptr;
    QPushButton *Button2 = nullptr;
    QToolButton *btnatualizar = nullptr;
    QToolButton *btnTabelaErros = nullptr;
    QToolButton *btnEstatisticas = nullptr;
    QTableView *cxGrid1 = nullptr;
    AutomationLogModel *MainTable = nullptr;
    QFrame *pnERROR_9999 = nullptr;
    QFrame *pnERROR_0005 = nullptr;
    QCheckBox *cbMonitorar = nullptr;
    QCheckBox *cbReiniciaThread = nullptr;
    QPlainTextEdit *mmMonitorar = nullptr;
    QTimer *TimerThread = nullptr;
    EsperaBancoDados *esperaBanco_ = nullptr;
    std::unique_ptr<RelatorioTabelaErros> relatorioTabelaErros_;
    QPointer<TF_Estatisticas> estatisticas_;
};
