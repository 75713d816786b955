#pragma once

#include <QDialog>

class QFrame;
class QToolBar;
class QVBoxLayout;

// Base of the single-record windows: a white tool bar panel at the top and the window's own
// content below it (contentLayout()).
class TF_Global_Form5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget *parent = nullptr);

protected:
    QVBoxLayout *contentLayout() const { return contentLayout_; }

    QFrame *Panel_ToolBar = nullptr;
    QFrame *Panel_TopToolBar = nullptr;
    QFrame *Bevel_Panel = nullptr;
    QToolBar *ToolBar1 = nullptr;

private:
    QVBoxLayout *contentLayout_ = nullptr;
};
