/*
 * Builds the common frame of a dialog: a white strip with a tool bar, a sunken line under it and
 * an area for content. The constructor leaves the tool bar without buttons and contentLayout_
 * without widgets, ready to be filled.
 */
#include "ui/TF_Global_Form5.h"

#include <QFrame>
#include <QToolBar>
#include <QVBoxLayout>

TF_Global_Form5::TF_Global_Form5(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Global_Form5"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));

    Panel_ToolBar = new QFrame(this);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    // Needed for the white palette colour to appear, since a child widget does not paint its own
    // background by default.
    Panel_ToolBar->setAutoFillBackground(true);
    QPalette branco = Panel_ToolBar->palette();
    branco.setColor(QPalette::Window, Qt::white);
    Panel_ToolBar->setPalette(branco);

    Panel_TopToolBar = new QFrame(Panel_ToolBar);
    Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    ToolBar1 = new QToolBar(Panel_TopToolBar);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->setStyleSheet(QStringLiteral("QToolButton { min-width: 70px; min-height: 26px; }"));
    auto *topo = new QHBoxLayout(Panel_TopToolBar);
    topo->setContentsMargins(2, 2, 2, 2);
    topo->addWidget(ToolBar1);
    // Takes up the spare width, which keeps the tool bar at the left.
    topo->addStretch();

    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);

    auto *painel = new QVBoxLayout(Panel_ToolBar);
    painel->setContentsMargins(0, 0, 0, 0);
    painel->setSpacing(0);
    painel->addWidget(Panel_TopToolBar);
    painel->addWidget(Bevel_Panel);

    auto *janela = new QVBoxLayout(this);
    // No outer margins, so the white strip reaches the window's edges; the content gets its own
    // margin of 6 pixels.
    janela->setContentsMargins(0, 0, 0, 0);
    janela->setSpacing(0);
    janela->addWidget(Panel_ToolBar);
    contentLayout_ = new QVBoxLayout;
    contentLayout_->setContentsMargins(6, 6, 6, 6);
    // The dialog's layout takes ownership here. The stretch of 1 gives extra height to the content
    // and not to the tool bar strip.
    janela->addLayout(contentLayout_, 1);
}
