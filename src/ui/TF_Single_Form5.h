#pragma once

#include "ui/TF_Global_Form5.h"

class QAction;
class QMenu;
class QToolButton;

// A sizeable single-record window: "Sair" on the tool bar and Esc close it; Enter moves to the
// next field, to the next column of a grid, and is left alone in a memo.
class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget *parent = nullptr);

    QToolButton *B_Sair = nullptr;
    QMenu *PopupMenu3 = nullptr;
    QAction *Sair1 = nullptr;

public slots:
    void B_SairClick();
    void Sair1Click();

protected:
    // Derived windows run these first from their own handlers of the same name.
    void FormCreate();
    virtual void FormShow();

    // Enter seen before the window's controls; true when the key was consumed.
    bool FormKeyPress(QWidget *controleAtivo);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
};
