#pragma once

#include "peripherals/ParametrizacaoPeriferico.h"
#include "peripherals/TBalanca.h"
#include "production/StationLog.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

class AplipackClient;
class DataPacket;
class HandOverFields;
class PedidoParada;
class PeripheralEvents;
class PortaSerial;
class QSerialPort;
class QTcpSocket;
class TorfresmaServer;

// The line as the worker's set-up finds it in the window (the selected row of the line list).
struct LinhaSelecionada {
    int idLinhaProducao = 0;
    int codigoEmpresa = 0;
    QString descricao;
    QString fornecedorEsteira;     // FORNECEDOR_ESTEIRA_AUTOMAT
    int imprimeEtiquetaErro = 0;
    bool aplipackParaTodas = false;  // "TODAS" and the user has an Aplipack line
    QString hostTodasAplipack;       // that line's host and port
    int portTodasAplipack = 0;
    int habilitadoUE = 0;            // the company parameter Habilitado_UE
    QString nomeEstacao;
};

// The worker's peripherals and line connection (box reader and scale ports with their framers,
// the network scale socket, the Aplipack client, the Torfresma server, the scale string object
// and the station's list of scale connections), set up on the user-interface thread when the
// worker is created. Their events write the window's hand-over fields. LeituraGenerica and
// limpaBuffersEntrada are called by the worker thread; everything else runs on the
// user-interface thread.
class PerifericosThreadLeitura : public QObject {
    Q_OBJECT
public:
    // `parada` is the worker's stop request: the pause of LeituraGenerica ends on it.
    PerifericosThreadLeitura(HandOverFields &campos, const PedidoParada &parada, StationLog::Origem origem,
                             QObject *parent = nullptr);
    ~PerifericosThreadLeitura() override;

    // Opens the line connection or the reader and scale of the selected line. vEsteira may turn
    // into "Aplipack" for "TODAS". Raises CriacaoThreadAbortada after its own warning when the
    // station cannot run.
    void VerificarPerifericos(const LinhaSelecionada &linha, QString &vEsteira);
    void CriaListaBalanca();
    void SetarConfiguracaoLeitor();
    void SetarConfiguracaoBalancaGenerica();
    void SetarConfiguracaoBalanca();
    QObject *ItemListaBalanca(int indice) const;

    // One scale string in, the current weight as text out; empty while no weighing is active.
    // Worker thread.
    QString LeituraGenerica(const QString &vString);
    // Records the reading time and assembles one scale string from a network chunk. Worker thread.
    QString StringBalancaRede(const QString &bloco);
    bool balancaDeRede() const { return parametroPeriferico.balancaComunicacao == QLatin1String("I"); }

    void setPesagemAtiva(bool ativa) { pesagemAtiva = ativa; }
    bool isPesagemAtiva() const { return pesagemAtiva; }

    // Queues the emptying of the reader and scale input buffers (any thread).
    void limpaBuffersEntrada();
    // Closes the reader and scale ports (saving their settings), the network scale socket and the
    // line connection, each when open. User-interface thread.
    void fechaConexoes();

    // Sends a reply to the Torfresma controller on the connection that text version of the
    // hand-over field came on; false when that connection is gone. User-interface thread.
    bool enviaTorfresma(const QByteArray &bytes, quint64 versao);

    TorfresmaServer *ssServerAutomatizacao() const { return ssServerAutomatizacao_; }
    AplipackClient *ssClientAutomatizacao() const { return ssClientAutomatizacao_; }
    const TParametrizacaoPeriferico &parametro() const { return parametroPeriferico; }

    HandOverFields &campos() const { return campos_; }

private:
    void abreAplipack(const QString &host, int porta);
    void abreTorfresma(const QString &hostPermitido, int porta);
    void conectaLeitor();
    void conectaBalanca();
    // A packet the framer dropped for its length gets a log line.
    void registraDescartes(DataPacket *pacote, const QString &dispositivo);

    HandOverFields &campos_;
    const PedidoParada &parada_;
    StationLog::Origem origem_;
    PeripheralEvents *eventos_;   // the window's handlers of the reader and scale events

    PortaSerial *ComPortLeitor = nullptr;
    DataPacket *DataPacketLeitor = nullptr;
    QObject *ComPortBalanca = nullptr;
    DataPacket *DataPacketBalanca = nullptr;
    QTcpSocket *ssClientBalanca = nullptr;
    AplipackClient *ssClientAutomatizacao_ = nullptr;
    TorfresmaServer *ssServerAutomatizacao_ = nullptr;
    std::unique_ptr<TBalanca> objBalanca;
    std::unique_ptr<std::vector<QObject *>> FListaDeBalanca;
    TParametrizacaoPeriferico parametroPeriferico;
    bool parametrizado = false;
    bool vHabilitado_UE = false;
    std::atomic<bool> pesagemAtiva = false;

    // Q_Balanca's row: the default item and its position in FListaDeBalanca.
    int indiceBalanca_ = 0;
    Variant idParametroBalancaItem_;
    LinhaSelecionada linha_;
};
