#pragma once

#include "ui/MessageBoxes.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

// Answers every message box with OK and keeps its text and caption.
class MensagensRegistradas {
public:
    MensagensRegistradas()
        : m_respondedor([this](const MessageRequest &pedido) {
              m_textos << pedido.text;
              m_legendas << pedido.caption;
              return QMessageBox::Ok;
          })
    {
    }
    const QStringList &textos() const { return m_textos; }
    bool todasSaoAdvertencias() const { return m_legendas.count(QStringLiteral(".:: Advertência ::.")) == m_legendas.size(); }

private:
    QStringList m_textos;
    QStringList m_legendas;
    MessageBoxes::ScopedAnswerer m_respondedor;
};

// Points the user's temporary folder (and so the port settings file) at a folder of the test.
class PastaTemporariaDeTeste {
public:
    PastaTemporariaDeTeste() : m_anterior(qgetenv("TMPDIR")), m_tinha(qEnvironmentVariableIsSet("TMPDIR"))
    {
        qputenv("TMPDIR", m_pasta.path().toLocal8Bit());
    }
    ~PastaTemporariaDeTeste()
    {
        if (m_tinha)
            qputenv("TMPDIR", m_anterior);
        else
            qunsetenv("TMPDIR");
    }
    PastaTemporariaDeTeste(const PastaTemporariaDeTeste &) = delete;
    PastaTemporariaDeTeste &operator=(const PastaTemporariaDeTeste &) = delete;
    QString caminho() const { return m_pasta.path(); }

private:
    QTemporaryDir m_pasta;
    QByteArray m_anterior;
    bool m_tinha;
};
