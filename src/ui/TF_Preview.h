#pragma once

#include <QDialog>

class QAction;
class QComboBox;
class QKeyEvent;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class Report;
class ReportViewer;
class TNumEdit;

// The report preview: the pages of a report with page navigation, a page field, a zoom choice,
// printing and writing to PDF. The caller creates it, calls Execute and releases it.
class TF_Preview : public QDialog {
    Q_OBJECT
public:
    explicit TF_Preview(QWidget *owner = nullptr);

    // Attaches the report to the viewer and shows the window modally (through the MessageBoxes
    // seam); the report is rendered when the page field first takes the focus.
    void Execute(Report &report);

    ReportViewer *ppViewer1 = nullptr;
    QLabel *L_Status = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QToolButton *B_Sair = nullptr;
    QToolButton *B_Imprime = nullptr;
    QToolButton *B_GravaPdf = nullptr;
    QToolButton *SpeedButton3 = nullptr;
    QToolButton *SpeedButton4 = nullptr;
    QToolButton *SpeedButton5 = nullptr;
    QToolButton *SpeedButton6 = nullptr;
    TNumEdit *NumEdit1 = nullptr;
    QComboBox *AdrockComboBox1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Imprime1 = nullptr;
    QAction *GravaPdf1 = nullptr;
    QAction *Irparapgina1 = nullptr;
    QAction *Zoom1 = nullptr;
    QAction *Sair1 = nullptr;
    bool Executed = false;

    static const QStringList itensZoom;

public slots:
    void B_ImprimeClick();
    void B_GravaPdfClick();
    void B_SairClick();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void Irparapgina1Click();
    void Zoom1Click();
    void AdrockComboBox1Change();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void montaBarra();
    QToolButton *botao(const QString &nome, const QString &texto, const QString &dica);
    QWidget *comLegenda(const QString &legenda, QWidget *controle);
    void montaMenu();

    void FormShow();
    void NumEdit1Enter();
    void NumEdit1Exit();
    bool NumEdit1KeyDown(const QKeyEvent &event);
    void ppViewer1PageChange();
    void ppViewer1StatusChange();
};
