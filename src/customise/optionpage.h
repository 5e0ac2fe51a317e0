#pragma once
// The customise window's own page "一覧設定" (tabOpt; user-interface thread): check boxes that
// mirror the player's option commands both ways, and the allowed-extension list.
//
// Made with the customise window, before the player reads its settings: the extension list's
// reset copy and the remembered option states are therefore the factory defaults. Every change
// of the list replaces the player's list and runs "actOpt_AllowExt", which applies it.

#include "customise/customisehost.h"

#include <QWidget>

#include <memory>

class QAction;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class TMyOpenFileDialog;

class TMyOptionPage : public QWidget {
    Q_OBJECT
public:
    TMyOptionPage(const TMyCustomiseHost &host, QWidget *parent = nullptr);
    ~TMyOptionPage() override;

    // The commands of the page.
    void actAllowExt_AddExecute();
    void actAllowExt_DelExecute();
    void actAllowExt_ResetExecute();
    void actAllowExt_SelExecute();
    // "リセット(&E)": the display options and the other options back to their factory states,
    // each after its own question.
    void actSetting_ResetExecute();
    void ResetViewSettings();
    void ResetOptionSettings();
    // The list shows the player's list again.
    void RefreshExtensions();

    QGroupBox *grpOption = nullptr;
    QGroupBox *grpAllowExt = nullptr;
    QCheckBox *chkAllowExt = nullptr;
    QListWidget *lstAllowExt = nullptr;
    QLineEdit *edtAllowExt = nullptr;
    QMenu *mnuAllowExt = nullptr;
    QAction *actAllowExt_Add = nullptr, *actAllowExt_Del = nullptr, *actAllowExt_Reset = nullptr,
            *actAllowExt_Sel = nullptr, *actSetting_Reset = nullptr, *actFile_Close = nullptr;
    // The file dialog, made on first use.
    TMyOpenFileDialog *dlgAllowExt();

Q_SIGNALS:
    void closeRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void CreateCommands();
    void CreateControls();
    QCheckBox *MirrorCommand(const QString &name, QWidget *parent);
    // The extension, unless it is one that can never be added (a message then), joins the list.
    void AddExtension(const QString &extension);
    void SetExtensions(const QStringList &list);
    // Puts the commands back to the remembered states, running the handlers of those marked.
    void RestoreChecks(std::initializer_list<std::pair<const char16_t *, bool>> commands);

    TMyCustomiseHost m_host;
    QStringList m_resetExtensions;
    QHash<QString, bool> m_defaultChecks;
    std::unique_ptr<TMyOpenFileDialog> m_dialog;
};
