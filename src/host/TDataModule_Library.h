#pragma once

#include "db/DatabaseConnection.h"
#include "host/TraducaoGrade.h"

#include <sql.h>

#include <QFont>
#include <QString>
#include <QStringList>

// The active interface language: 1 Portuguese, 2 Spanish, 3 English.
struct DespachanteIdiomas {
    QStringList idiomas = {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")};
    int idiomaAtivo = 1;
};

// The grid styles shared by the library's grids.
struct RepositorioEstilos {
    QFont fonte = QFont(QStringLiteral("Verdana"));
    QStringList folhasDeEstilo = {QStringLiteral("Windows Standard"), QStringLiteral("Windows Standard")};
    RepositorioEstilos() { fonte.setPixelSize(11); }
};

// The shared data module: the connection every statement reaches as "Data_Base", its parameter
// list, the active language, the grid styles and the translations of the grid's own texts.
class TDataModule_Library {
public:
    TDataModule_Library();
    TDataModule_Library(const TDataModule_Library &) = delete;
    TDataModule_Library &operator=(const TDataModule_Library &) = delete;

    // The design-time parameter list, in force until the host's session parameters replace it.
    static QStringList parametrosDeProjeto();

    // Adopts the host's open connection handle, reloads the connection parameters from the
    // session table and selects the active language.
    void AdotaConexaoHospedeiro(SQLHDBC handle);

    // The connection string that opens a connection like the host's, from the session
    // parameters: ODBC CONNECTION (the host's connection string without its password) and the
    // password (PASSWORD, else the installation setting database/password). Empty when the host
    // handed over no connection string.
    QString TextoConexaoSessao() const;

    // Reads and deletes the session table's "*BDE*" rows; NAME=VALUE lines in n_value order.
    QString CarregaParametrosSessao();

    // Makes a company the connection's current company.
    void SetEmpresa(double codigo_empresa);
    static void SetEmpresa(DatabaseConnection &conexao, double codigo_empresa);

    // Runs on every connection opened like the module's own (not for an adopted handle): the
    // module's connection and the windows' read connections.
    void Database1AfterConnect(DatabaseConnection &conexao);

    int idiomaAtivo() const { return siLangDispatcher_Main.idiomaAtivo; }
    const TraducaoGrade &traducaoGrade() const { return cxLocalizer; }
    const RepositorioEstilos &estilos() const { return Main_StyleRepository; }

    DatabaseConnection Database1;

private:
    void DataModuleCreate();
    void RestauraIdioma();
    int parametroInteiro(const QString &nome, int padrao) const;
    static void HabilitaPapelErp(DatabaseConnection &conexao);

    DespachanteIdiomas siLangDispatcher_Main;
    TraducaoGrade cxLocalizer;
    RepositorioEstilos Main_StyleRepository;
};
