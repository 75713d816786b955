#pragma once

#include "production/StationLog.h"

#include <QObject>

class HandOverFields;
class ClienteSocket;

// The station's client socket on an Aplipack line (ssClientAutomatizacao): it connects to the
// line's automation server and hands every text received, cut to the field's size (the rest is
// dropped, with one log line per run of over-long texts) and without the blanks and control
// characters at either end, to the Aplipack hand-over field. Nothing is sent. Socket errors are
// swallowed (and logged once per connection); a lost connection is not reopened during the run.
// Lives on the user-interface thread.
class AplipackClient : public QObject {
    Q_OBJECT
public:
    AplipackClient(HandOverFields &campos, StationLog::Origem origem, QObject *parent = nullptr);
    ~AplipackClient() override;

    // Starts connecting (non-blocking).
    void conecta(const QString &host, quint16 porta);
    void fecha();
    bool isActive() const;
    ClienteSocket *socket() const { return socket_; }

private:
    void ssClientAutomatizacaoRead();
    void ssClientAutomatizacaoError();

    HandOverFields &campos_;
    StationLog::Origem origem_;
    ClienteSocket *socket_;
    QString endereco_;
    bool erroRegistrado_ = false;
    bool fechando_ = false;
    bool excedendo_ = false;   // the last text was cut
};
