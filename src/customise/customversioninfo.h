#pragma once
// TApp_CustomVersionInfo, "バージョン情報": the command list, last page of the customise window
// (user-interface thread). Its header names the program and its version; the listing shows
// every key binding, every gesture and, per command, its keys and gestures (shortcutlisting.h),
// in a fixed-pitch font whose half-width characters are exactly half as wide as the others.
//
// Each wheel event scrolls the listing one row; F10 released without Alt and Ctrl pops the page
// menu at the page's top left corner (the customise window hands both over).

#include "customise/custompage.h"

#include <QWidget>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;

class TApp_CustomVersionInfo : public QWidget, public TMyCustomPage {
    Q_OBJECT
public:
    TApp_CustomVersionInfo(const QString &helpAddress, QWidget *parent = nullptr);

    // Rebuilds the listing from the live tables.
    void actHelp_UpdateExecute();
    // Opens the help address with the desktop.
    void actHelp_OnlineHelpExecute();
    // One row up or down.
    void Scroll(int rows);

    bool PageWheel(QWheelEvent *event) override;
    bool PageKeyUp(QKeyEvent *event) override;

    QLabel *imgHelp_Icon = nullptr;
    QLabel *lblHelp_Ver = nullptr;
    QLabel *lblHelp_Text = nullptr;
    QListWidget *lstHelp_ShortCutKey = nullptr;
    QLabel *lblHelp_URL = nullptr;
    QPushButton *btnClose = nullptr;
    QMenu *mnuHelp = nullptr;
    QAction *actFile_Close = nullptr, *actScroll_Up = nullptr, *actScroll_Down = nullptr,
            *actHelp_OnlineHelp = nullptr, *actHelp_Update = nullptr, *actMenu_Popup = nullptr;

Q_SIGNALS:
    // "閉じる(&C)": the customise window closes.
    void closeRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateCommands();
    void CreateControls(const QString &helpAddress);
};

// The fixed-pitch font of the listing and the title line, at a pixel size.
QFont ListingFont(int pixelSize = 12);
